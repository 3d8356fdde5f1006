#pragma once

#include <QString>
#include <cstdint>

namespace qvplatform {

// A colour word as the chart files store it: 0x00BBGGRR, red in the low byte.
using ColorRef = uint32_t;

// The character format that styles and the rich-text service hand to each other. The mask and
// effect bits keep the values of the rich edit control's character format, because styles and
// callers combine them as numbers; only the fields that the program uses are carried.
struct CharFormat {
    enum Mask : uint32_t {
        CFM_BOLD = 0x00000001,
        CFM_ITALIC = 0x00000002,
        CFM_UNDERLINE = 0x00000004,
        CFM_STRIKEOUT = 0x00000008,
        CFM_PROTECTED = 0x00000010,
        CFM_LINK = 0x00000020,
        CFM_CHARSET = 0x08000000,
        CFM_OFFSET = 0x10000000,
        CFM_FACE = 0x20000000,
        CFM_COLOR = 0x40000000,
        CFM_SIZE = 0x80000000,
        CFM_EFFECTS = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_COLOR | CFM_STRIKEOUT |
                      CFM_PROTECTED | CFM_LINK,
        CFM_ALL = CFM_EFFECTS | CFM_SIZE | CFM_FACE | CFM_OFFSET | CFM_CHARSET,
    };
    enum Effects : uint32_t {
        CFE_BOLD = 0x00000001,
        CFE_ITALIC = 0x00000002,
        CFE_UNDERLINE = 0x00000004,
        CFE_STRIKEOUT = 0x00000008,
        CFE_PROTECTED = 0x00000010,
        CFE_LINK = 0x00000020,
        CFE_AUTOCOLOR = 0x40000000,
    };
    // Longest face name, terminator included, as the font records store it.
    static constexpr int kFaceSize = 32;

    uint32_t mask = 0;
    uint32_t effects = 0;
    int32_t height = 0;  // twips: points x 20
    int32_t offset = 0;  // twips above the base line
    ColorRef color = 0;
    uint8_t charset = 0;
    uint8_t pitchAndFamily = 0;
    QString faceName;  // at most kFaceSize - 1 characters

    bool Has(uint32_t bits) const { return (mask & bits) == bits; }
    bool IsSet(uint32_t effect) const { return (effects & effect) != 0; }
    bool operator==(const CharFormat&) const = default;
};

// Clears the mask bits of the fields in which two formats differ.
inline void IntersectCharFormat(CharFormat& common, const CharFormat& other)
{
    const struct {
        uint32_t maskBit;
        uint32_t effect;
    } effects[] = {
        {CharFormat::CFM_BOLD, CharFormat::CFE_BOLD},
        {CharFormat::CFM_ITALIC, CharFormat::CFE_ITALIC},
        {CharFormat::CFM_UNDERLINE, CharFormat::CFE_UNDERLINE},
        {CharFormat::CFM_STRIKEOUT, CharFormat::CFE_STRIKEOUT},
        {CharFormat::CFM_PROTECTED, CharFormat::CFE_PROTECTED},
        {CharFormat::CFM_LINK, CharFormat::CFE_LINK},
    };
    for (const auto& e : effects) {
        if ((common.effects & e.effect) != (other.effects & e.effect)) {
            common.mask &= ~e.maskBit;
        }
    }
    if (common.faceName != other.faceName) {
        common.mask &= ~CharFormat::CFM_FACE;
    }
    if (common.height != other.height) {
        common.mask &= ~CharFormat::CFM_SIZE;
    }
    if (common.charset != other.charset) {
        common.mask &= ~CharFormat::CFM_CHARSET;
    }
    if (common.offset != other.offset) {
        common.mask &= ~CharFormat::CFM_OFFSET;
    }
    if (common.color != other.color || (common.effects & CharFormat::CFE_AUTOCOLOR) !=
                                           (other.effects & CharFormat::CFE_AUTOCOLOR)) {
        common.mask &= ~CharFormat::CFM_COLOR;
    }
}

// The paragraph format: only the alignment travels between styles and rich text.
struct ParaFormat {
    enum Mask : uint32_t {
        PFM_STARTINDENT = 0x00000001,
        PFM_RIGHTINDENT = 0x00000002,
        PFM_OFFSET = 0x00000004,
        PFM_ALIGNMENT = 0x00000008,
        PFM_SPACEBEFORE = 0x00000040,
        PFM_SPACEAFTER = 0x00000080,
    };
    enum Alignment : uint16_t {
        PFA_LEFT = 1,
        PFA_RIGHT = 2,
        PFA_CENTER = 3,
        PFA_JUSTIFY = 4,
    };

    uint32_t mask = 0;
    uint16_t alignment = 0;

    bool Has(uint32_t bits) const { return (mask & bits) == bits; }
    bool operator==(const ParaFormat&) const = default;
};

}  // namespace qvplatform

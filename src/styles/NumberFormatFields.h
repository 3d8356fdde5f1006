#pragma once

// The fields that the shared amount and money formats have in common, with their conversions,
// comparison, hash and stored form.

#include <QString>
#include <algorithm>
#include <cstdint>

#include "styles/FormatRecordSupport.h"

namespace ywx {

class XLocaleInfo;

struct SNumberFormatFields {
    static constexpr int kSeparatorSize = 4;
    // Bits 1 and 2 of the flags hold how trailing zeros are treated; bit 0 exists only in files,
    // where it says that a leading zero is shown.
    static constexpr uint16_t kTrailingZerosBits = 0x6;
    static constexpr int kTrailingZerosShift = 1;
    static constexpr uint16_t kStoredLeadingZero = 0x1;

    enum EPropertyId : int32_t {
        kIdGrouping = 0x12,
        kIdThousandSep = 0x23,
        kIdNumDigits = 0x32,
        kIdDecimalSep = 0x43,
        kIdNegativeOrder = 0x52,
    };
    enum : uint32_t {
        kMaskGrouping = 0x01,
        kMaskThousandSep = 0x02,
        kMaskNumDigits = 0x04,
        kMaskDecimalSep = 0x08,
        kMaskLeadingZero = 0x10,
        kMaskTrailingZeros = 0x20,
        kMaskNegativeOrder = 0x40,
    };

    uint16_t formatFlags = 0;
    int16_t grouping = 0;
    char16_t thousandSep[kSeparatorSize] = {};
    int16_t numDigits = 0;
    char16_t decimalSep[kSeparatorSize] = {};
    int16_t negativeOrder = 0;
    int16_t leadingZero = 0;

    static uint16_t FlagsOf(int16_t trailingZeros)
    {
        return static_cast<uint16_t>((trailingZeros << kTrailingZerosShift) & kTrailingZerosBits);
    }
    int16_t TrailingZeros() const
    {
        return static_cast<int16_t>((formatFlags & kTrailingZerosBits) >> kTrailingZerosShift);
    }

    // A separator keeps three characters; the fourth is always the terminator.
    static void TakeSeparator(char16_t (&to)[kSeparatorSize],
                              const char16_t (&from)[kSeparatorSize])
    {
        std::copy(from, from + kSeparatorSize - 1, to);
        to[kSeparatorSize - 1] = u'\0';
    }
    static bool SameSeparator(const char16_t (&kept)[kSeparatorSize],
                              const char16_t (&style)[kSeparatorSize])
    {
        char16_t taken[kSeparatorSize];
        TakeSeparator(taken, style);
        return std::equal(kept, kept + kSeparatorSize, taken);
    }

    template <class S>
    void Take(const S& style)
    {
        formatFlags = FlagsOf(style.trailingZeros);
        grouping = style.grouping;
        TakeSeparator(thousandSep, style.thousandSep);
        numDigits = style.numDigits;
        TakeSeparator(decimalSep, style.decimalSep);
        negativeOrder = style.negativeOrder;
        leadingZero = style.leadingZero;
    }

    template <class S>
    void Give(S& style, uint32_t requested) const
    {
        if (requested & kMaskTrailingZeros) {
            style.trailingZeros = TrailingZeros();
        }
        if (requested & kMaskGrouping) {
            style.grouping = grouping;
        }
        if (requested & kMaskThousandSep) {
            std::copy(thousandSep, thousandSep + kSeparatorSize, style.thousandSep);
        }
        if (requested & kMaskNumDigits) {
            style.numDigits = numDigits;
        }
        if (requested & kMaskDecimalSep) {
            std::copy(decimalSep, decimalSep + kSeparatorSize, style.decimalSep);
        }
        if (requested & kMaskNegativeOrder) {
            style.negativeOrder = negativeOrder;
        }
        if (requested & kMaskLeadingZero) {
            style.leadingZero = leadingZero;
        }
    }

    // Compared as they would be stored, so a style finds the record made from it.
    template <class S>
    bool Matches(const S& style) const
    {
        return grouping == style.grouping && numDigits == style.numDigits &&
               negativeOrder == style.negativeOrder && leadingZero == style.leadingZero &&
               SameSeparator(thousandSep, style.thousandSep) &&
               SameSeparator(decimalSep, style.decimalSep) &&
               TrailingZeros() == (FlagsOf(style.trailingZeros) >> kTrailingZerosShift);
    }

    template <class S>
    static void HashStyle(CValueHash& hash, const S& style)
    {
        SNumberFormatFields fields;
        fields.Take(style);
        fields.Hash(hash);
    }
    void Hash(CValueHash& hash) const
    {
        hash.AddInt(formatFlags & kTrailingZerosBits).AddInt(grouping).AddInt(numDigits);
        hash.AddInt(negativeOrder).AddInt(leadingZero);
        hash.AddBytes(thousandSep, sizeof thousandSep).AddBytes(decimalSep, sizeof decimalSep);
    }

    // The flags as files store them.
    uint16_t StoredFlags() const
    {
        return static_cast<uint16_t>(formatFlags | (leadingZero != 0 ? kStoredLeadingZero : 0));
    }
    // The separate leading-zero value is written only where a flag bit cannot say it.
    static bool WritesLeadingZero(int32_t version, int16_t leadingZero)
    {
        return version >= kFormatVersion7 && leadingZero > 0;
    }

    void WriteCommon(XAction& action, int32_t flagsId) const
    {
        const uint16_t stored = StoredFlags();
        action.OnProperty(flagsId, &stored, 0);
        action.OnProperty(kIdGrouping, &grouping, 0);
        action.OnProperty(kIdThousandSep, thousandSep, kSeparatorSize);
        action.OnProperty(kIdNumDigits, &numDigits, 0);
        action.OnProperty(kIdDecimalSep, decimalSep, kSeparatorSize);
        action.OnProperty(kIdNegativeOrder, &negativeOrder, 0);
    }

    // Reads one of the common ids (and the two given ones); false for another id.
    bool ReadCommon(int32_t propertyId, const void* value, int32_t extra, int32_t flagsId,
                    int32_t leadingZeroId)
    {
        if (propertyId == flagsId) {
            const uint16_t stored = LoadValue<uint16_t>(value);
            formatFlags = static_cast<uint16_t>(stored & ~kStoredLeadingZero);
            leadingZero = (stored & kStoredLeadingZero) ? -1 : 0;
            return true;
        }
        if (propertyId == leadingZeroId) {
            leadingZero = LoadValue<int16_t>(value);
            return true;
        }
        switch (propertyId) {
            case kIdGrouping:
                grouping = LoadValue<int16_t>(value);
                return true;
            case kIdThousandSep:
                ReadText(thousandSep, value, extra);
                return true;
            case kIdNumDigits:
                numDigits = LoadValue<int16_t>(value);
                return true;
            case kIdDecimalSep:
                ReadText(decimalSep, value, extra);
                return true;
            case kIdNegativeOrder:
                negativeOrder = LoadValue<int16_t>(value);
                return true;
            default:
                return false;
        }
    }

    // A stored text fills a field of N characters up to its width; the rest is zero.
    template <size_t N>
    static void ReadText(char16_t (&field)[N], const void* value, int32_t count, size_t width = N)
    {
        std::fill(field, field + N, u'\0');
        if (!value || count <= 0) {
            return;
        }
        const size_t n = std::min({static_cast<size_t>(count), width, N});
        std::memcpy(field, value, n * sizeof(char16_t));
    }
};

// Regional settings of the default formats: the text of an item, and the number it starts
// with (the grouping "3;0" is 3); the fallback when the item is missing.
QString LocaleText(XLocaleInfo* locale, int item, const QString& fallback);
int16_t LocaleNumber(XLocaleInfo* locale, int item, int16_t fallback);
// -1 when the item reads non-zero, 0 when it reads zero; the fallback when it is missing.
int16_t LocaleLeadingZero(XLocaleInfo* locale, int16_t fallback);

}  // namespace ywx

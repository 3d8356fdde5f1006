#pragma once

#include <Qt>
#include <cstdint>
#include <optional>

#include "styles/Win32Values.h"

namespace ywx {

class CTextStyle;

// How a grid cell draws its text: font, colours of the normal and the selected state, alignment,
// the cursor of a link cell and whether line breaks are kept. Each of them is optional; the mask
// says which are set. A plain value: it owns nothing.
class CTextFormatRecord {
public:
    enum EPart : uint32_t {
        kPartLogFont = 0x1,
        kPartTextColor = 0x2,
        kPartBackgroundColor = 0x4,
        kPartTextAlign = 0x8,
        kPartExtraHandle = 0x10,  // the cursor
        kPartFlag = 0x20,         // keep line breaks (multi-line)
        kPartSelectedTextColor = 0x40,
        kPartSelectedBackgroundColor = 0x80,
        kPartSelectedLogFont = 0x100,
    };

    // The font of the style always; its word wrap, alignment and colour where its mask has
    // them. A null style gives an empty record.
    explicit CTextFormatRecord(const CTextStyle* style = nullptr);

    static CTextFormatRecord CTextFormatRecordWithBackground(const CTextStyle* style,
                                                             COLORREF background);

    void Clear() { m_mask = 0; }
    void InitFrom(const CTextStyle* style);

    uint32_t GetMask() const { return m_mask; }
    // True when any of the bits is set.
    bool HasParts(uint32_t bits) const { return (m_mask & bits) != 0; }

    void SetLogFont(const LOGFONTW& font);
    void SetTextColor(COLORREF color);
    void SetBackgroundColor(COLORREF color);
    void SetTextAlign(int align);
    // An absent cursor leaves the record as it was.
    void SetExtraHandle(std::optional<Qt::CursorShape> cursor);
    void SetFlag(bool keepLineBreaks);
    void SetSelectedTextColor(COLORREF color);
    void SetSelectedBackgroundColor(COLORREF color);
    void SetSelectedTextLogFont(const LOGFONTW& font);

    // These throw std::runtime_error when what they read is not set.
    void GetLogFont(LOGFONTW& out) const;
    COLORREF GetTextColor() const;
    COLORREF GetBackgroundColor() const;
    int GetTextAlign() const;
    COLORREF GetSelectedTextColor() const;
    COLORREF GetSelectedBackgroundColor() const;
    void GetSelectedTextLogFont(LOGFONTW& out) const;

    // Absent and false when unset; they never throw.
    std::optional<Qt::CursorShape> GetExtraHandle() const;
    bool GetFlag() const;

private:
    void Require(uint32_t part, const char* message) const;

    uint32_t m_mask = 0;
    LOGFONTW m_logFont{};
    COLORREF m_textColor = 0;
    COLORREF m_backgroundColor = 0;
    int m_textAlign = 0;
    Qt::CursorShape m_cursor = Qt::ArrowCursor;
    bool m_keepLineBreaks = false;
    LOGFONTW m_selectedLogFont{};
    COLORREF m_selectedTextColor = 0;
    COLORREF m_selectedBackgroundColor = 0;
};

}  // namespace ywx

/*
 * Holds optional text attributes as plain values plus a bit mask that says which of them count.
 * Each setter stores its value and sets its bit, except that an absent cursor changes nothing. The
 * getters consult the mask first, since an unset field still holds a default or, after Clear, an
 * old value. Most of them throw through Require, while the cursor and the line break flag report
 * absence quietly.
 */
#include "expressions/ui/CTextFormatRecord.h"

#include <stdexcept>

#include "styles/CTextStyle.h"

namespace ywx {

CTextFormatRecord::CTextFormatRecord(const CTextStyle* style)
{
    InitFrom(style);
}

CTextFormatRecord CTextFormatRecord::CTextFormatRecordWithBackground(const CTextStyle* style,
                                                                     COLORREF background)
{
    // The style has no say in the background, so it is set separately and is present even when the
    // style is null.
    CTextFormatRecord record(style);
    record.SetBackgroundColor(background);
    return record;
}

// Adds to what the record holds and does not clear it first: parts the style lacks keep their
// earlier values. Call Clear before reusing a record for an unrelated style.
void CTextFormatRecord::InitFrom(const CTextStyle* style)
{
    if (!style) {
        return;
    }
    if (style->mask & CTextStyle::kMaskWordWrap) {
        SetFlag(style->wordWrap != 0);
    }
    if (style->mask & CTextStyle::kMaskAlign) {
        SetTextAlign(style->align);
    }
    if (style->mask & CTextStyle::kMaskColor) {
        SetTextColor(style->color);
    }
    // The font is taken whatever the style's mask says: grids always draw with some font.
    SetLogFont(style->logFont);
}

void CTextFormatRecord::SetLogFont(const LOGFONTW& font)
{
    m_logFont = font;
    m_mask |= kPartLogFont;
}

void CTextFormatRecord::SetTextColor(COLORREF color)
{
    m_textColor = color;
    m_mask |= kPartTextColor;
}

void CTextFormatRecord::SetBackgroundColor(COLORREF color)
{
    m_backgroundColor = color;
    m_mask |= kPartBackgroundColor;
}

void CTextFormatRecord::SetTextAlign(int align)
{
    m_textAlign = align;
    m_mask |= kPartTextAlign;
}

// Passing no cursor does not remove one set earlier; only Clear does that, along with all other
// parts.
void CTextFormatRecord::SetExtraHandle(std::optional<Qt::CursorShape> cursor)
{
    if (!cursor) {
        return;
    }
    m_cursor = *cursor;
    m_mask |= kPartExtraHandle;
}

// False is a set value too: the part's bit goes on, so HasParts(kPartFlag) is true while GetFlag
// returns false.
void CTextFormatRecord::SetFlag(bool keepLineBreaks)
{
    m_keepLineBreaks = keepLineBreaks;
    m_mask |= kPartFlag;
}

void CTextFormatRecord::SetSelectedTextColor(COLORREF color)
{
    m_selectedTextColor = color;
    m_mask |= kPartSelectedTextColor;
}

void CTextFormatRecord::SetSelectedBackgroundColor(COLORREF color)
{
    m_selectedBackgroundColor = color;
    m_mask |= kPartSelectedBackgroundColor;
}

void CTextFormatRecord::SetSelectedTextLogFont(const LOGFONTW& font)
{
    m_selectedLogFont = font;
    m_mask |= kPartSelectedLogFont;
}

// Example: with font and alignment set the mask is 0x9; asking for the text colour tests 0x9 &
// 0x2, gets 0 and throws.
void CTextFormatRecord::Require(uint32_t part, const char* message) const
{
    if (!(m_mask & part)) {
        throw std::runtime_error(message);
    }
}

void CTextFormatRecord::GetLogFont(LOGFONTW& out) const
{
    // The check comes before the copy, so out is untouched when it throws.
    Require(kPartLogFont, "don't have valid logfont");
    out = m_logFont;
}

COLORREF CTextFormatRecord::GetTextColor() const
{
    Require(kPartTextColor, "don't have valid TextColor");
    return m_textColor;
}

COLORREF CTextFormatRecord::GetBackgroundColor() const
{
    Require(kPartBackgroundColor, "don't have valid BackgroundColor");
    return m_backgroundColor;
}

int CTextFormatRecord::GetTextAlign() const
{
    Require(kPartTextAlign, "don't have valid TextAlign");
    return m_textAlign;
}

// There is no fallback to the normal text colour: this throws even when that one is set.
COLORREF CTextFormatRecord::GetSelectedTextColor() const
{
    Require(kPartSelectedTextColor, "don't have valid SelectedTextColor");
    return m_selectedTextColor;
}

COLORREF CTextFormatRecord::GetSelectedBackgroundColor() const
{
    Require(kPartSelectedBackgroundColor, "don't have valid SelectedBackgroundColor");
    return m_selectedBackgroundColor;
}

void CTextFormatRecord::GetSelectedTextLogFont(LOGFONTW& out) const
{
    Require(kPartSelectedLogFont, "don't have valid SelectedTextLogfont");
    out = m_selectedLogFont;
}

std::optional<Qt::CursorShape> CTextFormatRecord::GetExtraHandle() const
{
    if (!(m_mask & kPartExtraHandle)) {
        return std::nullopt;
    }
    return m_cursor;
}

bool CTextFormatRecord::GetFlag() const
{
    return (m_mask & kPartFlag) && m_keepLineBreaks;
}

}  // namespace ywx

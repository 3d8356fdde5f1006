/*
 * Turns a range of grid cells into an HTML document, optionally with a clipboard header in front
 * and a plain text copy beside it. The range is all data cells unless TakeSelection narrows it.
 * BuildHtml clamps the range, lets WriteTable fill m_table, m_classRules and m_plainText, and only
 * then computes the header, because its offsets depend on the size of those parts. Styles,
 * backgrounds and some texts come from the holder, the rest from the grid; either may be null.
 */
#include "panels/info/CGridHtmlWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "ui/grid/CQVGridWnd.h"

namespace Report {

namespace {

// The four numbers are byte offsets from the start of the whole data, header included. Each place
// holder is four characters long, the same as a four-digit number, and BuildHtml's first guess at
// the length relies on that.
constexpr char kHeaderFormat[] =
    "Version:0.9\r\nStartHTML:%04d\r\nEndHTML:%04d\r\nStartFragment:%04d\r\nEndFragment:%04d\r\n"
    "\r\n";
// Leaves the style block open: the class rules follow directly, and kPrefixEnd closes it.
constexpr char kPrefixStart[] =
    "<HTML>\r\n<HEAD>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
    "charset=utf-8\"><style>\r\n<!--table\r\ntd\r\n{padding-top:0;\r\n  padding-right:0;\r\n  "
    "padding-left:0;\r\n  color:windowtext;\r\n  font-style:normal;\r\n  "
    "text-decoration:none;\r\n  border:none;\r\n  white-space:nowrap;}\r\n";
constexpr char kPrefixEnd[] = "-->\r\n</style>\r\n</HEAD>\r\n<BODY>\r\n";
constexpr char kSuffix[] = "</BODY>\r\n</HTML>";
constexpr char kTableStart[] =
    "<TABLE border=1 cellpadding=0 cellspacing=0 "
    "style='border-collapse:collapse;table-layout:fixed'>\r\n";
constexpr char kTableEnd[] = "</TABLE>\r\n";
// Marks the cell as text for spreadsheets that know this property, so that a value such as 007
// keeps its zeros.
constexpr char kTextFormat[] = " style =\" mso-number-format:'\\@';\r\n\"";
// The row that holds the column headers.
constexpr int kHeaderRow = 1;
// The offsets settle within a few rounds; more would mean a fault, not a longer header.
constexpr int kMaxOffsetRounds = 8;

// Alignment codes: bits 1-2 horizontal, bits 3-4 vertical.
constexpr uint8_t kHorizontalBits = 0x06;
constexpr uint8_t kAlignRight = 0x02;
constexpr uint8_t kAlignCenter = 0x06;
constexpr uint8_t kVerticalBits = 0x18;
constexpr uint8_t kAlignBottom = 0x08;
constexpr uint8_t kAlignMiddle = 0x18;

uint32_t ToRgb(ywx::COLORREF colour)
{
    // A COLORREF holds red in its lowest byte, HTML wants it highest, so the outer bytes swap:
    // 0xE0FFFF becomes FFFFE0. The top byte is dropped, which keeps the result at six digits.
    return ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

void AppendHexColour(QByteArray& out, ywx::COLORREF colour)
{
    char buffer[16];
    const int length = std::snprintf(buffer, sizeof buffer, "#%06X", ToRgb(colour));
    out.append(buffer, length);
}

// Mark-up characters of a text become references, so that a cell's "<" cannot end the table.
void AppendEscaped(QByteArray& out, const QString& text)
{
    // Scanning bytes is enough: in UTF-8 the bytes of a non-ASCII character are all 0x80 or above
    // and cannot match a mark-up character.
    const QByteArray utf8 = text.toUtf8();
    qsizetype start = 0;
    for (qsizetype at = 0; at < utf8.size(); ++at) {
        const char* reference = nullptr;
        switch (utf8[at]) {
            case '&':
                reference = "&amp;";
                break;
            case '<':
                reference = "&lt;";
                break;
            case '>':
                reference = "&gt;";
                break;
            case '"':
                reference = "&quot;";
                break;
            default:
                // Continues the for loop, so plain bytes pile up and are copied as one run. For
                // a<b the run "a" is written, then the reference, and "b" follows after the loop.
                continue;
        }
        out.append(utf8.constData() + start, at - start);
        out.append(reference);
        start = at + 1;
    }
    out.append(utf8.constData() + start, utf8.size() - start);
}

// The centre code contains the bit of the right code, so the masked value is compared as a whole.
// Code 0x1E gives center here and middle in VerticalOf; a combination not listed falls back to
// left or top.
const char* HorizontalOf(uint8_t code)
{
    switch (code & kHorizontalBits) {
        case kAlignRight:
            return "right";
        case kAlignCenter:
            return "center";
        default:
            return "left";
    }
}

const char* VerticalOf(uint8_t code)
{
    switch (code & kVerticalBits) {
        case kAlignBottom:
            return "bottom";
        case kAlignMiddle:
            return "middle";
        default:
            return "top";
    }
}

// Writes only the attributes whose mask bit is set; the others fall back to the td rule of the
// prefix. Strike-out is not part of the rule, as WriteTable marks it in the cell itself.
void AppendClassRule(QByteArray& out, const QByteArray& name, const ywx::CTextStyle& style)
{
    using ywx::CTextStyle;
    out.append('.').append(name).append("\r\n{\r\n");
    if (style.mask & CTextStyle::kMaskFaceName) {
        out.append(" font-family:");
        AppendEscaped(out, style.FaceName());
        out.append(";\r\n");
    }
    if (style.mask & CTextStyle::kMaskHeight) {
        // The height may be negative, so its magnitude is written: -12 gives 12pt. Widening to 64
        // bits first matters because the lowest 32-bit value has no positive counterpart.
        out.append(" font-size:")
            .append(QByteArray::number(std::abs(int64_t{style.logFont.lfHeight})))
            .append("pt;\r\n");
    }
    if (style.mask & CTextStyle::kMaskWeight) {
        out.append(" font-weight:")
            .append(QByteArray::number(style.logFont.lfWeight))
            .append(";\r\n");
    }
    if (style.mask & CTextStyle::kMaskItalic) {
        out.append(style.logFont.lfItalic ? " font-style:italic;\r\n" : " font-style:normal;\r\n");
    }
    if (style.mask & CTextStyle::kMaskUnderline) {
        out.append(style.logFont.lfUnderline
                       ? " text-decoration:underline;\r\n text-underline-style:single;\r\n"
                       : " text-decoration:none;\r\n");
    }
    if (style.mask & CTextStyle::kMaskAlign) {
        out.append(" text-align:").append(HorizontalOf(style.align)).append(";\r\n");
        out.append(" vertical-align:").append(VerticalOf(style.align)).append(";\r\n");
    }
    if (style.mask & CTextStyle::kMaskColor) {
        out.append(" color:");
        AppendHexColour(out, style.color);
        out.append(";\r\n");
    }
    if (style.mask & CTextStyle::kMaskWordWrap) {
        out.append(style.wordWrap ? " white-space:normal;\r\n" : " white-space:nowrap;\r\n");
    }
    out.append("}\r\n");
}

QByteArray FormatHeader(int startHtml, int endHtml, int startFragment, int endFragment)
{
    // Room for the longest numbers: an int takes at most 11 characters where the format has 4, so
    // four of them add at most 28.
    char buffer[sizeof kHeaderFormat + 64];
    const int length = std::snprintf(buffer, sizeof buffer, kHeaderFormat, startHtml, endHtml,
                                     startFragment, endFragment);
    return QByteArray(buffer, length);
}

// Into 1 .. last; 1 when the grid has no such index.
int32_t ClampIndex(int32_t value, int32_t last)
{
    // The lower bound is applied last and so wins when last is below 1, a case std::clamp does not
    // allow.
    return std::max(1, std::min(value, last));
}

}  // namespace

CGridHtmlWriter::CGridHtmlWriter(const ywx::CQVGridWnd* grid, IGridTextStyleHolder* holder)
    : m_grid(grid), m_holder(holder)
{
    // Row 0 and column 0 are left out; a grid of 10 rows gives rows 1 to 9.
    if (m_grid) {
        m_range = {1, 1, m_grid->GetRowCount() - 1, m_grid->GetColumnCount() - 1};
    }
}

// On false the range stays as it was, so the writer can still be used with its former range.
bool CGridHtmlWriter::TakeSelection()
{
    if (!m_grid || !m_holder) {
        return false;
    }
    const std::vector<ywx::RECT> areas = m_grid->GetSelectionAreas();
    if (areas.empty()) {
        return false;
    }
    // The area made last is the one the user is working on.
    const ywx::RECT& area = areas.back();
    // The edges are inclusive, so equal edges both ways mean a single cell, which stands for the
    // whole grid. The zeros set in that case are raised to 1 by BuildHtml.
    if (area.left != area.right || area.top != area.bottom) {
        m_range = {area.top, area.left, area.bottom, area.right};
    } else {
        m_range = {0, 0, m_grid->GetRowCount() - 1, m_grid->GetColumnCount() - 1};
    }
    return true;
}

void CGridHtmlWriter::BuildHtml(QByteArray& out, bool withHeader, bool withPlainText)
{
    out.clear();
    m_plainText.clear();
    if (m_grid) {
        const int32_t lastRow = m_grid->GetRowCount() - 1;
        const int32_t lastColumn = m_grid->GetColumnCount() - 1;
        m_range.topRow = ClampIndex(m_range.topRow, lastRow);
        m_range.bottomRow = ClampIndex(m_range.bottomRow, lastRow);
        m_range.leftColumn = ClampIndex(m_range.leftColumn, lastColumn);
        m_range.rightColumn = ClampIndex(m_range.rightColumn, lastColumn);
        // The left column was clamped to 1, so a right column of 0 keeps the column loop from
        // running. Rows have no such case: a grid without data rows still writes row 1.
        if (lastColumn < 1) {
            // No data column: rows without cells.
            m_range.rightColumn = 0;
        }
    }
    // withHeader doubles as forceText, so asking for the clipboard header also changes what
    // IsTextColumn is asked.
    WriteTable(withHeader, withPlainText);

    // The minus ones drop the terminating zeros, which are not written and would shift the
    // offsets.
    const qsizetype prefixLength =
        qsizetype(sizeof kPrefixStart - 1) + m_classRules.size() + qsizetype(sizeof kPrefixEnd - 1);
    const qsizetype suffixLength = sizeof kSuffix - 1;
    QByteArray header;
    if (withHeader) {
        // Each offset is printed with at least four digits, so the header's length depends on
        // the offsets it prints: start from the place holders' length and settle.
        qsizetype headerLength = sizeof kHeaderFormat - 1;
        for (int round = 0; round < kMaxOffsetRounds; ++round) {
            const qsizetype startFragment = headerLength + prefixLength;
            const qsizetype endFragment = startFragment + m_table.size();
            header = FormatHeader(int(headerLength), int(endFragment + suffixLength),
                                  int(startFragment), int(endFragment));
            // Equal lengths mean the printed offsets are true for a header of this size. With all
            // offsets below 10000 that holds in the first round. If only the two end offsets have
            // five digits, the header comes out 2 bytes longer and the next round is computed with
            // that length.
            if (header.size() == headerLength) {
                break;
            }
            headerLength = header.size();
        }
    }
    out.reserve(header.size() + prefixLength + m_table.size() + suffixLength);
    // The pieces must be joined in just the order the offsets assume.
    out.append(header).append(kPrefixStart).append(m_classRules).append(kPrefixEnd);
    out.append(m_table).append(kSuffix);
}

// Clears the table and the rules but not m_plainText, which BuildHtml empties beforehand.
void CGridHtmlWriter::WriteTable(bool forceText, bool withPlainText)
{
    m_table.clear();
    m_classRules.clear();
    m_table.append(kTableStart);
    // One class per style object: cells that share the object share the class.
    std::map<const ywx::CTextStyle*, QByteArray> classes;
    int nextClass = 1;
    QString text;
    const auto writeRow = [&](int32_t row) {
        m_table.append(" <TR>\r\n");
        for (int32_t column = m_range.leftColumn; column <= m_range.rightColumn; ++column) {
            const ywx::CTextStyle* style =
                m_holder ? m_holder->GetCellTextStyle(row, column) : nullptr;
            if (style) {
                // Styles are told apart by address, so two equal styles in separate objects get
                // two classes. The rule is written when a style is first met, numbered qv01, qv02
                // and so on.
                auto found = classes.find(style);
                if (found == classes.end()) {
                    char name[16];
                    const int length = std::snprintf(name, sizeof name, "qv%02d", nextClass++);
                    found = classes.emplace(style, QByteArray(name, length)).first;
                    AppendClassRule(m_classRules, found->second, *style);
                }
                m_table.append("   <TD class=").append(found->second).append(' ');
            } else {
                m_table.append("   <TD");
            }
            if (m_holder && m_holder->IsTextColumn(row, column, forceText)) {
                m_table.append(kTextFormat);
            }
            ywx::COLORREF background = 0;
            if (m_holder && m_holder->GetRowBackground(row, column, background)) {
                m_table.append(" BGCOLOR=");
                AppendHexColour(m_table, background);
                m_table.append(" >");
            } else {
                m_table.append('>');
            }
            // The string is shared by all cells; without clearing, a cell with no text source
            // would repeat its neighbour's text.
            text.clear();
            if (m_grid) {
                // The header row takes the grid's header text. Elsewhere the holder is asked first
                // and the grid's stored cell serves as fallback. FindCell takes the column before
                // the row, unlike the holder's calls.
                if (row == kHeaderRow) {
                    m_grid->GetColumnHeaderText(column, text);
                } else if (m_holder && m_holder->GetCellTextOf(row, column, text)) {
                    // The grid keeps the text itself.
                } else if (const ywx::CQVGridCell* cell = m_grid->FindCell(column, row)) {
                    text = cell->text;
                }
            }
            if (withPlainText) {
                // The plain copy takes the text unescaped, with tabs between columns and none
                // after the last.
                m_plainText.append(text);
                if (column < m_range.rightColumn) {
                    m_plainText.append(u'\t');
                }
            }
            const bool struck = style && (style->mask & ywx::CTextStyle::kMaskStrikeOut) &&
                                style->logFont.lfStrikeOut;
            if (struck) {
                m_table.append("<S>");
                AppendEscaped(m_table, text);
                m_table.append("</S>");
            } else {
                AppendEscaped(m_table, text);
            }
            m_table.append("</TD>\r\n");
        }
        // No line break follows the last row. A header row written ahead of the range still gets
        // one, since its index is below bottomRow.
        if (withPlainText && row < m_range.bottomRow) {
            m_plainText.append(u"\r\n");
        }
        m_table.append(" </TR>\r\n");
    };
    // A range that starts further down gets the column headers in front: rows 5 to 7 are written
    // as 1, 5, 6, 7. A range starting at row 1 already contains them.
    if (m_range.topRow > kHeaderRow) {
        writeRow(kHeaderRow);
    }
    for (int32_t row = m_range.topRow; row <= m_range.bottomRow; ++row) {
        writeRow(row);
    }
    m_table.append(kTableEnd);
    // Releasing waits until all rows are written, because the map compares addresses and a freed
    // one could come back for a different style. Each distinct style is released once, not once
    // per cell.
    if (m_holder) {
        for (const auto& [style, name] : classes) {
            m_holder->ReleaseTextStyle(style);
        }
    }
}

}  // namespace Report

/*
 * Lays out and draws the contents pages of a chart book. Construction measures the row heights and
 * the heading band and derives the page count; Draw then takes the page index from the print job,
 * works out which slice of entries falls on that page and draws one row for each. Both steps turn
 * a height into a row count through RowsFor, which relies on row heights measured beforehand. The
 * publishing source may be null throughout, which leaves a single page without entries.
 */
#include "scene/CQVContent.h"

#include <algorithm>
#include <vector>

#include "platform/graphics/CGraphics.h"
#include "scene/BookPageSupport.h"
#include "scene/CXHLinkUtils.h"
#include "scene/ChartDrawContext.h"
#include "scene/ChartPrintJob.h"
#include "scene/TextDrawing.h"
#include "styles/CTextStyle.h"
#include "util/StringTable.h"

namespace ywx {

namespace {

constexpr int kIdContentsName = 3012;
// Margins of a row and the indentation of one level, as shares of the page width.
constexpr double kSideMargin = 1.0 / 20;
constexpr double kIndentStep = 1.0 / 40;
constexpr double kMaxLeftOffset = 0.5;
constexpr double kTiny = 1e-6;
const QString kRowProbe = QStringLiteral("|");

// The height comes from one fixed character, so it depends on the style alone and not on what an
// entry says.
double RowHeightOf(const CTextStyle& style)
{
    return MeasureTextSizeInches(kRowProbe, style, -1.0).cy;
}

// Entry texts are one line: line breaks become spaces.
QString OneLine(QString text)
{
    // The pair goes first, so that a CR LF break becomes one space and not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

CTextStyle OneLine(CTextStyle style)
{
    // A wrapping style would make the dot leader measure short.
    style.wordWrap = 0;
    return style;
}

// These kinds take no number when the entries are counted one after another, and do not advance
// the count either.
bool IsUnnumbered(int kind)
{
    return kind == IPublishingData::kEntryUnnumberedA || kind == IPublishingData::kEntryUnnumberedB;
}

}  // namespace

CQVContent::CQVContent(const PublishingDataHolder& holder, const CDRect* fixedPageRect)
    : CQVPrintElem(nullptr, holder, fixedPageRect)
{
    Prepare();
}

QString CQVContent::GetName() const
{
    return LoadResString(kIdContentsName);
}

double CQVContent::GetRowHeight() const
{
    // Both kinds of row share one height, so a row's top is simply its index times this value.
    return std::max(entryRowHeight, subEntryRowHeight);
}

int CQVContent::RowsFor(double height) const
{
    const double row = GetRowHeight();
    // Written as a negated comparison so that a NaN height is caught along with zero, before the
    // division below.
    if (!(row > kTiny)) {
        return 1;
    }
    // Half a row is taken off before dividing: 10 inches with rows of 0.25 hand 39.5 to CountFrom.
    // The lower bound of 1 lets callers divide by the result.
    return std::max(1, bookpage::CountFrom((height - row * 0.5) / row));
}

// The row heights must be set before RowsFor is called: while they are still 0 it answers 1
// whatever the page height.
void CQVContent::Prepare()
{
    IPublishingData* publishing = GetPublishingData();
    CDRect page;
    GetPageRect(page, 0);
    entryRowHeight = RowHeightOf(bookpage::ContentsEntryStyle(publishing));
    subEntryRowHeight = RowHeightOf(bookpage::ContentsSubEntryStyle(publishing));

    const QString heading = publishing != nullptr ? publishing->GetContentsHeading() : QString();
    const SPageBand band =
        bookpage::MeasureHeading(heading, bookpage::HeadingStyle(publishing), page.Width());
    SetTitleBand(band);
    // The heading costs its height plus two gaps: a height of 0.5 with a gap of 0.2 leaves 0.9
    // inches less for rows.
    page.top += 2 * band.gap + band.height;

    rowsPerPage = RowsFor(page.Height());
    const int count = publishing != nullptr
                          ? std::clamp(publishing->GetContentsEntryCount(), 0, bookpage::kMaxCount)
                          : 0;
    // Rounds up: 41 entries at 20 rows give (41 + 19) / 20 = 3 pages. An empty list still keeps
    // one page.
    SetPageCountValue(std::max(1, (count + rowsPerPage - 1) / rowsPerPage));
}

void CQVContent::Draw(qvplatform::CGraphics& g, ChartDrawContext* context)
{
    if (context == nullptr || context->printJob == nullptr) {
        return;
    }
    const ChartPrintJob& job = *context->printJob;
    IPublishingData* publishing = GetPublishingData();
    // Printed alone, the contents numbers its own entries one after another.
    const bool sequential = job.GetElementCount() == 1;
    const int pageInElement = std::max(0, job.GetPageInElement());
    CDRect rect;
    GetPageRect(rect, 0);

    CTextStyle entryStyle = OneLine(bookpage::ContentsEntryStyle(publishing));
    const CTextStyle subEntryStyle = OneLine(bookpage::ContentsSubEntryStyle(publishing));
    const QString heading = publishing != nullptr ? publishing->GetContentsHeading() : QString();
    bookpage::DrawHeading(g, context, rect, heading, pageInElement,
                          bookpage::HeadingStyle(publishing), entryStyle, GetTitleBand());

    // Counted again from the rectangle as it stands after DrawHeading, because the slice of
    // entries below depends on it.
    rowsPerPage = RowsFor(rect.Height());
    if (publishing == nullptr) {
        return;
    }
    const int count = std::clamp(publishing->GetContentsEntryCount(), 0, bookpage::kMaxCount);
    // Multiplied in 64 bits, since a large page index could overflow an int. Once the check below
    // has passed, the value is less than count and the casts back to int are exact.
    const int64_t first = int64_t{pageInElement} * rowsPerPage;
    if (first >= count) {
        return;
    }
    // With 45 entries and 20 rows, page index 2 covers entries 40 to 44, the end being cut from
    // 59.
    const int last = static_cast<int>(std::min<int64_t>(count - 1, first + rowsPerPage - 1));
    int sequence = static_cast<int>(first) + 1;
    const bool pageCountFlag = bookpage::PageCountFlag(publishing);
    const bool noIndentation =
        publishing->GetContentsIndentation() == IPublishingData::kNoIndentation;
    const bool links = SupportsLinks(context);
    const double rowHeight = GetRowHeight();
    const double width = rect.Width();
    const uint8_t align = entryStyle.align;

    std::vector<int64_t> keys;
    std::vector<int> numbers;
    for (int e = static_cast<int>(first); e <= last; ++e) {
        const int kind = publishing->GetContentsEntryKind(e);
        QString text = OneLine(publishing->GetContentsEntryText(e));
        const int level = publishing->GetContentsEntryLevel(e);
        const int indentLevel = level > 1 ? level - 1 : 0;
        const double indentation = noIndentation ? 0.0 : width * indentLevel * kIndentStep;
        // On a page 8 inches wide, level 3 starts at 0.4 + 2 * 0.2 = 0.8 inches. The cap of half
        // the width is reached at level 19, so deeper levels no longer move and the text keeps
        // some room.
        const double leftOffset =
            std::min(width * kSideMargin + indentation, width * kMaxLeftOffset);

        CDRect cell;
        cell.left = rect.left + leftOffset;
        cell.right = rect.right - width * kSideMargin;
        cell.top = rect.top + (e - first) * rowHeight;
        cell.bottom = cell.top + rowHeight;

        keys.clear();
        numbers.clear();
        // Read even when the numbering is sequential, because the link further down needs the
        // first key.
        if (kind == IPublishingData::kEntrySubChart) {
            keys = publishing->GetContentsEntryCharts(e);
        }
        if (sequential) {
            if (!IsUnnumbered(kind)) {
                numbers.push_back(sequence++);
            }
        } else if (kind == IPublishingData::kEntrySubChart) {
            // An entry can stand for several charts and then shows a start page for each, though
            // its link leads to the first one only.
            for (const int64_t key : keys) {
                numbers.push_back(job.GetChartStartPage(key, pageCountFlag));
            }
        } else if (kind == IPublishingData::kEntryCover ||
                   kind == IPublishingData::kEntryContents ||
                   kind == IPublishingData::kEntryIndex) {
            numbers.push_back(job.GetFirstPageOfKind(kind, pageCountFlag));
        }
        const QString numberText = bookpage::JoinPageNumbers(numbers);

        // Chosen by level and not by the offset, so deeper entries keep their own style even when
        // indentation is switched off.
        const CTextStyle& textStyle = indentLevel > 0 ? subEntryStyle : entryStyle;
        if (!numberText.isEmpty()) {
            // Measured in the entry style on every row, as the number is drawn in it even beside a
            // sub-entry; the leader gets the width that remains.
            const double numberWidth = bookpage::TextWidth(numberText, entryStyle);
            AppendDotLeader(&g, text, cell.Width() - numberWidth, textStyle);
        }
        DrawStyledText(g, context, text, cell.ToRectF(), textStyle, nullptr, false, -1, false);
        // A row without a number gets no link either.
        if (numberText.isEmpty()) {
            continue;
        }
        if (links) {
            CXHLinkUtils linkUtils(*context);
            const CDRect area = MapRectToOutput(g, cell);
            switch (kind) {
                case IPublishingData::kEntrySubChart:
                    if (!keys.empty()) {
                        linkUtils.AddChartLink(area, keys.front());
                    }
                    break;
                case IPublishingData::kEntryCover:
                    linkUtils.AddCoverLink(area);
                    break;
                case IPublishingData::kEntryContents:
                    linkUtils.AddContentsLink(area);
                    break;
                case IPublishingData::kEntryIndex:
                    linkUtils.AddIndexLink(area);
                    break;
                default:
                    break;
            }
        }
        entryStyle.align = bookpage::kAlignRightCentred;
        DrawStyledText(g, context, numberText, cell.ToRectF(), entryStyle, nullptr, false, -1,
                       false);
        // textStyle refers to this same object on top-level rows, so without the reset the next
        // such text would be drawn with the number's alignment.
        entryStyle.align = align;
    }
}

}  // namespace ywx

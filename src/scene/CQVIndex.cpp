/*
 * Lays out and prints an index: names with dot leaders and the page numbers of the charts they
 * refer to, in columns over as many pages as needed. Prepare measures the heading and the entries,
 * fixes columns, rows and page count from the widest and tallest entry, and keeps each entry's key
 * count and first two keys. Draw depends on those results; it takes the current page from the
 * print job, works out which run of entries falls on it and places each in a cell, with links
 * where they are supported.
 */
#include "scene/CQVIndex.h"

#include <algorithm>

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

constexpr int kIdIndexName = 3010;
constexpr double kUsableWidth = 0.9;
// The gap between columns, as a share of a column's width.
constexpr double kColumnGap = 0.1;
// With 0.9 of the width in use, 0.05 on the left leaves the same share free on the right.
constexpr double kLeftMargin = 0.05;
constexpr double kTiny = 1e-6;
// Room for one page number per reference when the widest entry is measured.
const QString kNumberRoom = QStringLiteral("000,");

CTextStyle OneLineEntryStyle(IPublishingData* publishing)
{
    // Names are one line each; a wrapping style would also make the dot leader measure short.
    CTextStyle style = bookpage::IndexEntryStyle(publishing);
    style.wordWrap = 0;
    return style;
}

}  // namespace

CQVIndex::CQVIndex(const PublishingDataHolder& holder, const CDRect* fixedPageRect)
    : CQVPrintElem(nullptr, holder, fixedPageRect)
{
    Prepare();
}

QString CQVIndex::GetName() const
{
    return LoadResString(kIdIndexName);
}

void CQVIndex::Prepare()
{
    IPublishingData* publishing = GetPublishingData();
    CDRect page;
    GetPageRect(page, 0);

    const QString heading = publishing != nullptr ? publishing->GetIndexHeading() : QString();
    const SPageBand band =
        bookpage::MeasureHeading(heading, bookpage::HeadingStyle(publishing), page.Width());
    SetTitleBand(band);
    page.top += 2 * band.gap + band.height;

    const CTextStyle style = OneLineEntryStyle(publishing);
    cellSize = CDSize(0, 0);
    // Clamped before the casts to size_t below, so a negative count becomes 0.
    const int count = publishing != nullptr
                          ? std::clamp(publishing->GetIndexEntryCount(), 0, bookpage::kMaxCount)
                          : 0;
    firstKeys.assign(static_cast<size_t>(count), 0);
    secondKeys.assign(static_cast<size_t>(count), 0);
    keyCounts.assign(static_cast<size_t>(count), 0);
    QString name;
    std::vector<int64_t> keys;
    for (int i = 0; i < count; ++i) {
        name.clear();
        keys.clear();
        publishing->GetIndexEntry(i, name, keys, false);
        const size_t at = static_cast<size_t>(i);
        keyCounts[at] = static_cast<int32_t>(std::min<size_t>(keys.size(), bookpage::kMaxCount));
        firstKeys[at] = keys.size() > 0 ? keys[0] : 0;
        secondKeys[at] = keys.size() > 1 ? keys[1] : 0;
        // An entry with three references is measured as its name plus "000,000,000,", because the
        // real page numbers are looked up only in Draw.
        for (int32_t k = 0; k < keyCounts[at]; ++k) {
            name += kNumberRoom;
        }
        const CDSize size = MeasureTextSizeInches(name, style, page.Width());
        cellSize.cx = std::max(cellSize.cx, size.cx);
        cellSize.cy = std::max(cellSize.cy, size.cy);
    }
    page.bottom -= cellSize.cy * 0.5;

    const double usable = page.Width() * kUsableWidth;
    const double widest = cellSize.cx;
    // Solves n * w + (n - 1) * 0.1 * w = usable for n. With 7.2 usable and a widest entry of 2 the
    // quotient is 7.4 / 2.2, about 3.36, so three columns fit.
    columnCount =
        widest > kTiny
            ? bookpage::CountFrom((widest * kColumnGap + usable) / (widest * (1 + kColumnGap)))
            : 1;
    const int maxColumns = publishing != nullptr ? publishing->GetIndexMaxColumns() : 0;
    // Without publishing data the cap is 0; the outer max still leaves one column, so the
    // divisions by the column count do not meet zero.
    columnCount = std::max(1, std::min(columnCount, maxColumns));

    const double tallest = cellSize.cy;
    rowsPerPage = tallest > kTiny ? std::max(1, bookpage::CountFrom(page.Height() / tallest)) : 1;

    columnsUsed = columnCount;
    // Columns are widened until they and their gaps fill the usable width: three columns in 7.2
    // become 7.2 / 3.2 = 2.25 wide, with a pitch of 2.475.
    cellSize.cx = usable / (columnsUsed + (columnsUsed - 1) * kColumnGap);
    columnPitch = cellSize.cx * (1 + kColumnGap);

    const int64_t perPage = int64_t{columnCount} * rowsPerPage;
    entriesPerPage = static_cast<int>(std::clamp<int64_t>(perPage, 1, bookpage::kMaxCount));
    // Rounds up, so 101 entries at 50 a page take 3 pages; an empty index still counts as one
    // page.
    SetPageCountValue(std::max(1, (count + entriesPerPage - 1) / entriesPerPage));
}

void CQVIndex::Draw(qvplatform::CGraphics& g, ChartDrawContext* context)
{
    if (context == nullptr || context->printJob == nullptr) {
        return;
    }
    const ChartPrintJob& job = *context->printJob;
    IPublishingData* publishing = GetPublishingData();
    const int pageInElement = std::max(0, job.GetPageInElement());
    CDRect rect;
    GetPageRect(rect, 0);

    CTextStyle entryStyle = OneLineEntryStyle(publishing);
    const QString heading = publishing != nullptr ? publishing->GetIndexHeading() : QString();
    bookpage::DrawHeading(g, context, rect, heading, pageInElement,
                          bookpage::HeadingStyle(publishing), entryStyle, GetTitleBand());

    const double usable = rect.Width() * kUsableWidth;
    const double block = columnsUsed * columnPitch;
    const double xOffset = usable > block ? (usable - block) / 2 : 0.0;
    const double cellWidth = std::min(usable, cellSize.cx);
    const double rowHeight = cellSize.cy;

    const int count = GetEntryCount();
    const int64_t first = int64_t{pageInElement} * entriesPerPage;
    if (publishing == nullptr || first >= count) {
        return;
    }
    const int last = static_cast<int>(std::min<int64_t>(count - 1, first + entriesPerPage - 1));
    const int onPage = last - static_cast<int>(first) + 1;
    // Rows are counted from the entries on this page, so a part-filled page running down has its
    // columns balanced: 25 entries in 3 columns take 9 rows, filled 9, 9 and 7 deep. There i = 10
    // goes to row 1, column 1; running across it goes to row 3, column 1.
    const int rowsUsed = onPage / columnsUsed + (onPage % columnsUsed != 0 ? 1 : 0);
    const bool downColumns = publishing->IndexRunsDownColumns();
    const bool pageCountFlag = bookpage::PageCountFlag(publishing);
    const bool links = SupportsLinks(context);
    const uint8_t align = entryStyle.align;

    QString name;
    std::vector<int64_t> keys;
    std::vector<int> numbers;
    for (int e = static_cast<int>(first); e <= last; ++e) {
        const size_t at = static_cast<size_t>(e);
        name.clear();
        keys.clear();
        // Up to two keys were kept by Prepare and replace whatever this call puts in the list;
        // from three on, the full list has to be read again.
        if (keyCounts[at] < 3) {
            publishing->GetIndexEntry(e, name, keys, true);
            keys.clear();
            if (keyCounts[at] >= 1) keys.push_back(firstKeys[at]);
            if (keyCounts[at] >= 2) keys.push_back(secondKeys[at]);
        } else {
            publishing->GetIndexEntry(e, name, keys, false);
        }
        numbers.clear();
        for (const int64_t key : keys) {
            numbers.push_back(job.GetChartStartPage(key, pageCountFlag));
        }
        const QString numberText = bookpage::JoinPageNumbers(numbers);
        const double numberWidth = bookpage::TextWidth(numberText, entryStyle);

        const int i = e - static_cast<int>(first);
        const int row = downColumns ? i % rowsUsed : i / columnsUsed;
        const int column = downColumns ? i / rowsUsed : i % columnsUsed;
        CDRect cell;
        cell.left = rect.left + rect.Width() * kLeftMargin + xOffset + column * columnPitch;
        cell.top = rect.top + row * rowHeight;
        cell.right = cell.left + cellWidth;
        cell.bottom = cell.top + rowHeight;

        // The leader gets the cell's width less that of the numbers, because name and numbers
        // share one cell and the numbers are right-aligned in it.
        AppendDotLeader(&g, name, cellWidth - numberWidth, entryStyle);
        DrawStyledText(g, context, name, cell.ToRectF(), entryStyle, nullptr, false, -1, false);

        entryStyle.align = bookpage::kAlignRightCentred;
        if (links) {
            // Each number's area runs on from the previous one, so the first covers the name
            // and its dots as well.
            CXHLinkUtils linkUtils(*context);
            double left = cell.left;
            double right = cell.right - numberWidth;
            for (size_t k = 0; k < keys.size(); ++k) {
                QString piece = QString::number(numbers[k]);
                if (k > 0) {
                    piece.prepend(QStringLiteral(", "));
                }
                // With a cell from 0 to 2.25 and the pieces "12" and ", 34" of widths 0.2 and 0.3,
                // the areas are 0 to 1.95 and 1.95 to 2.25.
                right += bookpage::TextWidth(piece, entryStyle);
                const CDRect area(left, cell.top, right, cell.bottom);
                linkUtils.AddChartLink(MapRectToOutput(g, area), keys[k]);
                left = right;
            }
        }
        DrawStyledText(g, context, numberText, cell.ToRectF(), entryStyle, nullptr, false, -1,
                       false);
        // One style object serves all entries, so the next name needs its own alignment back.
        entryStyle.align = align;
    }
}

}  // namespace ywx

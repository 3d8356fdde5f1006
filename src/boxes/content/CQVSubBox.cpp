/*
 * Measures, places and draws a nested box layout as one element of its parent box, together with
 * the parent's record boxes, which are stacked below it or laid out in a grid with it. The nested
 * arranger comes from a registered factory and is created in the first Measure that finds one.
 * Measure arranges the nested content and each record in up to three passes, merges column widths
 * between them, and gives each record its offset. Draw then relies on the arrangers and offsets
 * Measure left behind.
 */
#include "boxes/content/CQVSubBox.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "boxes/content/IContentBox.h"
#include "boxes/content/IElementLayoutContext.h"
#include "scene/ChartDrawContext.h"
#include "styles/IL6BoxLayout.h"
#include "styles/ILSItem.h"

namespace ywx {

namespace {

// Keeps rounding noise in the width subtraction from counting as room to distribute.
constexpr double kSurplusEpsilon = 0.000001;
// A multi-record box shows at most this many record columns, whatever its arranger says.
constexpr int kMaxRecordColumns = 1024;

// A function-local static is built on first use, so registering from another file's static
// initializer works in any order. It is empty until a maker is registered.
SubArrangerMaker& Maker()
{
    static SubArrangerMaker maker;
    return maker;
}

// Widens shared column by column and never narrows it: {1, 2} merged with {3, 1, 4} gives {3, 2,
// 4}.
void MergeWidths(std::vector<double>& shared, const std::vector<double>& widths)
{
    if (shared.size() < widths.size()) {
        shared.resize(widths.size(), 0.0);
    }
    for (size_t c = 0; c < widths.size(); ++c) {
        shared[c] = std::max(shared[c], widths[c]);
    }
}

}  // namespace

// Replaces any earlier maker. Sub-boxes that already hold an arranger keep it, because Measure
// asks the maker only when there is none.
void RegisterSubArrangerMaker(SubArrangerMaker maker)
{
    Maker() = std::move(maker);
}

CQVSubBox::CQVSubBox(IContentBox* box, ywxl6::ILSItem* item, IContentArranger* arranger)
    : CQVBoxElement(box, item, arranger)
{
}

CQVSubBox::~CQVSubBox() = default;

// Null when the item is not a box layout.
ywxl6::ILSBoxLayout* CQVSubBox::GetNestedLayout() const
{
    return dynamic_cast<ywxl6::ILSBoxLayout*>(m_item.Get());
}

// The rectangle as placed, without the arranger's element offset that GetEditRect adds.
CDRect& CQVSubBox::GetRect(CDRect& rect) const
{
    rect.SetOriginSize(m_origin.x, m_origin.y, m_size.x, m_size.y);
    return rect;
}

bool CQVSubBox::GetEditRect(CDRect& rect) const
{
    const CDPoint offset = m_arranger != nullptr ? m_arranger->GetElementOffset(*this) : CDPoint();
    rect.SetOriginSize(m_origin.x + offset.x, m_origin.y + offset.y, m_size.x, m_size.y);
    return true;
}

// Covers only the nested layout's own measured size, not the records that m_size includes. The
// size is zero until Measure has created the sub-arranger.
CDRect& CQVSubBox::GetOwnContentRect(CDRect& out) const
{
    const CDPoint offset = m_arranger != nullptr ? m_arranger->GetElementOffset(*this) : CDPoint();
    const CDPoint own = m_subArranger ? m_subArranger->GetMeasuredSize() : CDPoint();
    out.SetOriginSize(m_origin.x + offset.x, m_origin.y + offset.y, own.x, own.y);
    return out;
}

// Asks the box's arranger once and keeps the answer. Without a box or arranger nothing is marked
// as cached, so a later call tries again.
CDPoint CQVSubBox::GetOffsetInBox()
{
    if (!m_offsetCached && m_box != nullptr && m_box->GetArranger() != nullptr) {
        m_cachedOffset = m_box->GetArranger()->GetElementOffset(*this);
        m_offsetCached = true;
    }
    return m_cachedOffset;
}

void CQVSubBox::Place(const CDRect& rect)
{
    m_size = CDPoint(rect.Width(), rect.Height());
    m_origin = rect.TopLeft();
}

CDPoint& CQVSubBox::Measure(CDPoint& out, bool& wraps, double width, IElementLayoutContext* context)
{
    wraps = false;
    CDPoint avail(width, 0);
    if (!m_subArranger && Maker()) {
        m_subArranger = Maker()(*this);
    }
    if (!m_subArranger) {
        // Without an arranger for nested layouts the sub-box takes no room.
        m_size = CDPoint();
        out = m_size;
        return out;
    }
    // Merging only widens, so widths left from an earlier Measure would keep columns too wide.
    m_subArranger->SharedColumnWidths().clear();
    ywxl6::ILSBoxLayout* nested = GetNestedLayout();

    IContentArranger* boxArranger = m_box != nullptr ? m_box->GetArranger() : nullptr;
    // The lower bound of 1 also protects the division and remainder by columns below.
    const int columns = std::clamp(boxArranger != nullptr ? boxArranger->GetRecordColumns() : 1, 1,
                                   kMaxRecordColumns);
    const size_t records = m_box != nullptr ? m_box->GetRecordBoxCount() : 0;
    // The nested layout takes cell 0 and record k - 1 takes cell k. With 5 records in 3 columns, n
    // is 6 and rows is 2, and k = 4 lands in row 1, column 1.
    const size_t n = records + 1;
    const size_t rows = (n + columns - 1) / columns;

    std::vector<double> colWidth;
    std::vector<double> rowHeight;
    if (columns > 1) {
        colWidth.assign(columns, 0.0);
        rowHeight.assign(rows, 0.0);
    }
    const int savedMode = context != nullptr ? context->GetMode() : 0;
    bool syncColumns = false;
    const int passes = columns > 1 ? 3 : 2;

    // Pass 0 finds natural sizes, pass 1 repeats the arranging with shared column widths if the
    // nested arranger shares them, and pass 2, for several record columns only, arranges at the
    // final widths.
    for (int pass = 0; pass < passes; ++pass) {
        if (pass == 1 && !syncColumns) {
            continue;
        }
        if (columns > 1) {
            if (pass == 2) {
                const double sum = std::accumulate(colWidth.begin(), colWidth.end(), 0.0);
                const double total = (columns - 1) * kRecordGap + sum;
                const double surplus = width - total;
                // Spreads spare width in proportion to each column: widths 2 and 3 with a surplus
                // of 1 become 2.4 and 3.6. The sum is taken beforehand, so it stays fixed while
                // the widths change. A zero sum would divide by zero.
                if (surplus > kSurplusEpsilon && sum != 0) {
                    for (double& w : colWidth) {
                        w += surplus * w / sum;
                    }
                }
                avail.x = colWidth[0];
            } else {
                std::fill(colWidth.begin(), colWidth.end(), 0.0);
                std::fill(rowHeight.begin(), rowHeight.end(), 0.0);
                avail.x = 0;
            }
        }
        if (pass == 1 && context != nullptr) {
            context->SetMode(1);
            context->SetSecondPass(0);
        }
        m_subArranger->SetSyncPass(pass == 1);
        m_subArranger->Arrange(context, m_box, nested, avail);
        if (pass == 0) {
            syncColumns = m_subArranger->SharesColumns();
        }
        if (pass == 1 && context != nullptr) {
            context->SetMode(savedMode);
        }
        // Starts again from the nested size in each pass, so the record heights added below do not
        // pile up across passes.
        m_size = m_subArranger->GetMeasuredSize();
        if (pass == 0 && syncColumns) {
            MergeWidths(m_subArranger->SharedColumnWidths(), m_subArranger->GetColumnWidths());
        }
        if (columns > 1) {
            colWidth[0] = m_size.x;
            rowHeight[0] = m_size.y;
        }
        for (size_t k = 1; k <= records; ++k) {
            IContentBox* record = m_box->GetRecordBox(k - 1);
            // A missing record is skipped but its cell stays reserved, since positions follow from
            // k.
            if (record == nullptr) {
                continue;
            }
            const size_t recordRow = k / columns;
            const size_t recordColumn = k % columns;
            if (context != nullptr) {
                context->SetValue80(nested);
            }
            IContentArranger* recordArranger = record->GetArranger();
            // Hands over the merged widths before they are read back below and passed to
            // ArrangeContent.
            if (pass == 1 && recordArranger != nullptr) {
                recordArranger->SetColumnWidths(m_subArranger->SharedColumnWidths());
            }
            const bool modeSwitch = syncColumns && context != nullptr;
            if (modeSwitch) {
                if (pass == 1) {
                    context->SetSecondPass(0);
                }
                context->SetMode(1);
            }
            if (pass == 2) {
                avail.x = colWidth[recordColumn];
            }
            const std::vector<double> widths = recordArranger != nullptr
                                                   ? recordArranger->GetColumnWidths()
                                                   : std::vector<double>();
            const CDPoint recordSize = record->ArrangeContent(context, avail, widths);
            if (modeSwitch) {
                context->SetMode(savedMode);
            }
            if (context != nullptr) {
                context->SetValue80(nullptr);
            }
            if (columns > 1) {
                colWidth[recordColumn] = std::max(colWidth[recordColumn], recordSize.x);
                rowHeight[recordRow] = std::max(rowHeight[recordRow], recordSize.y);
            } else {
                // In a single column each record starts one gap below what precedes it, and the
                // width is that of the widest part.
                m_size.y += kRecordGap;
                record->SetRecordOffset(CDPoint(0, m_size.y));
                m_size.x = std::max(m_size.x, recordSize.x);
                m_size.y += recordSize.y;
            }
            // Fetched again because arranging the record may have changed which arranger it has.
            recordArranger = record->GetArranger();
            if (pass == 0 && syncColumns && recordArranger != nullptr) {
                MergeWidths(m_subArranger->SharedColumnWidths(), recordArranger->GetColumnWidths());
            }
        }
    }

    if (columns > 1) {
        // Offsets from running sums, so that many records cost linear time.
        std::vector<double> columnStart(columns, 0.0);
        for (int c = 1; c < columns; ++c) {
            columnStart[c] = columnStart[c - 1] + colWidth[c - 1] + kRecordGap;
        }
        std::vector<double> rowStart(rows, 0.0);
        for (size_t r = 1; r < rows; ++r) {
            rowStart[r] = rowStart[r - 1] + rowHeight[r - 1] + kRecordGap;
        }
        for (size_t k = 1; k <= records; ++k) {
            if (IContentBox* record = m_box->GetRecordBox(k - 1)) {
                record->SetRecordOffset(CDPoint(columnStart[k % columns], rowStart[k / columns]));
            }
        }
        // Replaces the nested layout's size with that of the whole grid; n is at least 1, so rows
        // - 1 cannot wrap around.
        m_size = CDPoint(
            (columns - 1) * kRecordGap + std::accumulate(colWidth.begin(), colWidth.end(), 0.0),
            (rows - 1) * kRecordGap + std::accumulate(rowHeight.begin(), rowHeight.end(), 0.0));
    }
    if (context != nullptr) {
        context->SetMode(savedMode);
    }
    out = m_size;
    return out;
}

// Draws the nested content first, then the records in order, even when there is no sub-arranger.
void CQVSubBox::Draw(qvplatform::CGraphics& g, ChartDrawContext* context)
{
    if (m_subArranger) {
        m_subArranger->DrawElements(g, context);
    }
    if (m_box == nullptr) {
        return;
    }
    const size_t records = m_box->GetRecordBoxCount();
    for (size_t k = 0; k < records; ++k) {
        IContentBox* record = m_box->GetRecordBox(k);
        IContentArranger* arranger = record != nullptr ? record->GetArranger() : nullptr;
        if (arranger == nullptr) {
            continue;
        }
        // Restored after each record, so one record's dimming does not carry over to whatever is
        // drawn next.
        const bool savedDimmed = context != nullptr && context->dimmed;
        if (context != nullptr) {
            context->dimmed = record->IsDimmedRecord();
        }
        arranger->DrawElements(g, context);
        if (context != nullptr) {
            context->dimmed = savedDimmed;
        }
    }
}

}  // namespace ywx

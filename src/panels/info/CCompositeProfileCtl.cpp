/*
 * Lays out a composite profile's sub-profiles as cells of a grid and paints them in a scrolling
 * viewport. SetProfile does the main work: it sizes the grid, reuses or replaces cell views, hands
 * them styles and sub-profiles and then lays them out. SetItem stores the item and runs SetProfile
 * again, because the sub-profile lists and the box style are read for that item. Column widths
 * come from ApplyWeights or ResetEqualWidths, depending on m_proportional and the stacked option.
 * DrawCells paints from the scroll bar's value and does nothing while m_updating is set. Actions
 * go to the host's active child view.
 */
#include "panels/info/CCompositeProfileCtl.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <memory>

#include "core/XChProject.h"
#include "core/XIterator.h"
#include "model/XChPosition.h"
#include "panels/info/CProfileTabCtl.h"
#include "panels/info/CStandardProfileControl.h"
#include "panels/info/IProfileViewHost.h"
#include "reports/XChProfile.h"
#include "scene/GdiLineOutput.h"
#include "styles/CProfileStyle.h"

namespace ywx::ProfilePanel {

namespace {

// Reads one of the profile's two lists in iterator order. A null profile, a failed call and a
// missing iterator all give an empty list, so callers need only test for emptiness.
std::vector<XPtr<XChProfile>> SubProfilesOf(XChProfile* profile, bool second, XObj* item)
{
    std::vector<XPtr<XChProfile>> list;
    XPtr<XIterator> it;
    const XPtr<XChPosition> target = XPtr<XChPosition>::Cast(item);
    if (!profile || !profile->GetSubProfiles(second, it, target.Get()) || !it) {
        return list;
    }
    XPtr<XObj> object;
    while (it->Next(object)) {
        // Objects that are not profiles are skipped, so the list can be shorter than the
        // iteration.
        if (XPtr<XChProfile> sub = XPtr<XChProfile>::Cast(object.Get())) {
            list.push_back(std::move(sub));
        }
        // Next fills the same pointer each round, so the previous object is let go first.
        object.ResetObjectPtr();
    }
    return list;
}

// An option counts only when the style's mask says it is given; an option bit without its mask bit
// reads as off. Setting mask to 0 therefore switches off all options tested here.
bool StyleOption(const CProfileStyle& style, uint32_t maskBit, uint32_t option)
{
    return (style.mask & maskBit) && (style.profileOptions & option);
}

bool IsStacked(const CProfileStyle& style)
{
    return StyleOption(style, CProfileStyle::kMaskOption8, CProfileStyle::kOptionSingleColumn);
}

bool IsWeighted(const CProfileStyle& style)
{
    return StyleOption(style, CProfileStyle::kMaskOption10, CProfileStyle::kOptionRelativeWidths);
}

bool GivesTextStyle(const CProfileStyle& style)
{
    return StyleOption(style, CProfileStyle::kMaskOption20, CProfileStyle::kOption20);
}

}  // namespace

CCompositeProfileCtl::CCompositeProfileCtl(QWidget* parent) : QAbstractScrollArea(parent)
{
    // With the bar permanently shown, the viewport's width does not depend on the height of the
    // cells, so column widths cannot flip back and forth as a bar comes and goes.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // The view paints its own background, and none while a batch is under way.
    viewport()->setAutoFillBackground(false);
    m_cells.SetMargin(kCellMargin);
    UpdateScrollBar();
}

CCompositeProfileCtl::~CCompositeProfileCtl() = default;

IProfileViewHost* CCompositeProfileCtl::FindHost() const
{
    // The nearest ancestor that implements the interface wins. It is looked up on each call, so no
    // pointer goes stale when the control gets a new parent; callers must handle null.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* host = dynamic_cast<IProfileViewHost*>(up)) {
            return host;
        }
    }
    return nullptr;
}

int CCompositeProfileCtl::ClientWidth() const
{
    return viewport()->width();
}

std::vector<int32_t> CCompositeProfileCtl::ReadWeights(const CProfileStyle& style)
{
    std::vector<int32_t> weights;
    if (!(style.mask & CProfileStyle::kMaskLayoutData) || style.layoutData.Kind() != kVarBytes) {
        return weights;
    }
    const QByteArray& bytes = style.layoutData.Bytes();
    // Whole groups of four only: 10 bytes give 2 weights and the last 2 bytes are ignored.
    const qsizetype count = bytes.size() / 4;
    weights.reserve(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        // Unsigned bytes keep values from 0x80 up from being sign-extended into the higher bits,
        // and joining them by shifts works at any alignment and byte order. Bytes 2C 01 00 00 give
        // 300.
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + 4 * i);
        weights.push_back(static_cast<int32_t>(
            static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
            (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24)));
    }
    return weights;
}

std::vector<int> CCompositeProfileCtl::WeightedWidths(const std::vector<int32_t>& weights,
                                                      int columns, int clientWidth)
{
    std::vector<int> widths(static_cast<size_t>(std::max(columns, 0)), 0);
    // Weights come from the file: summed and multiplied in 64 bits, a negative one as 0, so a
    // damaged list gives odd widths but never a negative or overflowing one.
    int64_t sum = 0;
    for (const int32_t weight : weights) {
        sum += std::max<int64_t>(weight, 0);
    }
    // Weights beyond the last column get no width but still count in the sum: weights 1, 1, 2 for
    // two columns over 400 pixels give 100 and 100. This bound also means the division by columns
    // below is reached only with at least one column.
    const size_t used = std::min(weights.size(), widths.size());
    for (size_t i = 0; i < used; ++i) {
        if (sum > 0) {
            // Division rounds down, so the widths may add up to slightly less than the client
            // width: three equal weights over 100 pixels give 33 each.
            widths[i] = static_cast<int>(std::max<int64_t>(weights[i], 0) * clientWidth / sum);
        } else {
            widths[i] = clientWidth / columns;
        }
    }
    return widths;
}

void CCompositeProfileCtl::ApplyWeights(const CProfileStyle& style)
{
    const std::vector<int> widths =
        WeightedWidths(ReadWeights(style), m_cells.GetColumnCount(), ClientWidth());
    for (size_t column = 0; column < widths.size(); ++column) {
        m_cells.SetColumnWidth(static_cast<int>(column), widths[column]);
    }
}

void CCompositeProfileCtl::ResetEqualWidths()
{
    const int columns = m_cells.GetColumnCount();
    if (columns <= 0) {
        return;
    }
    // The margin is taken off on both sides of each column: 300 pixels, 3 columns and a margin of
    // 3 give (300 - 18) / 3 = 94. A viewport narrower than the margins gives 0 instead of a
    // negative width.
    const int width = std::max((ClientWidth() - 2 * m_cells.GetMargin() * columns) / columns, 0);
    for (int column = 0; column < columns; ++column) {
        m_cells.SetColumnWidth(column, width);
    }
}

void CCompositeProfileCtl::SetProfile(XChProfile* profile)
{
    // The host's active view may be one of the cells replaced further down, so it is cleared
    // before the grid changes.
    if (IProfileViewHost* host = FindHost()) {
        host->SetActiveChildView(nullptr);
    }
    m_profile = XPtr<XChProfile>(profile);
    m_cells.ForEachView(
        [](int, int, ICellControl& view) { view.GetProfileControl()->ClearSelection(); });
    // The former tab row spans all columns. Spans go back to 1 before the resize, because that row
    // may hold separate grids in the new layout.
    for (int row = 0; row < m_cells.GetRowCount(); ++row) {
        for (int column = 0; column < m_cells.GetColumnCount(); ++column) {
            m_cells.SetSpan(row, column, 1);
        }
    }
    if (!profile) {
        // Without a profile the cells stay in place and only lose their own profiles.
        m_cells.ForEachView(
            [](int, int, ICellControl& view) { view.GetProfileControl()->SetProfile(nullptr); });
        return;
    }
    SetUpdating(true);
    const std::vector<XPtr<XChProfile>> mainList = SubProfilesOf(profile, false, m_item.Get());
    const std::vector<XPtr<XChProfile>> tabList = SubProfilesOf(profile, true, m_item.Get());
    CProfileStyle style(0);
    if (!profile->GetProfileStyle(style)) {
        style.mask = 0;
    }
    // Main sub-profiles take one cell each, while the second list takes a single cell however long
    // it is.
    const int main = static_cast<int>(mainList.size());
    const int tabs = tabList.empty() ? 0 : 1;
    const bool stacked = IsStacked(style);
    const bool weighted = IsWeighted(style);

    // SetSize takes columns, then rows. Three main profiles with tabs give 3 columns and 2 rows
    // side by side, or 1 column and 4 rows when stacked. With no main profile one column is kept
    // for the tabs.
    if (!stacked) {
        m_cells.SetSize(std::max(main, 1), (main > 0 ? 1 : 0) + tabs);
    } else {
        m_cells.SetSize(1, main + tabs);
    }
    // m_proportional still describes the previous profile here, so this must run before it is
    // overwritten: weighted widths left from that profile are evened out unless new weights
    // replace them.
    if (m_proportional && !(weighted && !stacked)) {
        ResetEqualWidths();
    }
    m_proportional = weighted;
    if (weighted && !stacked && main > 0) {
        ApplyWeights(style);
    }
    // With no main sub-profile the tab cell is alone and gets the full width.
    if (main == 0) {
        m_cells.SetColumnWidth(0, ClientWidth());
    }
    m_cells.FixAllWidths(true);

    const XPtr<XChPosition> target = XPtr<XChPosition>::Cast(m_item.Get());
    // The style is cleared before each read, and a failed read leaves mask 0, so nothing of the
    // previous profile's style remains in force.
    m_boxStyle = CBoxStyle(0);
    if (!profile->GetBoxStyle(m_boxStyle, target.Get())) {
        m_boxStyle.mask = 0;
    }
    m_textStyle.GetRecord() = CTextStyle(0);
    GetObjectProperty(profile, &m_textStyle);
    // Points into the member, not into a local copy, so the address stays good after this method
    // returns. Null tells the cells that the profile gives no text style.
    const CTextStyle* cellText = GivesTextStyle(style) ? &m_textStyle.GetRecord() : nullptr;

    const int rows = m_cells.GetRowCount();
    // The last row is left out when it belongs to the tabs. The step is at least 1, so a span of 0
    // cannot stall the loop.
    for (int row = 0; row < rows - tabs; ++row) {
        for (int column = 0; column < m_cells.GetColumnCount();
             column += std::max(m_cells.GetSpan(row, column), 1)) {
            ICellControl* view = m_cells.GetCell(row, column);
            // Existing grids are reused. A tab view can turn up here when the row that held the
            // tabs becomes a main row, and it is then replaced.
            if (!view || view->GetProfileControl()->GetKind() == kViewTabs) {
                auto grid = std::make_unique<CStandardProfileControl>(viewport());
                // The raw pointer is taken before the move, which empties grid.
                view = grid.get();
                m_cells.SetCell(row, column, std::move(grid));
            }
            view->SetBoxStyle(&m_boxStyle);
            view->SetTextStyle(cellText);
        }
    }
    for (int k = 0; k < main; ++k) {
        const int row = stacked ? k : 0;
        const int column = stacked ? 0 : k;
        if (ICellControl* view = m_cells.GetCell(row, column)) {
            view->GetProfileControl()->SetProfile(mainList[static_cast<size_t>(k)].Get());
        }
    }
    if (tabs) {
        const int row = rows - 1;
        ICellControl* view = m_cells.GetCell(row, 0);
        // The reverse case: a grid left from an earlier layout where the tabs now belong.
        if (!view || view->GetProfileControl()->GetKind() != kViewTabs) {
            auto tabView = std::make_unique<CProfileTabCtl>(viewport());
            view = tabView.get();
            m_cells.SetCell(row, 0, std::move(tabView));
        }
        view->SetTextStyle(cellText);
        m_cells.SetSpan(row, 0, m_cells.GetColumnCount());
        view->SetBoxStyle(&m_boxStyle);
        IProfileControl* control = view->GetProfileControl();
        // The tab view gets the whole profile, not tabList, and then the item; the flag brackets
        // both changes as one batch.
        control->SetUpdating(true);
        control->SetProfile(profile);
        control->SetItem(m_item.Get());
        control->SetUpdating(false);
    }
    SetUpdating(false);
    // Weighted widths were set above, so only the sizes need refreshing; otherwise RecalcLayout
    // also divides the width evenly.
    if (!m_proportional) {
        RecalcLayout();
    } else {
        m_cells.RefreshSizes();
    }
    UpdateScrollBar();
    viewport()->update();
}

void CCompositeProfileCtl::SetItem(XObj* item)
{
    // Must come before SetProfile, which reads m_item to choose the sub-profiles and the box
    // style.
    m_item = XPtr<XObj>(item);
    // The sub-profile lists follow the item.
    SetProfile(m_profile.Get());
    if (m_profile) {
        const XPtr<XChPosition> target = XPtr<XChPosition>::Cast(item);
        m_boxStyle = CBoxStyle(0);
        if (!m_profile->GetBoxStyle(m_boxStyle, target.Get())) {
            m_boxStyle.mask = 0;
        }
    }
    m_cells.ForEachView([this, item](int, int, ICellControl& view) {
        view.GetProfileControl()->SetItem(item);
        view.SetBoxStyle(&m_boxStyle);
    });
    m_cells.RefreshSizes();
    UpdateScrollBar();
}

void CCompositeProfileCtl::SetContext(XChProject* context)
{
    m_context = XPtr<XChProject>(context);
    m_cells.ForEachView(
        [context](int, int, ICellControl& view) { view.GetProfileControl()->SetContext(context); });
}

void CCompositeProfileCtl::SetApp(XChartApp* app)
{
    m_app = app;
    m_cells.ForEachView(
        [app](int, int, ICellControl& view) { view.GetProfileControl()->SetApp(app); });
}

void CCompositeProfileCtl::ClearSelection()
{
    m_cells.ForEachView(
        [](int, int, ICellControl& view) { view.GetProfileControl()->ClearSelection(); });
}

bool CCompositeProfileCtl::CanExecuteAction(int action)
{
    IProfileViewHost* host = FindHost();
    IProfileControl* active = host ? host->GetActiveChildView() : nullptr;
    // The host may name this control itself as the active view; without the comparison with this,
    // the call would recurse without end.
    return active && active != this && active->CanExecuteAction(action);
}

bool CCompositeProfileCtl::ExecuteAction(int action)
{
    IProfileViewHost* host = FindHost();
    IProfileControl* active = host ? host->GetActiveChildView() : nullptr;
    return active && active != this && active->ExecuteAction(action);
}

void CCompositeProfileCtl::Redraw()
{
    RecalcLayout();
    viewport()->update();
}

void CCompositeProfileCtl::DeactivateCells()
{
    IProfileViewHost* host = FindHost();
    IProfileControl* active = host ? host->GetActiveChildView() : nullptr;
    // The host's active view is spared, so a cell in use keeps its state. Without a host active is
    // null and all views are deactivated.
    m_cells.ForEachView([active](int, int, ICellControl& view) {
        IProfileControl* control = view.GetProfileControl();
        if (control != active) {
            control->DeactivateCells();
        }
    });
}

void CCompositeProfileCtl::RecalcLayout()
{
    if (!m_profile) {
        return;
    }
    const int columns = m_cells.GetColumnCount();
    const std::vector<XPtr<XChProfile>> mainList = SubProfilesOf(m_profile.Get(), false, nullptr);
    CProfileStyle style(0);
    if (!m_profile->GetProfileStyle(style)) {
        style.mask = 0;
    }
    // Weights apply only side by side and with at least one main profile, the same condition as in
    // SetProfile; the other cases share the width equally.
    if (m_proportional && !IsStacked(style) && !mainList.empty()) {
        ApplyWeights(style);
    } else if (columns > 0) {
        ResetEqualWidths();
    }
    m_cells.RefreshSizes();
}

void CCompositeProfileCtl::UpdateScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    const int total = m_cells.GetTotalHeight();
    const int client = viewport()->height();
    // The bar counts steps, not pixels: a total of 455 gives the range 0 to 45, and DrawCells
    // multiplies the value by kScrollUnit again. When everything fits, the bar is disabled but
    // stays visible.
    bar->setRange(0, total / kScrollUnit);
    bar->setPageStep(std::max(client / kScrollUnit, 1));
    bar->setSingleStep(1);
    bar->setEnabled(total > client);
}

void CCompositeProfileCtl::DrawCells(QPainter& painter)
{
    if (m_updating || !m_cells.IsConsistent()) {
        return;
    }
    ++m_paintCount;
    const int offset = kScrollUnit * verticalScrollBar()->value();
    // The background is filled only if the style gives one and it is a real colour. It must come
    // first, or it would cover the cells.
    if ((m_boxStyle.mask & CBoxStyle::kMaskBackground) && m_boxStyle.background.color != kNoColor) {
        painter.fillRect(m_cells.GetTotalRect().translated(0, -offset),
                         ColourFromRef(m_boxStyle.background.color));
    }
    m_cells.ForEachView([&](int row, int column, ICellControl& view) {
        const QRect rect = m_cells.GetCellRect(row, column).translated(0, -offset);
        // Saving and restoring limits the clip to one cell; otherwise the intersected clips would
        // add up and hide later cells.
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
        view.Draw(painter, rect);
        painter.restore();
    });
}

void CCompositeProfileCtl::paintEvent(QPaintEvent*)
{
    if (m_updating) {
        return;
    }
    QPainter painter(viewport());
    DrawCells(painter);
}

bool CCompositeProfileCtl::viewportEvent(QEvent* event)
{
    // Nothing is erased while a batch is under way.
    if (event->type() == QEvent::Paint && m_updating) {
        // A paint swallowed here is not made up for when the flag is cleared, so whoever ends a
        // batch must ask for an update, as SetProfile does.
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void CCompositeProfileCtl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Widths depend on the viewport, and the scroll range on the sizes refreshed here, so the bar
    // is updated afterwards.
    RecalcLayout();
    UpdateScrollBar();
}

void CCompositeProfileCtl::scrollContentsBy(int, int)
{
    // Cells move by being drawn again at their new place.
    viewport()->update();
}

}  // namespace ywx::ProfilePanel

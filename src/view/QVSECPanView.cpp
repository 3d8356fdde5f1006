/*
 * Scrolls and pans a chart view and keeps the frame in its overview window in step. Line, page and
 * middle-button scrolling and the pan calls meet in ScrollByDevice, which drops axes that may not
 * scroll and clamps the rest; zooming and centring compute a position of their own. Bar movements
 * come back through scrollContentsBy, which shifts the pixels and refreshes the overview frame.
 * Pan tool and middle-button drag share one saved cursor, so each saves it only when none is held.
 * Overview drawing borrows the view's mapping between EnterOverviewMapping and
 * LeaveOverviewMapping, which must be paired.
 */
#include "view/QVSECPanView.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "util/StringTable.h"
#include "view/QVSECPanWnd.h"

namespace ywx {

namespace {

QScrollBar* BarOf(const QAbstractScrollArea& area, Qt::Orientation bar)
{
    return bar == Qt::Horizontal ? area.horizontalScrollBar() : area.verticalScrollBar();
}

// Clears a flag when the scope ends, whatever the way out.
class CFlagScope {
public:
    // Clears the flag rather than restoring its former value, so scopes on one flag must not nest;
    // UpdateScrollBars tests the flag before making one.
    explicit CFlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~CFlagScope() { m_flag = false; }
    CFlagScope(const CFlagScope&) = delete;
    CFlagScope& operator=(const CFlagScope&) = delete;

private:
    bool& m_flag;
};

// Bar updates that ask for bars to show or hide change the client area; a few passes settle it.
constexpr int kMaxBarPasses = 3;
// Below this an aspect counts as none or as square.
constexpr double kAspectTolerance = 1e-6;
// An overview narrower or lower than this keeps the rectangle it was given.
constexpr int kMinAspectClient = 10;

}  // namespace

QCursor LoadPanCursor(int id)
{
    switch (id) {
        case kPanCursorOverview:
            return QCursor(Qt::SizeAllCursor);
        case kPanCursorView:
        default:
            return QCursor(Qt::ClosedHandCursor);
    }
}

QVSECPanView::QVSECPanView(QWidget* parent) : SECZoomView(parent)
{
    // The bars stay in place; an axis without a range keeps a bar that cannot move.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The bars' page step is the client size, which sizes the thumb; a trough click or a page
    // key moves by the view's own page step instead.
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        QScrollBar* bar = BarOf(*this, orientation);
        QObject::connect(
            bar, &QAbstractSlider::actionTriggered, this,
            [this, bar, orientation](int action) { PageStepBar(bar, orientation, action); });
    }
}

void QVSECPanView::PageStepBar(QScrollBar* bar, Qt::Orientation orientation, int action)
{
    if (action != QAbstractSlider::SliderPageStepAdd &&
        action != QAbstractSlider::SliderPageStepSub) {
        return;
    }
    const QSize page = GetPageDeviceSize();
    const int step = orientation == Qt::Horizontal ? page.width() : page.height();
    if (step <= 0) {
        // Content too small for a page of its own: the bar's step stands.
        return;
    }
    // The position has moved by the bar's step already; the value is still the one before.
    const int64_t target = action == QAbstractSlider::SliderPageStepAdd
                               ? int64_t{bar->value()} + step
                               : int64_t{bar->value()} - step;
    // Replaces the position the bar chose before it becomes the value: from value 100 with a page
    // of 80, a step forward ends at 180 whatever the bar's own page step is.
    bar->setSliderPosition(ClampDevice(double(target), bar->minimum(), bar->maximum()));
}

QVSECPanView::~QVSECPanView()
{
    // The QPointer is null when the window has already been destroyed, so nothing is deleted
    // twice. It is emptied first so that code running during the teardown finds no overview.
    if (QVSECPanWnd* overview = m_overview.data()) {
        m_overview = nullptr;
        overview->ClearOwner();
        delete overview;
    }
}

// By default both bars get their page and range, needed or not. An override that answers without
// kScrollBarSetRange makes the update leave that bar alone.
int QVSECPanView::QueryScrollBar(Qt::Orientation /*bar*/, int /*request*/)
{
    return kScrollBarSetRange;
}

void QVSECPanView::UpdateScrollBars()
{
    // Setting ranges and scrolling can lead back here; the nested call returns and the running
    // loop notices a changed client size by itself.
    if (m_insideUpdate) {
        return;
    }
    CFlagScope inside(m_insideUpdate);
    for (int pass = 0; pass < kMaxBarPasses; ++pass) {
        // Read afresh each pass: a bar shown or hidden resizes the client at once, and a fit
        // made then changes the sizes.
        const QSize total = GetTotalDeviceSize();
        const QSize line = GetLineDeviceSize();
        const QSize client = GetClientRect().size();
        if (client.width() <= 0 || client.height() <= 0) {
            return;
        }
        const bool needH = total.width() > client.width();
        const bool needV = total.height() > client.height();
        // Read before the ranges change, because setRange pulls a bar's value into the new range.
        // An axis that needs no bar goes back to 0.
        const QPoint position = GetDeviceScrollPosition();
        const QPoint target(needH ? std::max(0, position.x()) : 0,
                            needV ? std::max(0, position.y()) : 0);
        const struct {
            Qt::Orientation bar;
            bool needed;
            int clientExtent;
            int totalExtent;
            int line;
        } bars[] = {{Qt::Horizontal, needH, client.width(), total.width(), line.width()},
                    {Qt::Vertical, needV, client.height(), total.height(), line.height()}};
        for (const auto& b : bars) {
            const int answer =
                QueryScrollBar(b.bar, b.needed ? kScrollBarNeeded : kScrollBarNotNeeded);
            if ((answer & kScrollBarAnswerMask) != kScrollBarSetRange) {
                continue;
            }
            QScrollBar* bar = BarOf(*this, b.bar);
            bar->setPageStep(b.clientExtent);
            bar->setSingleStep(std::max(1, b.line));
            // The maximum is the last position that still fills the client: content of 1000 in a
            // client of 300 gives 0 to 700.
            bar->setRange(0, b.needed ? b.totalExtent - b.clientExtent : 0);
        }
        if (!IsKeepScrollPos()) {
            ScrollToDevicePosition(target);
        }
        // Bars shown or hidden by the answers change the client area: go again with it.
        if (GetClientRect().size() == client) {
            return;
        }
    }
}

bool QVSECPanView::HasScrollRange(Qt::Orientation bar) const
{
    const QScrollBar* sb = BarOf(*this, bar);
    return sb->maximum() > sb->minimum();
}

bool QVSECPanView::IsScrollableAxis(Qt::Orientation bar) const
{
    const Qt::ScrollBarPolicy policy =
        bar == Qt::Horizontal ? horizontalScrollBarPolicy() : verticalScrollBarPolicy();
    return policy != Qt::ScrollBarAlwaysOff && BarOf(*this, bar)->isEnabled();
}

void QVSECPanView::ShowScrollBarCtrl(Qt::Orientation bar, bool show)
{
    const Qt::ScrollBarPolicy policy = show ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    // Policy and enabled state change together because IsScrollableAxis requires both.
    BarOf(*this, bar)->setEnabled(show);
    if (bar == Qt::Horizontal) {
        setHorizontalScrollBarPolicy(policy);
    } else {
        setVerticalScrollBarPolicy(policy);
    }
}

bool QVSECPanView::ScrollByDevice(int dx, int dy, bool scroll)
{
    if (!IsScrollableAxis(Qt::Vertical)) {
        dy = 0;
    }
    if (!IsScrollableAxis(Qt::Horizontal)) {
        dx = 0;
    }
    const QPoint old = GetDeviceScrollPosition();
    const QPoint limit = GetDeviceScrollLimit();
    // Added in 64 bits so that a large delta cannot overflow before the clamp. At position 680
    // with a limit of 700, a dx of 50 gives 700, and OnScrolledBy then receives -20, the distance
    // really moved.
    const QPoint now(ClampDevice(double(int64_t{old.x()} + dx), 0, limit.x()),
                     ClampDevice(double(int64_t{old.y()} + dy), 0, limit.y()));
    if (now == old) {
        return false;
    }
    if (!scroll) {
        return true;
    }
    ScrollToDevicePosition(now);
    OnScrolledBy(old.x() - now.x(), old.y() - now.y());
    return true;
}

int QVSECPanView::ScrollActionDistance(int action, bool horizontal) const
{
    const QSize line = GetLineDeviceSize();
    const QSize page = GetPageDeviceSize();
    // At least one pixel, so that a line or page action still moves when the content is tiny. An
    // unknown action, kScrollNone included, gives 0.
    const int lineStep = std::max(1, horizontal ? line.width() : line.height());
    const int pageStep = std::max(1, horizontal ? page.width() : page.height());
    switch (action) {
        case kScrollLineBack:
            return -lineStep;
        case kScrollLineOn:
            return lineStep;
        case kScrollPageBack:
            return -pageStep;
        case kScrollPageOn:
            return pageStep;
        default:
            return 0;
    }
}

bool QVSECPanView::OnScroll(int code, bool scroll)
{
    // An axis to be left alone needs 0xFF in its byte, since 0 means one line back: 0xFF01 moves
    // one line on horizontally and nothing vertically, while 0x0001 would also move one line back
    // vertically.
    const int dx = ScrollActionDistance(code & 0xFF, true);
    const int dy = ScrollActionDistance((code >> 8) & 0xFF, false);
    if (dx == 0 && dy == 0) {
        return false;
    }
    return ScrollByDevice(dx, dy, scroll);
}

// The anchor is not moved here. Once the view has scrolled, the grabbed logical point lies under
// the mouse again, so the next point, converted with the new scroll position, differs from the
// anchor only by the new movement. With sign off, dragging from 500 to 480 gives +20 logical
// units, and the view scrolls forward.
void QVSECPanView::PanScroll(QPoint logical, bool sign)
{
    const auto difference = [sign](int point, int anchor) {
        const int64_t d = sign ? int64_t{point} - anchor : int64_t{anchor} - point;
        return ClampDevice(double(d));
    };
    CViewDC dc;
    OnPrepareDC(dc);
    const QSize device = dc.LPtoDP(
        QSize(difference(logical.x(), m_panAnchor.x()), difference(logical.y(), m_panAnchor.y())));
    ScrollByDevice(device.width(), device.height(), true);
}

bool QVSECPanView::SetPanCursor()
{
    if (m_panning) {
        // Saved only once per pan; a repeated call would otherwise save the pan cursor as the one
        // to bring back.
        if (!m_savedCursor) {
            m_savedCursor = viewport()->cursor();
        }
        viewport()->setCursor(m_panCursor ? *m_panCursor : LoadPanCursor(m_panCursorId));
        return true;
    }
    if (m_savedCursor) {
        viewport()->setCursor(*m_savedCursor);
        m_savedCursor.reset();
        return true;
    }
    return false;
}

void QVSECPanView::BeginPan(QPoint logical, int cursorId)
{
    // Set before SetPanCursor, which decides by this flag whether to show the pan cursor or
    // restore the old one.
    m_panning = true;
    m_panCursorId = cursorId;
    m_panCursor = LoadPanCursor(cursorId);
    SetPanCursor();
    m_panAnchor = logical;
}

void QVSECPanView::ContinuePan(QPoint logical)
{
    // Only the value 1 lets a drag step scroll; other nonzero values do not.
    if (m_panEnabled != 1) {
        return;
    }
    PanScroll(logical, false);
    UpdateOverviewRect();
    OnPanned();
}

void QVSECPanView::EndPan(QPoint logical)
{
    // Cleared first so that SetPanCursor restores the saved cursor; the distance still left to the
    // final point is scrolled afterwards.
    m_panning = false;
    SetPanCursor();
    PanScroll(logical, false);
    UpdateOverviewRect();
}

void QVSECPanView::PanFromOverview(QPoint logical)
{
    // The sign is the reverse of a drag in the view: moving the overview's frame to the right
    // moves the view right, while dragging the content to the right moves it left.
    PanScroll(logical, true);
}

void QVSECPanView::ZoomToFit()
{
    SECZoomView::ZoomToFit();
}

void QVSECPanView::ApplyZoom(std::optional<QPoint> centre)
{
    // Comes first because it puts the new sizes in place; the device context and the limit read
    // below must already reflect them.
    const QPoint point = ApplyZoomSizes(centre);
    // Centre the point: the device point it maps to, less half the client area, on each axis
    // that may scroll.
    CViewDC dc;
    OnPrepareDC(dc);
    const QPoint scroll = GetDeviceScrollPosition();
    // The mapped point is relative to the client area, so adding the scroll position makes it
    // relative to the content: 250 in the client at scroll 400 is 650, and a client 300 wide then
    // scrolls to 500.
    const QPoint device = dc.LPtoDP(point) + scroll;
    const QRect client = GetClientRect();
    const QPoint target(device.x() - client.width() / 2, device.y() - client.height() / 2);
    const QPoint limit = GetDeviceScrollLimit();
    if (IsScrollableAxis(Qt::Horizontal)) {
        // A negative limit is raised to 0 because std::clamp requires its lower bound not to
        // exceed the upper.
        horizontalScrollBar()->setValue(std::clamp(target.x(), 0, std::max(0, limit.x())));
    }
    if (IsScrollableAxis(Qt::Vertical)) {
        verticalScrollBar()->setValue(std::clamp(target.y(), 0, std::max(0, limit.y())));
    }
    UpdateScrollBars();
    OnZoomChanged();
    OnPanned();
}

void QVSECPanView::OnPrepareDC(CViewDC& dc)
{
    SECZoomView::OnPrepareDC(dc);
}

void QVSECPanView::OnZoomChanged()
{
    UpdateOverviewRect();
}

void QVSECPanView::UpdateOverviewRect()
{
    if (!m_overview) {
        return;
    }
    CViewDC dc;
    OnPrepareDC(dc);
    const QRect logical = dc.DPtoLP(GetClientRect());
    // The far edges are origin plus extent, as QRect's right() and bottom() are one less: x 10 and
    // width 100 give 110, not 109.
    m_overview->SetVisibleRect(logical.x(), logical.y(), logical.x() + logical.width(),
                               logical.y() + logical.height());
}

// Changes the view's own total size, centring and zoom mode, so they are saved first and any
// ordinary use of the mapping must wait for LeaveOverviewMapping. A nested call only counts; its
// client size is ignored and the outer fit stays.
void QVSECPanView::EnterOverviewMapping(QSize overviewClient)
{
    if (m_overviewMappingDepth++ > 0) {
        return;
    }
    m_savedTotalDev = GetTotalDeviceSize();
    m_savedCenter = IsCenter();
    m_savedZoomMode = GetZoomMode();
    SetCenter(false);
    SetZoomMode(kZoomOverview);
    QSize size = overviewClient.expandedTo(QSize(0, 0));
    FitSizeToAspect(GetTotalSize(), size, m_overviewMargin);
    SetTotalDeviceSize(size);
}

void QVSECPanView::LeaveOverviewMapping()
{
    // An unmatched call at depth 0 does nothing, so the counter never goes negative and stale
    // saved values are not put back.
    if (m_overviewMappingDepth == 0 || --m_overviewMappingDepth > 0) {
        return;
    }
    SetTotalDeviceSize(m_savedTotalDev);
    SetCenter(m_savedCenter);
    SetZoomMode(m_savedZoomMode);
}

bool QVSECPanView::HasOverview() const
{
    return !m_overview.isNull();
}

QVSECPanWnd* QVSECPanView::GetOverview() const
{
    return m_overview.data();
}

void QVSECPanView::DetachOverview()
{
    // Only forgets the window; hiding or deleting it is left to the caller.
    m_overview = nullptr;
}

bool QVSECPanView::ShowOverview(QRect screenRect, double aspect)
{
    // An existing window takes the rectangle as given; the aspect correction applies only to a new
    // one.
    if (QVSECPanWnd* overview = m_overview.data()) {
        overview->setGeometry(screenRect);
        overview->Refresh();
        return true;
    }
    auto* overview = new QVSECPanWnd(this);
    QString caption = GetDocumentTitle();
    if (caption.isEmpty()) {
        caption = LoadResString(kStrThumbnailWindow);
    }
    if (!overview->Create(screenRect, caption)) {
        delete overview;
        return false;
    }
    // Stored only after Create has succeeded, so a failure leaves the view without an overview.
    m_overview = overview;
    // A new window takes the chart's aspect: the side that is too long is shortened.
    const int width = screenRect.width();
    const int height = screenRect.height();
    if (std::isfinite(aspect) && aspect > kAspectTolerance &&
        std::abs(aspect - 1.0) > kAspectTolerance && width >= kMinAspectClient &&
        height >= kMinAspectClient) {
        QRect corrected = screenRect;
        const double ratio = double(width) / double(height);
        // Too wide: the left edge moves and the right stays, so 400 by 200 with aspect 1.5 becomes
        // 300 wide. Otherwise the bottom rises and the top stays, so 300 by 300 with aspect 2
        // becomes 150 high.
        if (ratio >= aspect) {
            corrected.setLeft(corrected.left() +
                              static_cast<int>(double(width) - double(height) * aspect + 0.5));
        } else {
            corrected.setBottom(corrected.bottom() -
                                static_cast<int>(double(height) - double(width) / aspect + 0.5));
        }
        overview->setGeometry(corrected);
    }
    overview->InvalidatePicture();
    UpdateOverviewRect();
    overview->show();
    return true;
}

bool QVSECPanView::HideOverview()
{
    if (QVSECPanWnd* overview = m_overview.data()) {
        // Emptied before the deferred deletion, so a ShowOverview that comes in between creates a
        // new window instead of reusing the one about to go.
        m_overview = nullptr;
        overview->ClearOwner();
        overview->hide();
        // It may be the window whose event is running: it goes once that event has ended.
        overview->deleteLater();
    }
    return true;
}

void QVSECPanView::OnRefreshOverview(QVSECPanWnd* overview)
{
    if (overview) {
        overview->InvalidatePicture();
    }
}

void QVSECPanView::CentreOnChartPoint(QPoint logical)
{
    const double zoom = GetZoomFactor();
    const QRect client = GetClientRect();
    const auto device = [zoom](int v) { return int64_t{RoundToDevice(double(v) * zoom)}; };
    const QPoint limit = GetDeviceScrollLimit();
    // Works from the zoom factor alone, without the current scroll position: at zoom 2, logical x
    // 500 is device 1000, and a client 400 wide scrolls to 800 if the limit allows.
    const QPoint target(
        ClampDevice(double(device(logical.x()) - client.width() / 2), 0, limit.x()),
        ClampDevice(double(device(logical.y()) - client.height() / 2), 0, limit.y()));
    ScrollToDevicePosition(target);
    UpdateOverviewRect();
    viewport()->update();
}

void QVSECPanView::resizeEvent(QResizeEvent* event)
{
    SECZoomView::resizeEvent(event);
    UpdateOverviewRect();
}

void QVSECPanView::scrollContentsBy(int dx, int dy)
{
    // With the position kept, the pixels must not be shifted, so the whole viewport is repainted
    // instead.
    if (IsKeepScrollPos()) {
        viewport()->update();
    } else {
        viewport()->scroll(dx, dy);
    }
    UpdateOverviewRect();
}

bool QVSECPanView::WheelScroll(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    // The larger delta picks the axis; a tie goes to the vertical one.
    const Qt::Orientation bar =
        std::abs(delta.x()) > std::abs(delta.y()) ? Qt::Horizontal : Qt::Vertical;
    if (!HasScrollRange(bar)) {
        event->ignore();
        return false;
    }
    // Calls the scroll area's handler directly, bypassing any wheel handling in SECZoomView.
    QAbstractScrollArea::wheelEvent(event);
    return event->isAccepted();
}

void QVSECPanView::wheelEvent(QWheelEvent* event)
{
    WheelScroll(event);
}

void QVSECPanView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::MiddleButton ||
        !(HasScrollRange(Qt::Horizontal) || HasScrollRange(Qt::Vertical))) {
        event->ignore();
        return;
    }
    m_middleDrag = true;
    m_middleStart = event->position().toPoint();
    m_middleStartScroll = GetDeviceScrollPosition();
    // While the pan tool holds a saved cursor it is kept, since the current one is then the pan
    // cursor.
    if (!m_savedCursor) {
        m_savedCursor = viewport()->cursor();
    }
    viewport()->setCursor(LoadPanCursor(kPanCursorView));
    event->accept();
}

void QVSECPanView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_middleDrag && !(event->buttons() & Qt::MiddleButton)) {
        // The release went elsewhere (a popup, another window's grab): the drag is over.
        EndMiddleDrag();
    }
    if (!m_middleDrag) {
        event->ignore();
        return;
    }
    // The point grabbed stays under the cursor: the scroll position follows the cursor's
    // distance from the press.
    const QPoint target = m_middleStartScroll + (m_middleStart - event->position().toPoint());
    const QPoint now = GetDeviceScrollPosition();
    if (ScrollByDevice(target.x() - now.x(), target.y() - now.y(), true)) {
        OnPanned();
    }
    event->accept();
}

void QVSECPanView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_middleDrag || event->button() != Qt::MiddleButton) {
        event->ignore();
        return;
    }
    EndMiddleDrag();
    event->accept();
}

void QVSECPanView::focusOutEvent(QFocusEvent* event)
{
    // The button's release may go to another window once focus is lost, so the drag ends here.
    EndMiddleDrag();
    SECZoomView::focusOutEvent(event);
}

void QVSECPanView::EndMiddleDrag()
{
    if (!m_middleDrag) {
        return;
    }
    m_middleDrag = false;
    // While the pan tool is active the saved cursor stays held, for SetPanCursor to restore when
    // that pan ends.
    if (m_savedCursor && !m_panning) {
        viewport()->setCursor(*m_savedCursor);
        m_savedCursor.reset();
    }
}

}  // namespace ywx

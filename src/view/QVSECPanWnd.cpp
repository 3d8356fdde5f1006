/*
 * Paints a scaled-down picture of the owner view's chart with a red frame over it, and turns
 * mouse, wheel and key input into scrolling, centring and zooming of that view. Points are
 * converted by a CViewDC that the owner fills while a scope object holds it in its overview
 * mapping. A press is only noted; the first move inside the frame starts a drag, and the release
 * either ends that drag or counts as a click. The picture stays cached until it is marked stale or
 * the window's size differs. The owner pointer may become null while the window lives, so handlers
 * test it first.
 */
#include "view/QVSECPanWnd.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QWheelEvent>
#include <algorithm>

#include "core/XChartApp.h"
#include "view/CViewDC.h"
#include "view/QVSECPanView.h"

namespace ywx {

namespace {

// Brackets the owner's switch to the overview mapping.
class COverviewMappingScope {
public:
    COverviewMappingScope(QVSECPanView* owner, QSize client) : m_owner(owner)
    {
        if (m_owner) {
            m_owner->EnterOverviewMapping(client);
        }
    }
    // Runs on every way out of the block, early returns included, so the owner does not stay in
    // the overview mapping.
    ~COverviewMappingScope()
    {
        if (m_owner) {
            m_owner->LeaveOverviewMapping();
        }
    }
    COverviewMappingScope(const COverviewMappingScope&) = delete;
    COverviewMappingScope& operator=(const COverviewMappingScope&) = delete;

private:
    QVSECPanView* m_owner;
};

// Frames stay within the device bounds so that their corners and sizes fit an int.
int ClampFrame(int64_t value)
{
    // A sum or difference of two ints fits a double exactly, so nothing is lost before the clamp.
    return ClampDevice(double(value));
}

}  // namespace

QVSECPanWnd::QVSECPanWnd(QVSECPanView* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint),
      m_owner(owner)
{
    // Closing deletes the object, so it must live on the heap and no pointer to it may be used
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // Qt no longer erases the background, so paintEvent has to cover the whole client area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::ArrowCursor);
}

QVSECPanWnd::~QVSECPanWnd()
{
    // The pointer is already null after closeEvent or ClearOwner, which keeps the owner from being
    // detached a second time.
    if (m_owner) {
        m_owner->DetachOverview();
        m_owner = nullptr;
    }
}

// Does not show the window; the result here is always true.
bool QVSECPanWnd::Create(QRect screenRect, const QString& caption)
{
    setWindowTitle(caption);
    setGeometry(screenRect);
    return true;
}

QPoint QVSECPanWnd::DeviceToLogical(QPoint client) const
{
    if (!m_owner) {
        return client;
    }
    CViewDC dc;
    {
        COverviewMappingScope mapping(m_owner, size());
        m_owner->OnPrepareDC(dc);
    }
    // The surface keeps the mapping it was given, so the conversion still works after the owner
    // has left the overview mapping.
    return dc.DPtoLP(client);
}

QPoint QVSECPanWnd::LogicalToDevice(QPoint logical) const
{
    if (!m_owner) {
        return logical;
    }
    CViewDC dc;
    {
        COverviewMappingScope mapping(m_owner, size());
        m_owner->OnPrepareDC(dc);
    }
    return dc.LPtoDP(logical);
}

void QVSECPanWnd::SetVisibleRect(int left, int top, int right, int bottom)
{
    // Right and bottom are exclusive: left 100 and right 300 give a width of 200. The subtraction
    // is done in 64 bits because two distant ints can differ by more than an int holds.
    m_visibleRect =
        QRect(QPoint(ClampFrame(left), ClampFrame(top)),
              QSize(ClampFrame(int64_t{right} - left), ClampFrame(int64_t{bottom} - top)));
    if (m_owner) {
        CViewDC dc;
        {
            COverviewMappingScope mapping(m_owner, size());
            m_owner->OnPrepareDC(dc);
        }
        // A frame wider (higher) than the window starts at its edge with its own size.
        const QRect device = dc.LPtoDP(m_visibleRect);
        const QPoint origin = dc.DPtoLP(QPoint(0, 0));
        if (device.width() > width()) {
            m_visibleRect.moveLeft(origin.x());
        }
        if (device.height() > height()) {
            m_visibleRect.moveTop(origin.y());
        }
    }
    update();
}

void QVSECPanWnd::Refresh()
{
    if (m_owner) {
        m_owner->OnRefreshOverview(this);
    } else {
        InvalidatePicture();
    }
}

void QVSECPanWnd::InvalidatePicture()
{
    m_pictureValid = false;
    update();
}

void QVSECPanWnd::RenderPicture()
{
    m_pictureValid = true;
    const QSize client = size();
    if (client.isEmpty()) {
        m_picture = QImage();
        return;
    }
    const qreal ratio = devicePixelRatioF();
    m_picture = QImage(client * ratio, QImage::Format_ARGB32_Premultiplied);
    // A null image never matches the size of a non-empty window, so the next paint tries the
    // allocation again.
    if (m_picture.isNull()) {
        // No memory for the picture: the window shows its background alone.
        return;
    }
    // Must precede the painter, which then works in window pixels whatever the screen's ratio.
    m_picture.setDevicePixelRatio(ratio);
    m_picture.fill(palette().color(QPalette::Window));
    if (!m_owner) {
        return;
    }
    QPainter painter(&m_picture);
    CViewDC dc(&painter);
    // Stays open through OnDraw, unlike in the converters, so the owner also draws while in the
    // overview mapping.
    COverviewMappingScope mapping(m_owner, client);
    m_owner->OnPrepareDC(dc);
    dc.SetDeviceClip(rect());
    dc.Apply();
    m_owner->OnDraw(dc);
}

void QVSECPanWnd::DrawVisibleRect(QPainter& painter)
{
    if (!m_owner || m_visibleRect.isEmpty()) {
        return;
    }
    CViewDC dc;
    {
        COverviewMappingScope mapping(m_owner, size());
        m_owner->OnPrepareDC(dc);
    }
    // Cuts the frame to the window so that its edges stay in sight.
    const QRect frame = dc.DPtoLP(rect()).normalized().intersected(m_visibleRect);
    if (frame.isEmpty()) {
        return;
    }
    painter.save();
    painter.setWorldTransform(dc.GetTransform());
    QPen pen(QColor(255, 0, 0));
    pen.setWidthF(kFrameWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(frame.x(), frame.y(), frame.width(), frame.height()));
    painter.restore();
}

void QVSECPanWnd::paintEvent(QPaintEvent* /*event*/)
{
    // Rounding absorbs fractional ratios: 101 pixels at 1.5 are stored as 152, which reads back as
    // 101.3 and rounds to 101.
    if (!m_pictureValid || m_picture.deviceIndependentSize().toSize() != size()) {
        RenderPicture();
    }
    QPainter painter(this);
    if (m_picture.isNull()) {
        painter.fillRect(rect(), palette().color(QPalette::Window));
    } else {
        painter.drawImage(QPoint(0, 0), m_picture);
    }
    DrawVisibleRect(painter);
}

void QVSECPanWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_pictureValid = false;
    if (m_owner) {
        m_owner->UpdateOverviewRect();
    }
}

void QVSECPanWnd::ClipToThumbnail()
{
    if (!m_owner) {
        return;
    }
    CViewDC dc;
    QSize margin;
    {
        COverviewMappingScope mapping(m_owner, size());
        m_owner->OnPrepareDC(dc);
        margin = m_owner->GetOverviewMargin();
    }
    // Converted as a size because it is a distance, not a position.
    const QSize grab = dc.LPtoDP(QSize(m_grabOffset.x(), m_grabOffset.y()));
    const QRect frame = dc.LPtoDP(m_visibleRect);
    // The cursor range keeps the frame on the drawn thumbnail: the client area less the part
    // the aspect fit left empty on the right and at the bottom.
    const int areaRight = width() - margin.width();
    const int areaBottom = height() - margin.height();
    // Example: a thumbnail 180 wide and a frame 60 wide grabbed at 10 give start 10 and end 130,
    // so the cursor may run from 10 to 129 and the frame's left edge from 0 to 119. If the frame
    // leaves no room, the range reaches back only to where it stands. The max keeps low from
    // exceeding high, which std::clamp requires.
    const auto range = [](int start, int end, int frameStart, int& low, int& high) {
        if (end <= start) {
            end = start + frameStart;
        }
        low = start;
        high = std::max(start, end - 1);
    };
    int lowX = 0;
    int highX = 0;
    int lowY = 0;
    int highY = 0;
    range(grab.width(), areaRight + grab.width() - frame.width(), frame.x(), lowX, highX);
    range(grab.height(), areaBottom + grab.height() - frame.height(), frame.y(), lowY, highY);
    m_dragMin = QPoint(lowX, lowY);
    m_dragMax = QPoint(highX, highY);
}

QPoint QVSECPanWnd::ClampToDrag(QPoint client) const
{
    return QPoint(std::clamp(client.x(), m_dragMin.x(), m_dragMax.x()),
                  std::clamp(client.y(), m_dragMin.y(), m_dragMax.y()));
}

void QVSECPanWnd::MoveFrameTo(QPoint logical)
{
    // With the cursor at 500 and a grab offset of 120, the left edge goes to 380.
    const int left = ClampFrame(int64_t{logical.x()} - m_grabOffset.x());
    const int top = ClampFrame(int64_t{logical.y()} - m_grabOffset.y());
    SetVisibleRect(left, top, ClampFrame(int64_t{left} + m_visibleRect.width()),
                   ClampFrame(int64_t{top} + m_visibleRect.height()));
}

void QVSECPanWnd::EndDrag()
{
    m_dragging = false;
    setCursor(Qt::ArrowCursor);
}

void QVSECPanWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_buttonDown = true;
    m_buttonDownPoint = event->position().toPoint();
    event->accept();
}

void QVSECPanWnd::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_owner) {
        return;
    }
    const QPoint point = event->position().toPoint();
    if (!m_dragging) {
        if (!m_buttonDown || point == m_buttonDownPoint) {
            return;
        }
        const QPoint logical = DeviceToLogical(point);
        // Tests the current point, not the pressed one, so a press outside the frame starts a drag
        // once the cursor enters it.
        if (!m_visibleRect.contains(logical)) {
            return;
        }
        m_dragging = true;
        setCursor(LoadPanCursor(kPanCursorOverview));
        m_grabOffset = logical - m_visibleRect.topLeft();
        ClipToThumbnail();
        m_owner->SetPanAnchor(logical);
        return;
    }
    const QPoint logical = DeviceToLogical(ClampToDrag(point));
    MoveFrameTo(logical);
    // For other values the view stays put during the drag and catches up on release.
    if (m_owner->GetPanEnabled() == 1) {
        m_owner->PanFromOverview(logical);
        m_owner->SetPanAnchor(logical);
    }
}

void QVSECPanWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_buttonDown) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    m_buttonDown = false;
    if (!m_owner) {
        return;
    }
    // Without a drag this is a click, even if the cursor moved outside the frame meanwhile.
    if (!m_dragging) {
        m_owner->CentreOnChartPoint(DeviceToLogical(event->position().toPoint()));
        return;
    }
    const QPoint logical = DeviceToLogical(ClampToDrag(event->position().toPoint()));
    EndDrag();
    MoveFrameTo(logical);
    m_owner->PanFromOverview(logical);
}

void QVSECPanWnd::wheelEvent(QWheelEvent* event)
{
    if (!m_owner) {
        event->ignore();
        return;
    }
    // The point under the wheel, as the view would see it on the screen.
    const QPoint logical = DeviceToLogical(event->position().toPoint());
    CViewDC dc;
    // Prepared outside any overview scope on purpose: the chart point must go through the view's
    // own mapping to find its place on the screen.
    m_owner->OnPrepareDC(dc);
    const QPoint screen = m_owner->viewport()->mapToGlobal(dc.LPtoDP(logical));
    if (m_owner->ZoomWithWheel(event->modifiers(), event->angleDelta().y(), screen)) {
        event->accept();
    } else {
        event->ignore();
    }
}

void QVSECPanWnd::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
        case Qt::Key_Escape:
            // Ends a drag where it has taken the view, and closes the window.
            if (m_dragging) {
                EndDrag();
                m_buttonDown = false;
            }
            event->accept();
            close();
            return;
        case Qt::Key_F1:
            event->accept();
            ShowHelp();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

bool QVSECPanWnd::event(QEvent* event)
{
    // The caption's "?" button and Shift+F1 ask for help on the window.
    if (event->type() == QEvent::WhatsThis) {
        ShowHelp();
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void QVSECPanWnd::closeEvent(QCloseEvent* event)
{
    if (m_dragging) {
        EndDrag();
    }
    if (m_owner) {
        m_owner->DetachOverview();
        // Cleared so that the destructor does not detach again.
        m_owner = nullptr;
    }
    event->accept();
}

void QVSECPanWnd::ShowHelp()
{
    if (!m_owner) {
        return;
    }
    if (XChartApp* app = m_owner->GetChartApp()) {
        app->ShowHelpTopic(kHelpTopicOverview);
    }
}

}  // namespace ywx

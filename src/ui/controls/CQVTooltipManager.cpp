/*
 * Shows a profile or comment tooltip for a chart element after the mouse has rested.
 * ShowTooltipForHit and ShowTooltipAt record the element and its screen rectangle, then
 * ShowTooltip picks a renderer, fills it and starts a one-shot timer. When that runs out, Popup
 * measures the renderer, places the window and paints the content into an image that the window
 * draws. Renderers are made on first use and share one window; m_current is the index of the one
 * in use. Relayed events restart the wait or hide the tooltip.
 */
#include "ui/controls/CQVTooltipManager.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "boxes/CQVBox.h"
#include "panels/common/ModelAccess.h"
#include "panels/info/CCommentTooltip.h"
#include "panels/info/CHtmlProfileToolTip.h"
#include "panels/info/CStandardProfileTooltip.h"
#include "reports/XChProfile.h"
#include "scene/CHitTestInfo.h"
#include "scene/CQVChart.h"
#include "util/ObjectForwarders.h"
#include "util/ScreenDpi.h"
#include "view/CQVView.h"

namespace ywx {

namespace {

// The colour the window paints under the renderer.
const QColor kWindowBackground(Qt::white);

}  // namespace

// ---- The window ----

CQVToolTipWnd::CQVToolTipWnd(QWidget* owner) : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint)
{
    // Showing the window must not take the focus: a FocusOut relayed to the manager hides the
    // tooltip.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("ChartTooltip"));
}

void CQVToolTipWnd::SetBacking(QImage image)
{
    m_backing = std::move(image);
    update();
}

// Draws from the stored image, so a repaint does not call the renderer.
void CQVToolTipWnd::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), kWindowBackground);
    if (!m_backing.isNull()) {
        painter.drawImage(QPoint(0, 0), m_backing);
    }
}

// ---- The manager ----

CQVTooltipManager::CQVTooltipManager()
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kInitialDelayMs);
    m_timer.callOnTimeout([this] { Popup(); });
}

CQVTooltipManager::~CQVTooltipManager()
{
    m_timer.stop();
    // The renderers' views are children of the window: they go first.
    for (auto& renderer : m_renderers) {
        renderer.reset();
    }
    // Null when the view that parents the window has already deleted it.
    delete m_window.data();
}

void CQVTooltipManager::SetChart(CQVChart* chart)
{
    m_chart = chart;
    m_chartModel = XPtr<XChart>(chart != nullptr ? chart->GetModelChart() : nullptr);
}

CQVBaseTooltip* CQVTooltipManager::GetRenderer(int index) const
{
    return index >= 0 && index < kRendererSlots ? m_renderers[static_cast<size_t>(index)].get()
                                                : nullptr;
}

CQVBaseTooltip* CQVTooltipManager::Current() const
{
    return GetRenderer(m_current);
}

// Makes the chosen renderer the current one, creating it when its slot is empty. An unknown kind
// sets m_current to -1 and gives null, while a profile request without an object returns early and
// leaves m_current as it was.
CQVBaseTooltip* CQVTooltipManager::SelectRenderer(int kind)
{
    int index = -1;
    if (kind == kRequestProfile) {
        if (!m_object) {
            return nullptr;
        }
        index =
            IsHtmlProfileObject(m_object.Get()) ? kRendererHtmlProfile : kRendererStandardProfile;
    } else if (kind == kRequestComment) {
        index = kRendererComment;
    }
    if (index >= 0 && !m_renderers[static_cast<size_t>(index)]) {
        switch (index) {
            case kRendererStandardProfile:
                m_renderers[static_cast<size_t>(index)] =
                    std::make_unique<CStandardProfileTooltip>();
                break;
            case kRendererHtmlProfile:
                m_renderers[static_cast<size_t>(index)] =
                    std::make_unique<ProfilePanel::CHtmlProfileToolTip>();
                break;
            default:
                m_renderers[static_cast<size_t>(index)] = std::make_unique<CCommentTooltip>();
                break;
        }
    }
    if (m_current != -1 && m_current != index) {
        if (CQVBaseTooltip* previous = Current()) {
            // The renderer being left has its anchor overwritten, so a later tooltip from it does
            // not reuse an old point.
            previous->SetAnchor(QPoint(-1, -1));
        }
    }
    m_current = index;
    return Current();
}

void CQVTooltipManager::RelayMouseMessage(QEvent* event)
{
    if (event == nullptr) {
        return;
    }
    switch (event->type()) {
        case QEvent::MouseMove:
            if (IsTooltipVisible()) {
                // Both are in global coordinates; leaving the element's rectangle hides the
                // tooltip at once.
                if (!m_toolRect.contains(QCursor::pos())) {
                    HideCurrent();
                }
            } else if (m_timer.isActive()) {
                // The mouse has not come to rest yet.
                m_timer.start();
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::Leave:
        case QEvent::FocusOut:
        case QEvent::Hide:
            HideCurrent();
            break;
        default:
            break;
    }
}

bool CQVTooltipManager::ShowTooltipForHit(int kind, CQVView* view, const CHitTestInfo* hit,
                                          bool flag)
{
    if (view == nullptr || hit == nullptr || !m_enabled || IsTooltipVisible()) {
        return false;
    }
    // The model object of a box is the profile its chart shows for people.
    XPtr<XObj> object;
    // If the chart yields no profile the object is null, and SelectRenderer then refuses a profile
    // request.
    if (m_chartModel) {
        XPtr<XChProfile> profile;
        m_chartModel->GetProfile(profile);
        object = XPtr<XObj>(profile.Get());
    }
    CQVElement* element = hit->GetElement();
    if (!m_chartModel || QueryNestedObject(m_chartModel.Get()) == nullptr || element == nullptr ||
        element->GetData() == nullptr) {
        return false;
    }
    CDRect rect;
    element->GetRect(rect);
    if (element->GetKind() == ekBox) {
        if (auto* box = dynamic_cast<CQVBox*>(element)) {
            // Both edges are still in chart coordinates, so the cut comes before the conversion:
            // an element edge of 180 and a frame edge of 150 give 150.
            rect.right = std::min(rect.right, box->GetFrameRect().right);
        }
    }
    view->ChartRectToDevice(rect);
    // Rounds outwards so that partly covered pixels count: 10.4 to 20.2 becomes left 10 and width
    // 11.
    const QRect client = rect.ToRectF().toAlignedRect();
    m_toolRect = QRect(view->viewport()->mapToGlobal(client.topLeft()), client.size());
    m_hitElement = element;
    m_hitData = element->GetData();
    m_object = object;
    return ShowTooltip(kind, view, flag);
}

bool CQVTooltipManager::ShowTooltipAt(int kind, CQVView* view, CQVElement* element,
                                      const QRect& screenRect, bool flag)
{
    if (view == nullptr || !m_enabled || IsTooltipVisible()) {
        return false;
    }
    m_hitElement = element;
    m_hitData = element != nullptr ? element->GetData() : nullptr;
    m_toolRect = screenRect;
    // With no object, SelectRenderer turns down a profile request, so this entry serves comments.
    m_object.ResetObjectPtr();
    return ShowTooltip(kind, view, flag);
}

void CQVTooltipManager::EnsureWindow(CQVView* view)
{
    if (m_window.isNull()) {
        // The first view becomes the window's parent; a later view only replaces m_view, from
        // which Popup takes the screen.
        m_window = new CQVToolTipWnd(view);
    }
    m_view = view;
    m_toolAdded = true;
}

// True means the tooltip is due, not visible: the timer still has to run out, and Popup shows
// nothing if the renderer has no content.
bool CQVTooltipManager::ShowTooltip(int kind, CQVView* view, bool flag)
{
    if (!m_enabled) {
        return false;
    }
    CQVBaseTooltip* renderer = SelectRenderer(kind);
    if (renderer == nullptr) {
        return false;
    }
    m_requestedKind = kind;
    HideCurrent();
    EnsureWindow(view);
    renderer->SetOwner(this);
    renderer->SetChart(m_chart);
    renderer->SetProject(m_chart != nullptr ? m_chart->GetChartData() : nullptr);
    renderer->SetElement(m_hitElement);
    if (kind == kRequestProfile) {
        auto* profile = dynamic_cast<CProfileTooltip*>(renderer);
        if (profile == nullptr) {
            return false;
        }
        profile->SetProfile(dynamic_cast<XChProfile*>(m_object.Get()));
        profile->SetArrowSide(flag ? CProfileTooltip::kArrowLeft : CProfileTooltip::kArrowRight);
        profile->SetViewWnd(view);
    } else if (kind != kRequestComment || dynamic_cast<CCommentTooltip*>(renderer) == nullptr) {
        return false;
    }
    if (!renderer->Activate(m_window.data())) {
        return false;
    }
    m_timer.start();
    return true;
}

// The point goes to the renderer of the last request, so call this after ShowTooltip. A visible
// tooltip moves at once; a waiting one gets the point when Popup calls Place.
void CQVTooltipManager::SetAnchorPoint(const QPoint& point)
{
    CQVBaseTooltip* renderer = SelectRenderer(m_requestedKind);
    if (renderer == nullptr) {
        return;
    }
    renderer->SetAnchor(point);
    if (IsTooltipVisible()) {
        Place();
    }
}

void CQVTooltipManager::HideCurrent()
{
    m_timer.stop();
    if (CQVBaseTooltip* renderer = Current(); renderer != nullptr && renderer->IsShown()) {
        renderer->OnHide();
    }
    if (!m_window.isNull()) {
        m_window->hide();
    }
}

// Unlike HideCurrent, this does not call the renderer's OnHide.
void CQVTooltipManager::HideTooltipWindow()
{
    m_timer.stop();
    if (!m_window.isNull()) {
        m_window->hide();
    }
}

void CQVTooltipManager::Reset()
{
    // Must come first, since it needs the current renderer alive to call OnHide.
    HideCurrent();
    for (auto& renderer : m_renderers) {
        renderer.reset();
    }
    m_object.ResetObjectPtr();
    // ShowTooltipForHit refuses from here on until SetChart supplies a model again.
    m_chartModel.ResetObjectPtr();
    m_chart = nullptr;
    m_hitElement = nullptr;
    m_hitData = nullptr;
    m_current = -1;
    m_requestedKind = -1;
    m_toolAdded = false;
}

bool CQVTooltipManager::Popup()
{
    CQVBaseTooltip* renderer = Current();
    if (renderer == nullptr || m_window.isNull() || !renderer->HasContent()) {
        return false;
    }
    QScreen* screen = !m_view.isNull() && m_view->screen() != nullptr
                          ? m_view->screen()
                          : QGuiApplication::primaryScreen();
    QSize maximum;
    if (screen != nullptr) {
        maximum = screen->availableGeometry().size() - QSize(kWorkAreaReserve, 0);
    }
    const bool bounded = maximum.width() > 0 && maximum.height() > 0;
    QSize size;
    renderer->Measure(size, bounded ? &maximum : nullptr);
    // The renderer's answer may exceed the limit, so it is cut too: 2000 x 300 within 1900 x 1040
    // becomes 1900 x 300.
    if (bounded) {
        size = size.boundedTo(maximum);
    }
    // An image with a zero side is null and cannot be painted on.
    size = size.expandedTo(QSize(1, 1));
    // Place and PaintBacking both read the window's size, so the resize comes first; the image is
    // ready before the window shows.
    m_window->resize(size);
    Place();
    PaintBacking();
    m_window->show();
    m_window->raise();
    return true;
}

void CQVTooltipManager::Place()
{
    CQVBaseTooltip* renderer = Current();
    if (renderer == nullptr || m_window.isNull()) {
        return;
    }
    QPoint position;
    if (renderer->HasAnchor()) {
        renderer->GetAnchor(position);
    } else {
        position = QCursor::pos() + QPoint(0, kCursorGap);
    }
    if (m_direction == kDirectionLeft) {
        // The right edge goes to the point: x 500 and width 200 give a left edge of 300.
        position.rx() -= m_window->width();
    }
    QPoint offset;
    renderer->GetAnchorOffset(offset, QRect(position, m_window->size()));
    m_window->move(position + offset);
}

void CQVTooltipManager::PaintBacking()
{
    CQVBaseTooltip* renderer = Current();
    if (renderer == nullptr || m_window.isNull()) {
        return;
    }
    const SScreenDpi dpi = GetScreenDpi();
    QImage backing(m_window->size(), QImage::Format_ARGB32_Premultiplied);
    // Dots per inch become dots per metre, rounded: 96 / 0.0254 + 0.5 is 3780.03, stored as 3780.
    // Fonts sized in points are scaled by it.
    backing.setDotsPerMeterX(static_cast<int>(dpi.x / 0.0254 + 0.5));
    backing.setDotsPerMeterY(static_cast<int>(dpi.y / 0.0254 + 0.5));
    backing.fill(kWindowBackground);
    {
        // The enclosing block ends the painter before the image is moved away.
        QPainter painter(&backing);
        renderer->Paint(painter, QRect(QPoint(0, 0), m_window->size()));
    }
    m_window->SetBacking(std::move(backing));
}

}  // namespace ywx

#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>

#include "core/XPtr.h"
#include "model/XChart.h"
#include "panels/info/IXToolTipRender.h"

class QEvent;

namespace ywx {

class CHitTestInfo;
class CQVBaseTooltip;
class CQVChart;
class CQVElement;
class CQVView;

// The frameless window a chart tooltip shows in. It paints the backing image its manager
// prepared; the renderers' content views are its children.
class CQVToolTipWnd : public QWidget {
public:
    explicit CQVToolTipWnd(QWidget* owner);

    const QImage& GetBacking() const { return m_backing; }
    void SetBacking(QImage image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_backing;
};

// The rich tooltips of a chart view: the profile of the box under the mouse, as a grid or an
// HTML page, or the note of a box's comment. One tool covers the whole view; the renderer that
// draws it changes with what is asked for. A request arms the tooltip, which shows when the
// mouse has rested for the initial delay and stays until it is hidden: it never hides by time.
class CQVTooltipManager : public IXToolTipOwner {
public:
    // What a request asks for.
    enum ERequestKind : int {
        kRequestProfile = 1,
        kRequestComment = 2,
    };
    // The renderers, by index.
    enum ERenderer : int {
        kRendererStandardProfile = 0,
        kRendererHtmlProfile = 1,
        kRendererComment = 2,
        kRendererSlots = 5,
    };
    static constexpr int kInitialDelayMs = 500;
    // The work area less this many pixels of width is the most a tooltip may take.
    static constexpr int kWorkAreaReserve = 30;
    // Without an anchor the tooltip shows this far below the cursor.
    static constexpr int kCursorGap = 16;

    CQVTooltipManager();
    ~CQVTooltipManager() override;
    CQVTooltipManager(const CQVTooltipManager&) = delete;
    CQVTooltipManager& operator=(const CQVTooltipManager&) = delete;

    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }
    // The scene shown; its model chart comes with it.
    void SetChart(CQVChart* chart);
    CQVChart* GetChart() const { return m_chart; }
    // Every event the view receives: moves re-arm the pending tooltip and hide a shown one
    // that the cursor left; clicks, the wheel, keys and leaving the view hide it.
    void RelayMouseMessage(QEvent* event);
    // Arms the tooltip of a kind for the hit's box; false when it is refused.
    bool ShowTooltipForHit(int kind, CQVView* view, const CHitTestInfo* hit, bool flag);
    // Arms the tooltip of a kind for an element and a screen rectangle, with no model object.
    bool ShowTooltipAt(int kind, CQVView* view, CQVElement* element, const QRect& screenRect,
                       bool flag);
    bool ShowTooltip(int kind, CQVView* view, bool flag);
    // The screen point the tooltip is shown at.
    void SetAnchorPoint(const QPoint& point);
    void HideCurrent();
    // Forgets the chart and every renderer.
    void Reset();

    // The delayed showing: asks the renderer whether there is content, sizes, places, paints
    // and shows the window. False when nothing was shown.
    bool Popup();

    // IXToolTipOwner
    void HideTooltipWindow() override;
    void SetDirection(int direction) override { m_direction = direction; }

    int GetDirection() const { return m_direction; }
    CQVToolTipWnd* GetTooltipWindow() const { return m_window.data(); }
    bool IsTooltipVisible() const { return !m_window.isNull() && m_window->isVisible(); }
    bool IsPending() const { return m_timer.isActive(); }
    bool HasTool() const { return m_toolAdded; }
    int GetInitialDelay() const { return m_timer.interval(); }
    CQVBaseTooltip* GetRenderer(int index) const;
    int GetCurrentIndex() const { return m_current; }
    int GetRequestedKind() const { return m_requestedKind; }
    const QRect& GetToolRect() const { return m_toolRect; }
    XObj* GetObject() const { return m_object.Get(); }

private:
    CQVBaseTooltip* SelectRenderer(int kind);
    CQVBaseTooltip* Current() const;
    void EnsureWindow(CQVView* view);
    void Place();
    void PaintBacking();

    CQVChart* m_chart = nullptr;
    bool m_enabled = false;
    CQVElement* m_hitElement = nullptr;
    XObj* m_hitData = nullptr;
    XPtr<XObj> m_object;
    XPtr<XChart> m_chartModel;
    QRect m_toolRect;
    std::array<std::unique_ptr<CQVBaseTooltip>, kRendererSlots> m_renderers;
    int m_current = -1;
    int m_requestedKind = -1;
    int m_direction = kDirectionRight;
    bool m_toolAdded = false;
    QPointer<CQVView> m_view;
    QPointer<CQVToolTipWnd> m_window;
    QTimer m_timer;
};

}  // namespace ywx

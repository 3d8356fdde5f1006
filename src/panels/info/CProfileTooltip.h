#pragma once

#include <QMargins>
#include <QPainterPath>
#include <cstdint>

#include "core/XPtr.h"
#include "panels/info/CQVBaseTooltip.h"
#include "reports/XChProfile.h"

namespace ywx {

class CBoxStyle;
class CQVView;
class CShadowStyle;

// A person's profile as a speech balloon beside the box: the frame and fill of the profile's
// box style, its shadow style softened, a pointer towards the box, and the content (a profile
// grid or an HTML page) as a child window inside. While it shows, the hovered field, label or
// picture is highlighted on the chart.
class CProfileTooltip : public CQVBaseTooltip {
public:
    // The pointer's length, and the least height it needs beside it.
    static constexpr int kArrowSize = 15;
    // Side 0: the pointer on the left edge; 1: on the right edge.
    static constexpr int kArrowLeft = 0;
    static constexpr int kArrowRight = 1;
    // The frame's middle line lies this far into the balloon's shadow room, and the shadow keeps
    // this far inside the balloon.
    static constexpr int kShadowInset = 3;
    // What the anchor offset takes off the height so that the pointer meets the anchor.
    static constexpr int kAnchorAdjust = 16;

    CProfileTooltip();
    ~CProfileTooltip() override;

    void Measure(QSize& out, const QSize* maximum) override;
    void Paint(QPainter& painter, const QRect& rect) override;
    void OnHide() override;
    void GetAnchorOffset(QPoint& out, const QRect& windowRect) override;
    void OnChange(XUpdator& record) override;

    virtual void SetProfile(XChProfile* profile);
    XChProfile* GetProfile() const { return m_profile.Get(); }
    void SetViewWnd(CQVView* view) { m_viewWnd = view; }
    CQVView* GetViewWnd() const { return m_viewWnd; }
    virtual void PaintContent(const QRect& /*rect*/) {}
    int GetArrowSize() const { return kArrowSize; }
    int GetArrowSide() const { return m_arrowSide; }
    void SetArrowSide(int side);
    virtual void MeasureContent(QSize& out, const QSize* /*maximum*/) { out = QSize(0, 0); }
    int GetVerticalMargin() const { return m_verticalMargin; }
    bool IsHighlighted() const { return m_highlighted; }

    // The frame width, in pixels, of a box style's frame code.
    static int FrameWidthOf(int32_t frameStyle);
    // How far the balloon keeps in from the window for a shadow style, in pixels: left, top,
    // right and bottom offsets (right and bottom negative inward).
    static QMargins ShadowInsets(const CShadowStyle& shadow, double dpiX, double dpiY);
    // The seven-point balloon outline of a rectangle with the pointer on a side.
    static QPolygon BalloonOutline(const QRect& rect, int side);
    // The fill of the balloon: the first background colour of the first line's style, else
    // white.
    QColor FillColour() const;

protected:
    // The profile's box and shadow styles, the frame width and the insets for a resolution.
    void ReadStyles(CBoxStyle& box, CShadowStyle& shadow, int& frame, QMargins& insets, double dpiX,
                    double dpiY) const;
    void HighlightHitElement(bool on);

private:
    void InvalidateInView(CQVElement* element);

    int m_verticalMargin = 0;
    XPtr<XChProfile> m_profile;
    CQVView* m_viewWnd = nullptr;
    bool m_highlighted = false;
    int m_arrowSide = kArrowLeft;
};

}  // namespace ywx

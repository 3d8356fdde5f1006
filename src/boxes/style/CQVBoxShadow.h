#pragma once

#include <QColor>
#include <QPainterPath>
#include <cstdint>

#include "util/CDPoint.h"
#include "util/CDRect.h"

namespace qvplatform {
class CGraphics;
}

namespace ywx {

class CBoxStyle;
class CShadowStyle;
struct ChartDrawContext;

// The kinds of shadow a box-like thing may cast; drop to line are the ones files name, the
// gradient kind has no file name.
enum EBoxShadowType : int32_t {
    kBoxShadowNone = 0,
    kBoxShadowDrop = 1,
    kBoxShadowCont = 2,
    kBoxShadowDiff = 3,
    kBoxShadowPoint = 4,
    kBoxShadowRLine = 5,
    kBoxShadowSLine = 6,
    kBoxShadowRaised = 7,
    kBoxShadowSunken = 8,
    kBoxShadowLine = 9,
    kBoxShadowGradient = 10,
};

// The shadow of one box, group frame, free box or comment, made for one rectangle, drawn once
// and dropped. The geometry is prepared in the surface's page unit when it is made.
class CQVBoxShadow {
public:
    CQVBoxShadow() = default;
    // keepOut is the caller's own wish to keep the shadow out of the box; it works as the
    // box-unfilled flag does.
    CQVBoxShadow(qvplatform::CGraphics& g, const ChartDrawContext* context,
                 const CBoxStyle& boxStyle, const CShadowStyle& shadow, const CDRect& rect,
                 bool boxUnfilled, bool keepOut);
    virtual ~CQVBoxShadow() = default;
    CQVBoxShadow(const CQVBoxShadow&) = delete;
    CQVBoxShadow& operator=(const CQVBoxShadow&) = delete;

    void Draw(qvplatform::CGraphics& g, const ChartDrawContext* context) const;

    // What the construction prepared.
    const QColor& GetFirstColour() const { return m_first; }
    const QColor& GetSecondColour() const { return m_second; }
    const CDRect& GetBoxRect() const { return m_boxRect; }
    const CDRect& GetShadowRect() const { return m_shadowRect; }
    const CDPoint& GetOffset() const { return m_offset; }
    int32_t GetType() const { return m_type; }
    // The centre of the gradient kind: 0.1 inch inside the box corner the shadow falls to.
    QPointF GradientCentre() const;

private:
    bool KeepsBoxOut() const { return m_boxUnfilled || m_keepOut; }
    void ExcludeBox(qvplatform::CGraphics& g) const;
    void DrawDrop(qvplatform::CGraphics& g) const;
    void DrawContinuous(qvplatform::CGraphics& g) const;
    void DrawDiff(qvplatform::CGraphics& g) const;
    void DrawPoint(qvplatform::CGraphics& g, const ChartDrawContext* context) const;
    void DrawLines(qvplatform::CGraphics& g) const;
    void DrawBevel(qvplatform::CGraphics& g, const ChartDrawContext* context) const;
    void DrawLine(qvplatform::CGraphics& g) const;
    void DrawGradient(qvplatform::CGraphics& g) const;

    bool m_boxUnfilled = false;
    bool m_keepOut = false;
    QColor m_first{0, 0, 0};
    QColor m_second{0, 0, 0};
    CDRect m_boxRect;
    CDRect m_shadowRect;
    CDPoint m_offset;
    int32_t m_shape = 1;
    int32_t m_type = kBoxShadowDrop;
    QPainterPath m_boxOutline;
};

}  // namespace ywx

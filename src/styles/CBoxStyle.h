#pragma once

#include <cstdint>

#include "styles/CBackgroundValue.h"
#include "styles/CStyle.h"
#include "styles/Win32Values.h"

namespace ywx {

// What a box looks like: outline, fill and frame (kind 0). Its shadow is the separate kind 1.
class CBoxStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskShape = 0x01,
        kMaskBackground = 0x02,
        kMaskFrameStyle = 0x04,
        kMaskLineColor = 0x08,
        kMaskLineStyle = 0x10,
        kMaskPixelFrame = 0x20,
    };
    static constexpr uint32_t kAllFieldsMask = 0x3F;

    enum EShape : int32_t {
        kShapeRect = 1,
        kShapeRoundRect = 2,
        kShapeOctagon = 3,
        kShapeTriangle = 4,
        kShapeCircle = 5,
        kShapeTriangleInRectangle = 6,
        kShapeCircleInSquare = 7,
        kShapeCircleInTriangle = 8,
        kShapeInvTriangleInRectangle = 9,
        kShapeRhombus = 101,
    };

    enum EFrameStyle : int32_t {
        kFrameNone = 0,
        kFrameHair = 1,
        kFrameSingle = 2,
        kFrameDouble = 3,
        kFrameTriple = 4,
        kFrameQuad = 5,
        kFrameSingleSingle = 6,
        kFrameDoubleSingle = 7,
        kFrameTripleSingle = 8,
        kFrameQuadSingle = 9,
        kFrameSingleDouble = 10,
        kFrameSingleTriple = 11,
        kFrameSingleQuad = 12,
    };

    explicit CBoxStyle(uint32_t initialMask);
    CBoxStyle(const CBoxStyle&) = default;
    CBoxStyle& operator=(const CBoxStyle&) = default;
    ~CBoxStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CBoxStyle& CopyFrom(const CBoxStyle& src);
    CBoxStyle& FillFrom(const CBoxStyle& src);
    CBoxStyle& IntersectWith(const CBoxStyle& src);
    bool IsEqual(const CBoxStyle& src) const;

    // Fields hold no meaningful value until their bit is set; the style defaults of new objects
    // come from the objects, not from here.
    uint32_t mask;
    int32_t shape = 0;  // EShape
    CBackgroundValue background;
    int32_t frameStyle = kFrameNone;
    COLORREF lineColor = 0;
    uint32_t lineStyle = 0;  // a pen style word (EPenStyleWord)
    uint8_t pixelFrame = 0;  // non-zero: a one-pixel frame whatever the zoom
};

// Registers the property of the box style kind.
void RegisterBoxStyleKinds();

}  // namespace ywx

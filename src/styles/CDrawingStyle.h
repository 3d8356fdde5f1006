#pragma once

#include <cstdint>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "core/XVariant.h"
#include "styles/CStyle.h"

namespace ywx {

// The kind, place, anchor and texts of a free drawing object (kind 9). Bit 0x1000 is among the
// record's fields but has no member.
class CDrawingStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskDrawingKind = 0x01,
        kMaskFlagsLow = 0x02,
        kMaskFlagsHigh = 0x04,
        kMaskAnchor = 0x08,  // anchorKind and anchor
        kMaskTop = 0x10,
        kMaskLeft = 0x20,
        kMaskRight = 0x40,
        kMaskBottom = 0x80,
        kMaskFlag10 = 0x100,
        kMaskFlag11 = 0x200,
        kMaskText1 = 0x400,
        kMaskText2 = 0x800,
    };
    static constexpr uint32_t kAllFieldsMask = 0x1FFF;

    // What a drawing is anchored to: nothing, or the class of the anchor object.
    enum EAnchorKind : int32_t {
        kAnchorNone = -1,
        kAnchorClass0 = 0,
        kAnchorClass256 = 256,
        kAnchorPosition = 512,
        kAnchorClass4096 = 4096,
        kAnchorClass8192 = 8192,
    };

    explicit CDrawingStyle(uint32_t initialMask);
    CDrawingStyle(const CDrawingStyle&) = default;
    CDrawingStyle& operator=(const CDrawingStyle&) = default;
    ~CDrawingStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CDrawingStyle& CopyFrom(const CDrawingStyle& src);
    CDrawingStyle& FillFrom(const CDrawingStyle& src);
    // Anchors are the same when their kinds are equal and they are the same object.
    CDrawingStyle& IntersectWith(const CDrawingStyle& src);
    bool IsEqual(const CDrawingStyle& src) const;

    uint32_t mask;
    int32_t drawingKind = 0;
    int32_t flagsLow = 0;              // the drawing's flag word AND 0x0F
    int32_t flagsHigh = 0;             // the drawing's flag word AND 0xF0
    int32_t anchorKind = kAnchorNone;  // EAnchorKind
    XPtr<XObj> anchor;                 // shared, never copied
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    uint8_t flag10 = 0;
    uint8_t flag11 = 0;
    XVariant text1;
    XVariant text2;
};

// Registers the property of the drawing style kind.
void RegisterDrawingStyleKinds();

}  // namespace ywx

#pragma once

#include "util/CDRect.h"

namespace ywx {

// Kinds of the margin markers of the margins preview.
enum EMarginMarker : int {
    kMarkerNone = 0,
    kMarkerLeft = 1,
    kMarkerTop = 2,
    kMarkerRight = 3,
    kMarkerBottom = 4,
    kMarkerInnerTop = 5,
    kMarkerInnerBottom = 6,
};

// Margin indexes of the margins tab and of the preview's notifications.
enum EMarginIndex : int {
    kPageMarginLeft = 0,
    kPageMarginTop = 1,
    kPageMarginRight = 2,
    kPageMarginBottom = 3,
    kPageMarginCount = 4,
};

// Where the margins preview reads the paper and the margins; all lengths in inches.
class IMarginsCtrlIface {
public:
    virtual ~IMarginsCtrlIface() = default;
    virtual void GetPaperSize(double& width, double& height) = 0;
    virtual void GetMinMargins(CDRect& margins) = 0;
    virtual void GetMaxMargins(CDRect& margins) = 0;
    virtual void GetMargins(CDRect& margins) = 0;
    virtual double GetTopOffset() = 0;
    virtual double GetBottomOffset() = 0;
    virtual void SetMargins(const CDRect& margins) = 0;
    virtual bool GetUseMinMargins() = 0;
    virtual void SetUseMinMargins(bool on) = 0;
};

// What the margins preview tells its owner. A moved notification carries no value: the owner
// asks the preview for its tracked value.
class IPgMarginsEvents {
public:
    virtual ~IPgMarginsEvents() = default;
    virtual void OnLeftMarginMoved() = 0;
    virtual void OnTopMarginMoved() = 0;
    virtual void OnRightMarginMoved() = 0;
    virtual void OnBottomMarginMoved() = 0;
    virtual void OnMouseHover() = 0;
    virtual void OnTopOffsetMoved() = 0;
    virtual void OnBottomOffsetMoved() = 0;
};

// Which margin is active: the owner's edit focus and the preview's highlighted line agree.
class IMarker {
public:
    virtual ~IMarker() = default;
    virtual void SetActiveMarker(int kind, bool focusEdit) = 0;
    virtual int GetActiveMarker() = 0;
    virtual int GetPreviousMarker() = 0;
};

}  // namespace ywx

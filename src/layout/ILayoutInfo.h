#pragma once

#include <cstdint>

#include "util/CDRect.h"

namespace ywxl6 {
class ILSBoxLayout;
}

namespace ywx {

class CQVElement;

// One layout request as boxes and the box content arranger see it. CLayoutInfo is the only
// implementation; no operation fails.
class ILayoutInfo {
public:
    virtual ~ILayoutInfo() = default;

    // A box's content measurement must not keep its previous arrangement as a spare.
    virtual bool IsSpareSuppressed() const = 0;
    virtual bool IsReservedFlag() const = 0;
    // The element on whose behalf a single box is re-measured; null for chart layouts. Not
    // owned.
    virtual CQVElement* GetRequester() const = 0;
    virtual void SetRequester(CQVElement* requester) = 0;
    virtual CDRect& GetTargetRect(CDRect& out) const = 0;
    virtual void SetTargetRect(const CDRect& rect) = 0;
    // Boxes rebuild their content from the data; false lets them reuse a cached arrangement.
    virtual bool IsRebuildContent() const = 0;
    virtual void SetRebuildContent(bool on) = 0;
    // The layout the content is filled from instead of the box's own (the records of a
    // multi-record box); null clears it. Not owned.
    virtual ywxl6::ILSBoxLayout* GetRecordContext() const = 0;
    virtual void SetRecordContext(ywxl6::ILSBoxLayout* context) = 0;
    // Boxes are not measured again.
    virtual bool IsRescaleOnly() const = 0;
    // The reason lies in 1 to 127.
    virtual bool IsPartialChange() const = 0;
    virtual bool IsSecondMeasurePass() const = 0;
    virtual void SetSecondMeasurePass(bool on) = 0;
    // 0 measure, 1 shared column widths, 2 uniform level sizes.
    virtual int32_t GetMeasurePass() const = 0;
    virtual void SetMeasurePass(int32_t pass) = 0;
    virtual bool UsesExtendedFields() const = 0;

protected:
    ILayoutInfo() = default;
    ILayoutInfo(const ILayoutInfo&) = default;
    ILayoutInfo& operator=(const ILayoutInfo&) = default;
};

}  // namespace ywx

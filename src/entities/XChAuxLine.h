#pragma once

#include "core/XIterator.h"
#include "core/XObj.h"
#include "styles/CAuxLineStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CShadowStyle.h"

namespace ywx {

// An auxiliary line of a chart (type -43): a line between two boxes besides the reporting
// lines. Its format is shared by every chart of the hierarchy.
class XChAuxLine : public virtual XObj {
public:
    // Each fills the record's asked fields (its mask, all when 0); on failure the mask is 0.
    virtual bool GetAuxLineStyle(CAuxLineStyle& style)
    {
        style.mask = 0;
        return false;
    }
    virtual bool GetLineShadow(CShadowStyle& style)
    {
        style.mask = 0;
        return false;
    }
    virtual bool GetLineStyle(CLineStyle& style)
    {
        style.mask = 0;
        return false;
    }
    // The drawings bound to the line (its label), each held by the iterator.
    virtual void GetDrawings(XPtr<XIterator>& out) { out.ResetObjectPtr(); }

protected:
    ~XChAuxLine() override = default;
};

}  // namespace ywx

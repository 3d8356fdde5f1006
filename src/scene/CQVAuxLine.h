#pragma once

#include "scene/CQVElement.h"

namespace ywx {

// An auxiliary line of a chart, drawn between two boxes over the routing of the chart's edge
// index. The line classes build on this base.
class CQVAuxLine : public CQVElement {
public:
    using CQVElement::CQVElement;

    int GetKind() const override { return ekAuxLine; }
    // The line's label, null for none.
    virtual CQVElement* GetLabel() const { return nullptr; }
};

}  // namespace ywx

#pragma once

#include "scene/CQVElement.h"

namespace ywx {

// A free object of a chart: a free box, free line, legend or comment, placed on the page or bound
// to a box. The kinds build on this base.
class CQVFreeObj : public CQVElement {
public:
    using CQVElement::CQVElement;

    int GetKind() const override { return ekFreeObject; }
    // The label attached to the object, null for none.
    virtual CQVElement* GetAttachedLabel() const { return nullptr; }
    // An item of the object (a legend's items) that shows the model object; null for none.
    virtual CQVElement* FindItemFor(const XObj* /*object*/) const { return nullptr; }
    // Whether a background object stands in front, so that clicks outside the background
    // layer find it.
    virtual bool IsInFront() const { return false; }
};

}  // namespace ywx

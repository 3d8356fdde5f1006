#pragma once

#include "scene/CQVElement.h"

namespace ywx {

// A label on a connecting line. The label classes build on this base.
class CQVLineLabel : public CQVElement {
public:
    using CQVElement::CQVElement;

    int GetKind() const override { return ekLineLabel; }
    // A hidden label is not drawn and keeps no line out of its area.
    virtual bool IsHidden() const { return false; }
};

}  // namespace ywx

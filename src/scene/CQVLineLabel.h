#pragma once

#include "scene/CQVFreeObj.h"

namespace ywx {

// A label on the connecting line into a box: a free object bound to the box's position. The
// label classes build on this base.
class CQVLineLabel : public CQVFreeObj {
public:
    using CQVFreeObj::CQVFreeObj;

    int GetKind() const override { return ekLineLabel; }
    bool FreeObjectIsKind512() const override { return true; }
};

}  // namespace ywx

#pragma once

#include "layout/makers/CLayoutMaker.h"

namespace nsLayout {

// The maker of a branch that arranges no children: a collapsed box or one without regular
// children. Its box keeps its place; assistants, when the box has some, come as its companion.
class CEmptyMaker : public CLayoutMaker {
public:
    CEmptyMaker(IContour* box, int assistants)
        : CLayoutMaker(box, kCodeNotSet), m_isLeaf(assistants == 0)
    {
    }

    bool IsLeaf() const override { return m_isLeaf; }
    bool KeepsToOwnBranch() const override { return true; }

protected:
    bool m_isLeaf = true;
};

}  // namespace nsLayout

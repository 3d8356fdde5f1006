#pragma once

#include "layout/makers/CEmptyMaker.h"

namespace nsLayout {

// The maker of a drill-down box: its subordinates are shown elsewhere, and the mark (with the
// room for drill texts) is laid out under the box.
class CDrillMaker : public CEmptyMaker {
public:
    CDrillMaker(IContour* box, bool drawMark) : CEmptyMaker(box, 0), m_drawMark(drawMark) {}

    void Arrange() override;
    void ExtendStem(LUnit depth) override;

protected:
    bool m_drawMark = false;
};

}  // namespace nsLayout

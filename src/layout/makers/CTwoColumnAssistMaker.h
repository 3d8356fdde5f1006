#pragma once

#include "layout/makers/CMultiColumnLineMaker.h"

namespace nsLayout {

// The assistants of a box in two columns around one vertical line right under the box, above
// the box's other children. The companion of the owner's maker; its work runs in the owner's
// passes, and the owner's own line continues from the last assistant's level.
class CTwoColumnAssistMaker : public CMultiColumnLineMaker {
public:
    explicit CTwoColumnAssistMaker(IContour* box) : CMultiColumnLineMaker(box, 85, 1) {}

    bool IsCompanion() const override { return true; }
    void ReadSpacing() override;
    void Arrange() override {}
    void ArrangeAsCompanion(ywx::CLayoutInfo* info) override;
    void Connect() override;
    void ConnectAsCompanion() override;
};

}  // namespace nsLayout

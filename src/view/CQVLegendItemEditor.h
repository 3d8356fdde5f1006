#pragma once

#include "view/CQVRichEditor.h"

namespace ywx {

class CQVLegendItem;
class XChDrawingLegendItem;

// The editor of a legend entry's text: plain text that keeps its width and grows to the right.
// Entries whose style forbids changes open read-only with their text selected.
class CQVLegendItemEditor final : public CQVRichEditor {
public:
    // The flag of the entry's style that forbids editing its text.
    static constexpr int32_t kReadOnlyItemFlag = 0x4000;
    // The drawing kind a committed entry is given.
    static constexpr int32_t kCommittedDrawingKind = 3;
    // The view's mark behind the control over a fill that is not solid.
    static constexpr int kMarkLegendItem = 1;

    CQVLegendItemEditor(CQVView* view, CQVLegendItem& element);
    ~CQVLegendItemEditor() override;

    bool Commit() override;
    bool OnKey(uint32_t code) override;
    void OnEmptyChanged(bool empty) override;

private:
    XChDrawingLegendItem* m_item = nullptr;
};

}  // namespace ywx

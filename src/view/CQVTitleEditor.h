#pragma once

#include "view/CQVRichEditor.h"

namespace ywx {

class CQVTitle;
class XChSubTitle;

// The editor of the chart title and the headers and footers: rich text with field codes that
// grows to both sides. The prompt of a new chart opens selected, so typing replaces it.
class CQVTitleEditor final : public CQVRichEditor {
public:
    // The prompt text of a title that was never written.
    static constexpr int kPromptStringId = 7001;

    CQVTitleEditor(CQVView* view, CQVTitle& element);

    bool Commit() override;
    bool OnKey(uint32_t code) override;
    bool SupportsFieldCodes() override { return true; }
    uint32_t GetNoWrapStyle() override { return kNoWrapStyle | kAutoVScroll; }
    uint32_t GetWrapStyle() override { return kWrapStyle | kAutoVScroll; }

protected:
    void BeforeCaretPlacement(CXRichEdit& control) override;

private:
    XChSubTitle* m_title = nullptr;
};

}  // namespace ywx

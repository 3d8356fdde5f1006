#pragma once

#include "ui/toolbars/CToolbarDataHolder.h"

namespace nmQVUI::ToolBar {

// A font-size box: the usual point sizes, or a typed size from 1 to 1638.
class CFontSizeHolderEx : public CToolbarDataHolder {
public:
    static constexpr int kNoSize = -1;
    static constexpr int kMinSize = 1;
    static constexpr int kMaxSize = 1638;

    CFontSizeHolderEx(IComboRedrawSite* site, int commandId) : CToolbarDataHolder(site, commandId)
    {
    }

    void FillList(QComboBox& listBox) override;
    QString GetText() const override;
    bool ApplyTypedText(IToolbarSink* sink, const QString& text) override;
    // (point size).
    void Update(const QVariantList& values) override;
    void UpdateSize(int size);

    int GetSize() const { return m_size; }

private:
    int m_size = kNoSize;
};

}  // namespace nmQVUI::ToolBar

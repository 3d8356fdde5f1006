#pragma once

#include "ui/toolbars/CToolbarDataHolder.h"

namespace nmQVUI::ToolBar {

// The levels box: the numbers 1 to the chart's level count, the shown level selected.
class CLevelHolder : public CToolbarDataHolder {
public:
    CLevelHolder(IComboRedrawSite* site, int commandId) : CToolbarDataHolder(site, commandId) {}

    void FillList(QComboBox& listBox) override;
    QString GetText() const override;
    // (shown level, number of levels).
    void Update(const QVariantList& values) override;
    void UpdateLevels(int level, int levelCount);
    bool GetListSize(const QWidget& button, QSize& size) override;
    bool ApplyListChoice(IToolbarSink* sink, const QComboBox& listBox) override;

    int GetLevel() const { return m_level; }
    int GetLevelCount() const { return m_levelCount; }

private:
    QString FormatLevel(int level) const;

    int m_level = 0;
    int m_levelCount = 0;
};

}  // namespace nmQVUI::ToolBar

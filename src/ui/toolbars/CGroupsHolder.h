#pragma once

#include "core/INotifyElement.h"
#include "core/XPtr.h"
#include "ui/toolbars/CToolbarDataHolder.h"

namespace ywx {
class XChart;
class XProject;
}  // namespace ywx

namespace nmQVUI::ToolBar {

// The groups box: the flagged reference groups of the active chart's project, the chart's
// current group selected. It follows the active chart through the application's notices and
// re-reads the shown name when groups, criteria or the chart's references change.
class CGroupsHolder : public CToolbarDataHolder, public ywx::INotifyElement {
public:
    // The list's widest row, in pixels.
    static constexpr int kMaxListWidth = 300;

    // Joins the application's sinks when one is given.
    CGroupsHolder(IComboRedrawSite* site, int commandId, ywx::XChartApp* app);
    ~CGroupsHolder() override;

    void FillList(QComboBox& listBox) override;
    QString GetText() const override { return m_groupName; }
    // The box follows the chart through its notices.
    void Update(const QVariantList& /*values*/) override {}
    bool GetListSize(const QWidget& button, QSize& size) override;
    bool ApplyListChoice(IToolbarSink* sink, const QComboBox& listBox) override;

    // The chart the active view shows changed; null when there is none.
    void OnActiveChartChanged(ywx::XChart* chart);

    // INotifyElement
    void OnChange(ywx::XUpdator& record) override;
    void OnNotify(int32_t first, int32_t second) override;
    void OnProjectOpened(ywx::XObj* /*project*/) override {}
    void OnProjectClosing(ywx::XObj* project) override;

    ywx::XChart* GetChart() const { return m_chart.Get(); }

private:
    ywx::XProject* ProjectOfChart() const;
    QString CurrentGroupName() const;
    // Stores the name and repaints the box when it changed.
    void ShowName(const QString& name);
    // The groups the list shows, in the project's order: name and id.
    template <class Visit>
    void ForEachListedGroup(Visit visit) const;

    ywx::XPtr<ywx::XChart> m_chart;
    QString m_groupName;
};

}  // namespace nmQVUI::ToolBar

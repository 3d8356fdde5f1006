#include "ui/toolbars/CGroupsHolder.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QWidget>
#include <algorithm>

#include "core/CDataUnknown.h"
#include "core/ExpGroupStyleFlag.h"
#include "core/TypeCodes.h"
#include "core/XChartApp.h"
#include "core/XIterator.h"
#include "core/XProject.h"
#include "core/XUpdator.h"
#include "definitions/XChExpGroup.h"
#include "model/XChart.h"
#include "util/ObjectNames.h"
#include "view/CQVView.h"

namespace nmQVUI::ToolBar {

using namespace ywx;

namespace {

// An update's flagged objects of a type with any change bit.
constexpr int32_t kAnyChangeBits = -1;
constexpr int32_t kUpdateCreatedKind = 1;
constexpr int32_t kUpdateDeletedKind = 2;
// The change bit a chart reports when one of its references (the group among them) changed.
constexpr int32_t kChartReferenceChange = 0x8000;

bool HasAnyChange(XUpdator& record, int32_t typeCode)
{
    if (record.Enumerate(kAnyChangeBits, typeCode, nullptr)) {
        return true;
    }
    for (const int32_t kind : {kUpdateCreatedKind, kUpdateDeletedKind}) {
        XPtr<XIterator> list;
        XPtr<XObj> first;
        if (record.Enumerate(kind, typeCode, &list) && list && list->Next(first)) {
            return true;
        }
    }
    return false;
}

XProject* ProjectOf(XObj* object)
{
    return object != nullptr ? object->AsProject() : nullptr;
}

}  // namespace

CGroupsHolder::CGroupsHolder(IComboRedrawSite* site, int commandId, XChartApp* app)
    : CToolbarDataHolder(site, commandId)
{
    if (app != nullptr) {
        Attach(app, false);
    }
}

CGroupsHolder::~CGroupsHolder() = default;

XProject* CGroupsHolder::ProjectOfChart() const
{
    if (!m_chart) {
        return nullptr;
    }
    CDataUnknown* data = m_chart->AsDataObject();
    return data != nullptr ? ProjectOf(data->GetFactory()) : nullptr;
}

QString CGroupsHolder::CurrentGroupName() const
{
    if (!m_chart) {
        return {};
    }
    XPtr<XChExpGroup> group;
    m_chart->GetRefGroup(group);
    return group ? GetInterfaceObjectName(group.Get()) : QString();
}

void CGroupsHolder::ShowName(const QString& name)
{
    if (name == m_groupName) {
        return;
    }
    m_groupName = name;
    Redraw();
}

template <class Visit>
void CGroupsHolder::ForEachListedGroup(Visit visit) const
{
    XProject* project = ProjectOfChart();
    if (project == nullptr) {
        return;
    }
    XPtr<XIterator> groups;
    project->GetRefGroups(&groups);
    XPtr<XObj> item;
    while (groups && groups->Next(item)) {
        CDataUnknown* data = item->AsDataObject();
        if (data != nullptr && GetExpGroupStyleFlag(*data)) {
            visit(GetInterfaceObjectName(item.Get()), data->GetId());
        }
        item.ResetObjectPtr();
    }
}

void CGroupsHolder::FillList(QComboBox& listBox)
{
    listBox.clear();
    if (!m_chart) {
        return;
    }
    XPtr<XChExpGroup> current;
    const int32_t currentId = m_chart->GetRefGroup(current);
    int selected = -1;
    ForEachListedGroup([&](const QString& name, int32_t id) {
        if (current && id == currentId && selected < 0) {
            selected = listBox.count();
        }
        listBox.addItem(name, id);
    });
    listBox.setCurrentIndex(selected);
}

bool CGroupsHolder::GetListSize(const QWidget& button, QSize& size)
{
    if (!m_chart) {
        return false;
    }
    const QFontMetrics metrics(button.font());
    int width = 0;
    int height = 0;
    ForEachListedGroup([&](const QString& name, int32_t /*id*/) {
        width = std::max(width, metrics.horizontalAdvance(name) + 4);
        height += metrics.height() + 2;
    });
    width = std::min(width, kMaxListWidth);
    size.setWidth(std::max(size.width(), width));
    size.setHeight(std::min(size.height(), height));
    return true;
}

bool CGroupsHolder::ApplyListChoice(IToolbarSink* sink, const QComboBox& listBox)
{
    const int row = listBox.currentIndex();
    if (row >= 0) {
        Send(sink, listBox.itemData(row, kItemDataRole).toInt(), m_commandId);
    }
    return true;
}

void CGroupsHolder::OnActiveChartChanged(XChart* chart)
{
    if (chart == nullptr) {
        m_chart.ResetObjectPtr();
        ShowName(QString());
        return;
    }
    if (chart == m_chart.Get()) {
        return;
    }
    m_chart = XPtr<XChart>(chart);
    ShowName(CurrentGroupName());
}

void CGroupsHolder::OnChange(XUpdator& record)
{
    XProject* project = ProjectOfChart();
    if (project == nullptr || ProjectOf(record.GetProject()) != project) {
        return;
    }
    const bool chartReferences = record.Enumerate(kChartReferenceChange, kTypeChart, nullptr);
    if (chartReferences || HasAnyChange(record, kTypeRefGroup) ||
        HasAnyChange(record, kTypeCriteria)) {
        ShowName(CurrentGroupName());
    }
}

void CGroupsHolder::OnNotify(int32_t /*first*/, int32_t /*second*/)
{
    XChartApp* app = GetOwner();
    CQVView* view = app != nullptr ? app->GetActiveChartView() : nullptr;
    OnActiveChartChanged(view != nullptr ? view->GetChartObject() : nullptr);
}

void CGroupsHolder::OnProjectClosing(XObj* project)
{
    // Only the shown chart's project empties the box: another project closing leaves the
    // active chart where it is.
    if (ProjectOfChart() == nullptr || ProjectOf(project) == ProjectOfChart()) {
        OnActiveChartChanged(nullptr);
    }
}

}  // namespace nmQVUI::ToolBar

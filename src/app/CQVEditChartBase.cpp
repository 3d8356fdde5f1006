/*
 * Passes a committed project change to one shared chart scene and to the views attached to it. A
 * change is first filtered by project and by the chart's own change flags, then turned into a hint
 * that the views get before and after the scene applies it. An exception on that path leads to a
 * full rebuild. The view list holds plain pointers, so a view must be removed before it is
 * destroyed.
 */
#include "app/CQVEditChartBase.h"

#include <algorithm>

#include "app/ChangeRecordQueries.h"
#include "core/CProject.h"
#include "core/XUpdator.h"
#include "model/XChart.h"
#include "scene/CQVSelection.h"
#include "view/CQVView.h"
#include "view/ChartUpdateHint.h"

namespace ywx {

CQVEditChartBase::CQVEditChartBase(XChart* chart, const CQVChartAttr* attr) : CQVChart(chart, attr)
{
}

CQVEditChartBase::~CQVEditChartBase() = default;

void CQVEditChartBase::Rebuild(XChPosition* root, const PageSettings* pageSettings)
{
    CQVChart::Rebuild(root, pageSettings);
    // The mark is cleared only after the base has rebuilt. If the rebuild throws, the scene still
    // counts as waiting for its layout.
    m_relayoutPending = false;
}

void CQVEditChartBase::OnModelChange(XUpdator* change)
{
    XChart* model = GetModelChart();
    if (change == nullptr || model == nullptr) {
        return;
    }
    CProject* project = GetChartData();
    // An update names its project as an XObj, so the project pointer is converted to that base
    // before the two addresses are compared.
    if (project == nullptr || change->GetProject() != static_cast<XObj*>(project)) {
        return;
    }
    // The split test comes before the deleted test, so a change that carries both marks returns
    // here and leaves the relayout mark alone.
    if ((GetObjectChangeCode(change, model) & kChartSplitCode) != 0) {
        return;
    }
    if ((GetObjectChangeFlags(change, model) & kChartDeletedFlag) != 0) {
        m_relayoutPending = true;
        return;
    }
    try {
        ChartUpdateHint hint(this, change);
        if (!hint.AsksForAnything()) {
            return;
        }
        // A view may leave while it is told; the ones still attached hear of both halves.
        const std::vector<CQVView*> views = m_views;
        for (CQVView* view : views) {
            if (HasView(view)) {
                view->OnModelChanging(hint);
            }
        }
        ApplyModelUpdate(hint);
        for (CQVView* view : views) {
            if (HasView(view)) {
                view->OnModelChanged(hint);
            }
        }
    } catch (...) {
        // The scene may be half updated at this point, and some views may have heard only the
        // first half. The exception ends here, so the caller can go on to its other scenes.
        RecoverFromFailedUpdate();
    }
}

void CQVEditChartBase::ApplyModelUpdate(ChartUpdateHint& hint)
{
    CQVChangeNotice notice = hint.MakeNotice();
    // The qualified call goes straight to the base class's handler for a notice, not to an
    // override or to the overload that takes an update.
    CQVChart::OnModelChange(notice);
}

void CQVEditChartBase::RecoverFromFailedUpdate()
{
    // The copy keeps the loops valid if the attached list changes meanwhile. After the rebuild a
    // view is called only if it is still attached.
    const std::vector<CQVView*> views = m_views;
    for (CQVView* view : views) {
        view->PrepareForSceneRebuild();
    }
    try {
        // A scene built for a branch is rebuilt from the same root; a null root stands for the
        // whole chart.
        Rebuild(IsBuiltForBranch() ? GetRootModelObject() : nullptr, nullptr);
    } catch (...) {
        // Nothing of the old scene may stay where the views would find it.
        ClearScene();
    }
    for (CQVView* view : views) {
        if (HasView(view)) {
            view->OnSceneRebuilt();
        }
    }
}

void CQVEditChartBase::AddView(CQVView* view)
{
    if (view != nullptr && !HasView(view)) {
        m_views.push_back(view);
    }
}

bool CQVEditChartBase::RemoveView(CQVView* view)
{
    const auto it = std::find(m_views.begin(), m_views.end(), view);
    if (view == nullptr || it == m_views.end()) {
        return false;
    }
    m_views.erase(it);
    // The hook runs after the erase, so an override already sees the list without this view.
    OnViewRemoved(view);
    return true;
}

bool CQVEditChartBase::HasView(const CQVView* view) const
{
    return view != nullptr && std::find(m_views.begin(), m_views.end(), view) != m_views.end();
}

void CQVEditChartBase::ClearFirstViewSelection()
{
    CQVSelection* selection = m_views.empty() ? nullptr : m_views.front()->GetSelection();
    if (selection != nullptr) {
        selection->Clear();
        selection->SetMode(CQVSelection::kModeElements);
    }
}

void CQVEditChartBase::ClearViewSelections()
{
    for (CQVView* view : m_views) {
        if (CQVSelection* selection = view->GetSelection()) {
            selection->Clear();
            selection->SetMode(CQVSelection::kModeElements);
        }
    }
}

}  // namespace ywx

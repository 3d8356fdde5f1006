/*
 * Answers the Directory panel's questions about a chart by asking the view afresh on each call, so
 * the source holds no copy that could go out of date. MakeViewSource is the way in: it hands the
 * caller an owned source that keeps only a raw pointer to the view. The view must therefore
 * outlive the source.
 */
#include "core/CProject.h"
#include "entities/XChScenario.h"
#include "entities/XChSubChart.h"
#include "model/XChPerson.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "panels/directory/IDirectoryViewSource.h"
#include "scene/CQVChart.h"
#include "scene/CQVSelection.h"
#include "view/CQVView.h"

namespace ywx {

namespace {

class CViewDirectorySource final : public IDirectoryViewSource {
public:
    explicit CViewDirectorySource(CQVView* view) : m_view(view) {}

    CProject* GetProject() override { return m_view->GetChartProject(); }
    XChart* GetChart() override { return m_view->GetChartObject(); }
    XChSubChart* GetSubChart() override
    {
        CQVChart* scene = m_view->GetChart();
        XPtr<XChSubChart> subChart;
        if (scene && scene->GetSubChart(subChart)) {
            // The chart keeps its sub-charts alive while the view shows them.
            return subChart.Get();
        }
        return nullptr;
    }
    bool HasSelection() override { return m_view->GetSelection() != nullptr; }
    std::vector<XPtr<XChPosition>> GetSelectedPositions() override
    {
        std::vector<XPtr<XChPosition>> positions;
        CQVSelection* selection = m_view->GetSelection();
        std::vector<XObj*> objects;
        // No selection and a failed read both give an empty list; HasSelection tells whether there
        // is a selection at all.
        if (selection && selection->GetSelectedPositions(objects, false)) {
            for (XObj* object : objects) {
                // The cast gives null for an object that is not a position, which drops it and
                // keeps the order of the rest.
                if (XPtr<XChPosition> position = XPtr<XChPosition>::Cast(object)) {
                    positions.push_back(position);
                }
            }
        }
        return positions;
    }
    void GetPersons(XPtr<XIterator>& out) override
    {
        // Cleared first, so that a caller reusing an iterator gets null and not the old persons
        // when the view has no scenario.
        out.ResetObjectPtr();
        XPtr<XChScenario> scenario;
        if (m_view->GetScenario(scenario) && scenario) {
            scenario->GetPersons(out);
        }
    }
    bool NavigateToPerson(XChPerson* person) override
    {
        if (!person) {
            return false;
        }
        m_view->GoTo(person);
        m_view->setFocus();
        return true;
    }

private:
    CQVView* m_view;
};

}  // namespace

std::unique_ptr<IDirectoryViewSource> MakeViewSource(CQVView* view)
{
    if (!view) {
        return nullptr;
    }
    return std::make_unique<CViewDirectorySource>(view);
}

}  // namespace ywx

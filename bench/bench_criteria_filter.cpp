/*
 * Times a criteria filter over charts of 1,000 to 100,000 boxes, in two chart shapes and two forms
 * of result. RunFilter first builds a project with one field, parses a condition on that field and
 * attaches it to a new criteria, whose group carries the flat or tree option. It then makes a
 * chart whose boxes hold values under the same field id, and only the repeated filter calls are
 * timed.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "../tests/definitions/CriteriaFakes.h"
#include "BenchProject.h"
#include "core/CProject.h"
#include "core/ModelStartup.h"
#include "definitions/CCriteria.h"
#include "definitions/CRefGroup.h"
#include "definitions/CriteriaMatching.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChScenario.h"
#include "expressions/CParser.h"
#include "model/XChHierarchy.h"

using namespace ywx;
using qvtest::CMarkChart;
using qvtest::CTreeBox;

namespace {

// A chart of count boxes, all under the top box (wide) or each below the previous one (deep),
// every tenth one named "x".
class CFilterChart {
public:
    // Builds the top box and count - 1 more. Boxes 10, 20, 30 and so on get the text "x", so a
    // chart of 1,000 has 99 that match on text.
    CFilterChart(int32_t count, bool deep, int32_t nameId)
    {
        m_chart->m_top = XPtr<CTreeBox>(new CTreeBox(4));
        m_boxes.push_back(m_chart->m_top);
        CTreeBox* last = m_chart->m_top.Get();
        for (int32_t i = 1; i < count; ++i) {
            // Deep hangs the box below the one made last, wide below the top box.
            CTreeBox* box = (deep ? last : m_chart->m_top.Get())->Add(4);
            if (i % 10 == 0) {
                box->SetValue(nameId, kValueKindText, XVariant::InitString(QStringLiteral("x")));
            }
            // A second reference beside the parent's, which lets the destructor cut the links
            // without destroying a box.
            m_boxes.emplace_back(box);
            last = box;
        }
    }
    ~CFilterChart()
    {
        // A deep chain is taken apart from below, so no release recurses down the chain.
        for (auto it = m_boxes.rbegin(); it != m_boxes.rend(); ++it) {
            (*it)->m_children.clear();
        }
    }
    // No copies: the destructor of one would empty the children lists of boxes shared with the
    // other.
    CFilterChart(const CFilterChart&) = delete;
    CFilterChart& operator=(const CFilterChart&) = delete;

    CMarkChart* Chart() { return m_chart.Get(); }

private:
    XPtr<CMarkChart> m_chart{new CMarkChart};
    std::vector<XPtr<CTreeBox>> m_boxes;
};

// One filter run with a text-and-level criteria over every box, flat or as a tree.
void RunFilter(benchmark::State& state, bool deep, int32_t options)
{
    StartModel();
    qvbench::CBenchProjects projects;
    XPtr<CProject> project = projects.Make();
    project->BeginEdit();
    XPtr<XChFieldDef> field;
    project->CreateFieldDef(&field, -1);
    const QString name = QStringLiteral("Dept");
    // Named before the parse, because the expression refers to the field as [Dept].
    field->AsDataObject()->SetProperty(kPropIdName, name.utf16(),
                                       static_cast<int32_t>(name.size()));
    expression::CParser parser(false, nullptr, false, true);
    XPtr<CExpression> expression =
        parser.Parse(QStringLiteral("[Dept] = \"x\" AND RELLEVEL > 2"), project.Get());
    XPtr<XChCriteria> criteria;
    project->CreateCriteria(&criteria, -1);
    if (!criteria || !expression) {
        // Static, so that the pointer from c_str() is still valid after the return.
        static std::string error;
        error = (criteria ? parser.GetErrorText() : QStringLiteral("no criteria")).toStdString();
        state.SkipWithError(error.c_str());
        return;
    }
    // The parsed expression reaches the criteria through SetName, wrapped as an object variant.
    criteria->AsDataObject()->SetName(XVariant::InitObject(expression.Get()));
    XPtr<XChExpGroup> group;
    project->FindRefGroup(criteria->GetId(), &group);
    if (!group) {
        state.SkipWithError("no group");
        return;
    }
    // 0 asks for the flat form, kGroupValueTreeForm for the tree.
    group->AsDataObject()->SetProperty(kGroupPropValue, &options, 0);
    project->EndEdit();
    const auto count = static_cast<int32_t>(state.range(0));
    // Built once outside the timing; each pass filters the same chart again.
    CFilterChart chart(count, deep, field->GetId());
    for (auto _ : state) {
        benchmark::DoNotOptimize(ApplyCriteriaFilter(chart.Chart(), group.Get()));
    }
    // Counts boxes, so the rate shown is boxes per second: 50 passes over 1,000 boxes make 50,000
    // items.
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_CriteriaFilterFlatWide(benchmark::State& state)
{
    RunFilter(state, false, 0);
}
void BM_CriteriaFilterFlatDeep(benchmark::State& state)
{
    RunFilter(state, true, 0);
}
void BM_CriteriaFilterTreeWide(benchmark::State& state)
{
    RunFilter(state, false, kGroupValueTreeForm);
}
void BM_CriteriaFilterTreeDeep(benchmark::State& state)
{
    RunFilter(state, true, kGroupValueTreeForm);
}
// Sizes go up tenfold, so linear cost shows as about ten times the time per step.
BENCHMARK(BM_CriteriaFilterFlatWide)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CriteriaFilterFlatDeep)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CriteriaFilterTreeWide)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CriteriaFilterTreeDeep)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

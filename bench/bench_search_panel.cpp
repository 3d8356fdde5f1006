// The Search panel's search at 1,000 to 100,000 persons: the walk of "Entire Chart", "All
// Records" and "Orphans w/o Mgr" with and without criteria, the filters and the fill of the
// result grid, as the Search button runs them.

#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QString>
#include <memory>

#include "BenchChartModel.h"
#include "BenchGui.h"
#include "BenchScales.h"
#include "core/CProject.h"
#include "definitions/CFieldDef.h"
#include "definitions/XChIndex.h"
#include "entities/CFieldVal.h"
#include "entities/CScenario.h"
#include "expressions/CParser.h"
#include "model/CPerson.h"
#include "model/CRecord.h"
#include "panels/search/CSearchPanel.h"
#include "panels/search/ISearchCriteriaCtrl.h"
#include "styles/EXProperty.h"
#include "view/ViewInterfaces.h"

using namespace ywx;

namespace {

// Box i gets id 100 + i, so a chart of 1,000 boxes uses the ids 100 to 1099.
constexpr int32_t kFirstBoxId = 100;
constexpr int32_t kFanOut = 8;
constexpr uint32_t kTextWord = 0x0101;
// One person in ten has no box.
constexpr int32_t kUnplacedShare = 10;

// A chart of count boxes, each with a named person, a tenth as many persons without a box,
// and a search index that lists the Name field.
class CSearchBenchChart {
public:
    // Objects are made in one edit, and a failed step doesn't throw: the loop conditions stop the
    // work early and m_complete stays false. Callers must therefore check IsComplete() before
    // using the chart.
    CSearchBenchChart(qvbench::CBenchProjects& projects, int32_t count) : m_project(projects.Make())
    {
        m_project->BeginEdit();
        const qvbench::SBenchChartFrame frame = qvbench::MakeBenchChartFrame(*m_project);
        m_chart = frame.chart;
        // The field has to exist before the first GivePerson call, which reads its id to find the
        // value that takes the person's name.
        m_name = MakeNameField();
        // Without a hierarchy, or when its owner isn't a CScenario, this is null and both loops
        // below run zero times.
        auto* scenario =
            dynamic_cast<CScenario*>(frame.hierarchy ? frame.hierarchy->GetOwner() : nullptr);
        std::vector<CDataUnknown*> boxes;
        boxes.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; frame.root && scenario && m_name && i < count; ++i) {
            // The parent of box i is box (i - 1) / 8: boxes 1 to 8 go under box 0, and box 9 goes
            // under box 1. A parent's index is always lower than its child's, so it is already in
            // the vector.
            CDataUnknown* owner =
                i == 0 ? frame.root : boxes[static_cast<size_t>((i - 1) / kFanOut)];
            auto* box = qvbench::AddBenchBox(*m_project, frame, owner, kFirstBoxId + i);
            if (!box) {
                // Stopping here leaves fewer than count boxes in the vector, which the size test
                // for m_complete catches.
                break;
            }
            GivePerson(*scenario, box, i);
            boxes.push_back(box);
        }
        // Numbering goes on after the boxes so that names stay distinct: 1,000 boxes take "Person
        // 0" to "Person 999", and the 100 persons without a box take "Person 1000" to "Person
        // 1099".
        for (int32_t i = 0; scenario && m_name && i < count / kUnplacedShare; ++i) {
            GivePerson(*scenario, nullptr, count + i);
        }
        XPtr<XChIndex> index;
        // The tests run left to right, so the index is used only after it was handed out, and the
        // field's id is read only when the field was made.
        m_indexed = m_name && m_project->GetBuiltInIndex1(&index, true) && index &&
                    index->CreateItem(nullptr, m_name->GetId(), nullptr);
        m_project->EndEdit();
        expression::CParser parser(false, nullptr, false, true);
        // The criteria are parsed against the project after the edit is closed. Every run on this
        // chart that asks for criteria shares this one expression.
        m_criteria = parser.Parse(QStringLiteral("[$LEVEL] > 3"), m_project.Get());
        m_complete = m_indexed && m_criteria && static_cast<int32_t>(boxes.size()) == count;
    }
    // The body runs before the members are destroyed, so this reference to the project goes before
    // m_criteria does. Left to member order, m_criteria would go first, being declared later.
    ~CSearchBenchChart() { m_project.ResetObjectPtr(); }
    CSearchBenchChart(const CSearchBenchChart&) = delete;
    CSearchBenchChart& operator=(const CSearchBenchChart&) = delete;

    bool IsComplete() const { return m_complete; }
    CProject* Project() const { return m_project.Get(); }
    CChart* Chart() const { return m_chart; }
    CExpression* Criteria() const { return m_criteria.Get(); }

private:
    // Gives null when the definition can't be made or is of another class. The result is a plain
    // pointer that outlives the local reference, so it relies on the project to keep the field.
    CFieldDef* MakeNameField()
    {
        XPtr<XChFieldDef> made;
        m_project->CreateFieldDef(&made, -1);
        auto* field = dynamic_cast<CFieldDef*>(made.Get());
        if (field) {
            field->SetProperty(kFieldPropTypeWord, &kTextWord, 0);
            const QString name = QStringLiteral("Name");
            // The length counts UTF-16 units, not bytes: 4 for "Name". The local string keeps the
            // buffer valid during the call.
            field->SetProperty(kPropIdName, name.utf16(), static_cast<int32_t>(name.size()));
        }
        return field;
    }
    // Makes a person in the scenario, links it to the box's record if there is one, and writes its
    // name. A null box is the normal case for persons who are to have no box.
    void GivePerson(CScenario& scenario, CPosition* box, int32_t number)
    {
        XPtr<XChPerson> person;
        scenario.CreatePerson(person);
        if (!person) {
            return;
        }
        XPtr<XChRecord> record;
        if (box && box->GetRecord(&record) && record) {
            // The record refers to the person by id, passed by address, not by pointer.
            const int32_t id = person->GetId();
            dynamic_cast<CRecord*>(record.Get())->SetProperty(kRecordPerson, &id, 0);
        }
        XPtr<XChFieldVal> stored;
        if (person->FindFieldValue(m_name->GetId(), stored)) {
            if (auto* typed = dynamic_cast<CFieldVal*>(stored.Get())) {
                typed->SetName(XVariant::InitString(QStringLiteral("Person %1").arg(number)));
            }
        }
    }

    XPtr<CProject> m_project;
    CChart* m_chart = nullptr;
    CFieldDef* m_name = nullptr;
    XPtr<CExpression> m_criteria;
    bool m_indexed = false;
    bool m_complete = false;
};

// The view the panel follows: the chart's project and model chart.
class CBenchSearchView final : public ISelectionChange {
public:
    // Both pointers are borrowed, so the chart has to outlive the view.
    CBenchSearchView(CProject* project, XChart* chart) : m_project(project), m_chart(chart) {}
    CProject* GetChartProject() override { return m_project; }
    XChScenario* GetScenario(XPtr<XChScenario>& out) override
    {
        // The caller's pointer is cleared as well as null returned, so nothing from an earlier
        // call stays in it.
        out.ResetObjectPtr();
        return nullptr;
    }
    XChHierarchy* GetHierarchy(XPtr<XChHierarchy>& out) override
    {
        out.ResetObjectPtr();
        return nullptr;
    }
    XObj* GetChartDataObject() override { return nullptr; }
    XChart* GetChartObject() override { return m_chart; }
    CQVSelection* GetSelection() override { return nullptr; }
    XObj* GetReservedObject() override { return nullptr; }
    IConstantEdit* GetConstantEdit() override { return nullptr; }

private:
    CProject* m_project;
    XChart* m_chart;
};

// A criteria control that answers the benchmark's criteria.
class CBenchCriteriaCtrl final : public ISearchCriteriaCtrl {
public:
    explicit CBenchCriteriaCtrl(CExpression* criteria) : m_criteria(criteria) {}
    QWidget* GetWidget() override { return nullptr; }
    bool GetCriteria(XPtr<CExpression>& out, bool) override
    {
        // A run without criteria hands out a null expression and still returns true, so null here
        // means "no criteria" and not a failure.
        out = m_criteria;
        return true;
    }
    void SetCriteria(CExpression*) override {}
    void SetProject(XObj*) override {}
    void ClearRows() override {}
    void EnableControls() override {}
    void RefreshRow(int) override {}
    bool ContainsWindow(const QWidget*) const override { return false; }
    QWidget* GetFirstFieldBox() override { return nullptr; }
    QWidget* GetLastInput() override { return nullptr; }

private:
    XPtr<CExpression> m_criteria;
};

class CBenchSearchPanel final : public CSearchPanel {
public:
    // The base constructor runs before m_view is set, and a virtual call made inside it would
    // reach the base's ActiveView, not this one.
    CBenchSearchPanel(ISelectionChange* view) : CSearchPanel(nullptr), m_view(view) {}
    ISelectionChange* ActiveView() const override { return m_view; }

private:
    ISelectionChange* m_view;
};

void SearchPanelRun(benchmark::State& state, int32_t area, bool withCriteria)
{
    if (!qvbench::EnsureWidgetApplication()) {
        state.SkipWithError("no widget application");
        return;
    }
    qvbench::CBenchChartModel model;
    const auto count = static_cast<int32_t>(state.range(0));
    // The chart is declared after the model, whose project store it uses, and is therefore
    // destroyed before it.
    auto chart = std::make_unique<CSearchBenchChart>(model.Projects(), count);
    if (!chart->IsComplete()) {
        state.SkipWithError("no chart");
        return;
    }
    CExpression* criteria = withCriteria ? chart->Criteria() : nullptr;
    // The factory is set through a free function and outlasts this call unless cleared. The lambda
    // holds a plain pointer to the expression, which the chart keeps alive.
    SetSearchCriteriaCtrlFactory([criteria](XObj*, bool, QWidget*, const QRect&) {
        return std::unique_ptr<ISearchCriteriaCtrl>(new CBenchCriteriaCtrl(criteria));
    });
    CBenchSearchView view(chart->Project(), chart->Chart());
    {
        // The inner block ends the panel's life before the factory is cleared and before the view
        // and chart it uses are destroyed.
        CBenchSearchPanel panel(&view);
        panel.resize(400, 600);
        panel.OnActiveChartChanged(&view);
        // The area is picked by its data value, not by its position in the box. An area that isn't
        // listed gives index -1, which leaves the combo box with no selection.
        panel.GetAreaBox()->setCurrentIndex(panel.GetAreaBox()->findData(area));
        size_t found = 0;
        for (auto _ : state) {
            panel.RunSearch(true);
            // Each pass overwrites the count, so the counter reports the last search and not a
            // sum.
            found = panel.GetResults().size();
        }
        state.counters["results"] = static_cast<double>(found);
    }
    // Clears the factory so that no later panel gets a control built on this chart's expression.
    SetSearchCriteriaCtrlFactory({});
    qvbench::ReportChartBoxes(state);
}

void BM_SearchPanel_EntireChart(benchmark::State& state)
{
    SearchPanelRun(state, nmSearch::kAreaEntireChart, false);
}
void BM_SearchPanel_EntireChartCriteria(benchmark::State& state)
{
    SearchPanelRun(state, nmSearch::kAreaEntireChart, true);
}
void BM_SearchPanel_AllRecords(benchmark::State& state)
{
    SearchPanelRun(state, nmSearch::kAreaAllRecords, false);
}
void BM_SearchPanel_AllRecordsCriteria(benchmark::State& state)
{
    SearchPanelRun(state, nmSearch::kAreaAllRecords, true);
}
void BM_SearchPanel_OrphansWithoutManager(benchmark::State& state)
{
    SearchPanelRun(state, nmSearch::kAreaOrphansWithoutManager, false);
}
void BM_SearchPanel_OrphansWithoutManagerCriteria(benchmark::State& state)
{
    SearchPanelRun(state, nmSearch::kAreaOrphansWithoutManager, true);
}

}  // namespace

BENCHMARK(BM_SearchPanel_EntireChart)->Apply(qvbench::ChartScales);
BENCHMARK(BM_SearchPanel_EntireChartCriteria)->Apply(qvbench::ChartScales);
BENCHMARK(BM_SearchPanel_AllRecords)->Apply(qvbench::ChartScales);
BENCHMARK(BM_SearchPanel_AllRecordsCriteria)->Apply(qvbench::ChartScales);
BENCHMARK(BM_SearchPanel_OrphansWithoutManager)->Apply(qvbench::ChartScales);
BENCHMARK(BM_SearchPanel_OrphansWithoutManagerCriteria)->Apply(qvbench::ChartScales);

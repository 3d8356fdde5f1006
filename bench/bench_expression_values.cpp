// The expression editor's value list at 1,000 to 100,000 boxes: FillValueList walks every box
// of every chart and gathers the distinct values of the row's field, for a text field and for a
// date field.

#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QString>
#include <memory>
#include <vector>

#include "BenchChartModel.h"
#include "BenchGui.h"
#include "BenchScales.h"
#include "core/CProject.h"
#include "definitions/CFieldDef.h"
#include "entities/CFieldVal.h"
#include "entities/CScenario.h"
#include "expressions/ui/CCriteriaEdit.h"
#include "expressions/ui/CExpressionCtrl.h"
#include "model/CPerson.h"
#include "model/CRecord.h"
#include "styles/EXProperty.h"

using namespace ywx;

namespace {

constexpr int32_t kValuesFirstBoxId = 100;
constexpr int32_t kValuesFanOut = 8;
constexpr uint32_t kValuesTextWord = 0x0101;
constexpr uint32_t kValuesDateWord = 0x0806;
// Values repeat every so many boxes: the list holds distinct values only.
constexpr int32_t kValuesDistinct = 5000;

// A chart of count boxes whose persons have a Name and a Hired date, each box showing both.
class CValuesBenchChart {
public:
    // Everything is built in one edit, fields first, because the boxes' formats and the persons'
    // values are looked up by field id. A missing root, scenario or field keeps the loop from
    // running, and a box that cannot be made ends it; either way m_complete stays false for a
    // count above zero.
    CValuesBenchChart(qvbench::CBenchProjects& projects, int32_t count) : m_project(projects.Make())
    {
        m_project->BeginEdit();
        const qvbench::SBenchChartFrame frame = qvbench::MakeBenchChartFrame(*m_project);
        m_name = MakeField(QStringLiteral("Name"), kValuesTextWord);
        m_hired = MakeField(QStringLiteral("Hired"), kValuesDateWord);
        auto* scenario =
            dynamic_cast<CScenario*>(frame.hierarchy ? frame.hierarchy->GetOwner() : nullptr);
        std::vector<CDataUnknown*> boxes;
        boxes.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; frame.root && scenario && m_name && m_hired && i < count; ++i) {
            // Box i goes under box (i - 1) / 8: boxes 1 to 8 sit under box 0, box 9 under box 1.
            // That index is below i, so the owner is already in the vector.
            CDataUnknown* owner =
                i == 0 ? frame.root : boxes[static_cast<size_t>((i - 1) / kValuesFanOut)];
            auto* box = qvbench::AddBenchBox(*m_project, frame, owner, kValuesFirstBoxId + i);
            if (!box) {
                break;
            }
            m_project->CreateObject(box, kTypeFieldFmt, m_name->GetId(), nullptr);
            m_project->CreateObject(box, kTypeFieldFmt, m_hired->GetId(), nullptr);
            // The remainder makes values repeat: boxes 7 and 5007 both get number 7.
            GivePerson(*scenario, box, i % kValuesDistinct);
            boxes.push_back(box);
        }
        m_project->EndEdit();
        m_complete = static_cast<int32_t>(boxes.size()) == count;
    }
    ~CValuesBenchChart() { m_project.ResetObjectPtr(); }
    CValuesBenchChart(const CValuesBenchChart&) = delete;
    CValuesBenchChart& operator=(const CValuesBenchChart&) = delete;

    bool IsComplete() const { return m_complete; }
    CProject* Project() const { return m_project.Get(); }

private:
    // Returns a borrowed pointer: the smart pointer here lets go on return, so the project must
    // keep the field alive. Null if no CFieldDef was made.
    CFieldDef* MakeField(const QString& name, uint32_t typeWord)
    {
        XPtr<XChFieldDef> made;
        m_project->CreateFieldDef(&made, -1);
        auto* field = dynamic_cast<CFieldDef*>(made.Get());
        if (field) {
            field->SetProperty(kFieldPropTypeWord, &typeWord, 0);
            // The length counts UTF-16 units, not bytes.
            field->SetProperty(kPropIdName, name.utf16(), static_cast<int32_t>(name.size()));
        }
        return field;
    }
    // Ties a new person to the box by storing the person's id in the box's record, then writes
    // both values on the person, not on the box.
    void GivePerson(CScenario& scenario, CPosition* box, int32_t number)
    {
        XPtr<XChPerson> person;
        scenario.CreatePerson(person);
        if (!person) {
            return;
        }
        XPtr<XChRecord> record;
        if (box->GetRecord(&record) && record) {
            const int32_t id = person->GetId();
            dynamic_cast<CRecord*>(record.Get())->SetProperty(kRecordPerson, &id, 0);
        }
        XPtr<XChFieldVal> stored;
        if (person->FindFieldValue(m_name->GetId(), stored)) {
            if (auto* typed = dynamic_cast<CFieldVal*>(stored.Get())) {
                typed->SetName(XVariant::InitString(QStringLiteral("Person %1").arg(number)));
            }
        }
        if (person->FindFieldValue(m_hired->GetId(), stored)) {
            if (auto* typed = dynamic_cast<CFieldVal*>(stored.Get())) {
                // Number 7 becomes 40007.0, typed as a date. Each number gives its own value, so
                // the date field holds as many distinct values as the text field.
                typed->SetName(XVariant::InitTypedDouble(40000.0 + number, kVarDate));
            }
        }
    }

    XPtr<CProject> m_project;
    // GivePerson and the box loop use both pointers unchecked, so the loop's condition must keep
    // testing them.
    CFieldDef* m_name = nullptr;
    CFieldDef* m_hired = nullptr;
    bool m_complete = false;
};

// All building happens before the timed loop. Model, chart and control are declared in that order
// so that they are destroyed in reverse: the control goes while the project it was given still
// exists.
void ExpressionValuesRun(benchmark::State& state, const QString& field)
{
    if (!qvbench::EnsureWidgetApplication()) {
        state.SkipWithError("no widget application");
        return;
    }
    qvbench::CBenchChartModel model;
    const auto count = static_cast<int32_t>(state.range(0));
    auto chart = std::make_unique<CValuesBenchChart>(model.Projects(), count);
    if (!chart->IsComplete()) {
        state.SkipWithError("no chart");
        return;
    }
    ExpressionCtrlParams params;
    params.fieldSource = static_cast<XProject*>(chart->Project());
    params.mode = ExpressionCtrlParams::ModeSingleRow;
    params.options = ExpressionCtrlParams::kOptionIncludeFlagged;
    size_t listed = 0;
    {
        CExpressionCtrl ctrl(params, nullptr);
        QComboBox* fields = ctrl.FieldBox(0);
        // findText gives -1 for a text that is not listed, which would leave no field selected, so
        // the name must match one passed to MakeField exactly.
        fields->setCurrentIndex(fields->findText(field));
        for (auto _ : state) {
            ctrl.FillValueList(0);
            // Each pass overwrites the size and the last one is reported. A chart of 1,000 boxes
            // holds 1,000 distinct values, one of 10,000 holds 5,000.
            listed = ctrl.ContentsBox(0)->Values().size();
        }
    }
    state.counters["values"] = static_cast<double>(listed);
    qvbench::ReportChartBoxes(state);
}

void BM_ExpressionCtrl_FillValueListText(benchmark::State& state)
{
    ExpressionValuesRun(state, QStringLiteral("Name"));
}
void BM_ExpressionCtrl_FillValueListDate(benchmark::State& state)
{
    ExpressionValuesRun(state, QStringLiteral("Hired"));
}

}  // namespace

BENCHMARK(BM_ExpressionCtrl_FillValueListText)->Apply(qvbench::ChartScales);
BENCHMARK(BM_ExpressionCtrl_FillValueListDate)->Apply(qvbench::ChartScales);

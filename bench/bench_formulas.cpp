// Formula fields and criteria searches over real charts of 1,000 to 100,000 boxes, wide (every
// box has up to eight reports) or one deep chain: one formula field at a time (a sum over
// branches, an average over levels, a count over the chart, levels, branch depths, a sum under
// criteria), the whole recalculation of all of them, and searches of the whole chart with
// criteria and around the top box without.

#include <benchmark/benchmark.h>

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "BenchChartModel.h"
#include "BenchScales.h"
#include "core/CProject.h"
#include "definitions/CFieldDef.h"
#include "definitions/FormulaTags.h"
#include "entities/CFieldVal.h"
#include "entities/CScenario.h"
#include "expressions/CParser.h"
#include "expressions/PosSearchRequest.h"
#include "expressions/SearchPositions.h"
#include "expressions/formulas/ChartFormulas.h"
#include "expressions/formulas/FormulaFunctions.h"
#include "model/CPerson.h"
#include "model/CRecord.h"
#include "styles/CFormula6.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

using namespace ywx;

namespace {

constexpr int32_t kFirstBoxId = 100;
// In a wide chart box i goes under box (i - 1) / 8: boxes 1 to 8 under box 0, boxes 9 to 16 under
// box 1.
constexpr int32_t kFanOut = 8;
constexpr uint32_t kNumberWord = 0x0904;
constexpr int kValueSpread = 10;

// The formula fields each chart carries, in this order.
enum EBenchFormula : int {
    // These values index both m_formulas and kFormulaNames, so AddFormulas and the name table must
    // keep this order. kFormulaCount stays last, as it gives the number of formulas.
    kSumOverBranches,
    kAverageOverLevels,
    kCountOverChart,
    kLevels,
    kBranchDepths,
    kSumUnderCriteria,
    kFormulaCount,
};

// A project with one real chart of count boxes, a person with a value 0 to 9 behind every box,
// and one formula field of each kind above.
class CFormulaChart {
public:
    // Builds everything within one BeginEdit and EndEdit. Where a piece cannot be made it goes on
    // without it, so callers must ask IsComplete before they use the chart.
    CFormulaChart(qvbench::CBenchProjects& projects, int32_t count, bool chain)
        : m_project(projects.Make())
    {
        m_project->BeginEdit();
        const qvbench::SBenchChartFrame frame = qvbench::MakeBenchChartFrame(*m_project);
        m_chart = frame.chart;
        // The value field comes first: AddFormula makes nothing without it, and GivePerson needs
        // its id.
        m_value = MakeField(QStringLiteral("V"));
        AddFormulas();
        auto* scenario =
            dynamic_cast<CScenario*>(frame.hierarchy ? frame.hierarchy->GetOwner() : nullptr);
        std::vector<CDataUnknown*> boxes;
        boxes.reserve(static_cast<size_t>(count));
        // Without a root or a scenario no box is made, m_top stays null and IsComplete returns
        // false.
        for (int32_t i = 0; frame.root && scenario && i < count; ++i) {
            CDataUnknown* owner = frame.root;
            if (i > 0) {
                // The owner's index is always smaller than i, so the owner is already in the list.
                owner = chain ? boxes.back() : boxes[static_cast<size_t>((i - 1) / kFanOut)];
            }
            auto* box = dynamic_cast<CPosition*>(
                qvbench::AddBenchBox(*m_project, frame, owner, kFirstBoxId + i));
            if (!box) {
                break;
            }
            // Values repeat every ten boxes: box 23 gets 3.
            GivePerson(*scenario, box, i % kValueSpread);
            boxes.push_back(box);
        }
        m_top = boxes.empty() ? nullptr : dynamic_cast<CPosition*>(boxes.front());
        m_project->EndEdit();
    }
    // Lets go of the project before the members are destroyed, and so ahead of the criteria and
    // the list of fields.
    ~CFormulaChart() { m_project.ResetObjectPtr(); }
    CFormulaChart(const CFormulaChart&) = delete;
    CFormulaChart& operator=(const CFormulaChart&) = delete;

    bool IsComplete() const { return m_chart && m_top && m_formulas.size() == kFormulaCount; }
    CProject& Project() { return *m_project; }
    CChart* Chart() const { return m_chart; }
    CPosition* Top() const { return m_top; }
    // The index is not checked: call this only after IsComplete, with a value below kFormulaCount.
    CFieldDef* Formula(int which) const { return m_formulas[static_cast<size_t>(which)]; }
    CExpression* Criteria() const { return m_criteria.Get(); }

private:
    // Makes a numeric field and returns a plain pointer. The local reference ends with the method,
    // so the field lives on through the project and the pointer must not outlast it.
    CFieldDef* MakeField(const QString& name)
    {
        XPtr<XChFieldDef> made;
        m_project->CreateFieldDef(&made, -1);
        auto* field = dynamic_cast<CFieldDef*>(made.Get());
        if (field) {
            field->SetProperty(kFieldPropTypeWord, &kNumberWord, 0);
            field->SetProperty(kPropIdName, name.utf16(), static_cast<int32_t>(name.size()));
        }
        return field;
    }
    // Adds one formula field to m_formulas. On failure it returns without adding, which leaves the
    // list short for IsComplete to notice.
    void AddFormula(int32_t function, int32_t scope, bool withTerm, CExpression* criteria)
    {
        CFieldDef* field = MakeField(QStringLiteral("F%1").arg(m_formulas.size()));
        XPtr<XProperty> property;
        if (!field || !m_value || !CreateProperty(&property, kPropFormula6)) {
            return;
        }
        auto& typed = dynamic_cast<XPropT<CFormula6>&>(*property);
        CFormula6& formula = typed.GetRecord();
        formula.listKind = function;
        formula.listCount = scope;
        // The counting and level formulas take no value field and leave the entries empty.
        if (withTerm) {
            formula.entries.push_back(
                {0, XVariant::InitObject(static_cast<XChFieldDef*>(m_value))});
        }
        // The mask names the parts of the record that are set, so the expression bit is added only
        // when criteria are given. It has to be set before SetStyle hands the property to the
        // field.
        uint32_t mask = CFormula6::kMaskList;
        if (criteria) {
            formula.exprKind = 1;
            formula.expression = XPtr<CExpression>(criteria);
            mask |= CFormula6::kMaskExpression;
        }
        typed.SetMask(mask);
        field->SetStyle(*property);
        m_formulas.push_back(field);
    }
    void AddFormulas()
    {
        expression::CParser parser(false, nullptr, false, true);
        // Parsed once and kept in m_criteria, since both the last formula and the searches with
        // criteria use it.
        m_criteria = parser.Parse(QStringLiteral("[$LEVEL] > 3"), m_project.Get());
        AddFormula(kFormulaSum, kScopeBrn, true, nullptr);
        AddFormula(kFormulaAvg, kScopeLvl, true, nullptr);
        AddFormula(kFormulaCnt, kScopeAll, false, nullptr);
        AddFormula(kFormulaUlv, kScopeSlf, false, nullptr);
        AddFormula(kFormulaSlv, kScopeSlf, false, nullptr);
        AddFormula(kFormulaSum, kScopeAll, true, m_criteria.Get());
    }
    // Creates a person, links it to the box's record by id and then stores the number as the
    // person's value for the field V. If there is no person or record, the box stays without a
    // value.
    void GivePerson(CScenario& scenario, CPosition* box, int value)
    {
        XPtr<XChPerson> person;
        scenario.CreatePerson(person);
        XPtr<XChRecord> record;
        if (!person || !box->GetRecord(&record) || !record) {
            return;
        }
        const int32_t id = person->GetId();
        dynamic_cast<CRecord*>(record.Get())->SetProperty(kRecordPerson, &id, 0);
        XPtr<XChFieldVal> stored;
        if (person->FindFieldValue(m_value->GetId(), stored)) {
            if (auto* typed = dynamic_cast<CFieldVal*>(stored.Get())) {
                typed->SetName(XVariant::InitTypedDouble(value, kVarNumber));
            }
        }
    }

    XPtr<CProject> m_project;
    // The plain pointers from here on do not own their objects and are good only as long as
    // m_project is held.
    CChart* m_chart = nullptr;
    CPosition* m_top = nullptr;
    CFieldDef* m_value = nullptr;
    std::vector<CFieldDef*> m_formulas;
    XPtr<CExpression> m_criteria;
};

// One formula field computed over the chart as a recalculation computes it, the reading of
// the chart's shape included.
void OneFormula(benchmark::State& state, bool chain, int which)
{
    qvbench::CBenchChartModel model;
    const auto count = static_cast<int32_t>(state.range(0));
    // Built after the model, so it is destroyed before it, on the early return as well.
    auto built = std::make_unique<CFormulaChart>(model.Projects(), count, chain);
    if (!built->IsComplete()) {
        state.SkipWithError("no chart");
        return;
    }
    CFieldDef* field = built->Formula(which);
    CFormula6 formula(CFormula6::kAllFieldsMask);
    field->GetFormula(formula);
    int32_t function = formula.listKind;
    // Taken before function may change. The two level formulas run as a count, and subCode still
    // tells which was meant: for kFormulaUlv, function becomes kFormulaCnt while subCode stays
    // kFormulaUlv. For a sum both are kFormulaSum.
    const int32_t subCode = function;
    if (function == kFormulaUlv || function == kFormulaSlv) {
        function = kFormulaCnt;
    }
    // The commit computes formulas without recording the values it writes.
    const bool wasOff = built->Project().SetRecordingOff(true);
    for (auto _ : state) {
        formulas::CFormulaRun run(built->Chart(), &built->Project(),
                                  built->Chart()->GetRootPosition());
        formulas::MakeFormulaFunction(run, field, formula, function, subCode)->Run();
    }
    // Puts back the earlier setting rather than a fixed false.
    built->Project().SetRecordingOff(wasOff);
    qvbench::ReportChartBoxes(state);
}

// Recalculates the whole chart in each pass, so all six formula fields are computed together, with
// recording off as in OneFormula.
void AllFormulas(benchmark::State& state, bool chain)
{
    qvbench::CBenchChartModel model;
    const auto count = static_cast<int32_t>(state.range(0));
    auto built = std::make_unique<CFormulaChart>(model.Projects(), count, chain);
    if (!built->IsComplete()) {
        state.SkipWithError("no chart");
        return;
    }
    const bool wasOff = built->Project().SetRecordingOff(true);
    for (auto _ : state) {
        RecalculateChartFormulas(built->Chart());
    }
    built->Project().SetRecordingOff(wasOff);
    qvbench::ReportChartBoxes(state);
}

// Runs one of two searches: with criteria over the whole chart, or without criteria around the top
// box. The request gets either criteria or a start list, not both, and its mode must match.
void Search(benchmark::State& state, bool chain, bool withCriteria)
{
    qvbench::CBenchChartModel model;
    const auto count = static_cast<int32_t>(state.range(0));
    auto built = std::make_unique<CFormulaChart>(model.Projects(), count, chain);
    if (!built->IsComplete()) {
        state.SkipWithError("no chart");
        return;
    }
    XPtr<CStdListIterator> starts(new CStdListIterator);
    starts->Add(static_cast<XChPosition*>(built->Top()));
    int64_t found = 0;
    for (auto _ : state) {
        std::vector<XPtr<XChPosition>> results;
        // The same start list serves each pass, so it is rewound before the search reads it again.
        starts->Reset();
        PosSearchRequest request(&results, XPtr<XObj>(static_cast<XChart*>(built->Chart())),
                                 withCriteria ? built->Criteria() : nullptr,
                                 withCriteria ? nullptr : starts.Root());
        request.mode =
            withCriteria ? PosSearchRequest::kWholeChart : PosSearchRequest::kAroundStarts;
        SearchPositions(request);
        found = static_cast<int64_t>(results.size());
        benchmark::DoNotOptimize(found);
    }
    // Shows the number of hits of the last pass, so a search that finds nothing stands out beside
    // its time.
    state.counters["found"] = static_cast<double>(found);
    qvbench::ReportChartBoxes(state);
}

// The initializer runs before main, which is how the benchmarks are registered without the macro.
// The constant itself is not read, hence maybe_unused.
[[maybe_unused]] const bool kRegistered = [] {
    static const char* const kFormulaNames[kFormulaCount] = {"SumBrn", "AvgLvl", "CntAll",
                                                             "Ulv",    "Slv",    "SumAllCriteria"};
    for (const bool chain : {false, true}) {
        const std::string shape = chain ? "Chain" : "Wide";
        for (int which = 0; which < kFormulaCount; ++which) {
            // The first name made is BM_FormulaSumBrnWide. The lambda copies chain and which,
            // because it runs long after these loops have ended.
            const std::string name = "BM_Formula" + std::string(kFormulaNames[which]) + shape;
            benchmark::RegisterBenchmark(name.c_str(), [chain, which](benchmark::State& state) {
                OneFormula(state, chain, which);
            })->Apply(qvbench::ChartScales);
        }
        benchmark::RegisterBenchmark(
            ("BM_FormulaAll" + shape).c_str(),
            [chain](benchmark::State& state) { AllFormulas(state, chain); })
            ->Apply(qvbench::ChartScales);
        benchmark::RegisterBenchmark(
            ("BM_SearchWholeChartCriteria" + shape).c_str(),
            [chain](benchmark::State& state) { Search(state, chain, true); })
            ->Apply(qvbench::ChartScales);
        benchmark::RegisterBenchmark(
            ("BM_SearchAroundTopNoCriteria" + shape).c_str(),
            [chain](benchmark::State& state) { Search(state, chain, false); })
            ->Apply(qvbench::ChartScales);
    }
    return true;
}();

}  // namespace

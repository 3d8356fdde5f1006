#include <vector>

#include "expressions/formulas/ChartFormulas.h"

#include <memory>

#include "core/CProject.h"
#include "core/XChProject.h"
#include "core/XIterator.h"
#include "definitions/FormulaChecks.h"
#include "definitions/FormulaTags.h"
#include "definitions/XChFieldDef.h"
#include "expressions/formulas/FormulaFunctions.h"
#include "expressions/formulas/FormulaTree.h"
#include "model/ChartHelpers.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "styles/CFormula6.h"

namespace ywx {

namespace {

using formulas::CFormulaRun;

// The function object a formula's code asks for: the counting functions run as cnt and the
// per-position ones as ref, each knowing the code it stands for.
std::unique_ptr<formulas::CFun> FunctionFor(CFormulaRun& run, XChFieldDef* field,
                                            const CFormula6& formula)
{
    const int32_t code = formula.listKind;
    switch (code) {
        case kFormulaUlv:
        case kFormulaSlv:
        case kFormulaOcr:
        case kFormulaAlc:
            return formulas::MakeFormulaFunction(run, field, formula, kFormulaCnt, code);
        case kFormulaUpr:
        case kFormulaLwr:
        case kFormulaTrm:
        case kFormulaLen:
        case kFormulaSlt:
        case kFormulaSrt:
        case kFormulaSmd:
        case kFormulaDay:
        case kFormulaMon:
        case kFormulaYer:
        case kFormulaMap:
            return formulas::MakeFormulaFunction(run, field, formula, kFormulaRef, code);
        case kFormulaEqs: {
            // The last value of a date term is the value of one position: ref.
            const int32_t kind = formula.entries.empty()
                                     ? kVarEmpty
                                     : FormulaArgumentValueKind(formula.entries.front().value);
            if (kind == kVarDate || kind == kVarDateSpan) {
                return formulas::MakeFormulaFunction(run, field, formula, kFormulaRef, kFormulaRef);
            }
            return formulas::MakeFormulaFunction(run, field, formula, code, code);
        }
        default:
            return formulas::MakeFormulaFunction(run, field, formula, code, code);
    }
}

void ResetPositionCaches(XChPosition* position, void* /*context*/)
{
    position->ResetCachedLayout();
    XPtr<XObj> linked;
    if (position->GetLinkedPosition(0, linked) && linked) {
        if (auto* other = dynamic_cast<XChPosition*>(linked.Get())) {
            other->ResetCachedLayout();
        }
    }
}

class CChartFormulaEngine final : public XChartFormulaEngine {
public:
    void RecalculateChartFormulas(XChart* chart) override { ywx::RecalculateChartFormulas(chart); }
};

}  // namespace

void RecalculateChartFormulas(XChart* chart)
{
    if (!chart) {
        return;
    }
    // The positions of the chart's own part: the walk does not continue into sub-charts.
    ChartSpanScope span(chart, false);
    XChPosition* root = chart->GetRootPosition();
    CDataUnknown* data = chart->AsDataObject();
    XChProject* project = data ? GetOwningProject(data) : nullptr;
    if (!root || !project) {
        return;
    }
    // A chart without formula fields has nothing to recalculate: no walk, no tree, so that an
    // edit of a large chart costs what the edit touches.
    std::vector<XPtr<XObj>> formulaFields;
    XPtr<XIterator> fields;
    project->GetFieldDefs(fields);
    XPtr<XObj> next;
    while (fields && fields->Next(next)) {
        XChFieldDef* field = next ? next->AsFieldDef() : nullptr;
        if (field && field->GetKind() == kFieldDefKindFormula) {
            formulaFields.push_back(std::move(next));
        }
        next.ResetObjectPtr();
    }
    if (formulaFields.empty()) {
        return;
    }
    chart->WalkPositions(&ResetPositionCaches, nullptr, true, true);
    CFormulaRun run(chart, project, root);
    for (const XPtr<XObj>& held : formulaFields) {
        XChFieldDef* field = held->AsFieldDef();
        CFormula6 formula(CFormula6::kAllFieldsMask);
        if (!field->GetFormula(formula)) {
            formula = CFormula6(0);
        }
        if (!HasNoCircularReference(&formula, field) || !ValidateFormula(formula, false)) {
            formula.listKind = kFormulaNone;
            formula.listCount = kScopeNone;
            formula.entries.clear();
        }
        FunctionFor(run, field, formula)->Run();
    }
}

XChartFormulaEngine& GetFormulaEngine()
{
    static CChartFormulaEngine engine;
    return engine;
}

}  // namespace ywx

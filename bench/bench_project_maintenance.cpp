/*
 * Times CProject::SortFieldDefsByDependency on a chain of formula fields built anew, with the
 * timer paused, for each iteration. The fields are created and registered first and linked by
 * their formulas afterwards. The sort then runs inside the edit that registered them, and closing
 * the edit and releasing everything is again left out of the time.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchProject.h"
#include "core/CProject.h"
#include "core/ModelStartup.h"
#include "definitions/XChFieldDef.h"
#include "expressions/CExpression.h"
#include "expressions/ExprNodes.h"
#include "styles/CFormula6.h"
#include "styles/XPropT.h"
#include "undo/CDataHolded.h"

using namespace ywx;

namespace {

// A formula field that refers to one other field.
class CSortField final : public CDataHolded, public XChFieldDef {
public:
    CSortField(CDataUnknown* owner, int32_t id) : CDataHolded(owner, id) {}
    XChFieldDef* AsFieldDef() override { return this; }
    int32_t GetTypeCode() override { return kTypeFieldDef; }
    int32_t GetId() override { return CDataUnknown::GetId(); }
    uint32_t GetTypeWord() override { return 0; }
    int32_t GetBaseType() override { return 0; }
    int32_t GetKind() override { return kFieldDefKindFormula; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
    // Answers only a request for a CFormula6 property, and only once a formula is set; in other
    // cases the property stays untouched. The mask marks the expression as the one part of the
    // record that is filled in.
    bool GetStyle(XProperty& property, uint8_t) override
    {
        auto* formula = dynamic_cast<XPropT<CFormula6>*>(&property);
        if (!formula || !m_formula) {
            return false;
        }
        formula->GetRecord().expression = m_formula;
        formula->SetMask(CFormula6::kMaskExpression);
        return true;
    }
    void unComplete() override
    {
        // The expression's node was built from another field, so it is let go before the base
        // class finishes.
        m_formula.ResetObjectPtr();
        CDataHolded::unComplete();
    }
    XPtr<CExpression> m_formula;
};

// Every field refers to the one after it, the worst order for the sort: each field moves.
void BM_SortFieldDefsByDependency(benchmark::State& state)
{
    StartModel();
    qvbench::CBenchProjects projects;
    const auto count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        XPtr<CProject> project = projects.Make();
        project->BeginEdit();
        std::vector<XPtr<CSortField>> fields;
        for (int32_t id = 1; id <= count; ++id) {
            fields.emplace_back(new CSortField(project.Get(), id));
            project->CreateObject(project.Get(), kTypeFieldDef, id, fields.back().Get());
        }
        // A second pass, because each node needs the following field to exist. With count 3, field
        // 1 refers to 2 and 2 to 3, while 3 keeps no formula. Writing the bound as i + 1 also
        // avoids an unsigned wrap on an empty list.
        for (size_t i = 0; i + 1 < fields.size(); ++i) {
            XPtr<expression::IExprNode> node(new expression::CExprValueNode(fields[i + 1].Get()));
            fields[i]->m_formula = XPtr<CExpression>(new CExpression(node.Get(), nullptr));
        }
        state.ResumeTiming();
        project->SortFieldDefsByDependency();
        state.PauseTiming();
        project->EndEdit();
        // The field references go before the project's, all while the timer is paused.
        fields.clear();
        project.ResetObjectPtr();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SortFieldDefsByDependency)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace

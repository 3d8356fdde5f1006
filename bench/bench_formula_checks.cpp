// The formula checks on many formula fields: a chain of fields each referring to the next, as a
// project with one long dependency line has it, and the packing of wide argument lists.
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>
#include <vector>

#include "core/XVariant.h"
#include "definitions/FormulaChecks.h"
#include "definitions/XChFieldDef.h"
#include "styles/CFormula6.h"

namespace {

using namespace ywx;

// A minimal formula field for the chain. Its formula is set from outside after construction,
// because each field must refer to one that already exists.
class CChainField final : public CObj, public XChFieldDef {
public:
    explicit CChainField(int32_t id) : m_id(id) {}
    int32_t GetId() override { return m_id; }
    uint32_t GetTypeWord() override { return 0x0904; }
    int32_t GetBaseType() override { return 4; }
    int32_t GetKind() override { return kFieldDefKindFormula; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
    bool GetFormula(CFormula6& out) override
    {
        // The last field of the chain has no formula and returns false here, which leaves the
        // check nothing further to follow.
        if (!m_formula) {
            return false;
        }
        out.CopyFrom(*m_formula);
        return true;
    }
    std::unique_ptr<CFormula6> m_formula;

private:
    int32_t m_id;
};

// Builds a sum whose one argument is the given field: a single link of the chain.
CFormula6 SumOf(XObj* field)
{
    CFormula6 formula(CFormula6::kMaskList);
    formula.listKind = kFormulaSum;
    formula.listCount = kScopeAll;
    formula.entries.push_back({kArgMain, XVariant::InitObject(field)});
    return formula;
}

void BM_CircularCheckOverAChain(benchmark::State& state)
{
    const auto count = static_cast<int32_t>(state.range(0));
    std::vector<XPtr<CChainField>> fields;
    for (int32_t id = 0; id < count; ++id) {
        fields.emplace_back(new CChainField(id));
    }
    // Links each field to its successor: with 1000 fields, 0 to 998 get a formula and 999 ends the
    // chain.
    for (int32_t id = 0; id + 1 < count; ++id) {
        fields[id]->m_formula = std::make_unique<CFormula6>(SumOf(fields[id + 1].Get()));
    }
    // The stop object stands outside the chain: the whole chain is walked.
    const XPtr<CChainField> outside(new CChainField(-1));
    const CFormula6 head = SumOf(fields[0].Get());
    for (auto _ : state) {
        benchmark::DoNotOptimize(HasNoCircularReference(&head, outside.Get()));
    }
    // Unlinks the chain while the vector still holds every field, so dropping a formula does not
    // destroy the next field and, through it, the rest of the chain one inside another.
    for (XPtr<CChainField>& field : fields) {
        field->m_formula.reset();
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_CircularCheckOverAChain)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

void BM_PackAndUnpackArguments(benchmark::State& state)
{
    CFormula6 formula(CFormula6::kMaskList);
    formula.listKind = kFormulaSum;
    formula.listCount = kScopeAll;
    // Arguments are added from the highest number down, each with its own number as value: 3 gives
    // 3, 2, 1.
    for (int32_t number = static_cast<int32_t>(state.range(0)); number > 0; --number) {
        formula.entries.push_back(
            {number, XVariant::InitTypedDouble(static_cast<double>(number), kVarNumber)});
    }
    for (auto _ : state) {
        const QByteArray bytes = PackFormulaArguments(formula);
        // Each pass reads into a new, empty formula, so no entries pile up from earlier passes;
        // bytes lives until the unpacking is done.
        CFormula6 read(0);
        benchmark::DoNotOptimize(
            UnpackFormulaArguments(read, reinterpret_cast<const uint8_t*>(bytes.data()),
                                   static_cast<int32_t>(bytes.size()), nullptr));
    }
}
BENCHMARK(BM_PackAndUnpackArguments)->Arg(10)->Arg(100000);

}  // namespace

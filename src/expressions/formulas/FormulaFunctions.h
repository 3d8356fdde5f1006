#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/XVariant.h"
#include "expressions/formulas/FormulaTree.h"
#include "styles/CFormula6.h"

namespace ywx {
class XChConstant;
class XChFieldDef;
}  // namespace ywx

namespace ywx::formulas {

// Operators of a formula's term: each element takes the next operand into the value.
enum ETermOperator : int32_t {
    kOpAssign = 0,
    kOpAdd = 1,
    kOpSubtract = 2,
    kOpMultiply = 3,
    kOpDivide = 4,
    kOpTextFirst = 5,   // a text slice's count (left) or start (middle)
    kOpTextSecond = 6,  // a text slice's count (right and middle)
};

// States of the accumulator value (kind 10).
enum EAccumulatorState : int32_t {
    kAccError = -1,
    kAccNone = 0,
    kAccValue = 1,
};

// The money value that stands for no amount.
constexpr int64_t kEmptyMoney = INT64_MIN;

// One formula field evaluated over a chart: the term per position, the aggregation that the
// scope walker drives, and the storing of the results. Positions are nodes of the run's tree;
// kNoNode stands for none.
class CFun {
public:
    CFun(CFormulaRun& run, XChFieldDef* field, const CFormula6& formula);
    virtual ~CFun() = default;
    CFun(const CFun&) = delete;
    CFun& operator=(const CFun&) = delete;

    virtual int32_t GetFunctionCode() const { return m_formula.listKind; }
    // The value the accumulator would hold after ResetAll; answers whether it is a value to
    // divide by a weight.
    virtual bool GetResetValue(XVariant& out) const;
    // Rounding and bounds of a money or number result.
    virtual void FinishValue(XVariant& value) const;
    // Writes the accumulator into the position's value of the formula field.
    virtual void StoreResult(int32_t node);
    // Evaluates the term for the position into the term value; whether that value is valid.
    virtual bool EvaluateTerm(int32_t node);
    virtual void ConvertTermValue(XVariant& /*value*/) {}
    // Starts a new accumulation, with the position's own contribution when one is given.
    virtual void Reset(int32_t node) = 0;
    void ResetAll() { Reset(kNoNode); }
    virtual void Merge(const XVariant& value) = 0;
    virtual void Accumulate(int32_t node) = 0;
    // Merges a saved partial aggregate.
    virtual void Add(const XVariant& value) { Merge(value); }

    // Runs the formula over the chart: marks the positions that meet the criteria, walks the
    // scope and stores every result.
    void Run();
    // Stores the result, or the empty value for a hidden or left-out position.
    void StoreResultFor(int32_t node);
    void PushAccumulator(bool reset);
    void PopAccumulator(bool reset);
    void AccumulateAtLevel(int32_t node, int32_t level);
    void LoadLevelAccumulator(int32_t level);
    // The position as the assistant and occurrence options let it count, or kNoNode; sets the
    // occurrence weight.
    int32_t FilterPosition(int32_t node);
    // Turns a value into the accumulator form, divided by the weight.
    void ToNumber(XVariant& value, double weight) const;
    double RoundAndClamp(double value) const;
    bool ApplyOperator(XVariant& value, int32_t op, const XVariant& operand, int32_t kind,
                       double weight) const;
    void ApplyNumericOperator(XVariant& value, int32_t op, const XVariant& operand,
                              double weight) const;
    void ApplyTextOperator(XVariant& value, int32_t op, const XVariant& operand) const;

    // Date arithmetic of terms: dates and date spans.
    static void ApplyDateOperator(XVariant& value, int32_t op, const XVariant& operand);
    // False, with the span unchanged, when a count would leave its stored width.
    static bool AddSpans(SDateSpan& span, const SDateSpan& other);
    static bool SubtractSpans(SDateSpan& span, const SDateSpan& other);
    // The whole days the span measures from its start, or from the reference date when it
    // floats.
    static int32_t SpanDays(const SDateSpan& span, double reference);
    static double SpanMonths(SDateSpan span, double reference);
    static double SpanYears(SDateSpan span, double reference);

    const XVariant& Accumulator() const { return m_accumulator; }
    void SetAccumulator(const XVariant& value) { m_accumulator = value; }
    bool IsTermValid() const { return m_termValid; }
    double Weight() const { return m_weight; }
    int32_t Scope() const { return m_formula.listCount; }

    static XVariant MakeAccumulator(int32_t state, double value, double second = 0);

protected:
    // The number of counted positions of the node's occurrence ring, the node as one of them.
    int32_t OccurrenceCount(int32_t node);
    // Whether a position of a ring counts: no excluding state and, with criteria, marked.
    bool RingMemberCounts(XChPosition* position);
    bool IsMarked(int32_t node) const;
    void WriteValue(int32_t node, const XVariant& value);

    struct SOperand {
        int32_t op = kOpAssign;
        int32_t kind = kVarEmpty;
        XChFieldDef* field = nullptr;
        int32_t fieldId = 0;
        int32_t fieldKind = 0;
        XVariant value;  // a constant's current value, or the literal
    };
    bool ReadFieldValue(int32_t node, const SOperand& operand, XVariant& out);

    CFormulaRun& m_run;
    CFormulaTree& m_tree;
    int32_t m_fieldId;
    XVariant m_empty;
    XVariant m_accumulator;
    bool m_skipEmpty;
    bool m_skipZero;
    CExpression* m_criteria = nullptr;
    std::vector<XVariant> m_stack;
    std::vector<XVariant> m_levels;
    uint32_t m_excludeMask;
    int32_t m_occurrenceMode;
    int32_t m_assistantFilter;
    CFormula6 m_formula;
    bool m_termValid = false;
    XVariant m_termValue;
    double m_weight = 1;
    std::vector<SOperand> m_term;
    // Criteria marks by node, kept here rather than in the positions' state words so that
    // nothing is left behind whatever ends the run.
    std::vector<uint8_t> m_marks;
    // Occurrence counts by node; 0 until known.
    std::vector<int32_t> m_occurrences;
};

// No function: every position is emptied.
class CFunNof : public CFun {
public:
    using CFun::CFun;
    void Reset(int32_t node) override;
    void Merge(const XVariant& /*value*/) override {}
    void Accumulate(int32_t /*node*/) override {}
};

// The counting functions: cnt, ulv, slv, ocr and alc.
class CFunCnt : public CFun {
public:
    CFunCnt(CFormulaRun& run, XChFieldDef* field, const CFormula6& formula, int32_t subCode);
    int32_t GetFunctionCode() const override { return m_subCode; }
    bool EvaluateTerm(int32_t node) override;
    void Reset(int32_t node) override;
    void Accumulate(int32_t node) override;
    void Merge(const XVariant& value) override;
    void StoreResult(int32_t node) override;

private:
    int32_t m_subCode;
};

// The per-position functions: ref, the text and date functions and map.
class CFunRef : public CFun {
public:
    CFunRef(CFormulaRun& run, XChFieldDef* field, const CFormula6& formula, int32_t subCode);
    int32_t GetFunctionCode() const override { return m_subCode; }
    void Reset(int32_t node) override;
    void Accumulate(int32_t node) override;
    void Merge(const XVariant& value) override;
    void StoreResult(int32_t node) override;

    // Leading and trailing white space dropped, inner runs of it made one space.
    static void CollapseSpaces(QString& text);

private:
    int32_t m_subCode;
};

// The numeric aggregates over the accumulator form.
class CFunHit : public CFun {
public:
    CFunHit(CFormulaRun& run, XChFieldDef* field, const CFormula6& formula);
    bool GetResetValue(XVariant& out) const override;
    void StoreResult(int32_t node) override;
    void ConvertTermValue(XVariant& value) override { ToNumber(value, m_weight); }
    void Reset(int32_t node) override;
    void Merge(const XVariant& value) override;
    void Accumulate(int32_t node) override;
    // Turns the accumulator into the result value.
    virtual void Finish(int32_t node);
    virtual void AddNumber(const XVariant& value) = 0;
    virtual void AssignTermValue(const XVariant& source, XVariant& target) const
    {
        target = source;
    }

protected:
    // The value of an accumulator with nothing in it.
    virtual double InitialValue() const { return 0; }
    // The result for a field whose values are of the kind.
    void FinishAs(int32_t valueKind);

    int32_t m_valueKind = kVarEmpty;
};

class CFunEqs : public CFunHit {
public:
    using CFunHit::CFunHit;
    void AddNumber(const XVariant& value) override;
};

class CFunSum : public CFunHit {
public:
    CFunSum(CFormulaRun& run, XChFieldDef* field, const CFormula6& formula, bool forceSkipEmpty);
    void AddNumber(const XVariant& value) override;
};

class CFunAvg : public CFunSum {
public:
    CFunAvg(CFormulaRun& run, XChFieldDef* field, const CFormula6& formula)
        : CFunSum(run, field, formula, false)
    {
    }
    void Finish(int32_t node) override;
};

class CFunFot : public CFunSum {
public:
    CFunFot(CFormulaRun& run, XChFieldDef* field, const CFormula6& formula)
        : CFunSum(run, field, formula, true)
    {
    }
    void Finish(int32_t node) override;
};

class CFunVar : public CFunSum {
public:
    CFunVar(CFormulaRun& run, XChFieldDef* field, const CFormula6& formula, bool isStd)
        : CFunSum(run, field, formula, false), m_isStd(isStd)
    {
    }
    void AddNumber(const XVariant& value) override;
    void Add(const XVariant& value) override;
    void Finish(int32_t node) override;

private:
    bool m_isStd;
};

class CFunStd : public CFunVar {
public:
    CFunStd(CFormulaRun& run, XChFieldDef* field, const CFormula6& formula)
        : CFunVar(run, field, formula, true)
    {
    }
};

class CFunCmp : public CFunHit {
public:
    CFunCmp(CFormulaRun& run, XChFieldDef* field, const CFormula6& formula);
    void AddNumber(const XVariant& value) override;
    void AssignTermValue(const XVariant& source, XVariant& target) const override;
    void Finish(int32_t node) override;
};

class CFunMax : public CFunHit {
public:
    CFunMax(CFormulaRun& run, XChFieldDef* field, const CFormula6& formula, bool isMinimum);
    void AddNumber(const XVariant& value) override;

protected:
    double InitialValue() const override;

private:
    bool m_isMinimum;
};

class CFunMin : public CFunMax {
public:
    CFunMin(CFormulaRun& run, XChFieldDef* field, const CFormula6& formula)
        : CFunMax(run, field, formula, true)
    {
    }
};

class CFunPrd : public CFunHit {
public:
    CFunPrd(CFormulaRun& run, XChFieldDef* field, const CFormula6& formula);
    bool GetResetValue(XVariant& out) const override;
    void AddNumber(const XVariant& value) override;
    void Finish(int32_t /*node*/) override { FinishAs(kVarNumber); }

protected:
    double InitialValue() const override { return 1; }
};

// The function object for a formula whose function code has been rewritten (the counting
// functions to cnt, the per-position ones to ref) with the code before rewriting as sub-code.
std::unique_ptr<CFun> MakeFormulaFunction(CFormulaRun& run, XChFieldDef* field,
                                          const CFormula6& formula, int32_t function,
                                          int32_t subCode);

}  // namespace ywx::formulas

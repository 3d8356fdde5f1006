/*
 * Computes a formula field over a tree of positions: MakeFormulaFunction picks the function
 * object, and Run marks the positions that meet the criteria before handing the object to a scope
 * walker. For a position, EvaluateTerm filters it, reads the operands and folds them into one term
 * value, which the aggregates merge into m_accumulator. Numbers being combined travel as
 * accumulators, a state with two doubles, where the state tells no value, error or how many values
 * went in. Storing finishes a temporary form and keeps the running accumulator, so that a stored
 * result does not disturb later merging.
 */
#include "expressions/formulas/FormulaFunctions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "core/CDataUnknown.h"
#include "core/ExactCast.h"
#include "core/XChProject.h"
#include "core/XDataUnknown.h"
#include "definitions/FormulaChecks.h"
#include "definitions/FormulaTags.h"
#include "definitions/XChConstant.h"
#include "definitions/XChFieldDef.h"
#include "entities/CFieldFmt.h"
#include "entities/CFieldVal.h"
#include "entities/XChField.h"
#include "entities/XChFieldVal.h"
#include "expressions/CExpression.h"
#include "expressions/formulas/FormulaDates.h"
#include "expressions/formulas/FormulaScopes.h"
#include "model/XChPerson.h"
#include "model/XChPosition.h"
#include "platform/locale/LocaleNumbers.h"

namespace ywx::formulas {

namespace {

// Values below this are zero to the skip-zero option and to the non-zero count.
constexpr double kZeroLimit = 1.1920928955078125e-7;  // 2^-23
// A number result beyond this is shown as kOverflowNumber.
constexpr double kLargestNumber = 1e15;
constexpr double kOverflowNumber = 1e16;
// Results of a greater magnitude become kEmptyMoney in FinishAs instead of going through the
// conversion.
constexpr double kLargestMoney = 922337203685477.625;
// Amounts are whole counts of a ten-thousandth: 12.34 is held as 123400.
constexpr double kMoneyUnits = 10000.0;
// The state bits that leave a position out of formulas unless hidden boxes are asked for.
constexpr uint32_t kExcludedByDefault = kStateHiddenBox | kStateExcluded | kStateNoFormulas;
// Of the excluding bits, those that also empty the position's own result.
constexpr uint32_t kEmptiesResult = kStateHiddenBox | kStateExcluded;
// A value on the rounding step within this relative distance stays on it.
constexpr double kStepTolerance = 1e-9;
// A tiny negative variance from rounding is a variance of 0.
constexpr double kVarianceTolerance = 1e-12;
// Rounding modes: 0 none, this one away from zero, any other towards zero.
constexpr int32_t kRoundAwayFromZero = 1;
// Occurrence modes: 0 every occurrence counts fully.
constexpr int32_t kOnlyPrimaryOccurrence = 1;
// Each occurrence is divided by the number of occurrences: a position that occurs three times adds
// a third of its value at each place, so that the total holds it once.
constexpr int32_t kWeightedOccurrences = 2;
// Assistant filters: 0 every position counts.
constexpr int32_t kWithoutAssistants = 1;
constexpr int32_t kOnlyAssistants = 2;
// The bit of a box's display entry for a field that leaves the field out of its formulas.
constexpr uint8_t kDisplayLeftOut = 0x1;

// A variant that is no accumulator, such as an empty value or a text, reads as "no value"; callers
// can therefore ask about a value that ToNumber left alone.
int32_t StateOf(const XVariant& value)
{
    return value.Kind() == kVarIntDoubles ? value.GetTripleInt() : kAccNone;
}

// The raw value of a field value object.
void ReadRawValue(XObj* valueObject, XVariant& out)
{
    out.Clear();
    if (!valueObject) {
        return;
    }
    if (auto* value = ExactCast<CFieldVal>(valueObject->AsDataObject())) {
        out = value->Value();
        return;
    }
    if (auto object = XPtr<XObject>::Cast(valueObject)) {
        object->GetValue(out);
    }
}

XVariant NumberValue(double value)
{
    return XVariant::InitTypedDouble(value, kVarNumber);
}

// A number the conversion refuses becomes kEmptyMoney, which ToNumber turns into an error should
// another formula read it.
XVariant MoneyFromNumber(double value)
{
    int64_t count = 0;
    if (qvplatform::VarCyFromR8(value, count) != qvplatform::kConversionOk) {
        return XVariant::InitAmount(kEmptyMoney);
    }
    return XVariant::InitAmount(count);
}

// Casting a double outside the range of int32_t is undefined, so both ends are cut off first. The
// first test is written negated because a NaN fails every comparison: it goes to the minimum
// instead of reaching the cast. The cast drops the fraction, so 2.9 gives 2.
int32_t SaturatedDays(double days)
{
    if (!(days > std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    if (days >= std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(days);
}

// The span with its counts negated; counts at the ends of their widths stay at the other end.
SDateSpan Negated(const SDateSpan& span)
{
    // The copy keeps the kind and the start; only the counts change sign. Negating in the wider
    // type makes -32768 years 32768, which the minimum then takes to 32767.
    SDateSpan negated = span;
    negated.years = static_cast<int16_t>(
        std::min<int32_t>(-static_cast<int32_t>(span.years), std::numeric_limits<int16_t>::max()));
    negated.months = static_cast<int8_t>(
        std::min<int32_t>(-static_cast<int32_t>(span.months), std::numeric_limits<int8_t>::max()));
    negated.days = span.days == std::numeric_limits<int32_t>::min()
                       ? std::numeric_limits<int32_t>::max()
                       : -span.days;
    return negated;
}

}  // namespace

// ---- CFun ----

CFun::CFun(CFormulaRun& run, XChFieldDef* field, const CFormula6& formula)
    : m_run(run),
      m_tree(run.Tree()),
      m_fieldId(field ? field->GetId() : 0),
      m_skipEmpty(formula.flagB != 0 || formula.flagC != 0),
      m_skipZero(formula.flagC != 0),
      m_excludeMask(formula.flagA != 0 ? kStateNoFormulas : kExcludedByDefault),
      m_occurrenceMode(formula.option1),
      m_assistantFilter(formula.option2),
      m_formula(formula)
{
    // The criteria pointer is taken from m_formula, the object's own copy, and not from the
    // constructor's argument, so it does not depend on how long the caller keeps its formula.
    if (formula.exprKind != 0 && formula.expression) {
        m_criteria = m_formula.expression.Get();
    }
    // Resolves the entries once, before the walk: a field keeps its id and kind for reading at
    // each position, while a constant or a literal already holds its value. EvaluateTerm tells the
    // two sorts apart by operand.field alone, so it must stay null for constants and literals.
    for (const CFormulaListEntry& entry : m_formula.entries) {
        SOperand operand;
        operand.op = entry.key;
        operand.kind = FormulaArgumentValueKind(entry.value);
        XObj* object = entry.value.GetObject();
        if (XChFieldDef* def = object ? object->AsFieldDef() : nullptr) {
            operand.field = def;
            operand.fieldId = def->GetId();
            operand.fieldKind = def->GetKind();
        } else if (auto* constant = dynamic_cast<XChConstant*>(object)) {
            // Constants keep their value while the chart is computed.
            constant->GetConstantValue(operand.value);
        } else {
            operand.value = entry.value;
        }
        m_term.push_back(std::move(operand));
    }
}

// The first double holds the running number. The second is used by the variance functions for the
// sum of squares; the state is kAccNone, kAccError or, above 0, the count of values.
XVariant CFun::MakeAccumulator(int32_t state, double value, double second)
{
    return XVariant::InitIntDoubles(state, value, second);
}

// Gives what an empty value counts as. The return value tells ToNumber whether that number is to
// be divided by the occurrence weight, as a value that was read would be; here it is not.
bool CFun::GetResetValue(XVariant& out) const
{
    out = MakeAccumulator(kAccNone, 0);
    return false;
}

double CFun::RoundAndClamp(double value) const
{
    const int32_t mode = m_formula.pairLow;
    if (mode != 0 && std::isfinite(value)) {
        // The step is 10^-digits; the value is divided into steps in decimal, so that a value
        // already on a step (1.23 at two digits) stays there.
        const int64_t digits = m_formula.pairHigh;
        const double scale = std::pow(10.0, static_cast<double>(std::llabs(digits)));
        const double magnitude = std::fabs(value);
        const double steps = digits >= 0 ? magnitude * scale : magnitude / scale;
        // An extreme digit count makes the scale infinite; the value then stays unrounded instead
        // of turning into infinity or NaN.
        if (std::isfinite(steps) && scale > 0 && std::isfinite(scale)) {
            const double nearest = std::nearbyint(steps);
            double rounded = nearest;
            if (std::fabs(steps - nearest) > kStepTolerance * std::max(1.0, steps)) {
                // Away from zero for mode 1, towards it for any other mode.
                rounded = mode == kRoundAwayFromZero ? std::ceil(steps) : std::floor(steps);
            }
            const double result = digits >= 0 ? rounded / scale : rounded * scale;
            if (std::isfinite(result)) {
                value = std::copysign(result, value);
            }
        }
    }
    // The range comes after the rounding, so a limit holds even when it is not on a step: with an
    // upper limit of 99.5, whole steps and mode 1, 99.2 rounds up to 100 and ends as 99.5.
    if ((m_formula.mask & CFormula6::kMaskRange) != 0) {
        if (value < m_formula.range.first) {
            value = m_formula.range.first;
        }
        if (value > m_formula.range.second) {
            value = m_formula.range.second;
        }
    }
    return value;
}

// Only money and numbers are rounded and limited; texts, dates, spans and whole-number results
// pass unchanged. Money is rounded in its main unit, not in ten-thousandths: 123456 is 12.3456,
// which two digits in mode 1 make 12.35, stored as 123500. kEmptyMoney is a marker and not an
// amount, so it must not reach the arithmetic.
void CFun::FinishValue(XVariant& value) const
{
    if (value.Kind() == kVarAmount && value.GetAmount() != kEmptyMoney) {
        value =
            MoneyFromNumber(RoundAndClamp(static_cast<double>(value.GetAmount()) / kMoneyUnits));
    } else if (value.Kind() == kVarNumber) {
        value.SetTypedDouble(RoundAndClamp(value.GetDouble()), kVarNumber);
    }
}

// Writes to the value object the position already has for the field; a position without one is
// passed over. The exact class is tried first, and other kinds of field value are then found by
// the dynamic cast.
void CFun::WriteValue(int32_t node, const XVariant& value)
{
    XPtr<XObj> object;
    if (!m_tree.Node(node).position->FindValue(m_fieldId, object) || !object) {
        return;
    }
    CDataUnknown* data = object->AsDataObject();
    XChFieldVal* fieldValue = ExactCast<CFieldVal>(data);
    if (!fieldValue) {
        fieldValue = dynamic_cast<XChFieldVal*>(object.Get());
    }
    if (fieldValue) {
        fieldValue->SetValueAtPosition(value, false);
    }
}

void CFun::StoreResult(int32_t node)
{
    // Rounding is applied to a copy. The accumulator keeps its full precision, so merging it into
    // another position's result does not add up rounded numbers.
    XVariant value = m_accumulator;
    FinishValue(value);
    WriteValue(node, value);
}

// A position left out for being hidden or excluded gets m_empty in place of a result, so that no
// value from an earlier run stays on it. One left out by kStateNoFormulas alone still shows its
// result, although its own values do not count. A map stores its result in either case.
void CFun::StoreResultFor(int32_t node)
{
    if ((m_tree.Node(node).state & m_excludeMask & kEmptiesResult) != 0 &&
        GetFunctionCode() != kFormulaMap) {
        WriteValue(node, m_empty);
        return;
    }
    StoreResult(node);
}

// A node outside the marks counts as not marked, which lets RingMemberCounts pass on whatever
// IndexOf returned.
bool CFun::IsMarked(int32_t node) const
{
    return node >= 0 && static_cast<size_t>(node) < m_marks.size() &&
           m_marks[static_cast<size_t>(node)] != 0;
}

bool CFun::RingMemberCounts(XChPosition* position)
{
    const int32_t node = m_tree.IndexOf(position);
    // A ring can lead to positions that have no node in this tree; their state is then read from
    // the position itself.
    const uint32_t state = node != kNoNode ? m_tree.Node(node).state : position->GetState(false);
    return (state & m_excludeMask) == 0 && (!m_criteria || IsMarked(node));
}

// Returns 1 for the position itself plus the number of other ring members that count, whether or
// not the position itself counts. In a closed ring of A, B and C where C is left out, the total is
// 2: A and B get 1 + 2 - 1 = 2, and C gets 1 + 2 - 0 = 3. The result is at least 1, so 0 in
// m_occurrences can stand for "not yet known".
int32_t CFun::OccurrenceCount(int32_t node)
{
    if (m_occurrences.empty()) {
        m_occurrences.assign(static_cast<size_t>(m_tree.Size()), 0);
    }
    // This reference is held across the writes to other entries below, so the vector must not be
    // resized after this point.
    int32_t& known = m_occurrences[static_cast<size_t>(node)];
    if (known > 0) {
        return known;
    }
    XChPosition* start = m_tree.Node(node).position;
    std::vector<XChPosition*> others;
    std::unordered_set<XChPosition*> met{start};
    bool closed = false;
    XPtr<XChPosition> next;
    start->GetRingNext(&next, nullptr);
    // The walk ends where the ring comes back to the start; a ring that does not close ends it
    // at a missing successor or at a position met before.
    while (next) {
        if (next.Get() == start) {
            closed = true;
            break;
        }
        if (!met.insert(next.Get()).second) {
            break;
        }
        others.push_back(next.Get());
        XPtr<XChPosition> after;
        next->GetRingNext(&after, nullptr);
        next = std::move(after);
    }
    int32_t counted = 0;
    for (XChPosition* other : others) {
        counted += RingMemberCounts(other) ? 1 : 0;
    }
    // One walk fills in the whole ring. When the ring does not close, another member may see a
    // different set, so only the start's count is kept and the others are walked when asked.
    if (closed) {
        // Every member of a closed ring sees the same members.
        const int32_t total = counted + (RingMemberCounts(start) ? 1 : 0);
        for (XChPosition* other : others) {
            const int32_t index = m_tree.IndexOf(other);
            if (index != kNoNode) {
                m_occurrences[static_cast<size_t>(index)] =
                    1 + total - (RingMemberCounts(other) ? 1 : 0);
            }
        }
    }
    known = 1 + counted;
    return known;
}

int32_t CFun::FilterPosition(int32_t node)
{
    // The weight is set back first, because callers divide by it even when the position is
    // refused: CFunCnt::Reset would otherwise divide by the weight of the position before.
    m_weight = 1;
    if (node == kNoNode) {
        return kNoNode;
    }
    const CFormulaTree::SNode& n = m_tree.Node(node);
    if ((m_assistantFilter == kWithoutAssistants && n.kind == kKindAssistant) ||
        (m_assistantFilter == kOnlyAssistants && n.kind != kKindAssistant)) {
        return kNoNode;
    }
    // Occurrence modes concern only positions in a ring; any other position passes with weight 1.
    // The exclude mask and the criteria are not checked here but by both versions of EvaluateTerm.
    if ((n.state & kStateInRing) != 0) {
        if (m_occurrenceMode == kOnlyPrimaryOccurrence &&
            (n.state & kStatePrimaryOccurrence) == 0) {
            return kNoNode;
        }
        if (m_occurrenceMode == kWeightedOccurrences) {
            m_weight = OccurrenceCount(node);
        }
    }
    return node;
}

// Person fields are read through the node's person and formula fields from the position. A missing
// person or value, or a field of another kind, leaves the result empty; what an empty value then
// means is decided by ToNumber.
bool CFun::ReadFieldValue(int32_t node, const SOperand& operand, XVariant& out)
{
    out.Clear();
    if (operand.fieldKind == kFieldDefKindPerson || operand.fieldKind == kFieldDefKindPersonOther) {
        XChPerson* person = m_tree.PersonOf(node);
        XPtr<XChFieldVal> value;
        if (person && person->FindFieldValue(operand.fieldId, value) && value) {
            ReadRawValue(value.Root(), out);
        }
    } else if (operand.fieldKind == kFieldDefKindFormula) {
        XPtr<XObj> value;
        if (m_tree.Node(node).position->FindValue(operand.fieldId, value)) {
            ReadRawValue(value.Get(), out);
        }
    }
    return true;
}

// Folds the operands strictly in their order, without operator precedence: 2, then add 3, then
// multiply by 4 gives 20 and not 14. On false, m_termValue is empty and m_termValid is false, so a
// refused position cannot leave the term of an earlier one behind.
bool CFun::EvaluateTerm(int32_t node)
{
    m_termValue.Clear();
    m_termValid = false;
    node = FilterPosition(node);
    if (node == kNoNode) {
        return false;
    }
    const bool isMap = GetFunctionCode() == kFormulaMap;
    if ((m_tree.Node(node).state & m_excludeMask) != 0 && !isMap) {
        return false;
    }
    if (m_criteria && !IsMarked(node)) {
        return false;
    }
    XVariant value;
    double weight = 1;
    XVariant read;
    for (const SOperand& operand : m_term) {
        if (!operand.field) {
            // A constant belongs to no occurrence, so it is applied with weight 1.
            ApplyOperator(value, operand.op, operand.value, operand.kind, 1);
            continue;
        }
        if (!isMap) {
            // A field the box is set to leave out of formulas makes its term invalid.
            XPtr<XChField> format;
            if (m_tree.Node(node).position->FindFieldFormat(operand.fieldId, &format) && format) {
                auto* typed = ExactCast<CFieldFmt>(format->AsDataObject());
                if (typed && (typed->DisplayFlags() & kDisplayLeftOut) != 0) {
                    return false;
                }
            }
        }
        ReadFieldValue(node, operand, read);
        ApplyOperator(value, operand.op, read, operand.kind, m_weight);
        // The first value decides the weight that m_weight holds when the term is converted: a
        // term that starts from a field keeps the occurrence weight, one that starts from a
        // constant gets 1.
        if (operand.op == kOpAssign) {
            weight = m_weight;
        }
    }
    m_weight = weight;
    ConvertTermValue(value);
    m_termValue = std::move(value);
    m_termValid = true;
    return true;
}

// Turns a raw value into an accumulator. An amount of 123400 with weight 2 becomes 12.34 / 2 =
// 6.17. Accumulators, texts and dates fall to the default and stay as they are, so a second call
// on a converted value does not divide by the weight again.
void CFun::ToNumber(XVariant& value, double weight) const
{
    switch (value.Kind()) {
        case kVarEmpty: {
            // An empty value counts as the reset value (0 for most functions), unless empty
            // values are skipped.
            const bool divisible = GetResetValue(value);
            // GetResetValue has already put an accumulator without a value here, so returning now
            // means "no value" and not 0.
            if (m_skipEmpty) {
                return;
            }
            double number = value.GetFirst();
            if (m_skipZero && std::fabs(number) < kZeroLimit) {
                return;
            }
            if (divisible) {
                number /= weight;
            }
            value = MakeAccumulator(kAccValue, number, value.GetSecond());
            return;
        }
        case kVarAmount: {
            const int64_t amount = value.GetAmount();
            if (amount == kEmptyMoney) {
                value = MakeAccumulator(kAccError, 0);
                return;
            }
            const double number = static_cast<double>(amount) / kMoneyUnits;
            // Zero is judged before the division by the weight, so the answer is the same however
            // often the position occurs.
            if (m_skipZero && std::fabs(number) < kZeroLimit) {
                GetResetValue(value);
                return;
            }
            value = MakeAccumulator(kAccValue, number / weight);
            return;
        }
        case kVarNumber: {
            const double number = value.GetDouble();
            // A NaN fails this comparison as well, so it becomes an error just like a number that
            // is too large.
            const int32_t state = std::fabs(number) <= kLargestNumber ? kAccValue : kAccError;
            if (m_skipZero && std::fabs(number) < kZeroLimit) {
                GetResetValue(value);
                return;
            }
            value = MakeAccumulator(state, number / weight);
            return;
        }
        default:
            return;
    }
}

// The operator is looked at first, then the operand's kind. An assignment copies the raw value
// without conversion, which is how a term of a single date, span or text keeps its kind; the
// conversion to a number waits until a numeric operator needs it.
bool CFun::ApplyOperator(XVariant& value, int32_t op, const XVariant& operand, int32_t kind,
                         double weight) const
{
    if (op == kOpAssign) {
        value = operand;
    } else if (op == kOpTextFirst || op == kOpTextSecond) {
        ApplyTextOperator(value, op, operand);
    } else if (kind == kVarDate || kind == kVarDateSpan) {
        ApplyDateOperator(value, op, operand);
    } else {
        ApplyNumericOperator(value, op, operand, weight);
    }
    return true;
}

// An operand without a value or in error decides the whole term, and the left side goes first.
// With empty values skipped, 5 plus an empty field is therefore no value, while without skipping
// and with a reset value of 0 it is 5. A division by zero is not finite and ends as an error.
void CFun::ApplyNumericOperator(XVariant& value, int32_t op, const XVariant& operand,
                                double weight) const
{
    ToNumber(value, weight);
    XVariant right = operand;
    ToNumber(right, weight);
    if (StateOf(value) != kAccValue) {
        return;
    }
    if (StateOf(right) != kAccValue) {
        value = right;
        return;
    }
    const double a = value.GetFirst();
    const double b = right.GetFirst();
    double result = a;
    switch (op) {
        case kOpAdd:
            result = a + b;
            break;
        case kOpSubtract:
            result = a - b;
            break;
        case kOpMultiply:
            result = a * b;
            break;
        case kOpDivide:
            result = a / b;
            break;
        default:
            return;
    }
    value =
        std::isfinite(result) ? MakeAccumulator(kAccValue, result) : MakeAccumulator(kAccError, 0);
}

// The two text operators must come in order, since the second works on what the first left. For
// kFormulaSmd on "planning" with 3 and 4, the first keeps the text from its third character,
// "anning", and the second cuts that to "anni". kFormulaSlt uses only the first operator and
// kFormulaSrt only the second.
void CFun::ApplyTextOperator(XVariant& value, int32_t op, const XVariant& operand) const
{
    const int32_t code = GetFunctionCode();
    const QString text = value.Kind() == kVarText ? value.Text() : QString();
    const double number =
        op == kOpTextFirst && operand.Kind() != kVarNumber ? 0.0 : operand.GetDouble();
    // The count, taken to the nearest whole number, at most the text and at least 1.
    const double rounded = std::floor(number + 0.5);
    const auto length = static_cast<double>(text.size());
    const qsizetype count = static_cast<qsizetype>(
        std::max(1.0, std::isnan(rounded) ? 1.0 : std::min(rounded, length)));
    if (op == kOpTextFirst) {
        if (code == kFormulaSlt) {
            value.SetString(text.left(count));
        } else if (code == kFormulaSmd) {
            value.SetString(text.mid(count - 1));
        }
        return;
    }
    if (code == kFormulaSmd) {
        value.SetString(text.left(count));
    } else if (code == kFormulaSrt) {
        value.SetString(text.right(count));
    }
}

// An empty side makes the result empty, as there is no date to count from. Combinations not
// handled below, such as a date plus a date or a multiplication, leave the value as it was.
void CFun::ApplyDateOperator(XVariant& value, int32_t op, const XVariant& operand)
{
    if (value.Kind() == kVarEmpty || operand.Kind() == kVarEmpty) {
        value.Clear();
        return;
    }
    const bool valueIsDate = value.Kind() == kVarDate;
    const bool valueIsSpan = value.Kind() == kVarDateSpan;
    const bool operandIsDate = operand.Kind() == kVarDate;
    const bool operandIsSpan = operand.Kind() == kVarDateSpan;
    if (op == kOpAdd) {
        if (valueIsDate && operandIsSpan) {
            // A span has no fixed length in days until it has a starting point: a floating month
            // added to 31 January 2023 is measured from that date and gives 31 days, so 3 March.
            const double date = value.GetDouble();
            value.SetTypedDouble(AddDays(date, SpanDays(operand.GetDateSpan(), date)), kVarDate);
        } else if (valueIsSpan && operandIsDate) {
            const double date = operand.GetDouble();
            value.SetTypedDouble(AddDays(date, SpanDays(value.GetDateSpan(), date)), kVarDate);
        } else if (valueIsSpan && operandIsSpan) {
            SDateSpan span = value.GetDateSpan();
            if (AddSpans(span, operand.GetDateSpan())) {
                value.SetDateSpan(span);
            } else {
                value.Clear();
            }
        }
        return;
    }
    if (op == kOpSubtract) {
        if (valueIsDate && operandIsSpan) {
            // The span is negated before it is measured, not after. One month back from 15 March
            // 2023 is 28 days, while one month forward is 31, so negating the day count would land
            // on the wrong day.
            const double date = value.GetDouble();
            value.SetTypedDouble(AddDays(date, SpanDays(Negated(operand.GetDateSpan()), date)),
                                 kVarDate);
        } else if (valueIsDate && operandIsDate) {
            int64_t leftDay = 0;
            int64_t rightDay = 0;
            double leftTime = 0;
            double rightTime = 0;
            // Day and time are split because before 30 December 1899 the time counts forward while
            // the day number is negative; plain subtraction would go wrong across that day. For
            // 10.25 minus 7.75 this gives 3 + (0.25 - 0.75) = 2.5, cut to 2 whole days. Anchoring
            // the span at the earlier operand lets its months and years be counted from the real
            // calendar later.
            DayAndTime(value.GetDouble(), leftDay, leftTime);
            DayAndTime(operand.GetDouble(), rightDay, rightTime);
            const double whole =
                std::trunc(static_cast<double>(leftDay - rightDay) + (leftTime - rightTime));
            value.SetDateSpan(MakeSpan(kSpanAnchored, SaturatedDays(whole), operand.GetDouble()));
        } else if (valueIsSpan && operandIsSpan) {
            SDateSpan span = value.GetDateSpan();
            if (SubtractSpans(span, operand.GetDateSpan())) {
                value.SetDateSpan(span);
            } else {
                value.Clear();
            }
        }
    }
}

// Adds into a copy and writes back only on success, so on false the caller's span is unchanged. A
// floating span takes over the other's anchor; when both are anchored, the first keeps its own
// start.
bool CFun::AddSpans(SDateSpan& span, const SDateSpan& other)
{
    SDateSpan result = span;
    if (result.spanKind != kSpanAnchored && other.spanKind == kSpanAnchored) {
        result.spanKind = kSpanAnchored;
        result.start = other.start;
    }
    int32_t years = result.years + other.years;
    int32_t months = result.months;
    // Month by month: past 12 is January of the next year, before 1 December of the one before.
    const int32_t step = other.months >= 0 ? 1 : -1;
    // Only a count of exactly 12 going up, or 1 going down, wraps: 11 months plus 3 passes 12,
    // then 1 with a year more, and ends as 1 year and 2 months. Days are added separately and are
    // not carried into months.
    for (int32_t i = 0; i != other.months; i += step) {
        if (step > 0 && months == 12) {
            months = 1;
            ++years;
        } else if (step < 0 && months == 1) {
            months = 12;
            --years;
        } else {
            months += step;
        }
    }
    const int64_t days = static_cast<int64_t>(result.days) + other.days;
    if (years < std::numeric_limits<int16_t>::min() ||
        years > std::numeric_limits<int16_t>::max() ||
        months < std::numeric_limits<int8_t>::min() ||
        months > std::numeric_limits<int8_t>::max() || days < std::numeric_limits<int32_t>::min() ||
        days > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    result.years = static_cast<int16_t>(years);
    result.months = static_cast<int8_t>(months);
    result.days = static_cast<int32_t>(days);
    span = result;
    return true;
}

bool CFun::SubtractSpans(SDateSpan& span, const SDateSpan& other)
{
    // Negated through the wider counts: the smallest count of a width has no negation in it.
    SDateSpan result = span;
    // Years and days are subtracted directly and only the months go through AddSpans, which shares
    // its wrapping at the year's end. The negated span therefore has 0 years and days, or they
    // would count twice; it keeps the other's kind and start, so an anchor is taken over here too.
    const int32_t years = result.years - static_cast<int32_t>(other.years);
    const int64_t days = static_cast<int64_t>(result.days) - other.days;
    if (years < std::numeric_limits<int16_t>::min() ||
        years > std::numeric_limits<int16_t>::max() || days < std::numeric_limits<int32_t>::min() ||
        days > std::numeric_limits<int32_t>::max() ||
        other.months == std::numeric_limits<int8_t>::min()) {
        return false;
    }
    SDateSpan negated = other;
    negated.years = 0;
    negated.months = static_cast<int8_t>(-other.months);
    negated.days = 0;
    result.years = static_cast<int16_t>(years);
    result.days = static_cast<int32_t>(days);
    if (!AddSpans(result, negated)) {
        return false;
    }
    span = result;
    return true;
}

// Measures a span in days, from its own start when it is anchored and from the reference
// otherwise. Years and months move the calendar date first and plain days are added afterwards: a
// month from 31 January 2024 would be 31 February, which becomes 2 March, 31 days on.
int32_t CFun::SpanDays(const SDateSpan& span, double reference)
{
    const double start = span.spanKind == kSpanAnchored ? span.start : reference;
    SDateParts parts;
    // A date the calendar cannot place measures nothing.
    if (!SplitDate(start, parts)) {
        return 0;
    }
    int64_t startDay = 0;
    double startTime = 0;
    // The start day is taken from the parts and not from the date itself, because SplitDate may
    // round a time just before midnight into the next day. The moved day comes from the same
    // parts; mixing the two would measure one day too many.
    DayAndTime(JoinDate(parts), startDay, startTime);
    int64_t day = startDay;
    if (span.years != 0 || span.months != 0) {
        parts.year += span.years;
        const int32_t step = span.months >= 0 ? 1 : -1;
        for (int32_t i = 0; i != span.months; i += step) {
            if (step > 0) {
                if (++parts.month > 12) {
                    parts.month = 1;
                    ++parts.year;
                }
            } else if (--parts.month < 1) {
                parts.month = 12;
                --parts.year;
            }
        }
        NormalizeDayOfMonth(parts.year, parts.month, parts.day);
        double moved = JoinDate(parts);
        double time = 0;
        DayAndTime(moved, day, time);
    }
    // The time of day stays what it was: the day count is the whole days between the days.
    return SaturatedDays(static_cast<double>(day - startDay) + static_cast<double>(span.days));
}

// A negative span is counted forward from its earlier end and the sign put back: -365 days from 1
// March 2023 start at 1 March 2022, make exactly one year and return -1. The span is passed by
// value, so anchoring it here does not reach the caller.
double CFun::SpanYears(SDateSpan span, double reference)
{
    if (span.spanKind != kSpanAnchored) {
        span.spanKind = kSpanAnchored;
        span.start = reference;
    }
    double start = span.start;
    const int32_t days = SpanDays(span, reference);
    // Widened before taking the absolute value, since the smallest int32_t has no positive
    // counterpart in its own width.
    const int64_t length = std::llabs(static_cast<int64_t>(days));
    if (days < 0) {
        SubtractDays(start, length);
    }
    const double years = YearsFromDate(start, length);
    return days < 0 ? -years : years;
}

// Whole years count 12 months each, and the rest comes from the calendar parts of the two ends,
// with left-over days as a fraction of the longer of the two end months. From 15 January to 20
// March 2023 that is 2 + 5/31, about 2.16.
double CFun::SpanMonths(SDateSpan span, double reference)
{
    if (span.spanKind != kSpanAnchored) {
        span.spanKind = kSpanAnchored;
        span.start = reference;
    }
    double from = span.start;
    double to = from;
    const int32_t days = SpanDays(span, reference);
    const int64_t length = std::llabs(static_cast<int64_t>(days));
    if (days < 0) {
        SubtractDays(from, length);
    } else {
        to = AddDays(to, length);
    }
    SDateParts a;
    SDateParts b;
    if (!SplitDate(from, a) || !SplitDate(to, b)) {
        return 0;
    }
    const int longest = std::max(DaysInMonth(a.year, a.month), DaysInMonth(b.year, b.month));
    const double years = YearsFromDate(from, length);
    const double whole = std::floor(years);
    double months = 12 * whole;
    if (years - whole != 0) {
        const int monthDifference = b.month - a.month;
        const int dayDifference = b.day - a.day;
        const double dayPart = static_cast<double>(dayDifference) / longest;
        // When the end lies earlier in the calendar year than the start, the rest crosses the new
        // year and needs 12 months more: 20 November 2022 to 5 February 2023 is 2 - 11 + 12 = 3
        // months, less 15/30, so 2.5.
        if (monthDifference > 0 || (monthDifference == 0 && dayDifference >= 0)) {
            months += monthDifference + dayPart;
        } else {
            months += monthDifference + 12 + dayPart;
        }
    }
    return days < 0 ? -months : months;
}

void CFun::PushAccumulator(bool reset)
{
    m_stack.push_back(m_accumulator);
    if (reset) {
        ResetAll();
    }
}

// With reset, the saved accumulator is added to a fresh one, which restores it; without, it is
// added to what was gathered since the push. Add is used and not Merge because the saved value is
// itself an accumulator, which matters for the variance functions. An empty stack changes nothing.
void CFun::PopAccumulator(bool reset)
{
    if (m_stack.empty()) {
        return;
    }
    if (reset) {
        ResetAll();
    }
    const XVariant saved = std::move(m_stack.back());
    m_stack.pop_back();
    Add(saved);
}

// Keeps one accumulator for each level and borrows m_accumulator to work on it, since Accumulate
// knows no other target. Missing levels are created in their reset state, so a first call for
// level 2 also creates levels 0 and 1.
void CFun::AccumulateAtLevel(int32_t node, int32_t level)
{
    if (level < 0) {
        return;
    }
    XVariant saved = m_accumulator;
    ResetAll();
    while (m_levels.size() < static_cast<size_t>(level) + 1) {
        m_levels.push_back(m_accumulator);
    }
    m_accumulator = m_levels[static_cast<size_t>(level)];
    Accumulate(node);
    m_levels[static_cast<size_t>(level)] = m_accumulator;
    m_accumulator = std::move(saved);
}

void CFun::LoadLevelAccumulator(int32_t level)
{
    // A level that gathered nothing gives the reset state, the same as a level whose accumulator
    // was created but not used.
    if (level < 0 || static_cast<size_t>(level) >= m_levels.size()) {
        ResetAll();
        return;
    }
    m_accumulator = m_levels[static_cast<size_t>(level)];
}

void CFun::Run()
{
    if (m_tree.IsEmpty()) {
        return;
    }
    if (m_criteria) {
        // Positions with state 0x10 are never marked.
        m_marks.assign(static_cast<size_t>(m_tree.Size()), 0);
        for (int32_t node = 0; node < m_tree.Size(); ++node) {
            if ((m_tree.Node(node).state & kStateHiddenBox) == 0) {
                m_marks[static_cast<size_t>(node)] = m_run.Matches(m_criteria, node) ? 1 : 0;
            }
        }
    }
    SScopeWalk walk = MakeScopeWalker(m_formula.listCount, *this, m_tree);
    walk.walker->Walk(0, walk.inclusive, walk.twoPasses);
}

// ---- CFunNof ----

void CFunNof::Reset(int32_t /*node*/)
{
    // Leaves nothing to store but an empty value. Codes that MakeFormulaFunction does not know
    // come here, and so do the formulas that RecalculateChartFormulas rejects.
    m_termValue.Clear();
    m_accumulator.Clear();
    m_termValid = false;
}

// ---- CFunCnt ----

CFunCnt::CFunCnt(CFormulaRun& run, XChFieldDef* field, const CFormula6& formula, int32_t subCode)
    : CFun(run, field, formula), m_subCode(subCode)
{
    // Only the plain count leaves out positions with kStateNotCounted; the level and occurrence
    // functions sharing this class still see them.
    if (subCode == kFormulaCnt) {
        m_excludeMask |= kStateNotCounted;
    }
    if (subCode == kFormulaUlv && m_formula.listCount == kScopeAll) {
        m_formula.listCount = kScopeTop;
    }
}

// Counting needs no values, so the operands are not read; a position counts once it passes the
// filter, the exclude mask and the criteria. FilterPosition still sets the weight that Reset and
// Accumulate divide by.
bool CFunCnt::EvaluateTerm(int32_t node)
{
    m_termValid = false;
    node = FilterPosition(node);
    m_termValid = node != kNoNode && (m_tree.Node(node).state & m_excludeMask) == 0 &&
                  (!m_criteria || IsMarked(node));
    return m_termValid;
}

void CFunCnt::Reset(int32_t node)
{
    const bool counts = EvaluateTerm(node);
    if (m_subCode == kFormulaCnt) {
        // With weighted occurrences, a position that occurs three times starts or adds 1/3 at each
        // place, so that the three make 1.
        m_accumulator = NumberValue((counts ? 1.0 : 0.0) / m_weight);
        return;
    }
    m_accumulator.Clear();
    if (!counts) {
        return;
    }
    switch (m_subCode) {
        case kFormulaUlv:
            m_accumulator.AssignInt(m_formula.listCount == kScopeTop ? m_run.MaxLevel()
                                                                     : m_tree.Node(node).level);
            break;
        case kFormulaSlv:
            m_accumulator.AssignInt(m_tree.BranchDepth(node, m_formula.flagA != 0));
            break;
        case kFormulaOcr:
        case kFormulaAlc:
            m_accumulator.AssignInt(
                (m_tree.Node(node).state & kStateInRing) != 0 ? OccurrenceCount(node) : 1);
            break;
        default:
            break;
    }
}

void CFunCnt::Accumulate(int32_t node)
{
    if (m_subCode == kFormulaCnt) {
        const bool counts = EvaluateTerm(node);
        m_accumulator = NumberValue(m_accumulator.GetDouble() + (counts ? 1.0 : 0.0) / m_weight);
        return;
    }
    // The first position that counts gives the value.
    if (!m_termValid) {
        Reset(node);
    }
}

// Counts of separate parts add up. The other functions hold one position's value, so a merged
// value is taken only while no position has counted.
void CFunCnt::Merge(const XVariant& value)
{
    if (m_subCode == kFormulaCnt) {
        m_accumulator = NumberValue(m_accumulator.GetDouble() + value.GetDouble());
        return;
    }
    if (!m_termValid) {
        m_accumulator = value;
    }
}

// The accumulator holds the occurrence count, and only kFormulaAlc turns it into a share when
// storing: 4 occurrences store 0.25. The count is put back afterwards because the share must not
// be inverted again at the next position.
void CFunCnt::StoreResult(int32_t node)
{
    const XVariant saved = m_accumulator;
    if (m_subCode == kFormulaAlc && m_accumulator.Kind() == kVarInt &&
        m_accumulator.GetInt() != 0) {
        m_accumulator = NumberValue(1.0 / m_accumulator.GetInt());
    }
    CFun::StoreResult(node);
    m_accumulator = saved;
}

// ---- CFunRef ----

CFunRef::CFunRef(CFormulaRun& run, XChFieldDef* field, const CFormula6& formula, int32_t subCode)
    : CFun(run, field, formula), m_subCode(subCode)
{
}

// An invalid term has been cleared by EvaluateTerm, so the accumulator becomes empty and does not
// keep an earlier value.
void CFunRef::Reset(int32_t node)
{
    EvaluateTerm(node);
    m_accumulator = m_termValue;
}

void CFunRef::Accumulate(int32_t node)
{
    // The first position whose term is valid gives the value.
    if (!m_termValid) {
        Reset(node);
    }
}

void CFunRef::Merge(const XVariant& value)
{
    if (!m_termValid) {
        m_accumulator = value;
    }
}

// A space is only noted when it is met and written once another character follows. Leading space
// is dropped because nothing has been collected yet, trailing space because nothing follows: "  a
// b " becomes "a b".
void CFunRef::CollapseSpaces(QString& text)
{
    QString collapsed;
    collapsed.reserve(text.size());
    bool pendingSpace = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            pendingSpace = !collapsed.isEmpty();
            continue;
        }
        if (pendingSpace) {
            collapsed.append(QLatin1Char(' '));
            pendingSpace = false;
        }
        collapsed.append(c);
    }
    text = std::move(collapsed);
}

// Gathering keeps the raw value, and the function's own conversion happens only here. The raw
// value is restored at the end; otherwise a length or a day number would be converted again at the
// next position.
void CFunRef::StoreResult(int32_t node)
{
    const XVariant saved = m_accumulator;
    XVariant& value = m_accumulator;
    switch (m_subCode) {
        case kFormulaSlt:
        case kFormulaSmd:
        case kFormulaSrt:
            if (value.Kind() != kVarText) {
                value.SetString(QString());
            }
            break;
        case kFormulaLen:
            // QString counts UTF-16 code units, so a character outside the basic plane adds 2.
            // Anything that is not text has length 0.
            value = NumberValue(value.Kind() == kVarText ? static_cast<double>(value.Text().size())
                                                         : 0.0);
            break;
        case kFormulaUpr:
        case kFormulaLwr:
        case kFormulaTrm: {
            // Letter case and white space as UTF-16 knows them, whatever the text's script.
            QString text = value.Kind() == kVarText ? value.Text() : QString();
            if (m_subCode == kFormulaUpr) {
                text = text.toUpper();
            } else if (m_subCode == kFormulaLwr) {
                text = text.toLower();
            } else {
                CollapseSpaces(text);
            }
            value.SetString(text);
            break;
        }
        case kFormulaDay:
        case kFormulaMon:
        case kFormulaYer:
            // A date gives its calendar part, while a span gives its whole length in days, months
            // or years: a floating span of 2 years yields 24 for kFormulaMon. Today matters only
            // for floating spans, since an anchored one is measured from its own start. Other
            // kinds, empty ones included, stay as they are.
            if (value.Kind() == kVarDate) {
                const double date = value.GetDouble();
                const int part = m_subCode == kFormulaDay   ? DayOfDate(date)
                                 : m_subCode == kFormulaMon ? MonthOfDate(date)
                                                            : YearOfDate(date);
                value = NumberValue(part);
            } else if (value.Kind() == kVarDateSpan) {
                const SDateSpan span = value.GetDateSpan();
                const double today = m_run.Today();
                value = NumberValue(m_subCode == kFormulaDay   ? SpanDays(span, today)
                                    : m_subCode == kFormulaMon ? SpanMonths(span, today)
                                                               : SpanYears(span, today));
            }
            break;
        case kFormulaMap: {
            XVariant mapped;
            // Looks up the untouched value; without a map or a match, the position gets an empty
            // value and not the source.
            if (m_formula.maps && m_formula.maps->Lookup(saved, mapped, true)) {
                value = std::move(mapped);
            } else {
                value.Clear();
            }
            break;
        }
        default:
            break;
    }
    CFun::StoreResult(node);
    m_accumulator = saved;
}

// ---- CFunHit and the numeric aggregates ----

CFunHit::CFunHit(CFormulaRun& run, XChFieldDef* field, const CFormula6& formula)
    : CFun(run, field, formula)
{
    // The type of the formula's own field, not that of its operands, decides whether Finish makes
    // a number or an amount.
    XPtr<XChFieldDef> own;
    if (run.Project()) {
        run.Project()->FindFieldDef(m_fieldId, own);
    }
    if (own) {
        m_valueKind = FieldTypeToValueKind(own->GetBaseType());
    }
}

bool CFunHit::GetResetValue(XVariant& out) const
{
    out = MakeAccumulator(kAccNone, InitialValue());
    return false;
}

void CFunHit::Reset(int32_t node)
{
    m_accumulator = MakeAccumulator(kAccNone, InitialValue());
    if (node != kNoNode) {
        Accumulate(node);
    }
}

// An error sticks: once one value fails, later ones cannot bring back a number that would look
// complete. The rest goes to AddNumber, in which the aggregates differ.
void CFunHit::Merge(const XVariant& value)
{
    if (StateOf(m_accumulator) == kAccError) {
        return;
    }
    if (StateOf(value) == kAccError) {
        m_accumulator = value;
        return;
    }
    AddNumber(value);
}

// Converts the term through AssignTermValue before merging, which is where CFunCmp turns a value
// into a count. An invalid term adds nothing, not even a zero.
void CFunHit::Accumulate(int32_t node)
{
    if (EvaluateTerm(node)) {
        XVariant value;
        AssignTermValue(m_termValue, value);
        Merge(value);
    }
}

// Turns the accumulator into a storable value. No value becomes empty; an error or a number beyond
// the limit becomes kOverflowNumber or, for money, kEmptyMoney. Any other kind leaves the
// accumulator unchanged.
void CFunHit::FinishAs(int32_t valueKind)
{
    const int32_t state = StateOf(m_accumulator);
    const double value = m_accumulator.GetFirst();
    if (valueKind == kVarNumber) {
        if (state == kAccError) {
            m_accumulator = NumberValue(kOverflowNumber);
        } else if (state == kAccNone) {
            m_accumulator.Clear();
        } else {
            m_accumulator =
                NumberValue(std::fabs(value) <= kLargestNumber ? value : kOverflowNumber);
        }
    } else if (valueKind == kVarAmount) {
        if (state == kAccError) {
            m_accumulator = XVariant::InitAmount(kEmptyMoney);
        } else if (state == kAccNone) {
            m_accumulator.Clear();
        } else {
            m_accumulator = std::fabs(value) <= kLargestMoney ? MoneyFromNumber(value)
                                                              : XVariant::InitAmount(kEmptyMoney);
        }
    }
}

void CFunHit::Finish(int32_t /*node*/)
{
    FinishAs(m_valueKind);
}

// Finish may divide or replace the accumulator, as the average does, so it is restored after
// storing. Merging 30 from 3 values needs the 30, not the average of 10.
void CFunHit::StoreResult(int32_t node)
{
    const XVariant saved = m_accumulator;
    Finish(node);
    CFun::StoreResult(node);
    m_accumulator = saved;
}

void CFunEqs::AddNumber(const XVariant& value)
{
    // Replaces instead of adding, so the last value merged stands, even when that one is "no
    // value".
    m_accumulator = MakeAccumulator(StateOf(value), value.GetFirst(), m_accumulator.GetSecond());
}

CFunSum::CFunSum(CFormulaRun& run, XChFieldDef* field, const CFormula6& formula,
                 bool forceSkipEmpty)
    : CFunHit(run, field, formula)
{
    if (forceSkipEmpty) {
        m_skipEmpty = true;
    }
}

void CFunSum::AddNumber(const XVariant& value)
{
    // The states add up along with the numbers, so the state ends as the number of values, which
    // the average divides by.
    m_accumulator =
        MakeAccumulator(StateOf(m_accumulator) + StateOf(value),
                        m_accumulator.GetFirst() + value.GetFirst(), m_accumulator.GetSecond());
}

void CFunAvg::Finish(int32_t node)
{
    const int32_t count = StateOf(m_accumulator);
    // Without values or after an error the state is no usable divisor; FinishAs then stores an
    // empty value or the error form.
    if (count > 0) {
        m_accumulator =
            MakeAccumulator(count, m_accumulator.GetFirst() / count, m_accumulator.GetSecond());
    }
    CFunHit::Finish(node);
}

void CFunFot::Finish(int32_t node)
{
    // The gathered total is set aside because Reset reuses m_accumulator to compute the position's
    // own value. An own value of 25 in a total of 100 gives 0.25; a total of 0 gives no finite
    // share and ends as an error. The share is a plain number whatever the field's type, hence
    // FinishAs with kVarNumber.
    const XVariant total = m_accumulator;
    Reset(node);
    const int32_t own = StateOf(m_accumulator);
    const int32_t all = StateOf(total);
    // The position's own value decides first, then the total; a state above 0 counts values.
    const int32_t decisive = own == kAccError || own == kAccNone ? own : all;
    if (decisive == kAccError || decisive == kAccNone) {
        m_accumulator = MakeAccumulator(decisive, 0);
    } else {
        const double share = m_accumulator.GetFirst() / total.GetFirst();
        m_accumulator = std::isfinite(share) ? MakeAccumulator(kAccValue, share)
                                             : MakeAccumulator(kAccError, 0);
    }
    FinishAs(kVarNumber);
}

// Takes single values: the state counts them, the first double sums them and the second sums their
// squares.
void CFunVar::AddNumber(const XVariant& value)
{
    const double number = value.GetFirst();
    m_accumulator =
        MakeAccumulator(StateOf(m_accumulator) + StateOf(value), m_accumulator.GetFirst() + number,
                        m_accumulator.GetSecond() + number * number);
}

// Joins two accumulators, where AddNumber would go wrong. The values 2 and 3 are held as sum 5 and
// squares 13; AddNumber would square the 5 and add 25.
void CFunVar::Add(const XVariant& value)
{
    if (StateOf(m_accumulator) == kAccError) {
        return;
    }
    if (StateOf(value) == kAccError) {
        m_accumulator = value;
        return;
    }
    m_accumulator = MakeAccumulator(StateOf(m_accumulator) + StateOf(value),
                                    m_accumulator.GetFirst() + value.GetFirst(),
                                    m_accumulator.GetSecond() + value.GetSecond());
}

void CFunVar::Finish(int32_t /*node*/)
{
    const int32_t count = StateOf(m_accumulator);
    if (count == kAccError) {
        // Stored as it is: the field value takes it as no value.
        return;
    }
    // The spread of fewer than two values is undefined, and n - 1 would make the divisor 0; the
    // result stays empty.
    if (count == 0 || count == 1) {
        m_accumulator.Clear();
        return;
    }
    const double n = count;
    const double sum = m_accumulator.GetFirst();
    const double squares = m_accumulator.GetSecond();
    // The sample variance from the sums: 2, 4 and 6 give n = 3, sum 12 and squares 56, so (168 -
    // 144) / 6 = 4 and a standard deviation of 2.
    double variance = (n * squares - sum * sum) / (n * (n - 1));
    // Equal values can leave a rounding error just below zero; the spread is none.
    if (variance < 0 && variance >= -kVarianceTolerance * std::max(1.0, squares / (n - 1))) {
        variance = 0;
    }
    double result = m_isStd ? std::sqrt(variance) : variance;
    m_accumulator =
        std::isfinite(result) ? MakeAccumulator(kAccValue, result) : MakeAccumulator(kAccError, 0);
    FinishAs(kVarNumber);
}

CFunCmp::CFunCmp(CFormulaRun& run, XChFieldDef* field, const CFormula6& formula)
    : CFunHit(run, field, formula)
{
    // Zeros are judged in AssignTermValue, which leaves them out of the count whatever the
    // formula's skip option says.
    m_skipZero = false;
}

void CFunCmp::AssignTermValue(const XVariant& source, XVariant& target) const
{
    // An error counts; a value counts unless it is zero.
    const int32_t state = StateOf(source);
    const bool counts =
        state == kAccError || (state == kAccValue && std::fabs(source.GetFirst()) >= kZeroLimit);
    target = MakeAccumulator(counts ? 1 : 0, 0);
}

void CFunCmp::AddNumber(const XVariant& value)
{
    m_accumulator = MakeAccumulator(StateOf(m_accumulator) + StateOf(value), 0);
}

void CFunCmp::Finish(int32_t /*node*/)
{
    // The state itself is the result, so a position without counted values gets 0 and not an empty
    // value.
    m_accumulator = NumberValue(StateOf(m_accumulator));
}

CFunMax::CFunMax(CFormulaRun& run, XChFieldDef* field, const CFormula6& formula, bool isMinimum)
    : CFunHit(run, field, formula), m_isMinimum(isMinimum)
{
    // An empty value must not take part: it would stand for the extreme starting number and be
    // stored as if a field held it.
    m_skipEmpty = true;
}

// The starting number loses against any value it is compared with, so the first real one replaces
// it.
double CFunMax::InitialValue() const
{
    return m_isMinimum ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest();
}

void CFunMax::AddNumber(const XVariant& value)
{
    // Two sides without a value must stay without one, or the starting number would become the
    // result. If only one side has none, its number is the starting one and the comparison picks
    // the other.
    if (StateOf(m_accumulator) == kAccNone && StateOf(value) == kAccNone) {
        return;
    }
    const double a = m_accumulator.GetFirst();
    const double b = value.GetFirst();
    m_accumulator = MakeAccumulator(kAccValue, m_isMinimum ? std::min(a, b) : std::max(a, b));
}

CFunPrd::CFunPrd(CFormulaRun& run, XChFieldDef* field, const CFormula6& formula)
    : CFunHit(run, field, formula)
{
    m_skipEmpty = true;
}

bool CFunPrd::GetResetValue(XVariant& out) const
{
    CFunHit::GetResetValue(out);
    return true;
}

void CFunPrd::AddNumber(const XVariant& value)
{
    // Multiplies the numbers but still adds the states: 2, 3 and 4 end as 24 with a state of 3.
    m_accumulator = MakeAccumulator(StateOf(m_accumulator) + StateOf(value),
                                    m_accumulator.GetFirst() * value.GetFirst());
}

// The caller owns the object and runs it. Only the counting and per-position classes take subCode,
// which tells them the function they stand for: a text length runs as kFormulaRef with
// kFormulaLen. An unknown function code gives the class that produces empty values, not a null
// pointer, so FunctionFor's result can be run without a check.
std::unique_ptr<CFun> MakeFormulaFunction(CFormulaRun& run, XChFieldDef* field,
                                          const CFormula6& formula, int32_t function,
                                          int32_t subCode)
{
    switch (function) {
        case kFormulaSum:
            return std::make_unique<CFunSum>(run, field, formula, true);
        case kFormulaAvg:
            return std::make_unique<CFunAvg>(run, field, formula);
        case kFormulaMax:
            return std::make_unique<CFunMax>(run, field, formula, false);
        case kFormulaMin:
            return std::make_unique<CFunMin>(run, field, formula);
        case kFormulaPrd:
            return std::make_unique<CFunPrd>(run, field, formula);
        case kFormulaVar:
            return std::make_unique<CFunVar>(run, field, formula, false);
        case kFormulaStd:
            return std::make_unique<CFunStd>(run, field, formula);
        case kFormulaCmp:
            return std::make_unique<CFunCmp>(run, field, formula);
        case kFormulaFot:
            return std::make_unique<CFunFot>(run, field, formula);
        case kFormulaEqs:
            return std::make_unique<CFunEqs>(run, field, formula);
        case kFormulaCnt:
            return std::make_unique<CFunCnt>(run, field, formula, subCode);
        case kFormulaRef:
            return std::make_unique<CFunRef>(run, field, formula, subCode);
        default:
            return std::make_unique<CFunNof>(run, field, formula);
    }
}

}  // namespace ywx::formulas

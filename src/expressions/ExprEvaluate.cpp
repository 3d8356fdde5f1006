// Evaluation of expression nodes over a count context.
#include <QString>
#include <cmath>
#include <limits>

#include "util/XLocaleInfo.h"
#include "core/XIterator.h"
#include "definitions/XChConstant.h"
#include "expressions/ExprEvaluation.h"
#include "expressions/ExprFunctions.h"
#include "expressions/ExprNodes.h"
#include "expressions/ExprSupport.h"
#include "expressions/ICountContext.h"

namespace expression {

namespace {
// Currency amounts are integer counts of ten-thousandths, so 25000 stands for 2.5. This constant
// and kCurrencyScale are the same factor for double and integer arithmetic and must change
// together.
constexpr double kUnitsPerCurrency = 10000.0;
constexpr int64_t kCurrencyScale = 10000;
constexpr int32_t kNoFlag = 0;

[[noreturn]] void ThrowWrongKind()
{
    throw CExprCountExcept(CExprCountExcept::kWrongKind);
}

ywx::XLocaleInfo* LocaleOf(ICountContext* context)
{
    return context ? context->GetTextConverter() : nullptr;
}

CTextOptions OptionsOf(ICountContext* context)
{
    CTextOptions options;
    if (context) {
        options.matchCase = context->GetMatchCase();
        options.wholeWord = context->GetWholeWord();
    }
    return options;
}

QString NameForm(const QString& text, ywx::XLocaleInfo* locale)
{
    if (!locale) {
        return text;
    }
    QString out;
    locale->FormatPersonName(out, text, kCompareNameFormat);
    return out;
}

void ToTextValue(ywx::XVariant& value, ICountContext* context)
{
    QString text;
    ValueToText(value, text, LocaleOf(context), false);
    value.SetString(text);
}

// Takes only the sign of a three-way comparison, which lets texts, numbers, amounts and dates
// share one table of operators. LIKE, NOT LIKE, CONTAINS and arithmetic codes raise an error here.
bool CompareOrdered(int32_t code, int sign)
{
    switch (code) {
        case kOpEqual:
            return sign == 0;
        case kOpNotEqual:
            return sign != 0;
        case kOpLessEqual:
            return sign <= 0;
        case kOpLess:
            return sign < 0;
        case kOpGreaterEqual:
            return sign >= 0;
        case kOpGreater:
            return sign > 0;
        default:
            ThrowWrongKind();
    }
}

template <class T>
int SignOf(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool IsOrderedComparison(int32_t code)
{
    return code >= kOpEqual && code <= kOpGreater;
}

// The range test must come before the cast, which would otherwise drop the high bits. Sums and
// products of two 64-bit values fit in 128 bits, so the argument itself cannot have overflowed.
int64_t CheckedCurrency(__int128 value)
{
    if (value < std::numeric_limits<int64_t>::min() ||
        value > std::numeric_limits<int64_t>::max()) {
        ThrowWrongKind();
    }
    return static_cast<int64_t>(value);
}

void EvaluateCurrency(int64_t l, int64_t r, int32_t code, ywx::XVariant& out)
{
    if (IsOrderedComparison(code)) {
        out = ywx::XVariant::InitBool(CompareOrdered(code, SignOf(l, r)));
        return;
    }
    // Sums and products are exact; a result outside 64 bits is an error, never a wrapped value.
    const __int128 wl = l;
    const __int128 wr = r;
    switch (code) {
        case kOpPlus:
            out = ywx::XVariant::InitAmount(CheckedCurrency(wl + wr));
            return;
        case kOpMinus:
            out = ywx::XVariant::InitAmount(CheckedCurrency(wl - wr));
            return;
        case kOpMultiply:
            // Both factors carry the scale, so the product carries it twice and is divided once:
            // 1.5 times 2.5 is 15000 * 25000 / 10000 = 37500, which is 3.75. Digits past the
            // fourth decimal are cut off, not rounded.
            out = ywx::XVariant::InitAmount(CheckedCurrency(wl * wr / kCurrencyScale));
            return;
        case kOpDivide:
            // The scales cancel, so the quotient is a plain number and not an amount: 50000 /
            // 20000 gives 2.5. Dividing as doubles also lets a zero divisor pass without the trap
            // of an integer division.
            out = ywx::XVariant::InitTypedDouble(static_cast<double>(l) / static_cast<double>(r),
                                                 ywx::kVarNumber);
            return;
        default:
            ThrowWrongKind();
    }
}

void EvaluateNumber(double l, double r, int32_t code, ywx::XVariant& out)
{
    if (IsOrderedComparison(code)) {
        out = ywx::XVariant::InitBool(CompareOrdered(code, SignOf(l, r)));
        return;
    }
    double result = 0;
    switch (code) {
        case kOpPlus:
            result = l + r;
            break;
        case kOpMinus:
            result = l - r;
            break;
        case kOpMultiply:
            result = l * r;
            break;
        case kOpDivide:
            result = l / r;  // infinite or not-a-number for a zero divisor, no error
            break;
        default:
            ThrowWrongKind();
    }
    out = ywx::XVariant::InitTypedDouble(result, ywx::kVarNumber);
}

// Evaluates a boolean operand of NOT, AND or OR.
bool EvaluateBoolean(IExprNode* node, ICountContext* context, ywx::XVariant& value)
{
    if (!node) {
        ThrowWrongKind();
    }
    node->Evaluate(context, value);
    // No other kind is taken as a truth value: a number or an empty value raises the error. The
    // value stays in the caller's variant, which CExprLogNode uses as its result.
    if (value.Kind() != ywx::kVarBool) {
        ThrowWrongKind();
    }
    return value.GetBool();
}

ICountContext* RequireContext(ICountContext* context)
{
    if (!context) {
        ThrowWrongKind();
    }
    return context;
}
}  // namespace

// Operand rules.

bool SetZeroValue(ywx::XVariant& value, int32_t tag)
{
    switch (tag) {
        case ywx::kVarPair:
            value.SetPair(-1, -1);
            return true;
        case ywx::kVarText:
            value.SetString(QString());
            return true;
        case ywx::kVarBool:
            value.SetBool(false);
            return true;
        case ywx::kVarInt:
            value.AssignInt(0);
            return true;
        case ywx::kVarAmount:
            value = ywx::XVariant::InitAmount(0);
            return true;
        case ywx::kVarNumber:
            value = ywx::XVariant::InitTypedDouble(0.0, ywx::kVarNumber);
            return true;
        default:
            return false;
    }
}

bool UnifyOperands(ywx::XVariant& left, ywx::XVariant& right, ICountContext*)
{
    if (left.Kind() == right.Kind()) {
        // Two empty values become two number zeros, so that comparing them for equality gives true
        // and adding them gives 0.
        if (left.Kind() == ywx::kVarEmpty) {
            left = ywx::XVariant::InitTypedDouble(0.0, ywx::kVarNumber);
            right = ywx::XVariant::InitTypedDouble(0.0, ywx::kVarNumber);
        }
        return true;
    }
    if (left.Kind() == ywx::kVarEmpty) {
        return SetZeroValue(left, right.Kind());
    }
    if (right.Kind() == ywx::kVarEmpty) {
        return SetZeroValue(right, left.Kind());
    }
    // Only amounts are converted, so an amount of 25000 meets a number as 2.5. An amount against a
    // text still ends in false, but has by then become a number, so callers must not rely on the
    // operands after a failure.
    for (ywx::XVariant* value : {&left, &right}) {
        if (value->Kind() == ywx::kVarAmount) {
            *value = ywx::XVariant::InitTypedDouble(
                static_cast<double>(value->GetAmount()) / kUnitsPerCurrency, ywx::kVarNumber);
        }
    }
    return left.Kind() == right.Kind();
}

// Text comparison.

bool IsNonWordChar(QChar c)
{
    // Digits count as non-word characters, so a whole-word search for "tax" finds it in "tax2" but
    // not in "taxes".
    return !c.isLetter() && c != QLatin1Char('_');
}

qsizetype FindText(const QString& text, const QString& part, qsizetype from, bool matchCase)
{
    // An empty text has no position to try, so CONTAINS is false on it even for an empty part. The
    // test also ends the search loop in TextCompare once pos + 1 passes the last character.
    if (from < 0 || from >= text.size()) {
        return -1;
    }
    return text.indexOf(part, from, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

bool TextCompare(const QString& left, const QString& right, int32_t code,
                 const CTextOptions& options)
{
    const Qt::CaseSensitivity cs = options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    switch (code) {
        case kOpEqual:
        case kOpNotEqual:
        case kOpLessEqual:
        case kOpLess:
        case kOpGreaterEqual:
        case kOpGreater: {
            const int c = QString::compare(left, right, cs);
            return CompareOrdered(code, c < 0 ? -1 : (c > 0 ? 1 : 0));
        }
        case kOpLike:
            return LikeMatch(left, right, options.matchCase);
        case kOpNotLike:
            return !LikeMatch(left, right, options.matchCase);
        case kOpContains: {
            // A hit that fails the whole-word test does not end the search. Looking for "car" in
            // "cartoon car", the hit at 0 is followed by "t" and rejected, the search resumes at
            // 1, and the hit at 8 ends with the text and is accepted. Going on by one character
            // also finds overlapping hits.
            const qsizetype n = right.size();
            for (qsizetype pos = FindText(left, right, 0, options.matchCase); pos >= 0;
                 pos = FindText(left, right, pos + 1, options.matchCase)) {
                if (!options.wholeWord) {
                    return true;
                }
                const bool startsWord = pos == 0 || IsNonWordChar(left.at(pos - 1));
                // The end of the text counts as a non-word character.
                const bool endsWord = pos + n >= left.size() || IsNonWordChar(left.at(pos + n));
                if (startsWord && endsWord) {
                    return true;
                }
            }
            return false;
        }
        default:
            throw CExprGeneralError();
    }
}

void CompareAnyField(ICountContext* context, const ywx::XVariant& right, int32_t code,
                     ywx::XVariant& out)
{
    if (!IsComparisonOp(code) || right.Kind() != ywx::kVarText || !context) {
        ThrowWrongKind();
    }
    ywx::XPtr<ywx::XIterator> fields;
    if (!context->GetAnyFieldFields(fields) || !fields) {
        ThrowWrongKind();
    }
    const CTextOptions options = OptionsOf(context);
    const QString& pattern = right.Text();
    QString namePattern;
    bool haveNamePattern = false;
    // One matching field is enough, also for the negative operators: with fields "Smith" and
    // "Jones", not equal to "Smith" is true because of "Jones". With no fields the result is
    // false.
    for (;;) {
        // The iterator stores into an empty pointer.
        ywx::XPtr<ywx::XObj> field;
        if (!fields->Next(field)) {
            break;
        }
        ywx::XVariant value;
        context->GetCheckedFieldValue(field.Get(), value, kNoFlag);
        // A value that is no text is compared as an empty text.
        QString text = value.Kind() == ywx::kVarText ? value.Text() : QString();
        const QString* p = &pattern;
        // A name field needs both sides in name form. The pattern's form is made at the first such
        // field and reused, while the original pattern stays for the other fields. CONTAINS
        // searches the text as the field gives it.
        if (code != kOpContains && GetFieldTypeOf(field.Get()) == kFieldTypeName) {
            if (!haveNamePattern) {
                namePattern = NameForm(pattern, LocaleOf(context));
                haveNamePattern = true;
            }
            text = NameForm(text, LocaleOf(context));
            p = &namePattern;
        }
        if (TextCompare(text, *p, code, options)) {
            out = ywx::XVariant::InitBool(true);
            return;
        }
    }
    out = ywx::XVariant::InitBool(false);
}

// Node evaluation.

void CExprConstNode::Evaluate(ICountContext* context, ywx::XVariant& out)
{
    out = m_value;
    if (m_asText) {
        ToTextValue(out, context);
    }
}

void CExprValueNode::Evaluate(ICountContext* context, ywx::XVariant& out)
{
    RequireContext(context);
    out.Clear();
    if (m_asText) {
        context->GetCheckedFieldValue(m_field.Get(), out, kNoFlag);
    } else {
        context->GetFieldValue(m_field.Get(), out, kNoFlag);
    }
}

void CExprVarNode::Evaluate(ICountContext* context, ywx::XVariant& out)
{
    // A constant supplies its value itself and needs no context; any other variable is looked up
    // by name, and a missing context counts as an unknown variable.
    if (m_constant) {
        m_constant->GetConstantValue(out);
        return;
    }
    out.Clear();
    if (!context || !context->GetVariable(GetName(), out)) {
        throw CExprCountExcept(CExprCountExcept::kUnknownVariable);
    }
}

void CExprLevelNode::Evaluate(ICountContext* context, ywx::XVariant& out)
{
    RequireContext(context);
    // Given as a number because UnifyOperands does not bring an integer and a number together, so
    // an integer could not be compared with a numeric constant.
    out = ywx::XVariant::InitTypedDouble(context->GetLevel(), ywx::kVarNumber);
}

void CExprAnyFieldNode::Evaluate(ICountContext*, ywx::XVariant&)
{
    // ANYFIELD has a value only as the left side of a comparison, which the comparison handles.
}

void CExprIsHiddenNode::Evaluate(ICountContext* context, ywx::XVariant& out)
{
    switch (m_test) {
        case kIsHidden:
            out = ywx::XVariant::InitBool(RequireContext(context)->IsFieldHidden(m_field.Get()));
            return;
        case kIsNotHidden:
            out = ywx::XVariant::InitBool(!RequireContext(context)->IsFieldHidden(m_field.Get()));
            return;
        case kIsEmpty:
            out = ywx::XVariant::InitBool(RequireContext(context)->IsFieldEmpty(m_field.Get()));
            return;
        case kIsNotEmpty:
            out = ywx::XVariant::InitBool(!RequireContext(context)->IsFieldEmpty(m_field.Get()));
            return;
        default:
            return;
    }
}

void CExprIsCountExcludedNode::Evaluate(ICountContext* context, ywx::XVariant& out)
{
    // The test concerns the current object, not the field.
    out = ywx::XVariant::InitBool(m_field && context && context->IsCountExcluded());
}

void CExprIsCalculateExcludedNode::Evaluate(ICountContext* context, ywx::XVariant& out)
{
    out =
        ywx::XVariant::InitBool(m_field && context && context->IsCalculateExcluded(m_field.Get()));
}

void CExprNotNode::Evaluate(ICountContext* context, ywx::XVariant& out)
{
    // The scope lives until the operand has been evaluated, so it spans the nodes below, and the
    // check runs before going deeper.
    const CDepthScope depth;
    depth.ThrowIfExceeded();
    const bool value = EvaluateBoolean(m_operand.Get(), context, out);
    out = ywx::XVariant::InitBool(!value);
}

void CExprLogNode::Evaluate(ICountContext* context, ywx::XVariant& out)
{
    const CDepthScope depth;
    depth.ThrowIfExceeded();
    ywx::XVariant left;
    const bool l = EvaluateBoolean(m_left.Get(), context, left);
    // The left side decides alone where it can; the right side is then not evaluated.
    if (l != IsAnd()) {
        // Reached for false AND and for true OR, where the result equals the left value.
        out = ywx::XVariant::InitBool(l);
        return;
    }
    // Here the left side is true for AND or false for OR, so the result is the right side's value,
    // which EvaluateBoolean leaves in out.
    EvaluateBoolean(m_right.Get(), context, out);
}

void CExprDotNode::Evaluate(ICountContext* context, ywx::XVariant& out)
{
    const CDepthScope depth;
    depth.ThrowIfExceeded();
    if (!m_left || !m_right) {
        ThrowWrongKind();
    }
    // The left value must be an object that is itself a count context, because the right side is
    // evaluated in that object and not in the outer context.
    ywx::XVariant left;
    m_left->Evaluate(context, left);
    if (left.Kind() != ywx::kVarObject) {
        ThrowWrongKind();
    }
    // Held while the right side is evaluated in it.
    const auto inner = ywx::XPtr<ICountContext>::Cast(left.GetObject());
    if (!inner) {
        ThrowWrongKind();
    }
    m_right->Evaluate(inner.Get(), out);
}

void CExprToTextNode::Evaluate(ICountContext* context, ywx::XVariant& out)
{
    const CDepthScope depth;
    depth.ThrowIfExceeded();
    if (!m_operand) {
        ThrowWrongKind();
    }
    m_operand->Evaluate(context, out);
    ToTextValue(out, context);
}

void CExprBinaryNode::Evaluate(ICountContext* context, ywx::XVariant& out)
{
    // The catch at the end replaces errors from below, so an unknown variable or a general error
    // from TextCompare leaves a binary node as kWrongKind. Callers cannot get the original code
    // through this node.
    try {
        const CDepthScope depth;
        depth.ThrowIfExceeded();
        if (!m_left || !m_right) {
            ThrowWrongKind();
        }
        ywx::XVariant right;
        // The right side comes first because ANYFIELD on the left has no value to evaluate:
        // CompareAnyField needs only the right value, which it tests field by field.
        m_right->Evaluate(context, right);
        if (m_left->GetNodeKind() == kNodeAnyField) {
            CompareAnyField(context, right, m_code, out);
            return;
        }
        ywx::XVariant left;
        m_left->Evaluate(context, left);
        // An empty value against a date fails here, since SetZeroValue has no zero for dates.
        if (!UnifyOperands(left, right, context) || left.Kind() != right.Kind()) {
            ThrowWrongKind();
        }
        switch (left.Kind()) {
            case ywx::kVarText: {
                if (m_code == kOpPlus) {
                    out.SetString(left.Text() + right.Text());
                    return;
                }
                // Person's names compare in their name form, except when searched in or joined.
                if (m_code != kOpContains && (m_left->GetValueType(nullptr) == kKindNameText ||
                                              m_right->GetValueType(nullptr) == kKindNameText)) {
                    // One name operand is enough to bring both sides into name form, so that a
                    // plain text on the other side is compared in the same order of name parts.
                    ywx::XLocaleInfo* locale = LocaleOf(context);
                    left.SetString(NameForm(left.Text(), locale));
                    right.SetString(NameForm(right.Text(), locale));
                }
                out = ywx::XVariant::InitBool(
                    TextCompare(left.Text(), right.Text(), m_code, OptionsOf(context)));
                return;
            }
            case ywx::kVarDate: {
                if (!IsOrderedComparison(m_code)) {
                    ThrowWrongKind();
                }
                // Only the day counts: dates that differ in their time of day are equal. The
                // whole part is the day also before 30 December 1899, where the time of day
                // is subtracted from it.
                const double l = std::trunc(left.GetDouble());
                // For example 45000.25 and 45000.75 both give 45000, and -1.25 and -1.75 both give
                // -1, where rounding down would give -2.
                const double r = std::trunc(right.GetDouble());
                out = ywx::XVariant::InitBool(CompareOrdered(m_code, SignOf(l, r)));
                return;
            }
            case ywx::kVarNumber:
                EvaluateNumber(left.GetDouble(), right.GetDouble(), m_code, out);
                return;
            case ywx::kVarAmount:
                EvaluateCurrency(left.GetAmount(), right.GetAmount(), m_code, out);
                return;
            case ywx::kVarBool:
                // Truth values compare for equality only.
                if (m_code != kOpEqual && m_code != kOpNotEqual) {
                    ThrowWrongKind();
                }
                // Equality of the sides is compared with what the operator asks for: true and
                // false under not-equal gives false == false, so the result is true.
                out = ywx::XVariant::InitBool((left.GetBool() == right.GetBool()) ==
                                              (m_code == kOpEqual));
                return;
            // Two values of the same kind can still end here, such as two integers or two objects,
            // for which no operator is defined.
            default:
                ThrowWrongKind();
        }
    } catch (...) {
        // Whatever went wrong below this node, the node reports one evaluation error.
        throw CExprCountExcept(CExprCountExcept::kWrongKind);
    }
}

}  // namespace expression

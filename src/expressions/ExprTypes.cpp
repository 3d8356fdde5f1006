// Type checking, conversion, re-typing and negation of expression trees.
#include <algorithm>

#include "expressions/ExprFunctions.h"
#include "expressions/ExprNodes.h"
#include "expressions/ExprSupport.h"

namespace expression {

namespace {
bool IsTextKind(int32_t kind)
{
    return kind == kKindText || kind == kKindNameText;
}

// A missing operand has no kind, so the Retype methods treat it like an operand that lost its
// kind.
int32_t KindOf(const XExprPtr& node, ITypeHolder* holder)
{
    return node ? node->GetValueType(holder) : kKindNone;
}

// The node writes its replacement into a separate pointer, which may be the node itself, one of
// its operands or a new constant. The operand keeps the old node alive until its own method has
// returned.
void RetypeOperand(XExprPtr& operand, ITypeHolder* holder)
{
    if (!operand) {
        return;
    }
    XExprPtr result;
    operand->Retype(result, holder);
    operand = std::move(result);
}

void NormalizeOperand(XExprPtr& operand, bool negate)
{
    if (!operand) {
        return;
    }
    XExprPtr result;
    operand->Normalize(result, negate);
    operand = std::move(result);
}

// Replaces the operand by its conversion when the conversion gives a node.
void ConvertOperand(XExprPtr& operand, int32_t kind, ITypeHolder* holder)
{
    XExprPtr converted = ConvertTo(operand.Get(), kind, holder);
    if (converted) {
        operand = std::move(converted);
    }
}

int32_t CheckOperand(const XExprPtr& operand, ITypeHolder* holder, int32_t& kind)
{
    // A missing operand makes the whole check invalid; the kind is set first so that the caller
    // never sees an old one.
    kind = kKindNone;
    return operand ? operand->CheckTypes(holder, kind) : kTypesInvalid;
}

// The status of a boolean operand of NOT, AND or OR.
int32_t CheckBooleanOperand(const XExprPtr& operand, ITypeHolder* holder)
{
    int32_t kind = kKindNone;
    const int32_t status = CheckOperand(operand, holder, kind);
    if (status == kTypesInvalid || kind == kKindBoolean) {
        return status;
    }
    // An operand that is valid but not boolean needs at least a conversion, so its own status is
    // replaced here.
    return CanConvertTo(operand.Get(), kKindBoolean, holder) ? kTypesNeedConversion : kTypesInvalid;
}

XExprPtr MakeConstant(const ywx::XVariant& value)
{
    return XExprPtr(new CExprConstNode(value, false));
}

// Gives the operator that is true exactly when the given one is false: a < b becomes a >= b. Codes
// without an opposite come back unchanged, so the caller must handle kOpContains itself.
int32_t NegatedCode(int32_t code)
{
    switch (code) {
        case kOpEqual:
            return kOpNotEqual;
        case kOpNotEqual:
            return kOpEqual;
        case kOpLess:
            return kOpGreaterEqual;
        case kOpGreater:
            return kOpLessEqual;
        case kOpLessEqual:
            return kOpGreater;
        case kOpGreaterEqual:
            return kOpLess;
        case kOpLike:
            return kOpNotLike;
        case kOpNotLike:
            return kOpLike;
        default:
            return code;
    }
}
}  // namespace

// Constant.

bool CExprConstNode::IsOfType(int32_t kind, ITypeHolder* holder)
{
    // A constant can be shown as text whatever it holds. A text counts as a number only when it
    // parses. The answer has to agree with what CastIfOfType can do.
    if (kind == GetValueType(holder) || IsTextKind(kind)) {
        return true;
    }
    double number = 0;
    return kind == kKindNumber && m_value.Kind() == ywx::kVarText &&
           ParseAmountText(m_value.Text(), number);
}

// Changes the node in place and hands it back; a null out means that the kind cannot be reached.
// Making it text only sets a flag and keeps the value, so a later cast to the value's own kind can
// undo it.
void CExprConstNode::CastIfOfType(XExprPtr& out, int32_t kind, ITypeHolder* holder)
{
    out = nullptr;
    if (kind == GetValueType(holder)) {
        out = XExprPtr(this);
        return;
    }
    if (IsTextKind(kind)) {
        m_asText = true;
        out = XExprPtr(this);
        return;
    }
    if (kind == ValueTagToKind(m_value.Kind())) {
        m_asText = false;
        out = XExprPtr(this);
        return;
    }
    double number = 0;
    if (kind == kKindNumber && m_value.Kind() == ywx::kVarText &&
        ParseAmountText(m_value.Text(), number)) {
        // Here the value itself is replaced, so the original text is gone and this step cannot be
        // undone by another cast.
        m_value = ywx::XVariant::InitTypedDouble(number, ywx::kVarNumber);
        m_asText = false;
        out = XExprPtr(this);
    }
}

void CExprConstNode::Normalize(XExprPtr& out, bool negate)
{
    if (negate) {
        // Only a boolean can be negated; for any other constant the negation has no meaning.
        if (m_value.Kind() != ywx::kVarBool) {
            throw CExprGeneralError();
        }
        m_value.SetBool(!m_value.GetBool());
    }
    out = XExprPtr(this);
}

// Field reference.

bool CExprValueNode::IsOfType(int32_t kind, ITypeHolder* holder)
{
    // GetValueType gives the kind that the node yields now, which is text once the text flag is
    // set. GetObjectKind gives the field's own kind, to which the node can return.
    return kind == GetValueType(holder) || IsTextKind(kind) ||
           kind == GetObjectKind(holder, m_field.Get());
}

void CExprValueNode::CastIfOfType(XExprPtr& out, int32_t kind, ITypeHolder* holder)
{
    out = nullptr;
    if (kind == GetValueType(holder)) {
        out = XExprPtr(this);
        return;
    }
    if (IsTextKind(kind) || kind == GetObjectKind(holder, m_field.Get())) {
        // Set for a text kind, cleared when the field goes back to its own kind. The field itself
        // is not touched.
        m_asText = IsTextKind(kind);
        out = XExprPtr(this);
    }
}

int32_t CExprValueNode::CheckTypes(ITypeHolder* holder, int32_t& kind)
{
    // The kind the node yields, so that a field already made text checks as text.
    kind = GetValueType(holder);
    return GetObjectKind(holder, m_field.Get()) == kKindNone ? kTypesInvalid : kTypesValid;
}

void CExprValueNode::Retype(XExprPtr& out, ITypeHolder* holder)
{
    // A field without a kind can no longer be evaluated, so an empty constant takes its place.
    out = GetObjectKind(holder, m_field.Get()) != kKindNone ? XExprPtr(this)
                                                            : MakeConstant(ywx::XVariant());
}

// IS tests. They yield booleans whatever the field's kind; a field without kind makes them
// invalid.

int32_t CExprFieldHolderNode::CheckFieldTest(ITypeHolder* holder, int32_t& kind)
{
    kind = kKindBoolean;
    return GetObjectKind(holder, m_field.Get()) == kKindNone ? kTypesInvalid : kTypesValid;
}

void CExprFieldHolderNode::RetypeFieldTest(XExprPtr& out, ITypeHolder* holder)
{
    // TRUE lets the rest of a condition decide: in an AND, Simplify drops it and keeps the other
    // side. In an OR it settles the result as TRUE.
    out = GetObjectKind(holder, m_field.Get()) != kKindNone
              ? XExprPtr(this)
              : MakeConstant(ywx::XVariant::InitBool(true));
}

int32_t CExprIsHiddenNode::CheckTypes(ITypeHolder* holder, int32_t& kind)
{
    return CheckFieldTest(holder, kind);
}

void CExprIsHiddenNode::Retype(XExprPtr& out, ITypeHolder* holder)
{
    RetypeFieldTest(out, holder);
}

void CExprIsHiddenNode::Normalize(XExprPtr& out, bool negate)
{
    if (negate) {
        // Each test has its opposite, so the negation is absorbed by the code and no NOT node is
        // needed.
        switch (m_test) {
            case kIsHidden:
                m_test = kIsNotHidden;
                break;
            case kIsNotHidden:
                m_test = kIsHidden;
                break;
            case kIsEmpty:
                m_test = kIsNotEmpty;
                break;
            case kIsNotEmpty:
                m_test = kIsEmpty;
                break;
            default:
                break;
        }
    }
    out = XExprPtr(this);
}

int32_t CExprExcludedNode::CheckTypes(ITypeHolder* holder, int32_t& kind)
{
    return CheckFieldTest(holder, kind);
}

void CExprExcludedNode::Retype(XExprPtr& out, ITypeHolder* holder)
{
    RetypeFieldTest(out, holder);
}

void CExprExcludedNode::Normalize(XExprPtr& out, bool negate)
{
    // These tests have no opposite code, so the negation stays visible as a NOT around the node.
    // Normalizing again gives the same shape, because NOT passes the negation down and the node
    // wraps itself anew.
    out = negate ? XExprPtr(new CExprNotNode(this)) : XExprPtr(this);
}

// Variables.

int32_t CExprVarNode::CheckTypes(ITypeHolder* holder, int32_t& kind)
{
    kind = GetValueType(holder);
    // A variable passes the check even when its constant is missing.
    return kTypesValid;
}

void CExprVarNode::Normalize(XExprPtr& out, bool negate)
{
    out = negate ? XExprPtr(new CExprNotNode(this)) : XExprPtr(this);
}

// TEXT.

bool CExprToTextNode::IsOfType(int32_t kind, ITypeHolder* holder)
{
    const CDepthScope depth;
    if (depth.Exceeded()) {
        return false;
    }
    // TEXT can become whatever its operand can become, because CastIfOfType then drops TEXT and
    // uses the operand.
    return kind == kKindText || CanConvertTo(m_operand.Get(), kind, holder);
}

void CExprToTextNode::CastIfOfType(XExprPtr& out, int32_t kind, ITypeHolder* holder)
{
    out = nullptr;
    const CDepthScope depth;
    if (depth.Exceeded()) {
        return;
    }
    if (kind == kKindText) {
        out = XExprPtr(this);
    } else if (KindOf(m_operand, holder) == kind) {
        // The operand alone replaces this node: TEXT around a number, asked for as a number, is
        // just that number.
        out = m_operand;
    } else if (CanConvertTo(m_operand.Get(), kind, holder)) {
        out = ConvertTo(m_operand.Get(), kind, holder);
    }
}

int32_t CExprToTextNode::CheckTypes(ITypeHolder* holder, int32_t& kind)
{
    const CDepthScope depth;
    kind = kKindText;
    if (depth.Exceeded()) {
        return kTypesInvalid;
    }
    int32_t operandKind = kKindNone;
    // Only the operand's validity matters here. Its kind is thrown away, since the result is text
    // in any case.
    return CheckOperand(m_operand, holder, operandKind);
}

void CExprToTextNode::Retype(XExprPtr& out, ITypeHolder* holder)
{
    const CDepthScope depth;
    // Past the depth cap the operand is left as it is. Retype does not raise for depth, unlike
    // Normalize.
    if (!depth.Exceeded()) {
        RetypeOperand(m_operand, holder);
    }
    out = XExprPtr(this);
}

void CExprToTextNode::Normalize(XExprPtr& out, bool negate)
{
    const CDepthScope depth;
    depth.ThrowIfExceeded();
    NormalizeOperand(m_operand, negate);
    out = XExprPtr(this);
}

// NOT.

int32_t CExprNotNode::CheckTypes(ITypeHolder* holder, int32_t& kind)
{
    const CDepthScope depth;
    kind = kKindBoolean;
    return depth.Exceeded() ? kTypesInvalid : CheckBooleanOperand(m_operand, holder);
}

void CExprNotNode::Retype(XExprPtr& out, ITypeHolder* holder)
{
    const CDepthScope depth;
    if (depth.Exceeded()) {
        out = XExprPtr(this);
        return;
    }
    RetypeOperand(m_operand, holder);
    const int32_t kind = KindOf(m_operand, holder);
    // Retyping may have left the operand without a kind; then there is nothing to negate, and the
    // whole NOT becomes an empty constant.
    if (kind == kKindNone) {
        out = MakeConstant(ywx::XVariant());
        return;
    }
    if (kind != kKindBoolean) {
        ConvertOperand(m_operand, kKindBoolean, holder);
    }
    // Folding comes after the conversion, so that the truth is taken from the converted value. NOT
    // over a true constant becomes FALSE at once.
    if (auto* constant = dynamic_cast<CExprConstNode*>(m_operand.Get())) {
        out = MakeConstant(ywx::XVariant::InitBool(!IsTruthy(constant->GetValue())));
        return;
    }
    out = XExprPtr(this);
}

void CExprNotNode::Normalize(XExprPtr& out, bool negate)
{
    const CDepthScope depth;
    // Stopping quietly would apply the negation to only a part of the tree and change its meaning,
    // so a tree that is too deep raises.
    depth.ThrowIfExceeded();
    out = nullptr;
    if (m_operand) {
        // NOT disappears: the operand takes the flipped flag and writes itself into out. For NOT
        // NOT a, the flag goes from false to true and back to false, and a is left. A missing
        // operand leaves out null.
        m_operand->Normalize(out, !negate);
    }
}

// AND/OR.

int32_t CExprLogNode::CheckTypes(ITypeHolder* holder, int32_t& kind)
{
    const CDepthScope depth;
    kind = kKindBoolean;
    if (depth.Exceeded()) {
        return kTypesInvalid;
    }
    const int32_t left = CheckBooleanOperand(m_left, holder);
    if (left == kTypesInvalid) {
        return left;
    }
    // Picks the worse of the two states. This needs the codes to be numbered in the order valid,
    // needs conversion, invalid.
    return std::max(left, CheckBooleanOperand(m_right, holder));
}

// Removes a constant side. FALSE AND a gives FALSE, TRUE AND a gives a; TRUE OR a gives TRUE,
// FALSE OR a gives a. With two constants the left one is examined and the right one is the other
// side. Without a constant the node stays.
void CExprLogNode::Simplify(XExprPtr& out)
{
    CExprConstNode* constant = dynamic_cast<CExprConstNode*>(m_left.Get());
    XExprPtr other = m_right;
    XExprPtr deciding = m_left;
    if (!constant) {
        constant = dynamic_cast<CExprConstNode*>(m_right.Get());
        other = m_left;
        deciding = m_right;
    }
    if (!constant) {
        out = XExprPtr(this);
        return;
    }
    const bool truthy = IsTruthy(constant->GetValue());
    out = (IsAnd() ? !truthy : truthy) ? deciding : other;
}

void CExprLogNode::Retype(XExprPtr& out, ITypeHolder* holder)
{
    const CDepthScope depth;
    if (depth.Exceeded()) {
        out = XExprPtr(this);
        return;
    }
    RetypeOperand(m_left, holder);
    RetypeOperand(m_right, holder);
    // A side without a kind drops out, and the other side stands for the whole node. When both
    // have none, the right one is returned.
    if (KindOf(m_left, holder) == kKindNone) {
        out = m_right;
        return;
    }
    if (KindOf(m_right, holder) == kKindNone) {
        out = m_left;
        return;
    }
    ConvertOperand(m_left, kKindBoolean, holder);
    ConvertOperand(m_right, kKindBoolean, holder);
    // Runs last because it looks for constants, which the retyping and conversion of the operands
    // may have just produced.
    Simplify(out);
}

void CExprLogNode::Normalize(XExprPtr& out, bool negate)
{
    const CDepthScope depth;
    depth.ThrowIfExceeded();
    if (negate) {
        // NOT (a AND b) equals NOT a OR NOT b. The operator flips and both operands get the
        // negation; doing only one of the two would change the result.
        m_and = IsAnd() ? 0 : 1;
    }
    NormalizeOperand(m_left, negate);
    NormalizeOperand(m_right, negate);
    out = XExprPtr(this);
}

// Member access.

bool CExprDotNode::IsOfType(int32_t kind, ITypeHolder* holder)
{
    const CDepthScope depth;
    if (depth.Exceeded()) {
        return false;
    }
    // The right side gives the value of a member access, so its ability to convert decides.
    return kind == GetValueType(holder) || CanConvertTo(m_right.Get(), kind, holder);
}

void CExprDotNode::CastIfOfType(XExprPtr& out, int32_t kind, ITypeHolder* holder)
{
    out = nullptr;
    const CDepthScope depth;
    if (depth.Exceeded()) {
        return;
    }
    if (kind == GetValueType(holder)) {
        out = XExprPtr(this);
        return;
    }
    XExprPtr converted = ConvertTo(m_right.Get(), kind, holder);
    if (converted) {
        // Only the right side is replaced; the left one still says which object it belongs to.
        m_right = std::move(converted);
        out = XExprPtr(this);
    }
}

int32_t CExprDotNode::CheckTypes(ITypeHolder* holder, int32_t& kind)
{
    const CDepthScope depth;
    kind = kKindNone;
    if (depth.Exceeded()) {
        return kTypesInvalid;
    }
    int32_t leftKind = kKindNone;
    const int32_t left = CheckOperand(m_left, holder, leftKind);
    if (left == kTypesInvalid) {
        return left;
    }
    const int32_t right = CheckOperand(m_right, holder, kind);
    if (right == kTypesInvalid) {
        return right;
    }
    // Comes after the check of the right side, so that kind is already filled in when this
    // returns. A left side that yields no object is accepted only if it can be converted to one.
    if (leftKind != kKindObject) {
        return CanConvertTo(m_left.Get(), kKindObject, holder) ? kTypesNeedConversion
                                                               : kTypesInvalid;
    }
    return std::max(left, right);
}

void CExprDotNode::Retype(XExprPtr& out, ITypeHolder* holder)
{
    const CDepthScope depth;
    if (depth.Exceeded()) {
        out = XExprPtr(this);
        return;
    }
    RetypeOperand(m_left, holder);
    RetypeOperand(m_right, holder);
    // When the left side cannot give an object, the right side alone replaces the whole access.
    out = CanConvertTo(m_left.Get(), kKindObject, holder) ? XExprPtr(this) : m_right;
}

void CExprDotNode::Normalize(XExprPtr& out, bool negate)
{
    const CDepthScope depth;
    depth.ThrowIfExceeded();
    // The left side names an object and has no truth to negate, so the negation goes to the right
    // side only.
    NormalizeOperand(m_left, false);
    NormalizeOperand(m_right, negate);
    out = XExprPtr(this);
}

// Binary.

bool CExprBinaryNode::IsOfType(int32_t kind, ITypeHolder* holder)
{
    const CDepthScope depth;
    if (depth.Exceeded()) {
        return false;
    }
    if (kind == GetValueType(holder)) {
        return true;
    }
    // A comparison yields a boolean and cannot be cast through its operands. For arithmetic the
    // operator must work on two operands of the wanted kind.
    if (IsComparisonOp(m_code) || !IsOperatorApplicable(kind, kind, m_code)) {
        return false;
    }
    // A sum is not made text by making its operands text.
    if (m_code == kOpPlus && IsTextKind(kind)) {
        return false;
    }
    return CanConvertTo(m_left.Get(), kind, holder) && CanConvertTo(m_right.Get(), kind, holder);
}

void CExprBinaryNode::CastIfOfType(XExprPtr& out, int32_t kind, ITypeHolder* holder)
{
    out = nullptr;
    const CDepthScope depth;
    if (depth.Exceeded()) {
        return;
    }
    if (kind == GetValueType(holder)) {
        out = XExprPtr(this);
        return;
    }
    // Asking first avoids a node with one side converted and the other not: the operands are
    // touched only when both can take the kind.
    if (!IsOfType(kind, holder)) {
        return;
    }
    ConvertOperand(m_left, kind, holder);
    ConvertOperand(m_right, kind, holder);
    out = XExprPtr(this);
}

int32_t CExprBinaryNode::CheckTypes(ITypeHolder* holder, int32_t& kind)
{
    const CDepthScope depth;
    kind = IsComparisonOp(m_code) ? kKindBoolean : kKindNone;
    if (depth.Exceeded()) {
        return kTypesInvalid;
    }
    int32_t leftKind = kKindNone;
    const int32_t left = CheckOperand(m_left, holder, leftKind);
    if (left == kTypesInvalid) {
        return left;
    }
    int32_t rightKind = kKindNone;
    const int32_t right = CheckOperand(m_right, holder, rightKind);
    if (right == kTypesInvalid) {
        return right;
    }
    const int32_t status = std::max(left, right);
    const bool comparison = IsComparisonOp(m_code);
    if (IsOperatorApplicable(leftKind, rightKind, m_code)) {
        // The result of arithmetic takes the kind of the right operand.
        kind = comparison ? kKindBoolean : rightKind;
        return status;
    }
    if (comparison || m_code == kOpPlus) {
        // A comparison can fall back to text, a sum to joining texts.
        kind = comparison ? kKindBoolean : rightKind;
        return kTypesNeedConversion;
    }
    // The remaining operators can fall back only to numbers, so both sides must be convertible.
    // Retype performs that conversion.
    kind = kKindNumber;
    return CanConvertTo(m_left.Get(), kKindNumber, holder) &&
                   CanConvertTo(m_right.Get(), kKindNumber, holder)
               ? kTypesNeedConversion
               : kTypesInvalid;
}

void CExprBinaryNode::Retype(XExprPtr& out, ITypeHolder* holder)
{
    const CDepthScope depth;
    // Set first, so that every plain return below keeps this node, with its operands changed in
    // place.
    out = XExprPtr(this);
    if (depth.Exceeded()) {
        return;
    }
    RetypeOperand(m_left, holder);
    RetypeOperand(m_right, holder);
    // Asked after the operands were retyped, since retyping can change or remove their kinds.
    const int32_t l = KindOf(m_left, holder);
    const int32_t r = KindOf(m_right, holder);
    if (IsOperatorApplicable(l, r, m_code)) {
        return;
    }
    if (IsComparisonOp(m_code)) {
        // A comparison with nothing on one side has no result, so it becomes an empty constant;
        // arithmetic below keeps the remaining side instead.
        if (l == kKindNone || r == kKindNone) {
            out = MakeConstant(ywx::XVariant());
            return;
        }
        if (l == kKindAnyField) {
            ConvertOperand(m_right, kKindText, holder);
            return;
        }
        // Prefer keeping the operand that is not text; the other one follows its kind.
        const bool preferLeft = IsTextKind(r);
        // For a text on the left and a number on the right, the right is preferred: k is the
        // number kind and k2 the text kind. The text is converted to a number if it can be,
        // otherwise the number to text, and if neither works both become text.
        XExprPtr& preferred = preferLeft ? m_left : m_right;
        XExprPtr& other = preferLeft ? m_right : m_left;
        const int32_t k = preferLeft ? l : r;
        const int32_t k2 = preferLeft ? r : l;
        // Being convertible is not enough: the operator must also accept two operands of that
        // kind.
        if (IsOperatorApplicable(k, k, m_code) && CanConvertTo(other.Get(), k, holder)) {
            ConvertOperand(other, k, holder);
        } else if (IsOperatorApplicable(k2, k2, m_code) &&
                   CanConvertTo(preferred.Get(), k2, holder)) {
            ConvertOperand(preferred, k2, holder);
        } else {
            ConvertOperand(m_left, kKindText, holder);
            ConvertOperand(m_right, kKindText, holder);
        }
        return;
    }
    // A side without a kind is dropped, and the other one becomes the result of the arithmetic.
    if (l == kKindNone) {
        out = m_right;
        return;
    }
    if (r == kKindNone) {
        out = m_left;
        return;
    }
    if (m_code == kOpPlus) {
        // Joining the texts keeps both operands.
        ConvertOperand(m_left, kKindText, holder);
        ConvertOperand(m_right, kKindText, holder);
        return;
    }
    // A side that cannot become a number is dropped. The left one is tested first, so when neither
    // can, the right one remains.
    if (!CanConvertTo(m_left.Get(), kKindNumber, holder)) {
        out = m_right;
        return;
    }
    if (!CanConvertTo(m_right.Get(), kKindNumber, holder)) {
        out = m_left;
        return;
    }
    // Both can be numbers: make them so, or the arithmetic would fail on every evaluation.
    ConvertOperand(m_left, kKindNumber, holder);
    ConvertOperand(m_right, kKindNumber, holder);
}

void CExprBinaryNode::Normalize(XExprPtr& out, bool negate)
{
    const CDepthScope depth;
    depth.ThrowIfExceeded();
    // The operands are values being compared, so the negation never goes into them. They are still
    // normalized, because they may contain NOT nodes of their own.
    NormalizeOperand(m_left, false);
    NormalizeOperand(m_right, false);
    out = XExprPtr(this);
    if (!negate || !IsComparisonOp(m_code)) {
        return;
    }
    // NegatedCode has no opposite for this operator, so a NOT node carries the negation. It must
    // be handled before the call below, which would return the code unchanged and lose the
    // negation.
    if (m_code == kOpContains) {
        out = XExprPtr(new CExprNotNode(this));
        return;
    }
    m_code = NegatedCode(m_code);
}

}  // namespace expression

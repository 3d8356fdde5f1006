// Construction, fixed answers and deep copies of the node classes.
#include "expressions/ExprNodes.h"

#include "core/XChProject.h"
#include "definitions/XChConstant.h"
#include "definitions/XChFieldDef.h"
#include "expressions/ExprFunctions.h"
#include "expressions/ExprSupport.h"

namespace expression {

namespace {
const char kAbsLevelName[] = "ABSLEVEL";
const char kRelLevelName[] = "RELLEVEL";
constexpr int32_t kNoFieldId = -1;

// The as-text mark is off, so the node reports a boolean kind. TRUE made here counts as empty and
// FALSE as always false, which lets callers above recognise the folded part.
XExprPtr MakeBoolConstant(bool value)
{
    return XExprPtr(new CExprConstNode(ywx::XVariant::InitBool(value), false));
}

// A null child stays null in the copy, so a half-built tree can be cloned without a check at each
// call. The copy goes through the virtual Clone, which picks the right node class.
XExprPtr CloneOf(const XExprPtr& node, ywx::XChProject* target, const CFieldIdMap* map)
{
    XExprPtr copy;
    if (node) {
        node->Clone(copy, target, map);
    }
    return copy;
}
}  // namespace

// Base rules.

bool CExprNode::IsOfType(int32_t kind, ITypeHolder* holder)
{
    return kind == GetValueType(holder);
}

void CExprNode::CastIfOfType(XExprPtr& out, int32_t kind, ITypeHolder* holder)
{
    // Hands out a counted reference to this very node, not a copy, so a change made through the
    // result shows in the tree as well. A different kind clears whatever the caller had in out.
    out = kind == GetValueType(holder) ? XExprPtr(this) : XExprPtr();
}

int32_t CExprNode::CheckTypes(ITypeHolder* holder, int32_t& kind)
{
    // The kind is written even when it is kKindNone. The base finds no operand to reject, so
    // classes with rules of their own have to override this.
    kind = GetValueType(holder);
    return kTypesValid;
}

void CExprNode::Retype(XExprPtr& out, ITypeHolder*)
{
    out = XExprPtr(this);
}

void CExprNode::ToText(QString&, ywx::XLocaleInfo*) {}

void CExprNode::Normalize(XExprPtr& out, bool)
{
    out = XExprPtr(this);
}

CExprPairNode::~CExprPairNode()
{
    ReleaseNodeLater(m_left);
    ReleaseNodeLater(m_right);
}

CExprUnaryNode::~CExprUnaryNode()
{
    ReleaseNodeLater(m_operand);
}

// Field holders.

int32_t CExprFieldHolderNode::FieldId() const
{
    // A missing object and an object that is no field definition both end as -1.
    ywx::XChFieldDef* field = m_field ? m_field->AsFieldDef() : nullptr;
    return field ? field->GetId() : kNoFieldId;
}

XPtr<ywx::XObj> CExprFieldHolderNode::FieldForClone(ywx::XChProject* target,
                                                    const CFieldIdMap* map) const
{
    // Without a target the copy stays in the same project and shares the field object. The map is
    // not consulted in that case.
    if (!m_field || !target) {
        return m_field;
    }
    ywx::XChFieldDef* field = m_field->AsFieldDef();
    if (!field) {
        return XPtr<ywx::XObj>();
    }
    int32_t id = field->GetId();
    // With a map, only ids listed in it survive. If the map holds 12 -> 40, field 12 is looked up
    // as 40, while field 13 gives an empty result even if the target has a field 13. Without a map
    // the id is looked up unchanged.
    if (map) {
        const auto it = map->find(id);
        if (it == map->end()) {
            return XPtr<ywx::XObj>();
        }
        id = it->second;
    }
    XPtr<ywx::XChFieldDef> found;
    // The outcome is read from the pointer alone: if the lookup leaves it empty, the caller gets
    // an empty field and picks its own replacement.
    target->FindFieldDef(id, found);
    return XPtr<ywx::XObj>(found.Get());
}

// Kinds, emptiness and copies, class by class.

void CExprLogNode::Clone(XExprPtr& out, ywx::XChProject* target, const CFieldIdMap* map)
{
    // The scope object stays alive while the operands are cloned below, so nested calls run inside
    // it. Past the limit the whole subtree is replaced by a FALSE constant and the recursion ends
    // there.
    const CDepthScope depth;
    if (depth.Exceeded()) {
        out = MakeBoolConstant(false);
        return;
    }
    XExprPtr left = CloneOf(m_left, target, map);
    XExprPtr right = CloneOf(m_right, target, map);
    out = XExprPtr(new CExprLogNode(left.Get(), right.Get(), m_and));
}

void CExprNotNode::Clone(XExprPtr& out, ywx::XChProject* target, const CFieldIdMap* map)
{
    const CDepthScope depth;
    if (depth.Exceeded()) {
        out = MakeBoolConstant(false);
        return;
    }
    // The temporary pointer holding the operand's copy lives until the end of this statement. By
    // then the new node has its own reference, so the raw pointer from Get() does not dangle.
    out = XExprPtr(new CExprNotNode(CloneOf(m_operand, target, map).Get()));
}

int32_t CExprBinaryNode::PrecedenceOf(int32_t code)
{
    switch (code) {
        case kOpPlus:
        case kOpMinus:
            return kPrecSum;
        case kOpMultiply:
        case kOpDivide:
            return kPrecProduct;
        default:
            // A code that is neither arithmetic nor a comparison falls to the outermost level.
            return IsComparisonOp(code) ? kPrecComparison : kPrecOutermost;
    }
}

const char* CExprBinaryNode::SpellingOf(int32_t code)
{
    // The position in the table is the operator code: 0 spells "=", 7 "NOT LIKE" and 12 "/". Keep
    // the order in step with the codes. Raising kOpCount without adding a spelling leaves a null
    // entry, which the range check below lets through.
    static const char* const kSpellings[kOpCount] = {
        "=", "<>", "<=", "<", ">=", ">", "LIKE", "NOT LIKE", "CONTAINS", "+", "-", "*", "/"};
    return code >= 0 && code < kOpCount ? kSpellings[code] : "?";
}

int32_t CExprBinaryNode::GetValueType(ITypeHolder* holder)
{
    // A comparison is boolean whatever its operands are, so it is answered before any recursion.
    // Arithmetic takes the kind of its left operand alone; the right one is not asked.
    if (IsComparisonOp(m_code)) {
        return kKindBoolean;
    }
    const CDepthScope depth;
    if (depth.Exceeded() || !m_left) {
        return kKindNone;
    }
    return m_left->GetValueType(holder);
}

bool CExprBinaryNode::IsEmpty() const
{
    // Only a CONTAINS whose right side is a constant text of length zero counts as empty. A field
    // or a computed text on the right does not, since its value is unknown until evaluation.
    if (m_code != kOpContains || !m_right) {
        return false;
    }
    const auto* constant = dynamic_cast<const CExprConstNode*>(m_right.Get());
    return constant && constant->GetValue().Kind() == ywx::kVarText &&
           constant->GetValue().Text().isEmpty();
}

void CExprBinaryNode::Clone(XExprPtr& out, ywx::XChProject* target, const CFieldIdMap* map)
{
    const CDepthScope depth;
    if (depth.Exceeded()) {
        out = MakeBoolConstant(false);
        return;
    }
    XExprPtr right = CloneOf(m_right, target, map);
    XExprPtr left = CloneOf(m_left, target, map);
    out = XExprPtr(new CExprBinaryNode(left.Get(), right.Get(), m_code));
}

int32_t CExprValueNode::GetValueType(ITypeHolder* holder)
{
    return m_asText ? kKindText : GetObjectKind(holder, m_field.Get());
}

void CExprValueNode::Clone(XExprPtr& out, ywx::XChProject* target, const CFieldIdMap* map)
{
    const XPtr<ywx::XObj> field = FieldForClone(target, map);
    // A reference without a counterpart in the target becomes ANYFIELD, so the parent still has an
    // operand. The as-text mark is copied only when the field was found.
    if (!field) {
        out = XExprPtr(new CExprAnyFieldNode());
        return;
    }
    auto* copy = new CExprValueNode(field.Get());
    copy->SetAsText(m_asText);
    out = XExprPtr(copy);
}

int32_t CExprConstNode::GetValueType(ITypeHolder*)
{
    return m_asText ? kKindText : ValueTagToKind(m_value.Kind());
}

bool CExprConstNode::IsEmpty() const
{
    // TRUE is treated like no value at all, while FALSE is reported by IsAlwaysFalse. A boolean
    // constant therefore satisfies exactly one of the two tests.
    return m_value.Kind() == ywx::kVarEmpty ||
           (m_value.Kind() == ywx::kVarBool && m_value.GetBool());
}

bool CExprConstNode::IsAlwaysFalse() const
{
    return m_value.Kind() == ywx::kVarBool && !m_value.GetBool();
}

void CExprConstNode::Clone(XExprPtr& out, ywx::XChProject*, const CFieldIdMap*)
{
    out = XExprPtr(new CExprConstNode(m_value, m_asText));
}

// A field that the target lacks folds the test to a constant: TRUE for kIsHidden and kIsEmpty,
// FALSE for the other tests.
void CExprIsHiddenNode::Clone(XExprPtr& out, ywx::XChProject* target, const CFieldIdMap* map)
{
    const XPtr<ywx::XObj> field = FieldForClone(target, map);
    if (field) {
        out = XExprPtr(new CExprIsHiddenNode(field.Get(), m_test));
        return;
    }
    // Without the field a test answers as it would for a field that is neither hidden nor set.
    out = MakeBoolConstant(m_test == kIsHidden || m_test == kIsEmpty);
}

CExprVarNode::CExprVarNode(const QString& name)
{
    if (name == QLatin1String(kAbsLevelName)) {
        m_id = kVarAbsLevel;
    } else if (name == QLatin1String(kRelLevelName)) {
        m_id = kVarRelLevel;
    }
}

CExprVarNode::CExprVarNode(ywx::XChConstant* constant)
    : m_constant(constant), m_id(constant ? constant->GetId() : 0)
{
}

QString CExprVarNode::GetName() const
{
    // The choice rests on the identifier alone, so a constant yields an empty name as long as its
    // own id differs from both level codes.
    switch (m_id) {
        case kVarAbsLevel:
            return QLatin1String(kAbsLevelName);
        case kVarRelLevel:
            return QLatin1String(kRelLevelName);
        default:
            return QString();
    }
}

int32_t CExprVarNode::GetValueType(ITypeHolder*)
{
    // Without a constant the answer is a number, which covers both levels and also identifier 0.
    return m_constant ? ValueTagToKind(GetConstantValueTag(m_constant.Get())) : kKindNumber;
}

void CExprVarNode::Clone(XExprPtr& out, ywx::XChProject* target, const CFieldIdMap*)
{
    // The levels belong to no project, and without a target the constant object can be shared. The
    // members are set directly because no constructor takes an identifier.
    if (!m_constant || !target) {
        auto* copy = new CExprVarNode();
        copy->m_constant = m_constant;
        copy->m_id = m_id;
        out = XExprPtr(copy);
        return;
    }
    QString name;
    m_constant->GetName(name);
    ywx::XVariant value;
    XPtr<ywx::XChConstant> found;
    // Constants are matched by name, not by id, so the copy may carry a different identifier.
    // Success must come with an object, because the new node binds to that object and not to the
    // value.
    if (target->FindConstantByName(name, value, found) && found) {
        out = XExprPtr(new CExprVarNode(found.Get()));
        return;
    }
    ywx::XVariant current;
    // With no constant of that name in the target, the present value is frozen into the copy.
    // Later changes to the source constant no longer reach it.
    m_constant->GetConstantValue(current);
    out = XExprPtr(new CExprConstNode(current, false));
}

int32_t CExprDotNode::GetValueType(ITypeHolder* holder)
{
    const CDepthScope depth;
    if (depth.Exceeded() || !m_right) {
        return kKindNone;
    }
    // The value of a member access is that of its right side, so the left operand plays no part in
    // the kind.
    return m_right->GetValueType(holder);
}

void CExprDotNode::Clone(XExprPtr& out, ywx::XChProject* target, const CFieldIdMap* map)
{
    const CDepthScope depth;
    if (depth.Exceeded()) {
        out = MakeBoolConstant(false);
        return;
    }
    XExprPtr left = CloneOf(m_left, target, map);
    XExprPtr right = CloneOf(m_right, target, map);
    out = XExprPtr(new CExprDotNode(left.Get(), right.Get()));
}

void CExprAnyFieldNode::Clone(XExprPtr& out, ywx::XChProject*, const CFieldIdMap*)
{
    out = XExprPtr(new CExprAnyFieldNode());
}

void CExprLevelNode::Clone(XExprPtr& out, ywx::XChProject*, const CFieldIdMap*)
{
    out = XExprPtr(new CExprLevelNode());
}

void CExprToTextNode::Clone(XExprPtr& out, ywx::XChProject* target, const CFieldIdMap* map)
{
    const CDepthScope depth;
    if (depth.Exceeded()) {
        out = MakeBoolConstant(false);
        return;
    }
    out = XExprPtr(new CExprToTextNode(CloneOf(m_operand, target, map).Get()));
}

void CExprIsCountExcludedNode::Clone(XExprPtr& out, ywx::XChProject* target, const CFieldIdMap* map)
{
    const XPtr<ywx::XObj> field = FieldForClone(target, map);
    // Unlike a plain field reference, this test does not fall back to ANYFIELD: a field missing
    // from the target makes it a TRUE constant.
    out = field ? XExprPtr(new CExprIsCountExcludedNode(field.Get())) : MakeBoolConstant(true);
}

void CExprIsCalculateExcludedNode::Clone(XExprPtr& out, ywx::XChProject* target,
                                         const CFieldIdMap* map)
{
    const XPtr<ywx::XObj> field = FieldForClone(target, map);
    out = field ? XExprPtr(new CExprIsCalculateExcludedNode(field.Get())) : MakeBoolConstant(true);
}

}  // namespace expression

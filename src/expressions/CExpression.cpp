/*
 * Holds a criterion as a tree of counted nodes plus two match options, and evaluates, copies,
 * rewrites and stores it. Evaluation and storage descend through the nodes' own methods, while
 * collecting references and swapping nodes go through WalkNodes, which hands a visitor the slot
 * that holds each node. Field and constant changes end in RetypeRoot, which lets the nodes adapt
 * and puts a boolean in place of a tree left without a value. StoredSize, WriteStored and
 * ReadFromBuffer must agree on one byte layout.
 */
#include "expressions/CExpression.h"

#include <utility>
#include <vector>

#include "definitions/XChConstant.h"
#include "definitions/XChFieldDef.h"
#include "expressions/CFieldTypesMap.h"
#include "expressions/CStdMapIterator.h"
#include "expressions/ExprFunctions.h"
#include "expressions/ExprNodes.h"
#include "expressions/ExprSupport.h"
#include "expressions/ICountContext.h"

namespace ywx {

using expression::XExprPtr;

namespace {
// Four bytes of header word and one for each option: 4 + 1 + 1 = 6.
constexpr int32_t kHeaderSize = 6;
// On is stored as 0; when read, a byte other than 0 counts as off.
constexpr uint8_t kStoredOptionOn = 0;
constexpr uint8_t kStoredOptionOff = 1;

XExprPtr MakeBoolConstant(bool value)
{
    return XExprPtr(new expression::CExprConstNode(XVariant::InitBool(value), false));
}

// The operand slots that walks descend into.
void ChildSlots(expression::IExprNode* node, XExprPtr*& first, XExprPtr*& second)
{
    // Both stay null for node kinds not listed below. The pointers lead to slots inside the node,
    // so a visitor can replace an operand in place.
    first = second = nullptr;
    switch (node->GetNodeKind()) {
        case expression::kNodeLogical:
        case expression::kNodeBinary:
        case expression::kNodeMember:
            if (auto* pair = dynamic_cast<expression::CExprPairNode*>(node)) {
                first = &pair->Left();
                second = &pair->Right();
            }
            break;
        case expression::kNodeNot:
        case expression::kNodeToText:
            if (auto* unary = dynamic_cast<expression::CExprUnaryNode*>(node)) {
                first = &unary->Operand();
            }
            break;
        default:
            break;
    }
}

struct CReferenceCollector {
    XPtr<CStdMapIterator> fields;
    XPtr<CStdMapIterator> constants;
    bool anyField = false;
};

void CollectReferences(XExprPtr& node, void* data)
{
    auto& collector = *static_cast<CReferenceCollector*>(data);
    switch (node->GetNodeKind()) {
        case expression::kNodeField:
        case expression::kNodeIsTest:
        case expression::kNodeIsCountExcluded:
        case expression::kNodeIsCalculateExcluded:
            if (collector.fields) {
                auto* holder = dynamic_cast<expression::CExprFieldHolderNode*>(node.Get());
                collector.fields->Add(holder ? holder->GetField() : nullptr);
            }
            break;
        case expression::kNodeAnyField:
            collector.anyField = true;
            break;
        case expression::kNodeVariable:
            if (collector.constants) {
                auto* variable = dynamic_cast<expression::CExprVarNode*>(node.Get());
                if (variable && variable->GetIdentifier() >= 0 && variable->GetConstant()) {
                    collector.constants->Add(variable->GetConstant());
                }
            }
            break;
        default:
            break;
    }
}

// Finds the variable nodes of one constant and, when asked, puts its value in their place.
struct CConstantReplacer {
    int32_t id;
    const XVariant& value;
    bool found;
    bool remove;
};

void ReplaceConstantNode(XExprPtr& node, void* data)
{
    auto& replacer = *static_cast<CConstantReplacer*>(data);
    auto* variable = dynamic_cast<expression::CExprVarNode*>(node.Get());
    if (!variable || variable->GetIdentifier() != replacer.id) {
        return;
    }
    replacer.found = true;
    if (replacer.remove) {
        node = XExprPtr(new expression::CExprConstNode(replacer.value, false));
    }
}

void ShiftAbsoluteLevel(XExprPtr& node, void* data)
{
    auto* variable = dynamic_cast<expression::CExprVarNode*>(node.Get());
    if (!variable || variable->GetIdentifier() != expression::kVarAbsLevel) {
        return;
    }
    const double n = *static_cast<const double*>(data);
    XExprPtr shift(new expression::CExprConstNode(XVariant::InitTypedDouble(n, kVarNumber), false));
    // The binary node is built around the old node before the slot is overwritten, so it must hold
    // its own reference by then. With n = 2, a level L becomes L + 2.
    node = XExprPtr(new expression::CExprBinaryNode(node.Get(), shift.Get(), expression::kOpPlus));
}
}  // namespace

CExpression::CExpression(expression::IExprNode* root, const CExpression* optionsSource)
    : m_root(root)
{
    if (optionsSource) {
        m_matchCase = optionsSource->m_matchCase;
        m_wholeWord = optionsSource->m_wholeWord;
    }
}

CExpression::~CExpression()
{
    expression::ReleaseNodeLater(m_root);
}

void CExpression::Clone(XPtr<CExpression>& out) const
{
    CloneWith(out, nullptr, nullptr);
}

XPtr<CExpression> CExpression::Clone() const
{
    XPtr<CExpression> copy;
    Clone(copy);
    return copy;
}

void CExpression::CloneWith(XPtr<CExpression>& out, XChProject* target,
                            const expression::CFieldIdMap* map) const
{
    XExprPtr root;
    if (m_root) {
        m_root->Clone(root, target, map);
    }
    out = XPtr<CExpression>(new CExpression(root.Get(), this));
}

bool CExpression::IsEmpty() const
{
    return !m_root || m_root->IsEmpty();
}

void CExpression::ToText(QString& out, XLocaleInfo* locale) const
{
    out.clear();
    expression::WriteNodeText(m_root.Get(), out, locale, expression::kPrecOutermost);
}

// The options reach the nodes through the context, so they are set before evaluation starts. True
// means only that evaluation finished, not that the criterion holds. After an exception, out may
// hold whatever the nodes had written.
bool CExpression::Evaluate(expression::ICountContext* context, XVariant& out) const
{
    if (context) {
        context->SetOptions(m_matchCase, m_wholeWord);
    }
    if (!m_root) {
        out.Clear();
        return false;
    }
    try {
        m_root->Evaluate(context, out);
    } catch (...) {
        // A criterion whose evaluation fails does not match; nothing leaves the expression.
        return false;
    }
    return true;
}

// Only a boolean true matches; an evaluation that yields a number, even 1, does not.
bool CExpression::Matches(expression::ICountContext* context) const
{
    XVariant value;
    return Evaluate(context, value) && value.Kind() == kVarBool && value.GetBool();
}

void CExpression::WalkNodes(NodeVisitor visitor, void* data)
{
    if (!m_root || !visitor) {
        return;
    }
    // Post-order with an explicit stack: each slot is visited after the slots of its operands.
    struct CStep {
        XExprPtr* slot;
        bool expanded;
    };
    // For "A and B" the stack grows to root, B, A, so the visits run A, B, root.
    std::vector<CStep> stack{{&m_root, false}};
    while (!stack.empty()) {
        // This reference dies when the vector grows or the entry is popped, so the slot is copied
        // before the pop and step is not used after the pushes.
        CStep& step = stack.back();
        if (!*step.slot) {
            stack.pop_back();
            continue;
        }
        if (step.expanded) {
            XExprPtr* slot = step.slot;
            stack.pop_back();
            // The visitor may replace the node in its slot. The entry is already gone, so the new
            // node is not walked and ShiftAbsoluteLevel does not wrap its own result again.
            visitor(*slot, data);
            continue;
        }
        step.expanded = true;
        XExprPtr* first = nullptr;
        XExprPtr* second = nullptr;
        ChildSlots(step.slot->Get(), first, second);
        if (second) {
            stack.push_back({second, false});
        }
        if (first) {
            stack.push_back({first, false});
        }
    }
}

// The return value says whether an any-field node was met, not whether the list has entries.
bool CExpression::GetReferencedFields(XPtr<XIterator>& out)
{
    CReferenceCollector collector;
    collector.fields = XPtr<CStdMapIterator>(new CStdMapIterator());
    WalkNodes(CollectReferences, &collector);
    collector.fields->Reset();
    out = XPtr<XIterator>(collector.fields.Get());
    return collector.anyField;
}

void CExpression::GetReferencedConstants(XPtr<XIterator>& out)
{
    CReferenceCollector collector;
    collector.constants = XPtr<CStdMapIterator>(new CStdMapIterator());
    WalkNodes(CollectReferences, &collector);
    collector.constants->Reset();
    out = XPtr<XIterator>(collector.constants.Get());
}

// Lets the tree rebuild itself for the types the holder reports. If nothing is left, or the new
// root has no value type, the fallback becomes the whole criterion. An expression without a root
// stays that way.
void CExpression::RetypeRoot(expression::ITypeHolder* holder, bool fallback)
{
    if (!m_root) {
        return;
    }
    XExprPtr root;
    m_root->Retype(root, holder);
    m_root = std::move(root);
    if (!m_root || m_root->GetValueType(holder) == expression::kKindNone) {
        m_root = MakeBoolConstant(fallback);
    }
}

// A criterion that is left without a value type becomes false and matches nothing.
void CExpression::RemoveField(XObj* field)
{
    expression::CFieldTypesMap types(field, expression::kFieldTypeNone);
    RetypeRoot(&types, false);
}

// Here the fallback is true, so a criterion that loses its value type over the change matches
// everything.
void CExpression::ChangeFieldType(XObj* field, int32_t typeCode)
{
    expression::CFieldTypesMap types(field, typeCode);
    RetypeRoot(&types, true);
}

// Returns whether the constant occurs in the tree. With remove false the nodes stay and value goes
// unread, yet the tree is still retyped.
bool CExpression::ReplaceConstant(XChConstant* constant, const XVariant& value, bool remove)
{
    if (!constant) {
        return false;
    }
    CConstantReplacer replacer{constant->GetId(), value, false, remove};
    WalkNodes(ReplaceConstantNode, &replacer);
    if (!replacer.found) {
        return false;
    }
    expression::CFieldTypesMap noChanges;
    RetypeRoot(&noChanges, false);
    return true;
}

// A removed or retyped field counts as a change even if the expression does not use it; a constant
// counts only when found in the tree.
bool CExpression::ApplyChanges(const expression::CTypeChangeMap& changes)
{
    bool changed = false;
    for (const auto& [object, change] : changes) {
        if (!object || !change) {
            continue;
        }
        if (XChFieldDef* field = object->AsFieldDef()) {
            if (change->IsRemoved()) {
                RemoveField(object);
                changed = true;
                continue;
            }
            XVariant value;
            change->GetValue(value);
            if (value.Kind() != GetFieldValueKind(field->GetTypeWord())) {
                ChangeFieldType(object, field->GetBaseType());
                changed = true;
            }
            continue;
        }
        if (auto* constant = dynamic_cast<XChConstant*>(object)) {
            XVariant value;
            change->GetValue(value);
            // ReplaceConstant stands left of the || so that it runs even when changed is already
            // true.
            changed = ReplaceConstant(constant, value, change->IsRemoved()) || changed;
        }
    }
    return changed;
}

// A further call wraps the bare variable again, so shifts add up: 1 and then 2 gives (L + 2) + 1.
void CExpression::ShiftAbsoluteLevels(double n)
{
    WalkNodes(ShiftAbsoluteLevel, &n);
}

int32_t CExpression::CheckTypeChange(expression::ITypeHolder* holder) const
{
    if (!m_root) {
        return expression::kTypesValid;
    }
    int32_t kind = expression::kKindNone;
    return m_root->CheckTypes(holder, kind);
}

int32_t CExpression::StoredSize(int32_t format) const
{
    if (!m_root) {
        throw expression::CExprGeneralError();
    }
    return kHeaderSize + m_root->GetStoredSize(format);
}

// No end is passed, so the buffer must hold StoredSize bytes for the same format. The root is
// tested before the first byte, so a missing root throws with the cursor unmoved.
void CExpression::WriteStored(uint8_t*& cursor, int32_t format) const
{
    if (!m_root) {
        throw expression::CExprGeneralError();
    }
    expression::WriteInt32(cursor, static_cast<int32_t>(expression::kStoredHeaderWord));
    expression::WriteByte(cursor, m_matchCase ? kStoredOptionOn : kStoredOptionOff);
    expression::WriteByte(cursor, m_wholeWord ? kStoredOptionOn : kStoredOptionOff);
    m_root->Write(cursor, format);
}

// Failures differ for the caller, though ok is 0 in each. An empty range gives null and leaves the
// cursor alone. Damage to the stored form gives a false constant, and other exceptions give null.
// Where ReadNode clears ok but returns, the tree it built is kept. In all but the first case the
// cursor moves to end.
void CExpression::ReadFromBuffer(XPtr<CExpression>& out, const uint8_t*& cursor, const uint8_t* end,
                                 expression::IFieldDefHolder* holder, uint8_t* ok)
{
    uint8_t localOk = 1;
    if (!ok) {
        ok = &localOk;
    }
    *ok = 1;
    out = nullptr;
    if (!cursor || !end || cursor >= end) {
        *ok = 0;
        return;
    }
    XPtr<CExpression> result(new CExpression());
    try {
        const uint32_t header = static_cast<uint32_t>(expression::ReadInt32(cursor, end));
        if (header != expression::kStoredHeaderWord) {
            throw expression::CExprGeneralError();
        }
        result->m_matchCase = expression::ReadByte(cursor, end) == kStoredOptionOn;
        result->m_wholeWord = expression::ReadByte(cursor, end) == kStoredOptionOn;
        XExprPtr root;
        expression::ReadNode(root, cursor, end, holder, header, ok);
        result->m_root = std::move(root);
    } catch (const expression::CStoredFormDamage&) {
        // Unreadable as a whole: a criterion that matches nothing, reported as damaged.
        result->m_root = MakeBoolConstant(false);
        *ok = 0;
        cursor = end;
        out = result;
        return;
    } catch (...) {
        *ok = 0;
        cursor = end;
        return;
    }
    if (*ok == 0) {
        cursor = end;
    }
    out = result;
}

// The temporary constant lives until this statement ends, so the constructor must take its own
// reference. With no options source the options keep their defaults.
XPtr<CExpression> CExpression::CreateFromBoolean(bool value)
{
    return XPtr<CExpression>(new CExpression(MakeBoolConstant(value).Get(), nullptr));
}

}  // namespace ywx

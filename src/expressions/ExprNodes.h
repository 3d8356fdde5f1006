/*
 * Expressions are held as trees of counted nodes, which are checked, re-typed, normalized,
 * evaluated, stored, printed as text and copied through one virtual interface. CExprNode supplies
 * default answers, and the pair, unary and field holder classes add the operands or the field that
 * concrete nodes work on. Calls on a tree generally pass from a node to its operands, and methods
 * with an out pointer may hand back the node itself or a different one. A caller must therefore go
 * on with the result and not with the node it called. Cloning into another project looks fields up
 * again by id and named constants by name.
 */
#pragma once

#include <QString>
#include <cstdint>

#include "core/XVariant.h"
#include "definitions/XChConstant.h"
#include "expressions/ExprCodes.h"
#include "expressions/IExprNode.h"

namespace expression {

// Behaviour that most node classes share: counted, and the base rules of the node interface.
class CExprNode : public ywx::CObj, public IExprNode {
public:
    // Exact comparison with GetValueType; no conversion between kinds is considered here. Classes
    // that can adapt to the wanted kind override this together with CastIfOfType, and the two have
    // to agree.
    bool IsOfType(int32_t kind, ITypeHolder* holder) override;
    void CastIfOfType(XExprPtr& out, int32_t kind, ITypeHolder* holder) override;
    int32_t CheckTypes(ITypeHolder* holder, int32_t& kind) override;
    // The base gives back the same node. Overrides may return another one, so a parent has to
    // store the result in its operand.
    void Retype(XExprPtr& out, ITypeHolder* holder) override;
    // The base leaves the text untouched.
    void ToText(QString& text, ywx::XLocaleInfo* locale) override;
    bool IsEmpty() const override { return false; }
    bool IsAlwaysFalse() const override { return false; }
    // Write receives no end pointer, so the room must be known beforehand. Size and output have to
    // match byte for byte for the same format, and a class that changes one must change the other.
    int32_t GetStoredSize(int32_t format) override;
    void Write(uint8_t*& cursor, int32_t format) override;
    // The cursor is passed by reference so that reading can move the caller's position on to the
    // next node, while end marks the limit of the input.
    bool Read(const uint8_t*& cursor, const uint8_t* end, IFieldDefHolder* holder, uint32_t header,
              uint8_t* ok) override;
    // The base ignores negate and returns the node as it is. CExprValueNode, CExprAnyFieldNode and
    // CExprLevelNode keep this version, so a negation asked of them is not recorded in the result.
    void Normalize(XExprPtr& out, bool negate) override;

protected:
    CExprNode() = default;
    // Protected, so outside code cannot delete a node through this class. Nodes are shared by
    // counted pointers and go when the last reference does.
    ~CExprNode() override = default;
};

// A node over two operands. Destroying it hands the operands to a release queue, so that a deep
// tree is torn down without deep recursion.
class CExprPairNode : public CExprNode {
public:
    // Returns the pointer itself by reference, so a caller can replace the operand in place, for
    // example with the result of Retype or Normalize.
    XExprPtr& Left() { return m_left; }
    XExprPtr& Right() { return m_right; }

protected:
    CExprPairNode() = default;
    // The raw pointers are wrapped in counted ones, so the node holds its own references and the
    // caller may drop its own afterwards. Null is accepted and leaves that side empty.
    CExprPairNode(IExprNode* left, IExprNode* right) : m_left(left), m_right(right) {}
    ~CExprPairNode() override;

    // Either side may be null, as in a default-constructed node, so code that follows an operand
    // has to check it first.
    XExprPtr m_left;
    XExprPtr m_right;
};

// A node over one operand.
class CExprUnaryNode : public CExprNode {
public:
    // A reference to the stored pointer, through which the operand can be exchanged without
    // rebuilding this node.
    XExprPtr& Operand() { return m_operand; }

    // Stored as the node's kind byte followed by its operand.
    int32_t GetStoredSize(int32_t format) override;
    void Write(uint8_t*& cursor, int32_t format) override;
    bool Read(const uint8_t*& cursor, const uint8_t* end, IFieldDefHolder* holder, uint32_t header,
              uint8_t* ok) override;

protected:
    CExprUnaryNode() = default;
    explicit CExprUnaryNode(IExprNode* operand) : m_operand(operand) {}
    ~CExprUnaryNode() override;

    XExprPtr m_operand;
};

// A node that names a field: the object of a field definition.
class CExprFieldHolderNode : public CExprNode {
public:
    // A borrowed pointer: it stays valid only while this node or someone else holds the field, and
    // it may be null.
    ywx::XObj* GetField() const { return m_field.Get(); }
    void SetField(ywx::XObj* field) { m_field = XPtr<ywx::XObj>(field); }

protected:
    CExprFieldHolderNode() = default;
    explicit CExprFieldHolderNode(ywx::XObj* field) : m_field(field) {}
    ~CExprFieldHolderNode() override = default;

    // The stored id of the field; -1 when the object is no field definition.
    int32_t FieldId() const;
    // A test over the field (IS …) yields a boolean and is valid while the field has a kind;
    // without one it re-types to TRUE.
    int32_t CheckFieldTest(ITypeHolder* holder, int32_t& kind);
    void RetypeFieldTest(XExprPtr& out, ITypeHolder* holder);
    // Reads a field id and looks the field up; false when there is none.
    bool ReadField(const uint8_t*& cursor, const uint8_t* end, IFieldDefHolder* holder);
    // The field as a copy into a target project would see it; empty when it has none there.
    XPtr<ywx::XObj> FieldForClone(ywx::XChProject* target, const CFieldIdMap* map) const;
    void AppendFieldName(QString& text) const;

    // Held as a general object, not as a field definition, so users go through AsFieldDef and must
    // expect null from it. The counted pointer keeps the object alive as long as the node.
    XPtr<ywx::XObj> m_field;
};

// AND and OR.
class CExprLogNode final : public CExprPairNode {
public:
    // Starts as an OR without operands, since m_and is 0. SetAnd, Left and Right can complete it
    // afterwards.
    CExprLogNode() = default;
    CExprLogNode(IExprNode* left, IExprNode* right, int32_t andFlag)
        : CExprPairNode(left, right), m_and(andFlag)
    {
    }

    bool IsAnd() const { return m_and != 0; }
    // Stores 1 or 0, while the constructor keeps the number it is given. Test for non-zero and do
    // not compare with 1.
    void SetAnd(bool isAnd) { m_and = isAnd ? 1 : 0; }
    // Folds the node when one operand is a constant.
    void Simplify(XExprPtr& out);

    int32_t CheckTypes(ITypeHolder* holder, int32_t& kind) override;
    void Retype(XExprPtr& out, ITypeHolder* holder) override;
    void ToText(QString& text, ywx::XLocaleInfo* locale) override;
    int32_t GetStoredSize(int32_t format) override;
    void Write(uint8_t*& cursor, int32_t format) override;
    bool Read(const uint8_t*& cursor, const uint8_t* end, IFieldDefHolder* holder, uint32_t header,
              uint8_t* ok) override;
    void Evaluate(ICountContext* context, ywx::XVariant& out) override;
    int32_t GetNodeKind() const override { return kNodeLogical; }
    // Follows the flag, so SetAnd also changes how tightly the node binds and with it where
    // brackets belong.
    int32_t GetPrecedence() const override { return IsAnd() ? kPrecAnd : kPrecOr; }
    void Normalize(XExprPtr& out, bool negate) override;
    void Clone(XExprPtr& out, ywx::XChProject* target, const CFieldIdMap* map) override;
    // Boolean without asking the operands; whether they fit is a matter for CheckTypes.
    int32_t GetValueType(ITypeHolder*) override { return kKindBoolean; }

private:
    int32_t m_and = 0;
};

// Logical negation of one operand. It has no storage methods of its own and uses those of
// CExprUnaryNode, so its stored form is just the kind byte and the operand.
class CExprNotNode final : public CExprUnaryNode {
public:
    CExprNotNode() = default;
    explicit CExprNotNode(IExprNode* operand) : CExprUnaryNode(operand) {}

    int32_t CheckTypes(ITypeHolder* holder, int32_t& kind) override;
    void Retype(XExprPtr& out, ITypeHolder* holder) override;
    void ToText(QString& text, ywx::XLocaleInfo* locale) override;
    void Evaluate(ICountContext* context, ywx::XVariant& out) override;
    int32_t GetNodeKind() const override { return kNodeNot; }
    int32_t GetPrecedence() const override { return kPrecNot; }
    void Normalize(XExprPtr& out, bool negate) override;
    void Clone(XExprPtr& out, ywx::XChProject* target, const CFieldIdMap* map) override;
    int32_t GetValueType(ITypeHolder*) override { return kKindBoolean; }
};

// Comparisons and arithmetic.
class CExprBinaryNode final : public CExprPairNode {
public:
    // Starts as an "=" comparison with both sides null.
    CExprBinaryNode() = default;
    CExprBinaryNode(IExprNode* left, IExprNode* right, int32_t code)
        : CExprPairNode(left, right), m_code(code)
    {
    }

    int32_t GetCode() const { return m_code; }
    // The code decides more than the operation: value kind, precedence, spelling and emptiness are
    // all derived from it on each call. Changing "+" to "=" turns the node from its left operand's
    // kind into a boolean, so a parent's earlier type check no longer holds.
    void SetCode(int32_t code) { m_code = code; }
    // The binding level and spelling of an operator code.
    static int32_t PrecedenceOf(int32_t code);
    static const char* SpellingOf(int32_t code);

    bool IsOfType(int32_t kind, ITypeHolder* holder) override;
    void CastIfOfType(XExprPtr& out, int32_t kind, ITypeHolder* holder) override;
    int32_t CheckTypes(ITypeHolder* holder, int32_t& kind) override;
    void Retype(XExprPtr& out, ITypeHolder* holder) override;
    void ToText(QString& text, ywx::XLocaleInfo* locale) override;
    // True for a CONTAINS with a zero-length constant on its right side, a condition that
    // restricts nothing. Other operators answer false even with empty operands.
    bool IsEmpty() const override;
    int32_t GetStoredSize(int32_t format) override;
    void Write(uint8_t*& cursor, int32_t format) override;
    bool Read(const uint8_t*& cursor, const uint8_t* end, IFieldDefHolder* holder, uint32_t header,
              uint8_t* ok) override;
    void Evaluate(ICountContext* context, ywx::XVariant& out) override;
    int32_t GetNodeKind() const override { return kNodeBinary; }
    // Computed from the current code, so it needs no update after SetCode.
    int32_t GetPrecedence() const override { return PrecedenceOf(m_code); }
    void Normalize(XExprPtr& out, bool negate) override;
    void Clone(XExprPtr& out, ywx::XChProject* target, const CFieldIdMap* map) override;
    int32_t GetValueType(ITypeHolder* holder) override;

private:
    int32_t m_code = kOpEqual;
};

// A field reference.
class CExprValueNode final : public CExprFieldHolderNode {
public:
    CExprValueNode() = default;
    // The as-text mark starts off; a caller that wants the field as text sets it afterwards, as
    // Clone does.
    explicit CExprValueNode(ywx::XObj* field) : CExprFieldHolderNode(field) {}

    bool IsAsText() const { return m_asText; }
    void SetAsText(bool asText) { m_asText = asText; }

    bool IsOfType(int32_t kind, ITypeHolder* holder) override;
    void CastIfOfType(XExprPtr& out, int32_t kind, ITypeHolder* holder) override;
    int32_t CheckTypes(ITypeHolder* holder, int32_t& kind) override;
    void Retype(XExprPtr& out, ITypeHolder* holder) override;
    void ToText(QString& text, ywx::XLocaleInfo* locale) override;
    int32_t GetStoredSize(int32_t format) override;
    void Write(uint8_t*& cursor, int32_t format) override;
    bool Read(const uint8_t*& cursor, const uint8_t* end, IFieldDefHolder* holder, uint32_t header,
              uint8_t* ok) override;
    void Evaluate(ICountContext* context, ywx::XVariant& out) override;
    int32_t GetNodeKind() const override { return kNodeField; }
    int32_t GetPrecedence() const override { return kPrecOperand; }
    void Clone(XExprPtr& out, ywx::XChProject* target, const CFieldIdMap* map) override;
    // Text when the as-text mark is set, otherwise the kind that the holder gives for the field.
    // The same node can thus have different kinds under different holders.
    int32_t GetValueType(ITypeHolder* holder) override;

private:
    // While set, the node reports text whatever the field's own kind is.
    bool m_asText = false;
};

// A constant value.
class CExprConstNode : public CExprNode {
public:
    CExprConstNode() = default;
    CExprConstNode(const ywx::XVariant& value, bool asText) : m_value(value), m_asText(asText) {}

    // Refers to the member itself: it shows later SetValue calls and must not outlive the node.
    const ywx::XVariant& GetValue() const { return m_value; }
    void SetValue(const ywx::XVariant& value) { m_value = value; }
    bool IsAsText() const { return m_asText; }
    void SetAsText(bool asText) { m_asText = asText; }

    bool IsOfType(int32_t kind, ITypeHolder* holder) override;
    void CastIfOfType(XExprPtr& out, int32_t kind, ITypeHolder* holder) override;
    void ToText(QString& text, ywx::XLocaleInfo* locale) override;
    // True for a missing value and also for a boolean TRUE, because neither restricts anything. A
    // constant text of length zero is not empty in this sense; CExprBinaryNode handles that case
    // for CONTAINS.
    bool IsEmpty() const override;
    // True only for a boolean FALSE. A number 0 does not count, as the value's kind is tested
    // first.
    bool IsAlwaysFalse() const override;
    int32_t GetStoredSize(int32_t format) override;
    void Write(uint8_t*& cursor, int32_t format) override;
    bool Read(const uint8_t*& cursor, const uint8_t* end, IFieldDefHolder* holder, uint32_t header,
              uint8_t* ok) override;
    void Evaluate(ICountContext* context, ywx::XVariant& out) override;
    int32_t GetNodeKind() const override { return kNodeConstant; }
    int32_t GetPrecedence() const override { return kPrecOperand; }
    void Normalize(XExprPtr& out, bool negate) override;
    void Clone(XExprPtr& out, ywx::XChProject* target, const CFieldIdMap* map) override;
    // Derived from the value's own tag unless the as-text mark is set; the holder is not used.
    int32_t GetValueType(ITypeHolder* holder) override;

    // The stored size and the writing of a constant with this value, shared with variable nodes
    // that older files store as their value.
    static int32_t StoredSizeOf(const ywx::XVariant& value);
    // Static and given the value directly, so a variable node can write its constant's value
    // without building a constant node.
    static void WriteValue(uint8_t*& cursor, const ywx::XVariant& value, bool asText);

private:
    ywx::XVariant m_value;
    // Changes the reported kind to text but leaves m_value as it is, so GetValue still returns the
    // original type.
    bool m_asText = false;
};

// IS HIDDEN, IS NOT HIDDEN, IS EMPTY, IS NOT EMPTY.
class CExprIsHiddenNode final : public CExprFieldHolderNode {
public:
    // Starts as IS HIDDEN without a field; the field has to be set or read before the test means
    // anything.
    CExprIsHiddenNode() = default;
    // The test is stored as given, without a range check, so callers have to pass one of the known
    // test codes.
    CExprIsHiddenNode(ywx::XObj* field, int32_t test) : CExprFieldHolderNode(field), m_test(test) {}
    // Takes the field of a field reference node.
    CExprIsHiddenNode(CExprValueNode* fieldNode, int32_t test)
        : CExprFieldHolderNode(fieldNode ? fieldNode->GetField() : nullptr), m_test(test)
    {
    }

    int32_t GetTest() const { return m_test; }

    int32_t CheckTypes(ITypeHolder* holder, int32_t& kind) override;
    void Retype(XExprPtr& out, ITypeHolder* holder) override;
    void ToText(QString& text, ywx::XLocaleInfo* locale) override;
    int32_t GetStoredSize(int32_t format) override;
    void Write(uint8_t*& cursor, int32_t format) override;
    bool Read(const uint8_t*& cursor, const uint8_t* end, IFieldDefHolder* holder, uint32_t header,
              uint8_t* ok) override;
    void Evaluate(ICountContext* context, ywx::XVariant& out) override;
    int32_t GetNodeKind() const override { return kNodeIsTest; }
    int32_t GetPrecedence() const override { return kPrecComparison; }
    void Normalize(XExprPtr& out, bool negate) override;
    void Clone(XExprPtr& out, ywx::XChProject* target, const CFieldIdMap* map) override;
    int32_t GetValueType(ITypeHolder*) override { return kKindBoolean; }

private:
    int32_t m_test = kIsHidden;
};

// ABSLEVEL, RELLEVEL or a named constant of the project.
class CExprVarNode final : public CExprNode {
public:
    // No constant and identifier 0, which names neither level. Clone starts from this state and
    // fills in both members.
    CExprVarNode() = default;
    // "ABSLEVEL" or "RELLEVEL", compared exactly; any other name gives identifier 0.
    explicit CExprVarNode(const QString& name);
    // Takes a counted reference and copies the constant's id. Null is accepted and gives the same
    // state as the default constructor.
    explicit CExprVarNode(ywx::XChConstant* constant);

    // A level code or the id of the constant, depending on GetConstant: a non-null constant means
    // that the number is an id within its project.
    int32_t GetIdentifier() const { return m_id; }
    ywx::XChConstant* GetConstant() const { return m_constant.Get(); }
    // "ABSLEVEL", "RELLEVEL", or empty for a constant.
    QString GetName() const;

    int32_t CheckTypes(ITypeHolder* holder, int32_t& kind) override;
    void ToText(QString& text, ywx::XLocaleInfo* locale) override;
    int32_t GetStoredSize(int32_t format) override;
    void Write(uint8_t*& cursor, int32_t format) override;
    bool Read(const uint8_t*& cursor, const uint8_t* end, IFieldDefHolder* holder, uint32_t header,
              uint8_t* ok) override;
    void Evaluate(ICountContext* context, ywx::XVariant& out) override;
    int32_t GetNodeKind() const override { return kNodeVariable; }
    int32_t GetPrecedence() const override { return kPrecOperand; }
    void Normalize(XExprPtr& out, bool negate) override;
    void Clone(XExprPtr& out, ywx::XChProject* target, const CFieldIdMap* map) override;
    int32_t GetValueType(ITypeHolder* holder) override;

private:
    // Null for the levels. It serves as the mark that tells a named constant from a built-in
    // variable, so test it before reading m_id as a constant's id.
    XPtr<ywx::XChConstant> m_constant;
    int32_t m_id = 0;
};

// Member access: the right operand evaluated in the context that the left one gives.
class CExprDotNode final : public CExprPairNode {
public:
    CExprDotNode() = default;
    // The sides are not interchangeable: the left one gives the context and the right one the
    // value.
    CExprDotNode(IExprNode* left, IExprNode* right) : CExprPairNode(left, right) {}

    bool IsOfType(int32_t kind, ITypeHolder* holder) override;
    void CastIfOfType(XExprPtr& out, int32_t kind, ITypeHolder* holder) override;
    int32_t CheckTypes(ITypeHolder* holder, int32_t& kind) override;
    void Retype(XExprPtr& out, ITypeHolder* holder) override;
    void ToText(QString& text, ywx::XLocaleInfo* locale) override;
    int32_t GetStoredSize(int32_t format) override;
    void Write(uint8_t*& cursor, int32_t format) override;
    bool Read(const uint8_t*& cursor, const uint8_t* end, IFieldDefHolder* holder, uint32_t header,
              uint8_t* ok) override;
    void Evaluate(ICountContext* context, ywx::XVariant& out) override;
    int32_t GetNodeKind() const override { return kNodeMember; }
    int32_t GetPrecedence() const override { return kPrecMember; }
    void Normalize(XExprPtr& out, bool negate) override;
    void Clone(XExprPtr& out, ywx::XChProject* target, const CFieldIdMap* map) override;
    // The kind of the right operand, asked with the same holder that was passed in; kKindNone when
    // there is no right operand or the nesting is too deep.
    int32_t GetValueType(ITypeHolder* holder) override;
};

// ANYFIELD: every field in turn, as the left side of a comparison.
class CExprAnyFieldNode final : public CExprNode {
public:
    CExprAnyFieldNode() = default;
    void ToText(QString& text, ywx::XLocaleInfo* locale) override;
    void Evaluate(ICountContext* context, ywx::XVariant& out) override;
    int32_t GetNodeKind() const override { return kNodeAnyField; }
    int32_t GetPrecedence() const override { return kPrecOperand; }
    // There is nothing to look up, so target and map are ignored. The same node class also stands
    // in for field references whose field is missing from a target project.
    void Clone(XExprPtr& out, ywx::XChProject* target, const CFieldIdMap* map) override;
    // A kind of its own, because the fields it runs through need not share one. Type checks have
    // to treat it apart from ordinary kinds.
    int32_t GetValueType(ITypeHolder*) override { return kKindAnyField; }
};

// LEVEL: the level of the current object.
class CExprLevelNode final : public CExprNode {
public:
    CExprLevelNode() = default;
    void ToText(QString& text, ywx::XLocaleInfo* locale) override;
    void Evaluate(ICountContext* context, ywx::XVariant& out) override;
    int32_t GetNodeKind() const override { return kNodeLevel; }
    int32_t GetPrecedence() const override { return kPrecOperand; }
    void Clone(XExprPtr& out, ywx::XChProject* target, const CFieldIdMap* map) override;
    // Fixed, so neither the holder nor the current object is needed to type an expression that
    // uses it.
    int32_t GetValueType(ITypeHolder*) override { return kKindNumber; }
};

// TEXT: the operand's value as text.
class CExprToTextNode final : public CExprUnaryNode {
public:
    CExprToTextNode() = default;
    // Holds the operand unchanged, and the conversion is a matter of evaluation. This differs from
    // the as-text mark on field and constant nodes, which needs no extra node in the tree.
    explicit CExprToTextNode(IExprNode* operand) : CExprUnaryNode(operand) {}

    bool IsOfType(int32_t kind, ITypeHolder* holder) override;
    void CastIfOfType(XExprPtr& out, int32_t kind, ITypeHolder* holder) override;
    int32_t CheckTypes(ITypeHolder* holder, int32_t& kind) override;
    void Retype(XExprPtr& out, ITypeHolder* holder) override;
    void ToText(QString& text, ywx::XLocaleInfo* locale) override;
    void Evaluate(ICountContext* context, ywx::XVariant& out) override;
    int32_t GetNodeKind() const override { return kNodeToText; }
    int32_t GetPrecedence() const override { return kPrecToText; }
    void Normalize(XExprPtr& out, bool negate) override;
    void Clone(XExprPtr& out, ywx::XChProject* target, const CFieldIdMap* map) override;
    // Text whatever the operand yields, so the kind is known even when the operand is null or has
    // none.
    int32_t GetValueType(ITypeHolder*) override { return kKindText; }
};

// IS EXCLUDED_FROM_COUNT and IS EXCLUDED_FROM_CALCULATE share everything but kind and text.
class CExprExcludedNode : public CExprFieldHolderNode {
public:
    int32_t CheckTypes(ITypeHolder* holder, int32_t& kind) override;
    void Retype(XExprPtr& out, ITypeHolder* holder) override;
    int32_t GetStoredSize(int32_t format) override;
    void Write(uint8_t*& cursor, int32_t format) override;
    bool Read(const uint8_t*& cursor, const uint8_t* end, IFieldDefHolder* holder, uint32_t header,
              uint8_t* ok) override;
    int32_t GetPrecedence() const override { return kPrecComparison; }
    void Normalize(XExprPtr& out, bool negate) override;
    int32_t GetValueType(ITypeHolder*) override { return kKindBoolean; }

protected:
    // Protected because this class is only a base: node kind, text, evaluation and cloning are
    // left to the two classes below.
    CExprExcludedNode() = default;
    explicit CExprExcludedNode(ywx::XObj* field) : CExprFieldHolderNode(field) {}
    ~CExprExcludedNode() override = default;
};

// Tests whether the field is left out of counting. Checking, storage and normalizing come from
// CExprExcludedNode, so a change there affects the calculation test as well.
class CExprIsCountExcludedNode final : public CExprExcludedNode {
public:
    CExprIsCountExcludedNode() = default;
    explicit CExprIsCountExcludedNode(ywx::XObj* field) : CExprExcludedNode(field) {}
    void ToText(QString& text, ywx::XLocaleInfo* locale) override;
    void Evaluate(ICountContext* context, ywx::XVariant& out) override;
    int32_t GetNodeKind() const override { return kNodeIsCountExcluded; }
    // Builds this exact class again, which is why the shared base cannot do it. A field without a
    // counterpart in the target yields a TRUE constant in place of the test.
    void Clone(XExprPtr& out, ywx::XChProject* target, const CFieldIdMap* map) override;
};

// The counterpart for calculation. The two classes hold the same data and differ in node kind, so
// the kind has to be kept for a stored node to come back as the right test.
class CExprIsCalculateExcludedNode final : public CExprExcludedNode {
public:
    CExprIsCalculateExcludedNode() = default;
    explicit CExprIsCalculateExcludedNode(ywx::XObj* field) : CExprExcludedNode(field) {}
    void ToText(QString& text, ywx::XLocaleInfo* locale) override;
    void Evaluate(ICountContext* context, ywx::XVariant& out) override;
    int32_t GetNodeKind() const override { return kNodeIsCalculateExcluded; }
    void Clone(XExprPtr& out, ywx::XChProject* target, const CFieldIdMap* map) override;
};

}  // namespace expression

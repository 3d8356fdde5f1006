#pragma once

#include <QString>
#include <cstdint>

#include "core/XIterator.h"
#include "core/XObj.h"
#include "core/XPtr.h"
#include "expressions/IExprNode.h"
#include "expressions/ITypeChange.h"

namespace expression {
class ICountContext;
class IFieldDefHolder;
class ITypeHolder;
}  // namespace expression

namespace ywx {

class XChConstant;
class XChProject;
class XLocaleInfo;
class XVariant;

// An expression as its holders keep it: the root of a node tree and two text-matching options.
class CExpression : public CObj {
public:
    // Called for every node of a walk with the pointer that holds it; the visitor may replace it.
    using NodeVisitor = void (*)(expression::XExprPtr& node, void* data);

    // An expression without root.
    CExpression() = default;
    // Takes the root; copies both options from the source when there is one.
    CExpression(expression::IExprNode* root, const CExpression* optionsSource);
    ~CExpression() override;

    // A new expression over a copy of the tree, with the same options.
    void Clone(XPtr<CExpression>& out) const;
    XPtr<CExpression> Clone() const;
    // The same, moving the references into a target project.
    void CloneWith(XPtr<CExpression>& out, XChProject* target,
                   const expression::CFieldIdMap* map) const;
    void GetRoot(expression::XExprPtr& out) const { out = m_root; }
    void SetRoot(expression::IExprNode* root) { m_root = expression::XExprPtr(root); }

    bool GetMatchCase() const { return m_matchCase != 0; }
    void SetMatchCase(bool on) { m_matchCase = on ? 1 : 0; }
    bool GetWholeWord() const { return m_wholeWord != 0; }
    void SetWholeWord(bool on) { m_wholeWord = on ? 1 : 0; }

    // True without root or when the root reports itself empty; an empty expression matches
    // everything.
    bool IsEmpty() const;
    // The text form; raises expression::CExprGeneralError for a constant that has none.
    void ToText(QString& out, XLocaleInfo* locale) const;
    void GetText(QString& out, XLocaleInfo* locale) const { ToText(out, locale); }

    // Evaluates the tree for the object the context stands for, with this expression's text
    // options. False when the evaluation failed; the value is then whatever it left.
    bool Evaluate(expression::ICountContext* context, XVariant& out) const;
    // True only for an evaluation that succeeds with the truth value true.
    bool Matches(expression::ICountContext* context) const;

    // Post-order walk through AND/OR, NOT, binary and member-access nodes.
    void WalkNodes(NodeVisitor visitor, void* data);
    // The fields of field references and IS tests with their use counts; true when the tree
    // holds ANYFIELD.
    bool GetReferencedFields(XPtr<XIterator>& out);
    // The constants that variable nodes hold, with their use counts.
    void GetReferencedConstants(XPtr<XIterator>& out);

    // Maintenance when field definitions and constants change.
    void RemoveField(XObj* field);
    void ChangeFieldType(XObj* field, int32_t typeCode);
    bool ReplaceConstant(XChConstant* constant, const XVariant& value, bool remove);
    bool ApplyChanges(const expression::CTypeChangeMap& changes);
    void ShiftAbsoluteLevels(double n);
    int32_t CheckTypeChange(expression::ITypeHolder* holder) const;
    bool ResolveFields(expression::IFieldDefHolder*) { return true; }

    // Stored form. Sizing and writing need a root (expression::CExprGeneralError otherwise);
    // the caller gives a buffer of at least the stored size.
    int32_t GetStoredSizeFormat0() const { return StoredSize(0); }
    int32_t GetStoredSizeFormat1() const { return StoredSize(1); }
    void WriteFormat0(uint8_t*& cursor) const { WriteStored(cursor, 0); }
    void WriteFormat1(uint8_t*& cursor) const { WriteStored(cursor, 1); }
    int32_t GetBufferSize() const { return GetStoredSizeFormat1(); }
    void WriteToBuffer(uint8_t*& cursor) const { WriteFormat1(cursor); }
    // Reads one expression; never raises. The ok flag (may be null) is 0 when the data were
    // damaged; the cursor then stands at the end.
    static void ReadFromBuffer(XPtr<CExpression>& out, const uint8_t*& cursor, const uint8_t* end,
                               expression::IFieldDefHolder* holder, uint8_t* ok);
    static XPtr<CExpression> CreateFromBoolean(bool value);

private:
    int32_t StoredSize(int32_t format) const;
    void WriteStored(uint8_t*& cursor, int32_t format) const;
    // Re-types the root; a root left without value kind becomes the constant fallback.
    void RetypeRoot(expression::ITypeHolder* holder, bool fallback);

    expression::XExprPtr m_root;
    uint8_t m_matchCase = 0;
    uint8_t m_wholeWord = 0;
};

}  // namespace ywx

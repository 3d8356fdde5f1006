/*
 * Supplies in-memory objects and short builder functions for testing expressions without a real
 * project. A test builds a tree from builders such as Number, Field and Bin, wraps it with Expr,
 * and evaluates it against a CFakeContext whose public maps it has filled. Store and Load carry an
 * expression through its byte form, with CFakeProject able to act as the holder that turns stored
 * ids back into fields and constants. Fields and constants belong to the project, while the
 * context refers to fields by plain address and owns none of them.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "core/LocaleInfoStub.h"
#include "core/XChProject.h"
#include "core/XVariant.h"
#include "definitions/XChConstant.h"
#include "definitions/XChFieldDef.h"
#include "expressions/CExpression.h"
#include "expressions/ExprEvaluation.h"
#include "expressions/ExprExceptions.h"
#include "expressions/ExprFunctions.h"
#include "expressions/ExprNodes.h"
#include "expressions/ICountContext.h"
#include "expressions/IFieldDefHolder.h"
#include "styles/CConstantStyle.h"
#include "styles/CFormula6.h"
#include "util/XAmountParser.h"
#include "util/XLocaleInfo.h"

namespace qvtest {

using expression::XExprPtr;
using ywx::XPtr;
using ywx::XVariant;

// A field definition whose answers come from what the test passed in. It starts without a formula,
// and SetFormula changes its kind as well.
class CFakeFieldDef final : public ywx::CObj, public ywx::XChFieldDef {
public:
    CFakeFieldDef(int32_t id, uint32_t typeWord, QString name, int32_t kind = 1)
        : m_id(id), m_typeWord(typeWord), m_kind(kind), m_name(std::move(name))
    {
    }
    int32_t GetId() override { return m_id; }
    uint32_t GetTypeWord() override { return m_typeWord; }
    // The base type is the low byte of the type word: 0x0904 gives 4.
    int32_t GetBaseType() override { return static_cast<int32_t>(m_typeWord & 0xFF); }
    int32_t GetKind() override { return m_kind; }
    bool HasName() override { return !m_name.isEmpty(); }
    void GetDisplayName(QString& out) override { out = m_name; }

    bool GetFormula(ywx::CFormula6& out) override
    {
        // Without a formula the caller's record is left untouched and the result is false.
        if (!m_formula) {
            return false;
        }
        out.CopyFrom(*m_formula);
        return true;
    }

    // Changes the type in place, so whoever already holds this definition sees the new type.
    void SetTypeWord(uint32_t typeWord) { m_typeWord = typeWord; }
    // Makes the definition a formula field with that formula.
    void SetFormula(const ywx::CFormula6& formula)
    {
        // Kind and formula are set together because callers can ask for them separately and the
        // answers must agree. The formula is copied, so the caller's own may go away.
        m_kind = ywx::kFieldDefKindFormula;
        m_formula = std::make_unique<ywx::CFormula6>(formula);
    }

private:
    int32_t m_id;
    uint32_t m_typeWord;
    int32_t m_kind;
    QString m_name;
    std::unique_ptr<ywx::CFormula6> m_formula;
};

class CFakeConstant final : public ywx::CObj, public ywx::XChConstant {
public:
    CFakeConstant(int32_t id, QString name, const XVariant& value)
        : m_id(id), m_name(std::move(name)), m_value(value)
    {
    }
    int32_t GetId() override { return m_id; }
    void GetName(QString& out) override { out = m_name; }
    // Taken from the value's kind, so type and value cannot disagree.
    uint32_t GetTypeWord() override { return static_cast<uint32_t>(m_value.Kind()); }
    void GetConstantValue(XVariant& out) override { out = m_value; }
    bool GetConstantStyle(ywx::CConstantStyle& record) override
    {
        // An empty mask asks for everything; otherwise bits outside the known fields are dropped.
        // The name and kind below are filled in whatever was asked, so the mask alone tells which
        // fields were wanted.
        const uint32_t asked = record.mask ? record.mask : ywx::CConstantStyle::kAllFieldsMask;
        record.mask = asked & ywx::CConstantStyle::kAllFieldsMask;
        record.constantName.SetString(m_name);
        record.constantKind = static_cast<int32_t>(GetTypeWord());
        return true;
    }

private:
    int32_t m_id;
    QString m_name;
    XVariant m_value;
};

// A project with fields and constants, as the holder of stored expressions and as the target of
// copies.
class CFakeProject final : public ywx::CObj,
                           public ywx::XChProject,
                           public expression::IFieldDefHolder {
public:
    // Adding under an id already in use replaces the earlier field. The map owns the object, so
    // the returned pointer is good until that id is removed or replaced, unless the caller takes
    // its own reference.
    ywx::XChFieldDef* AddField(int32_t id, uint32_t typeWord, const QString& name)
    {
        m_fields[id] = XPtr<ywx::XChFieldDef>(new CFakeFieldDef(id, typeWord, name));
        return m_fields[id].Get();
    }
    ywx::XChConstant* AddConstant(int32_t id, const QString& name, const XVariant& value)
    {
        m_constants[id] = XPtr<ywx::XChConstant>(new CFakeConstant(id, name, value));
        return m_constants[id].Get();
    }
    // Makes the id unknown to later lookups, as when a stored expression refers to a deleted
    // field. Holders of their own reference keep the object.
    void RemoveField(int32_t id) { m_fields.erase(id); }
    void RemoveConstant(int32_t id) { m_constants.erase(id); }

    void FindFieldDef(int32_t id, XPtr<ywx::XChFieldDef>& out) override
    {
        const auto it = m_fields.find(id);
        // An unknown id clears the result, so nothing from an earlier lookup is left in it.
        out = it == m_fields.end() ? XPtr<ywx::XChFieldDef>() : it->second;
    }
    void FindConstant(int32_t id, XPtr<ywx::XChConstant>& out) override
    {
        const auto it = m_constants.find(id);
        out = it == m_constants.end() ? XPtr<ywx::XChConstant>() : it->second;
    }
    bool FindConstantByName(const QString& name, XVariant& value,
                            XPtr<ywx::XChConstant>& constant) override
    {
        // The map runs in id order, so of two constants with one name the lower id wins. An empty
        // name matches nothing, even a constant without a name. On a miss both outputs keep their
        // old contents.
        for (auto& [id, c] : m_constants) {
            QString n;
            c->GetName(n);
            if (!name.isEmpty() && n == name) {
                c->GetConstantValue(value);
                constant = c;
                return true;
            }
        }
        return false;
    }
    void GetFieldDefs(XPtr<ywx::XIterator>& out) override
    {
        // Lists the fields by ascending id. The result takes its own reference from the raw
        // pointer before the local one is released, which works because the count lives in the
        // object itself.
        XPtr<ywx::CStdListIterator> list(new ywx::CStdListIterator());
        for (auto& [id, field] : m_fields) {
            list->Add(field.Get());
        }
        out = XPtr<ywx::XIterator>(list.Get());
    }
    void GetConstants(XPtr<ywx::XIterator>& out) override
    {
        XPtr<ywx::CStdListIterator> list(new ywx::CStdListIterator());
        for (auto& [id, constant] : m_constants) {
            list->Add(constant.Get());
        }
        out = XPtr<ywx::XIterator>(list.Get());
    }
    // Both getters forward to the Find methods, so the two names give the same object, or null for
    // an unknown id.
    void GetFieldDef(int32_t id, XPtr<ywx::XChFieldDef>& out) override { FindFieldDef(id, out); }
    void GetConstant(int32_t id, XPtr<ywx::XChConstant>& out) override { FindConstant(id, out); }

private:
    std::map<int32_t, XPtr<ywx::XChFieldDef>> m_fields;
    std::map<int32_t, XPtr<ywx::XChConstant>> m_constants;
};

// Reads numbers with "." as the decimal point, as the user's default locale would here.
class CFakeAmountParser final : public ywx::XAmountParser {
public:
    uint32_t Parse(const QString& text, double& out) override
    {
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        if (!ok) {
            return 0;
        }
        out = value;
        return ywx::kAmountParsedNumber;
    }
};

// Registers the amount parser for the lifetime of a test.
class CAmountParserScope {
public:
    // Registers the address of a member, so this object must outlive each use of the parser. The
    // end of the scope clears the registration and does not restore an earlier one, so keep one
    // scope open at a time.
    CAmountParserScope() { expression::RegisterAmountParser(&m_parser); }
    ~CAmountParserScope() { expression::RegisterAmountParser(nullptr); }

private:
    CFakeAmountParser m_parser;
};

class CFakeLocale final : public ywx::CObj, public qvtest::CLocaleInfoStub {
public:
    void FormatMoney(QString& out, int64_t value, const ywx::CMoneyStyle*) override
    {
        // Writes the low and high halves of the 64-bit value so that a test can see both arrive
        // intact: 1 gives C1:0, and 4294967298, which is 2 to the 32nd plus 2, gives C2:1. Casting
        // to unsigned first makes the shift fill with zeros for negative values. The style is
        // ignored.
        const auto low = static_cast<uint32_t>(static_cast<uint64_t>(value));
        const auto high = static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32);
        out = QStringLiteral("C%1:%2").arg(low).arg(high);
    }
    // "First Last" in the compared format becomes "Last, First"; a name with a comma is taken
    // as written last name first.
    void FormatPersonName(QString& out, const QString& text, int format) override
    {
        const QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Another format, a single word or a comma keeps the order, with only the spacing tidied.
        // Otherwise the last word moves to the front: A B C becomes C, A B.
        if (format != expression::kCompareNameFormat || words.size() < 2 ||
            text.contains(QLatin1Char(','))) {
            out = text.simplified();
            return;
        }
        out = words.last() + QStringLiteral(", ") +
              words.mid(0, words.size() - 1).join(QLatin1Char(' '));
    }
};

// The object an expression is evaluated for: values, hidden fields and levels set by the test.
class CFakeContext final : public ywx::CObj, public expression::ICountContext {
public:
    // Null until SetLocale is called. The context does not own the locale, so the test must keep
    // it alive.
    ywx::XLocaleInfo* GetTextConverter() override { return m_locale; }
    // Succeeds even when the test has set no fields; the list is then just empty.
    bool GetAnyFieldFields(XPtr<ywx::XIterator>& out) override
    {
        XPtr<ywx::CStdListIterator> list(new ywx::CStdListIterator());
        for (ywx::XObj* field : anyFields) {
            list->Add(field);
        }
        out = XPtr<ywx::XIterator>(list.Get());
        return true;
    }
    bool IsFieldHidden(ywx::XObj* field) override { return hidden.count(field) != 0; }
    bool IsCountExcluded() override { return countExcluded; }
    bool IsCalculateExcluded(ywx::XObj* field) override { return calculateExcluded.count(field); }
    bool IsFieldEmpty(ywx::XObj* field) override
    {
        const auto it = values.find(field);
        // A missing value, an empty one and an empty text all count as empty; the number 0 does
        // not.
        return it == values.end() || it->second.Kind() == ywx::kVarEmpty ||
               (it->second.Kind() == ywx::kVarText && it->second.Text().isEmpty());
    }
    bool GetFieldValue(ywx::XObj* field, XVariant& out, int32_t) override
    {
        // Counted before the lookup, so a read that finds nothing counts too. This lets a test
        // tell whether an operand was read at all.
        ++fieldReads;
        const auto it = values.find(field);
        if (it == values.end()) {
            return false;
        }
        out = it->second;
        return true;
    }
    bool GetCheckedFieldValue(ywx::XObj* field, XVariant& out, int32_t) override
    {
        ++fieldReads;
        const auto it = values.find(field);
        if (it == values.end()) {
            return false;
        }
        QString text;
        expression::ValueToText(it->second, text, nullptr, false);
        // Values come back as text here, whatever their stored kind. An empty value stays empty
        // and does not turn into an empty text, so the two remain distinguishable.
        out = it->second.Kind() == ywx::kVarEmpty ? XVariant() : XVariant::InitString(text);
        return true;
    }
    int32_t GetLevel() override { return level; }
    bool GetVariable(const QString& name, XVariant& out) override
    {
        // Only the name asked for is put into upper case, so a test must enter its keys in the
        // variables map in upper case to have them found.
        const auto it = variables.find(name.toUpper());
        if (it == variables.end()) {
            return false;
        }
        out = XVariant::InitTypedDouble(it->second, ywx::kVarNumber);
        return true;
    }

    void SetLocale(ywx::XLocaleInfo* locale) { m_locale = locale; }

    // Keys are compared by address, so a test must use the very pointer the expression's node
    // passes in. Nothing here keeps the fields alive.
    std::map<ywx::XObj*, XVariant> values;
    std::set<ywx::XObj*> hidden;
    std::set<ywx::XObj*> calculateExcluded;
    std::vector<ywx::XObj*> anyFields;
    std::map<QString, double> variables;
    bool countExcluded = false;
    int32_t level = 0;
    // Raised by both value getters; IsFieldEmpty does not touch it.
    int fieldReads = 0;

private:
    ywx::XLocaleInfo* m_locale = nullptr;
};

// Builders.
inline XExprPtr Const(const XVariant& value, bool asText = false)
{
    return XExprPtr(new expression::CExprConstNode(value, asText));
}
inline XExprPtr Text(const QString& text)
{
    return Const(XVariant::InitString(text));
}
inline XExprPtr Number(double value)
{
    return Const(XVariant::InitTypedDouble(value, ywx::kVarNumber));
}
inline XExprPtr Bool(bool value)
{
    return Const(XVariant::InitBool(value));
}
inline XExprPtr Field(ywx::XObj* field)
{
    return XExprPtr(new expression::CExprValueNode(field));
}
// Reads like the written expression, operator in the middle, whereas the node's constructor takes
// the code last.
inline XExprPtr Bin(const XExprPtr& left, int32_t code, const XExprPtr& right)
{
    return XExprPtr(new expression::CExprBinaryNode(left.Get(), right.Get(), code));
}
inline XExprPtr And(const XExprPtr& left, const XExprPtr& right)
{
    // The last argument picks the connective: 1 for and, 0 for or, as used just below.
    return XExprPtr(new expression::CExprLogNode(left.Get(), right.Get(), 1));
}
inline XExprPtr Or(const XExprPtr& left, const XExprPtr& right)
{
    return XExprPtr(new expression::CExprLogNode(left.Get(), right.Get(), 0));
}
inline XExprPtr Not(const XExprPtr& operand)
{
    return XExprPtr(new expression::CExprNotNode(operand.Get()));
}
inline XExprPtr Level(const char* name)
{
    return XExprPtr(new expression::CExprVarNode(QString::fromLatin1(name)));
}

inline XPtr<ywx::CExpression> Expr(const XExprPtr& root)
{
    return XPtr<ywx::CExpression>(new ywx::CExpression(root.Get(), nullptr));
}

// Writes a bare node without wrapping it in an expression. The outermost precedence tells the
// writer that no operator surrounds it.
inline QString TextOf(const XExprPtr& node)
{
    QString text;
    expression::WriteNodeText(node.Get(), text, nullptr, expression::kPrecOutermost);
    return text;
}

inline QString TextOf(const XPtr<ywx::CExpression>& e)
{
    QString text;
    e->ToText(text, nullptr);
    return text;
}

// Gives the byte form of an expression. Each format has its own measuring and writing method and
// the two must be paired; any value other than kFormat0 selects format 1.
inline std::vector<uint8_t> Store(const ywx::CExpression& e, int32_t format)
{
    const int32_t size =
        format == expression::kFormat0 ? e.GetStoredSizeFormat0() : e.GetStoredSizeFormat1();
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    uint8_t* cursor = bytes.data();
    if (format == expression::kFormat0) {
        e.WriteFormat0(cursor);
    } else {
        e.WriteFormat1(cursor);
    }
    // The writer moves the cursor along, so the result is trimmed to what was really written if
    // the measured size was larger.
    bytes.resize(static_cast<size_t>(cursor - bytes.data()));
    return bytes;
}

// Keeps the reader's verdict apart from where it stopped, so a test can tell a failed read from
// one that succeeded but left bytes over.
struct CReadResult {
    XPtr<ywx::CExpression> expression;
    uint8_t ok = 0;
    bool cursorAtEnd = false;
};

inline CReadResult Load(const std::vector<uint8_t>& bytes, expression::IFieldDefHolder* holder)
{
    CReadResult result;
    const uint8_t* cursor = bytes.data();
    const uint8_t* end = bytes.data() + bytes.size();
    // The reader advances the cursor itself, which is why it is compared with the end only
    // afterwards.
    ywx::CExpression::ReadFromBuffer(result.expression, cursor, end, holder, &result.ok);
    result.cursorAtEnd = cursor == end;
    return result;
}

inline XExprPtr RootOf(const XPtr<ywx::CExpression>& e)
{
    XExprPtr root;
    // A missing expression gives a null root, so the result of a failed Load can be passed in
    // without a check.
    if (e) {
        e->GetRoot(root);
    }
    return root;
}

}  // namespace qvtest

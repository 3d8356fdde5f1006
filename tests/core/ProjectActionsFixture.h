/*
 * Adds fakes to the project fixture for testing actions that reach across a project's fields,
 * holders, groups and change records. The test class binds five type codes to the field and holder
 * fakes on construction, so objects the project creates from then on are these fakes, and puts the
 * earlier bindings back on destruction. Tests set the public members of the fakes, run an action
 * and read back the styles, notices or changes that were logged.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ProjectFixture.h"
#include "core/XRecache.h"
#include "expressions/CExpression.h"
#include "expressions/ExprNodes.h"
#include "styles/CExpGroupStyle.h"
#include "styles/CFormula6.h"
#include "undo/XChangeRecorder.h"

namespace qvtest {

// A field definition with a kind, a type word and an optional formula; it keeps the field
// definition styles it is given.
class CActionFieldDef final : public CFakeEntity<XChFieldDef> {
public:
    using CFakeEntity::CFakeEntity;
    XChFieldDef* AsFieldDef() override { return this; }
    uint32_t GetTypeWord() override { return m_typeWord; }
    // The low byte of the type word: 0x0203 gives base type 3.
    int32_t GetBaseType() override { return static_cast<int32_t>(m_typeWord & 0xFF); }
    int32_t GetKind() override { return m_kind; }
    bool GetStyle(XProperty& property, uint8_t flag) override
    {
        if (auto* formula = dynamic_cast<XPropT<CFormula6>*>(&property)) {
            // With no formula set, the request goes to the base class like one for any other
            // style.
            if (!m_formula) {
                return CFakeEntity::GetStyle(property, flag);
            }
            formula->GetRecord().expression = m_formula;
            // The mask is intersected, not assigned, so it ends up naming the expression only if
            // the caller asked for it; a mask without that bit becomes 0 although the record was
            // filled.
            formula->SetMask(formula->GetMask() & CFormula6::kMaskExpression);
            return true;
        }
        return CFakeEntity::GetStyle(property, flag);
    }
    // Logs field definition styles in call order and ignores other properties. Nothing is applied:
    // m_typeWord and m_kind stay as the test set them.
    void SetStyle(XProperty& property) override
    {
        if (auto* style = dynamic_cast<XPropT<CFieldDefStyle>*>(&property)) {
            m_styles.push_back({style->GetMask(), style->GetRecord().flags});
        }
    }
    // Formulas hold their fields; the teardown breaks the cycles they may form.
    void unComplete() override
    {
        m_formula.ResetObjectPtr();
        CFakeEntity::unComplete();
    }

    // A formula that refers to the fields given.
    void ReferTo(std::initializer_list<CDataUnknown*> fields)
    {
        // The tree grows to the left: the first field is the root, and each further one is joined
        // to the tree so far by a log node, so A, B, C become ((A, B), C). An empty list leaves
        // the root null, yet m_formula is still set, so GetStyle goes on answering with an
        // expression.
        XPtr<expression::IExprNode> root;
        for (CDataUnknown* field : fields) {
            XPtr<expression::IExprNode> node(new expression::CExprValueNode(field));
            root = root ? XPtr<expression::IExprNode>(
                              new expression::CExprLogNode(root.Get(), node.Get(), 1))
                        : node;
        }
        m_formula = XPtr<CExpression>(new CExpression(root.Get(), nullptr));
    }

    struct SStyle {
        uint32_t mask;
        uint32_t flags;
    };
    uint32_t m_typeWord = 0;
    int32_t m_kind = kFieldDefKindPerson;
    // Null until ReferTo is called or a test assigns it.
    XPtr<CExpression> m_formula;
    std::vector<SStyle> m_styles;
};

// A stored object that refers to cached records and hears the field notices.
template <class I>
class CHolderEntity : public CFakeEntity<I> {
public:
    using CFakeEntity<I>::CFakeEntity;
    void Recache(XRecache& recache) override
    {
        // Taken by reference, so the assignment replaces the entry in m_records itself; positions
        // and the number of entries stay the same.
        for (XPtr<CDataUnknown>& record : m_records) {
            record = recache.Recache(record.Get());
        }
    }
    // The notices gather in one string that shows both order and number: lower case for a notice
    // before the change, upper case for one after it. A word change followed by a flag change
    // reads "wWfF".
    void OnFieldWordChanging(XChFieldDef*, uint32_t) override { m_notices += "w"; }
    void OnFieldWordChanged(XChFieldDef*, uint32_t) override { m_notices += "W"; }
    void OnFieldFlagChanging(XChFieldDef*) override { m_notices += "f"; }
    void OnFieldFlagChanged(XChFieldDef*) override { m_notices += "F"; }
    void unComplete() override
    {
        m_records.clear();
        CFakeEntity<I>::unComplete();
    }

    std::vector<XPtr<CDataUnknown>> m_records;
    std::string m_notices;
};

// An expression group with a test, a group flag and criteria.
class CFlagGroup final : public CFakeEntity<XChExpGroup> {
public:
    using CFakeEntity::CFakeEntity;
    // Answers straight from m_test; the criteria are not examined.
    bool DependsOnUnusableField() override { return m_test; }
    bool GetStyle(XProperty& property, uint8_t flag) override
    {
        auto* style = dynamic_cast<XPropT<CExpGroupStyle>*>(&property);
        if (!style) {
            return CFakeEntity::GetStyle(property, flag);
        }
        style->GetRecord().groupFlag = m_flag;
        style->GetRecord().criteria = m_criteria;
        // Both values are written whatever was asked, and the mask tells the caller which of them
        // count: it keeps the group flag and criteria bits that were already set and loses the
        // rest.
        style->SetMask(style->GetMask() &
                       (CExpGroupStyle::kMaskGroupFlag | CExpGroupStyle::kMaskCriteria));
        return true;
    }
    void SetStyle(XProperty& property) override
    {
        auto* style = dynamic_cast<XPropT<CExpGroupStyle>*>(&property);
        // A flag counts as written only when the mask marks it. It goes to the log and not to
        // m_flag, so GetStyle keeps giving the value the test chose.
        if (style && (style->GetMask() & CExpGroupStyle::kMaskGroupFlag)) {
            m_written.push_back(style->GetRecord().groupFlag);
        }
    }
    void unComplete() override
    {
        m_criteria.ResetObjectPtr();
        CFakeEntity::unComplete();
    }

    bool m_test = false;
    uint8_t m_flag = 0;
    XPtr<CExpression> m_criteria;
    std::vector<uint8_t> m_written;
};

// Counts what the factory records.
class CCountingRecorder final : public XChangeRecorder {
public:
    // Only the property id is kept; the old and new values are dropped.
    void RecordValueChange(CDataUnknown*, int32_t propertyId, const void*, const void*, int32_t,
                           int32_t) override
    {
        m_values.push_back(propertyId);
    }
    void RecordValueBefore(CDataUnknown*, int32_t, const void*, int32_t) override {}
    void RecordValueAfter(CDataUnknown*, int32_t, const void*, int32_t) override {}
    void RecordReferenceChange(CDataUnknown*, int32_t propertyId, CDataUnknown*,
                               CDataUnknown*) override
    {
        m_references.push_back(propertyId);
    }
    void RecordReferenceBefore(CDataUnknown*, int32_t, CDataUnknown*) override {}
    void RecordReferenceAfter(CDataUnknown*, int32_t, CDataUnknown*) override {}
    // Keeps the first of the two neighbours passed and drops the second.
    void RecordReferenceChangeNewFirst(CDataUnknown* object, int32_t code, CDataUnknown* neighbour,
                                       CDataUnknown*) override
    {
        m_moves.push_back({object, code, neighbour});
    }
    void RecordStructure(CDataUnknown*, int32_t, CDataUnknown*, int32_t) override {}
    int32_t RecordCallbackChange(CDataUnknown*, int32_t, int32_t, int64_t) override { return 0; }

    struct SMove {
        // Plain pointers, which do not keep the objects alive; a test may follow them only while
        // it knows the objects still exist.
        CDataUnknown* object;
        int32_t code;
        CDataUnknown* neighbour;
    };
    std::vector<int32_t> m_values;
    std::vector<int32_t> m_references;
    std::vector<SMove> m_moves;
};

// The project fixture with field definitions and holders that take part in the project's
// actions.
class CProjectActionsTest : public CProjectTest {
protected:
    // The base constructor has already run, so the functions saved here are the base fixture's
    // fakes. The group is bound under the same variant as there, which makes it replace that fake.
    CProjectActionsTest()
    {
        Rebind(kTypeFieldDef, &MakeFake<CActionFieldDef, kTypeFieldDef>);
        Rebind(kTypeBoxDesign, &MakeFake<CHolderEntity<XChBoxDesign>, kTypeBoxDesign>);
        Rebind(kTypeEasyDesign, &MakeFake<CHolderEntity<XChEasyDesign>, kTypeEasyDesign>);
        Rebind(kTypeReport, &MakeFake<CHolderEntity<XChReport>, kTypeReport>);
        Rebind(kTypeRefGroup, &MakeFake<CHolderEntity<XChExpGroup>, kTypeRefGroup>,
               kCreateUnderProject);
    }
    ~CProjectActionsTest() override
    {
        // Runs before the base destructor, which then restores what was bound before the whole
        // fixture. The two layers must come off in this order.
        for (auto it = m_rebound.rbegin(); it != m_rebound.rend(); ++it) {
            BindCreateFunction(it->typeCode, it->function, it->variant);
        }
    }

    static CActionFieldDef* Field(CProject& project, int32_t id, int32_t kind = kFieldDefKindPerson,
                                  uint32_t typeWord = 0)
    {
        // Null when the creation is refused or yields another class. Kind and type word are set
        // after the object is created, so during creation it still shows the person kind and type
        // word 0.
        auto* field = dynamic_cast<CActionFieldDef*>(Create(project, kTypeFieldDef, id));
        if (field) {
            field->m_kind = kind;
            field->m_typeWord = typeWord;
        }
        return field;
    }

    static std::vector<int32_t> FieldOrder(CProject& project)
    {
        XPtr<XIterator> fields;
        project.GetObjects(kTypeFieldDef, fields);
        return Ids(fields);
    }

private:
    void Rebind(int32_t typeCode, CreateFunction function, ECreateVariant variant = kCreateDefault)
    {
        // BindCreateFunction hands back the function it replaces, so this one expression both
        // binds the new function and saves the old one.
        m_rebound.push_back({typeCode, BindCreateFunction(typeCode, function, variant), variant});
    }

    std::vector<SBinding> m_rebound;
};

}  // namespace qvtest

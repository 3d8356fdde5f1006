/*
 * Sets up a project whose scenarios and persons are the real classes, while its field definitions
 * and field-category defaults are fakes steered through public members and statics. The fixture
 * binds the creators and the defaults maker first, makes the project next and undoes both in
 * reverse order at the end. Two recording helpers turn what the objects do into plain vectors: one
 * logs reported changes, the other collects what an object writes. Tests compare those vectors
 * with expected lists, so the order of entries matters as much as their content.
 */
#pragma once

#include <string>
#include <vector>

#include "../core/ProjectFixture.h"
#include "entities/CScenario.h"
#include "model/CPerson.h"
#include "undo/XChangeRecorder.h"

namespace qvtest {

using namespace ywx;

// A field definition whose kind and type word a test sets.
class CTypedFieldDef final : public CFakeEntity<XChFieldDef> {
public:
    using CFakeEntity::CFakeEntity;
    XChFieldDef* AsFieldDef() override { return this; }
    uint32_t GetTypeWord() override { return m_typeWord; }
    // The base type is the low byte of the type word, so 0x0101 gives 1 and 0x0105 gives 5.
    int32_t GetBaseType() override { return static_cast<int32_t>(m_typeWord & 0xFF); }
    int32_t GetKind() override { return m_kind; }
    // Turns a number, amount or text into a string in place. Other kinds, and texts that are
    // empty, answer false and leave the value as it was.
    bool FormatValueAsText(XVariant& value) override
    {
        QString out;
        if (value.Kind() == kVarNumber) {
            out = QString::number(value.GetDouble());
        } else if (value.Kind() == kVarAmount) {
            out = QString::number(value.GetAmount());
        } else if (value.Kind() == kVarText) {
            out = m_upperTexts ? value.Text().toUpper() : value.Text();
        }
        if (out.isEmpty()) {
            return false;
        }
        value.SetString(out);
        return true;
    }

    bool IsLinkField() override { return m_link; }
    bool IsChartRefreshField() override { return m_refresh; }
    // The out pointer is overwritten even when no rules are set, so a caller's earlier object does
    // not survive a false answer.
    bool GetRestriction(XPtr<XObj>& out) override
    {
        out = m_rules;
        return !out.IsNull();
    }
    bool m_link = false;
    bool m_refresh = false;
    bool m_upperTexts = false;
    XPtr<XObj> m_rules;
    // What the next definition is made with, so that it is complete when it attaches.
    static inline uint32_t s_nextTypeWord = 0x0101;
    static inline int32_t s_nextKind = kFieldDefKindPerson;
    // Read from the static when the object is constructed; later changes to the static do not
    // reach existing definitions.
    uint32_t m_typeWord = s_nextTypeWord;
    int32_t m_kind = s_nextKind;
};

// Writes every recorded change as a line: "Change 35", "Before 92", "After 72", "Ref 26".
class CChangeLog final : public XChangeRecorder {
public:
    // Only the property id is logged; the object and the old and new values are dropped, so a log
    // cannot tell two objects apart.
    void RecordValueChange(CDataUnknown*, int32_t id, const void*, const void*, int32_t,
                           int32_t) override
    {
        m_log.push_back("Change " + std::to_string(id));
    }
    void RecordValueBefore(CDataUnknown*, int32_t id, const void*, int32_t) override
    {
        m_log.push_back("Before " + std::to_string(id));
    }
    void RecordValueAfter(CDataUnknown*, int32_t id, const void*, int32_t) override
    {
        m_log.push_back("After " + std::to_string(id));
    }
    void RecordReferenceChange(CDataUnknown*, int32_t id, CDataUnknown*, CDataUnknown*) override
    {
        m_log.push_back("Ref " + std::to_string(id));
    }
    void RecordReferenceBefore(CDataUnknown*, int32_t id, CDataUnknown*) override
    {
        m_log.push_back("RefBefore " + std::to_string(id));
    }
    void RecordReferenceAfter(CDataUnknown*, int32_t id, CDataUnknown*) override
    {
        m_log.push_back("RefAfter " + std::to_string(id));
    }
    void RecordReferenceChangeNewFirst(CDataUnknown*, int32_t id, CDataUnknown*,
                                       CDataUnknown*) override
    {
        m_log.push_back("RefNewFirst " + std::to_string(id));
    }
    // Structure and callback changes leave no line, so a log comparison covers values and
    // references only.
    void RecordStructure(CDataUnknown*, int32_t, CDataUnknown*, int32_t) override {}
    int32_t RecordCallbackChange(CDataUnknown*, int32_t, int32_t, int64_t) override { return 0; }

    std::vector<std::string> m_log;
};

// Collects the properties an object writes: "id" or "id=value" for 32-bit ids.
class CPropertyWriter final : public XAction {
public:
    // Ids and values stay parallel: each call adds one entry to both. Id 32 is read as one byte
    // and 10, 20 and 26 as four; for other ids, or a null value, the entry is 0.
    void OnProperty(int32_t id, const void* value, int32_t /*length*/) override
    {
        m_ids.push_back(id);
        m_values.push_back(value && (id == 10 || id == 20 || id == 26 || id == 32)
                               ? (id == 32 ? *static_cast<const uint8_t*>(value)
                                           : *static_cast<const int32_t*>(value))
                               : 0);
        // This id carries a 64-bit value, which would not fit the 32-bit list, so it goes to a
        // list of its own and leaves 0 in the parallel one.
        if (id == 38 && value) {
            m_links.push_back(*static_cast<const int64_t*>(value));
        }
    }
    // Children are read while they are handed over: some live only for the write.
    void OnChild(CDataUnknown* object) override
    {
        m_childTypes.push_back(object->GetTypeCode());
        if (object->GetTypeCode() == kTypeOffice) {
            // A nested writer keeps the child's properties out of this object's lists. What is
            // kept is the value of the first property the child writes, or 0 if it writes none.
            CPropertyWriter props;
            static_cast<CDataHolded*>(object)->WriteProperties(props);
            m_officePersons.push_back(props.m_values.empty() ? 0 : props.m_values[0]);
        }
    }
    // Version 0 stands for no target version and is passed on as a null pointer.
    const int32_t* GetFormatVersion() override { return m_version ? &m_version : nullptr; }

    int32_t m_version = 0;
    std::vector<int32_t> m_ids;
    std::vector<int32_t> m_values;
    std::vector<int64_t> m_links;
    std::vector<int32_t> m_childTypes;
    std::vector<int32_t> m_officePersons;
};

// The field-category defaults with a default link text a test sets.
class CFakeCtgDefaults final : public CFakeEntity<XFieldCtgDefaults> {
public:
    using CFakeEntity::CFakeEntity;
    // Answers only for the all-fields key, and only once a test has set a text; otherwise out is
    // left untouched.
    bool GetDefaultFieldValue(int32_t categoryKey, XVariant& out) override
    {
        if (categoryKey != kAllFieldsKey || s_linkText.isEmpty()) {
            return false;
        }
        out.SetString(s_linkText);
        return true;
    }
    static inline QString s_linkText;
};

// Handles the field-category defaults itself and passes other ids on to the base fakes. A derived
// fixture can chain to this function in the same way.
inline bool MakeEntityDesignDefaults(CDataUnknown* project, int32_t id, XPtr<CDataUnknown>& out)
{
    if (id == kFieldCtgDefaultsId) {
        out = XPtr<CDataUnknown>(new CFakeCtgDefaults(project, id, kTypeDesignMap));
        return true;
    }
    return MakeFakeDesignDefaults(project, id, out);
}

class EntityTest : public CProjectTest {
protected:
    EntityTest()
    {
        // The creators and the defaults maker go in before the project is made, so that it is
        // built with them. The previous ones are kept for the destructor.
        m_oldFieldDef = BindCreateFunction(kTypeFieldDef, &MakeFake<CTypedFieldDef, kTypeFieldDef>);
        m_oldScenario = BindCreateFunction(kTypeScenario, &CScenario::Creator);
        m_oldPerson = BindCreateFunction(kTypePerson, &CPerson::Creator);
        m_oldDefaults = SetDesignDefaultsMaker(&MakeEntityDesignDefaults);
        // The text is static and outlives a test, so it is cleared here to keep one test's setting
        // from leaking into the next.
        CFakeCtgDefaults::s_linkText.clear();
        m_project = MakeProject();
    }
    ~EntityTest() override
    {
        // The recorder is a member declared after the project and so would be destroyed before it.
        // Detaching it and releasing the project here keeps the project from calling a dead
        // recorder, and lets go of it while the test's creators are still bound.
        m_project->SetChangeRecorder(nullptr);
        m_project.ResetObjectPtr();
        SetDesignDefaultsMaker(m_oldDefaults);
        BindCreateFunction(kTypePerson, m_oldPerson);
        BindCreateFunction(kTypeScenario, m_oldScenario);
        BindCreateFunction(kTypeFieldDef, m_oldFieldDef);
    }

    CScenario* AddScenario(int32_t id = 1)
    {
        return dynamic_cast<CScenario*>(Create(*m_project, kTypeScenario, id));
    }
    // The local reference ends on return, so the caller gets a borrowed pointer that lasts only as
    // long as something else holds the person.
    static CPerson* AddPerson(CScenario& scenario)
    {
        XPtr<XChPerson> person;
        scenario.CreatePerson(person);
        return dynamic_cast<CPerson*>(person.Get());
    }

    CTypedFieldDef* AddFieldDef(int32_t id, uint32_t typeWord, int32_t kind = kFieldDefKindPerson)
    {
        // The statics are set before the creation because the definition may be asked for its type
        // while it attaches. They keep these values afterwards, so a definition created by another
        // route takes the last ones set.
        CTypedFieldDef::s_nextTypeWord = typeWord;
        CTypedFieldDef::s_nextKind = kind;
        auto* def = dynamic_cast<CTypedFieldDef*>(Create(*m_project, kTypeFieldDef, id));
        if (def) {
            def->m_typeWord = typeWord;
            def->m_kind = kind;
        }
        return def;
    }

    XPtr<CProject> m_project;
    CChangeLog m_changes;

private:
    CreateFunction m_oldFieldDef = nullptr;
    CreateFunction m_oldScenario = nullptr;
    CreateFunction m_oldPerson = nullptr;
    DesignDefaultsMaker m_oldDefaults = nullptr;
};

}  // namespace qvtest

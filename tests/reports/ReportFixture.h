/*
 * Gives report tests a project with the real report classes and two observers that turn what the
 * model does into plain lists to compare. ReportTest binds the create functions before it makes
 * the project, remembers the ones it replaced and puts them back at the end, so that other tests
 * find their own bindings. StartLog swaps the change log in as the project's recorder; the log
 * passes nothing on, so changes made from then on don't reach the recorder that was there before.
 * The property writer is handed to an object's writing code and sorts what arrives by the kind of
 * value.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/ProjectFixture.h"
#include "reports/CRepGroupItem.h"
#include "reports/CRepSelItem.h"
#include "reports/CRepSortItem.h"
#include "reports/CRepSummary.h"
#include "reports/CReport.h"
#include "reports/ReportProperties.h"
#include "styles/CTextStyle.h"
#include "undo/XAction.h"
#include "undo/XChangeRecorder.h"

namespace qvtest {

// Every recorded change as a line: "value 160", "reference 42", "move -20", "link -52".
class CReportChangeLog final : public XChangeRecorder {
public:
    void RecordValueChange(CDataUnknown*, int32_t id, const void*, const void*, int32_t,
                           int32_t) override
    {
        m_log.push_back("value " + std::to_string(id));
    }
    // The before and after halves log the same word as a whole change, so a change recorded in two
    // halves leaves two equal lines.
    void RecordValueBefore(CDataUnknown*, int32_t id, const void*, int32_t) override
    {
        m_log.push_back("value " + std::to_string(id));
    }
    void RecordValueAfter(CDataUnknown*, int32_t id, const void*, int32_t) override
    {
        m_log.push_back("value " + std::to_string(id));
    }
    void RecordReferenceChange(CDataUnknown*, int32_t id, CDataUnknown*, CDataUnknown*) override
    {
        m_log.push_back("reference " + std::to_string(id));
    }
    void RecordReferenceBefore(CDataUnknown*, int32_t id, CDataUnknown*) override
    {
        m_log.push_back("reference " + std::to_string(id));
    }
    void RecordReferenceAfter(CDataUnknown*, int32_t id, CDataUnknown*) override
    {
        m_log.push_back("reference " + std::to_string(id));
    }
    void RecordReferenceChangeNewFirst(CDataUnknown*, int32_t id, CDataUnknown*,
                                       CDataUnknown*) override
    {
        // Moves have their own word although they are reference changes too, so a test can tell a
        // new order from a new reference.
        m_log.push_back("move " + std::to_string(id));
    }
    void RecordStructure(CDataUnknown*, int32_t code, CDataUnknown*, int32_t) override
    {
        // The link code has a fixed text; any other code is printed as a number after "structure".
        m_log.push_back(code == kStructureLink ? "link -52" : "structure " + std::to_string(code));
    }
    // Callback changes leave no line in the log, and the caller gets 0.
    int32_t RecordCallbackChange(CDataUnknown*, int32_t, int32_t, int64_t) override { return 0; }

    std::vector<std::string> m_log;
};

// The properties an object writes, in order, with the 32-bit value of the one-value ones.
class CReportPropertyWriter final : public XAction {
public:
    explicit CReportPropertyWriter(int32_t version = 0) : m_version(version) {}

    void OnProperty(int32_t id, const void* value, int32_t length) override
    {
        m_ids.push_back(id);
        // The low four bits of an id tell how its value is stored: 20 is 0x14 and 42 is 0x2A, so
        // both are read as 32-bit numbers; 16 is 0x10, a single byte; 131 is 0x83, UTF-16 text
        // whose length counts code units. Ids of other kinds appear in m_ids alone.
        if ((id & 0xF) == 4 || (id & 0xF) == 10) {
            m_values[id] = *static_cast<const int32_t*>(value);
        } else if ((id & 0xF) == 0) {
            m_values[id] = *static_cast<const uint8_t*>(value);
        } else if ((id & 0xF) == 3) {
            m_texts[id] = QString::fromUtf16(static_cast<const char16_t*>(value), length);
        }
    }
    // The value writes itself into this same writer, so its content arrives through the ordinary
    // callbacks.
    void OnPropertyOnDemand(XOnDmnd& value) override { value.WriteTo(*this); }
    void OnReference(CDataUnknown* object) override { m_references.push_back(object); }
    void OnChild(CDataUnknown* object) override
    {
        // A child is noted by type code and id and is not written itself.
        m_children.push_back({object->GetTypeCode(), object->GetId()});
    }
    // Version 0 means that no version is given, and the object is told so with a null pointer.
    const int32_t* GetFormatVersion() override { return m_version ? &m_version : nullptr; }

    int32_t m_version;
    std::vector<int32_t> m_ids;
    std::map<int32_t, int32_t> m_values;
    std::map<int32_t, QString> m_texts;
    std::vector<CDataUnknown*> m_references;
    std::vector<std::pair<int32_t, int32_t>> m_children;
};

// A project with real reports and items over field definitions that keep the type they are
// given.
class ReportTest : public CProjectTest {
protected:
    ReportTest()
    {
        // All bindings come before MakeProject, so objects created while the project is set up
        // already get these classes.
        Bind(kTypeReport, &CReport::Creator);
        Bind(kTypeRepGroupItem, &CRepGroupItem::Creator);
        Bind(kTypeRepSummary, &CRepSummary::Creator);
        Bind(kTypeRepSortItem, &CRepSortItem::Creator);
        Bind(kTypeRepSelItem, &CRepSelItem::Creator);
        Bind(kTypeFieldDef, &MakeFake<CTypedFakeFieldDef, kTypeFieldDef>);
        m_project = MakeProject();
    }
    ~ReportTest() override
    {
        // The order matters. The log is declared after the project and would be destroyed before
        // it, so it is detached first. The project then goes while its classes are still bound.
        // The old functions return in reverse order, so a type code bound twice would end with its
        // first function.
        m_project->SetChangeRecorder(nullptr);
        m_project.ResetObjectPtr();
        for (auto it = m_bound.rbegin(); it != m_bound.rend(); ++it) {
            BindCreateFunction(it->first, it->second);
        }
    }

    // A report made as a loader makes it (recording suspended).
    CReport* AddReport(int32_t id = 1)
    {
        CDataFactory::CQuietScope quiet(*m_project);
        return dynamic_cast<CReport*>(
            m_project->CreateObject(m_project.Get(), kTypeReport, id, nullptr));
    }
    CTypedFakeFieldDef* AddField(int32_t id, int32_t type = 1)
    {
        auto* field = dynamic_cast<CTypedFakeFieldDef*>(Create(*m_project, kTypeFieldDef, id));
        if (field) {
            // The type is set straight on the fake after creation; a failed creation returns null
            // to the caller.
            field->m_type = type;
        }
        return field;
    }
    // Ids of the items of an iterator, in order.
    static std::vector<int32_t> ItemIds(XPtr<XIterator> items)
    {
        // A null iterator gives an empty list.
        std::vector<int32_t> ids;
        XPtr<XObj> next;
        while (items && items->Next(next)) {
            ids.push_back(next->AsDataObject()->GetId());
        }
        return ids;
    }
    static CTextStyle TextOf(CDataUnknown& object, int kind)
    {
        XPtr<XProperty> property;
        CreateProperty(&property, kind);
        property->SetMask(0);
        object.GetStyle(*property, 0);
        // The style is copied out because the record belongs to the property, which is released on
        // return.
        CTextStyle style(0);
        style.CopyFrom(*RecordOf<CTextStyle>(*property));
        return style;
    }
    // Logging is started by the test itself, so the objects it sets up beforehand leave no lines.
    void StartLog() { m_project->SetChangeRecorder(&m_log); }

    XPtr<CProject> m_project;
    CReportChangeLog m_log;

private:
    void Bind(int32_t typeCode, CreateFunction function)
    {
        // BindCreateFunction returns the function bound until now, which the destructor needs.
        m_bound.emplace_back(typeCode, BindCreateFunction(typeCode, function));
    }

    std::vector<std::pair<int32_t, CreateFunction>> m_bound;
};

}  // namespace qvtest

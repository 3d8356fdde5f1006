/*
 * Runs tests against a project whose changes can be both read and undone. The change log is placed
 * between the project and the project's own recorder: it notes a line and then passes the call on,
 * so the undo history is still filled. ReportModelTest puts the log in place when it is
 * constructed and takes it out before the project goes; its helpers make fields outside any edit
 * and delete, undo and redo as a user would. The write log is independent of this and collects
 * what an object writes for one format version.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/CProject.h"
#include "core/ModelStartup.h"
#include "core/ProjectFixture.h"
#include "core/XCommand.h"
#include "definitions/CFieldDef.h"
#include "definitions/FieldDefFixture.h"
#include "styles/FieldTypeWord.h"
#include "undo/XAction.h"
#include "undo/XChangeRecorder.h"

namespace qvtest {

// Every change recorded, as a line "kind id", handed on to the project's own recorder so that
// undo and redo still work.
class CModelChangeLog final : public ywx::XChangeRecorder {
public:
    void RecordValueChange(ywx::CDataUnknown* object, int32_t id, const void* oldValue,
                           const void* newValue, int32_t oldLength, int32_t newLength) override
    {
        // The line is noted before the call is passed on, and it is noted even when there is no
        // next recorder.
        Log("value", id);
        if (m_next) {
            m_next->RecordValueChange(object, id, oldValue, newValue, oldLength, newLength);
        }
    }
    void RecordValueBefore(ywx::CDataUnknown* object, int32_t id, const void* oldValue,
                           int32_t length) override
    {
        // Halves of a change keep their own words here, so "value 20" never matches a change
        // recorded as "value-before 20".
        Log("value-before", id);
        if (m_next) {
            m_next->RecordValueBefore(object, id, oldValue, length);
        }
    }
    void RecordValueAfter(ywx::CDataUnknown* object, int32_t id, const void* newValue,
                          int32_t length) override
    {
        Log("value-after", id);
        if (m_next) {
            m_next->RecordValueAfter(object, id, newValue, length);
        }
    }
    void RecordReferenceChange(ywx::CDataUnknown* object, int32_t id, ywx::CDataUnknown* oldObject,
                               ywx::CDataUnknown* newObject) override
    {
        Log("reference", id);
        if (m_next) {
            m_next->RecordReferenceChange(object, id, oldObject, newObject);
        }
    }
    void RecordReferenceBefore(ywx::CDataUnknown* object, int32_t id,
                               ywx::CDataUnknown* oldObject) override
    {
        Log("reference-before", id);
        if (m_next) {
            m_next->RecordReferenceBefore(object, id, oldObject);
        }
    }
    void RecordReferenceAfter(ywx::CDataUnknown* object, int32_t id,
                              ywx::CDataUnknown* newObject) override
    {
        Log("reference-after", id);
        if (m_next) {
            m_next->RecordReferenceAfter(object, id, newObject);
        }
    }
    void RecordReferenceChangeNewFirst(ywx::CDataUnknown* object, int32_t id,
                                       ywx::CDataUnknown* newObject,
                                       ywx::CDataUnknown* oldObject) override
    {
        // A move is logged with the id of the structure change, for example "move -20".
        Log("move", id);
        if (m_next) {
            m_next->RecordReferenceChangeNewFirst(object, id, newObject, oldObject);
        }
    }
    void RecordStructure(ywx::CDataUnknown* object, int32_t code, ywx::CDataUnknown* linked,
                         int32_t flag) override
    {
        // The structure code takes the place of the id in the line.
        Log("structure", code);
        if (m_next) {
            m_next->RecordStructure(object, code, linked, flag);
        }
    }
    int32_t RecordCallbackChange(ywx::CDataUnknown* object, int32_t argument, int32_t callbackIndex,
                                 int64_t data) override
    {
        // Callback changes are passed on without a line. The next recorder's answer has to reach
        // the caller; without a recorder it is 0.
        return m_next ? m_next->RecordCallbackChange(object, argument, callbackIndex, data) : 0;
    }

    size_t Count(const std::string& line) const
    {
        // Whole lines are compared, so counting "value 20" leaves out "value 202".
        return static_cast<size_t>(std::count(m_lines.begin(), m_lines.end(), line));
    }
    bool Has(const std::string& line) const
    {
        return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end();
    }

    std::vector<std::string> m_lines;
    // Not owned: it points to the project's own recorder, so it must not be used once the project
    // is gone.
    ywx::XChangeRecorder* m_next = nullptr;

private:
    // The brackets are needed: they make a std::string first, since a char pointer and a literal
    // can't be added.
    void Log(const char* kind, int32_t id) { m_lines.push_back(kind + (" " + std::to_string(id))); }
};

// The properties an object writes for a format version, in order.
class CModelWriteLog : public ywx::XAction {
public:
    explicit CModelWriteLog(int32_t version) : m_version(version) {}
    const int32_t* GetFormatVersion() override { return &m_version; }
    void OnProperty(int32_t id, const void*, int32_t) override
    {
        // The end marker is left out, so the expected lists hold real properties alone.
        if (id != kEndOfProperties) {
            m_ids.push_back(id);
        }
    }
    // References and children are plain pointers that keep nothing alive; use them while their
    // objects exist. A reference arrives without an id.
    void OnReference(ywx::CDataUnknown* object) override { m_references.push_back(object); }
    void OnChild(ywx::CDataUnknown* object) override { m_children.push_back(object); }
    bool Wrote(int32_t id) const
    {
        return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end();
    }

    int32_t m_version;
    std::vector<int32_t> m_ids;
    std::vector<ywx::CDataUnknown*> m_references;
    std::vector<ywx::CDataUnknown*> m_children;
};

// A project with the model's own classes (those bound at start-up) and real field-category
// defaults, whose changes a test can read and undo.
class ReportModelTest : public ::testing::Test {
protected:
    ReportModelTest()
    {
        // The model starts first, so the filter maker saved next is the one in force after
        // start-up. The fake one has to be set before the project is made, so that a filter made
        // while the project attaches is already a fake.
        ywx::StartModel();
        m_oldFilter = ywx::SetAccessFilterMaker(&MakeFakeFilter);
        m_project = ywx::XPtr<ywx::CProject>(new ywx::CProject(m_host.Get()));
        EXPECT_TRUE(m_project->Attach());
        // The project's recorder is read before it is replaced. In the other order the log would
        // become its own next recorder and the first change would recurse without end.
        m_changes.m_next = m_project->GetChangeRecorder();
        m_project->SetChangeRecorder(&m_changes);
    }
    ~ReportModelTest() override
    {
        // The log is declared after the project and would be destroyed first, so the project lets
        // go of it and is released here. The filter maker returns last, once no project of this
        // test can ask for a filter.
        m_project->SetChangeRecorder(nullptr);
        m_project.ResetObjectPtr();
        ywx::SetAccessFilterMaker(m_oldFilter);
    }

    // A field definition of the type word, made outside any edit.
    ywx::CFieldDef* MakeField(uint32_t word = ywx::kTypeWordGeneral, int32_t id = -1)
    {
        CSetUpScope setUp(*m_project);
        ywx::XPtr<ywx::XChFieldDef> made;
        m_project->CreateFieldDef(&made, id);
        // The returned pointer holds no reference: "made" gives its own back on return, and the
        // project keeps the field alive.
        auto* field = dynamic_cast<ywx::CFieldDef*>(made.Get());
        EXPECT_NE(field, nullptr);
        // A field that already has the wanted type word is left alone. The word is passed by
        // address, and the length of 0 goes with a value of fixed size.
        if (field && word != field->GetTypeWord()) {
            field->SetProperty(ywx::kFieldPropTypeWord, &word, 0);
        }
        return field;
    }

    // Deletes the object as the user does: one undoable step.
    void Delete(ywx::CDataUnknown* object)
    {
        ywx::CDoingScope doing(m_project.Get());
        m_project->ExecuteCommand(ywx::XCommand::InitKind4ForObject(object));
    }

    // The sign gives the direction: -1 goes one step back, 1 one step forward.
    void Undo() { m_project->UndoRedoCommand(-1); }
    void Redo() { m_project->UndoRedoCommand(1); }

    // Declared before the project, so the host outlives it.
    ywx::XPtr<CFakeHost> m_host = MakeFieldHost();
    ywx::XPtr<ywx::CProject> m_project;
    CModelChangeLog m_changes;

private:
    ywx::AccessFilterMaker m_oldFilter = nullptr;
};

// The ids of what an iterator gives, in order.
inline std::vector<int32_t> IdsOfIterator(ywx::XIterator* iterator)
{
    std::vector<int32_t> ids;
    for (const ywx::XPtr<ywx::XObj>& object : ywx::ItemsOf(iterator)) {
        // An entry that is no data object becomes -99 instead of being skipped, so positions in
        // the list still match the iterator.
        ids.push_back(object->AsDataObject() ? object->AsDataObject()->GetId() : -99);
    }
    return ids;
}

}  // namespace qvtest

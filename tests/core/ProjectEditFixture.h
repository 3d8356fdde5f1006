#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/CProject.h"
#include "core/ProjectFixture.h"
#include "core/StructureValues.h"
#include "storage/XSubChartKeeper.h"
#include "undo/CDataHolded.h"
#include "undo/XChangeRecorder.h"

namespace qvtest {

using namespace ywx;

// A 4-byte property: its changes are recorded and replayed.
constexpr int32_t kValueProperty = 0x14;
// The property through which an undo writes back a remembered start value.
constexpr int32_t kStartProperty = 0x7A;

// A stored object of the project with one recorded value and an ordered list of children.
class CValueObject final : public CDataHolded {
public:
    CValueObject(CDataUnknown* owner, int32_t id, int32_t typeCode = kTypeProfileItem)
        : CDataHolded(owner, id), m_typeCode(typeCode)
    {
    }

    int32_t GetTypeCode() override { return m_typeCode; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
    bool AttachChild(CDataUnknown*) override { return true; }

    int32_t SetPropertyById(int32_t id, const void* value, int32_t extra) override
    {
        if (id == kValueProperty && value) {
            int32_t next = 0;
            std::memcpy(&next, value, sizeof next);
            Change(next);
        } else if (id == kStartProperty && value) {
            m_startValue = static_cast<const XVariant*>(value)->GetTripleInt();
        } else if ((id == kStructureBefore || id == kStructureAfter) && value) {
            const auto* pair = static_cast<const SObjectPair*>(value);
            Place(pair->object, pair->reference, id == kStructureAfter);
            m_lastExtra = extra;
        }
        return 0;
    }

    // Changes the value as an entity's setter does: the factory hears of it first.
    void Change(int32_t next)
    {
        const int32_t old = m_value;
        GetDataFactory()->RecordValueChange(this, kValueProperty, &old, &next, 1, 1);
        m_value = next;
    }

    void Place(CDataUnknown* object, CDataUnknown* reference, bool after)
    {
        std::erase(m_children, object);
        auto at = std::find(m_children.begin(), m_children.end(), reference);
        if (after && at != m_children.end()) {
            ++at;
        }
        m_children.insert(at, object);
    }

    int32_t m_value = 0;
    int32_t m_startValue = 0;
    int32_t m_lastExtra = 0;
    std::vector<CDataUnknown*> m_children;

private:
    int32_t m_typeCode;
};

// Counts the commit passes of the project's sub-chart keeper.
class CCountingKeeper final : public XSubChartKeeper {
public:
    void Reconcile() override { ++Count(); }
    static int& Count()
    {
        static int count = 0;
        return count;
    }
};

inline std::unique_ptr<XSubChartKeeper> MakeCountingKeeper(CDataFactory*)
{
    return std::make_unique<CCountingKeeper>();
}

// A project fixture whose projects count their commits.
class CProjectEditTest : public CProjectTest {
protected:
    CProjectEditTest() : m_oldKeeper(SetSubChartKeeperMaker(&MakeCountingKeeper))
    {
        m_project = MakeProject();
        m_object = XPtr<CValueObject>(new CValueObject(m_project.Get(), 1));
        CCountingKeeper::Count() = 0;
    }
    ~CProjectEditTest() override
    {
        m_object.ResetObjectPtr();
        m_project.ResetObjectPtr();
        SetSubChartKeeperMaker(m_oldKeeper);
    }

    // One outermost edit that sets the value.
    int32_t Edit(int32_t value, bool undoable = true, int32_t code = kResultOk)
    {
        m_project->BeginDoing(0, 0, undoable);
        m_object->Change(value);
        return m_project->EndDoing(code, code != kResultOk);
    }

    size_t UndoCount()
    {
        XPtr<XIterator> steps;
        m_project->GetUndoSteps(&steps);
        return steps ? static_cast<size_t>(steps->GetCount()) : 0;
    }
    size_t RedoCount()
    {
        XPtr<XIterator> steps;
        m_project->GetRedoSteps(&steps);
        return steps ? static_cast<size_t>(steps->GetCount()) : 0;
    }

    SubChartKeeperMaker m_oldKeeper;
    XPtr<CProject> m_project;
    XPtr<CValueObject> m_object;
};

}  // namespace qvtest

/*
 * Builds starting data for staging area tests and reads the wrapped node tree back as plain
 * values. SetUp has to run before the makers, because persons are created under the scenario it
 * stores. The makers create objects in the inherited project and write their properties inside a
 * CSetUpScope, and the static readers take keys, items and persons out of the nodes. Keys lists
 * the keys of a node's children and KeyOf computes a key from an object, so a test can state an
 * expected child list through the objects it made.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/CStagingAreaItem.h"
#include "entities/DrawingFixture.h"
#include "model/CPerson.h"
#include "model/CRecord.h"
#include "panels/info/StagingAreaWrap.h"

namespace qvstaging {

using namespace ywx;

// A project with a real scenario, hierarchy and chart, where staging items, persons and boxes
// showing persons are made as starting data.
class StagingTest : public qvtest::DrawingTest {
protected:
    void SetUp() override
    {
        m_chart = MakeChart();
        // The cast yields null if the hierarchy's owner is no CScenario, and Person dereferences
        // the result without a check.
        m_scenario = dynamic_cast<CScenario*>(m_hierarchy->GetOwner());
    }

    CStagingAreaItem* Item(CStagingAreaItem* parent = nullptr, int32_t id = kNextFreeId)
    {
        qvtest::CSetUpScope setUp(*m_project);
        CDataUnknown* owner = parent ? static_cast<CDataUnknown*>(parent) : m_hierarchy;
        // The id is peeked just before the creation that uses it. A given id is passed on
        // unchanged, so a test can choose the number its keys derive from.
        if (id == kNextFreeId) {
            id = m_project->PeekNextId(kTypeStagingAreaItem);
        }
        return dynamic_cast<CStagingAreaItem*>(
            m_project->CreateObject(owner, kTypeStagingAreaItem, id, nullptr));
    }
    CPerson* Person(int32_t id = kNextFreeId)
    {
        qvtest::CSetUpScope setUp(*m_project);
        if (id == kNextFreeId) {
            return AddPerson(*m_scenario);
        }
        return dynamic_cast<CPerson*>(
            m_project->CreateObject(m_scenario, kTypePerson, id, nullptr));
    }
    void Hold(CStagingAreaItem* item, CPerson* person)
    {
        qvtest::CSetUpScope setUp(*m_project);
        // A null person is written as id -1, which makes the item hold nobody.
        const int32_t id = person ? person->GetId() : -1;
        item->SetPropertyById(kStagingPropPerson, &id, 0);
    }
    // The person linked below the target, as a file links persons shown nowhere.
    void LinkUnder(CPerson* person, CPerson* target)
    {
        qvtest::CSetUpScope setUp(*m_project);
        // The XObj pointer itself is the property's value here, whereas Hold passes the address of
        // an id.
        XObj* root = static_cast<XChPerson*>(target);
        person->SetPropertyById(kPersonLinkTarget, root, 0);
    }
    // A box of a new record under the parent box, showing the person (none: vacant).
    CPosition* Box(CPosition* parent, CPerson* person)
    {
        // The box is added with this id and the record is then looked up by it, so nothing may
        // take the id in between.
        const int32_t id = m_project->PeekNextId(kTypeRecord);
        CPosition* box = AddBox(parent ? static_cast<CDataUnknown*>(parent) : m_root, id);
        if (box && person) {
            qvtest::CSetUpScope setUp(*m_project);
            XPtr<XChRecord> record;
            m_hierarchy->FindRecord(id, record);
            // With no record found, or one of another class, the box is returned without a person.
            if (auto* data = record ? dynamic_cast<CRecord*>(record.Get()) : nullptr) {
                data->SetName(XVariant::InitObject(static_cast<XChPerson*>(person)));
            }
        }
        return box;
    }
    static XChPosition* X(CPosition* position) { return static_cast<XChPosition*>(position); }
    static XObj* Root(XChPerson* person) { return person; }
    static XObj* Root(XChStagingAreaItem* item) { return item; }

    // The person a node shows; null for none.
    static XObj* PersonOf(const SAWrap::ItemBase* node)
    {
        XPtr<XChPerson> person;
        node->GetPerson(person);
        return person.Root();
    }
    // Null is accepted for the node and for its content, unlike in PersonOf and Keys, which need a
    // real node.
    static XChStagingAreaItem* ItemOf(const SAWrap::ItemBase* node)
    {
        return node && node->GetContent() ? node->GetContent()->GetStagingItem() : nullptr;
    }
    static std::vector<int32_t> Keys(const SAWrap::ItemBase* node)
    {
        std::vector<int32_t> keys;
        for (const SAWrap::ItemBase* child : node->GetChildren()) {
            keys.push_back(child->GetKey());
        }
        return keys;
    }
    // Items and persons are keyed by different functions, so the overload must match the way the
    // node shows the object.
    static int32_t KeyOf(CStagingAreaItem* item) { return SAWrap::StagingItemKey(item->GetId()); }
    static int32_t KeyOf(CPerson* person) { return SAWrap::OrphanKey(person->GetId()); }

    CScenario* m_scenario = nullptr;
    CChart* m_chart = nullptr;
};

}  // namespace qvstaging

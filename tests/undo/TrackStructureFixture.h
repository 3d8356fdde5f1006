/*
 * Sets up one empty chart in a tracked project and lets tests refer to its boxes by name, so that
 * a whole tree can be compared as one line of text. Add inserts a box and stores its name under
 * the record id; Named goes back from the name to the box, and Shape walks down from the root and
 * prints what it finds. Names hang on record ids and not on pointers, so each lookup asks the
 * hierarchy again and sees the state after an undo or redo.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "TrackingFixture.h"
#include "model/PositionGroups.h"

namespace qvtest {

// A tracked project with one chart whose boxes the tests name: Shape prints the tree as
// name + link kind, children in brackets ("g" a group, "co" a co-box, "?" anything unnamed).
class TrackStructureTest : public TrackingTest {
protected:
    TrackStructureTest()
    {
        // The scope ends with the constructor, so the edits a test makes later fall outside it.
        CSetUpScope setUp(*m_project);
        auto* scenario = dynamic_cast<CScenario*>(Create(*m_project, kTypeScenario, 1));
        XPtr<XChHierarchy> made;
        scenario->CreateHierarchy(made);
        m_hierarchy = dynamic_cast<CHierarchy*>(made.Get());
        m_chart =
            dynamic_cast<CChart*>(m_project->CreateObject(m_hierarchy, kTypeChart, 700, nullptr));
    }

    static XChPosition* AsX(CPosition* position)
    {
        return static_cast<detail::CPositionChAdaptor*>(position);
    }
    CPosition* Root() const { return dynamic_cast<CPosition*>(m_chart->GetRootPosition()); }
    CPosition* Box(int32_t id) const
    {
        XPtr<XChRecord> record;
        if (!m_hierarchy->FindRecord(id, record)) {
            return nullptr;
        }
        // A record can have positions in more than one chart, so the first one in m_chart is
        // taken. The result is null for an unknown id and for a record with no box in this chart.
        for (XChPosition* shown : dynamic_cast<CRecord*>(record.Get())->Positions()) {
            auto* position = dynamic_cast<CPosition*>(shown);
            if (position && position->GetChartObject() == m_chart) {
                return position;
            }
        }
        return nullptr;
    }
    CPosition* Named(const std::string& name) const
    {
        // The map is ordered by id, so if two boxes share a name the one with the lower id is
        // looked up.
        for (const auto& [id, text] : m_names) {
            if (text == name) {
                return Box(id);
            }
        }
        return nullptr;
    }
    // A new subordinate (or, with assistant, a new assistant) of the box, by name.
    CPosition* Add(CPosition* under, const std::string& name, bool assistant = false)
    {
        XPtr<XChPosition> made;
        const int32_t id = assistant
                               ? m_hierarchy->InsertGroupMember(&made, AsX(under), kNextFreeId)
                               : m_hierarchy->InsertSubordinate(&made, AsX(under), kNextFreeId);
        // Assignment replaces an older entry, so an id that is used again takes the new name.
        m_names[id] = name;
        return Box(id);
    }
    // A box A of link kind 1 with children B and C of kind 2 prints as A1[B2 C2]; a box without
    // children has no brackets.
    std::string Shape(CPosition* position) const
    {
        std::string out;
        auto name = m_names.find(position->GetId());
        if (name != m_names.end()) {
            out = name->second;
        } else {
            out = position->IsGroup() ? "g" : position->IsCoBox() ? "co" : "?";
        }
        out += std::to_string(position->GetLinkKind());
        if (!position->Children().empty()) {
            out += "[";
            for (CPosition* child : position->Children()) {
                // The first child follows the bracket directly; later ones get a space, also after
                // a child that ended in a bracket of its own.
                out += (out.back() == '[' ? "" : " ") + Shape(child);
            }
            out += "]";
        }
        return out;
    }
    std::string Shape() const { return Shape(Root()); }
    CPosition* Parking() const { return m_chart->TrackParkingPosition(); }

    CHierarchy* m_hierarchy = nullptr;
    CChart* m_chart = nullptr;
    std::map<int32_t, std::string> m_names;
};

}  // namespace qvtest

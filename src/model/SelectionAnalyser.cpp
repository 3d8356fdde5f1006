/*
 * Sorts a selection of boxes into one branch, all members of one box, or separate roots. Add comes
 * first, once per box, and keeps two maps in step: m_selected tells chosen boxes from those merely
 * lying below one, and m_rootStates holds the candidates with no chosen box found above them.
 * Verdict then reads both maps and falls back on ComputeRoots, which refills m_rootStates with
 * states of its own. The first refused box sets m_error, after which Add does nothing and Verdict
 * finds nothing.
 */
#include "model/SelectionAnalyser.h"

#include "core/ResultCodes.h"
#include "model/CPosition.h"
#include "model/PositionCodes.h"

namespace ywx {

namespace {

bool IsRecordPosition(const CPosition* position)
{
    return position && IsHierarchyLinkKind(const_cast<CPosition*>(position)->GetKind());
}

bool IsInnerBox(const CPosition* position)
{
    return (position->StoredState() & kStateTwin) != 0;
}

}  // namespace

CSelectionAnalyser::CSelectionAnalyser(CDataUnknown* subChart, bool numberedGroupTarget)
    : m_subChart(subChart), m_numberedGroupTarget(numberedGroupTarget)
{
}

void CSelectionAnalyser::Add(CPosition* position, bool selected)
{
    if (m_error != 0 || !position) {
        return;
    }
    // Only chosen boxes are tested. The owner that Verdict adds with selected false passes
    // unchecked and stays out of m_added.
    if (selected && (!IsRecordPosition(position) || IsInnerBox(position) ||
                     position->GetSubChartObject() != m_subChart)) {
        m_error = kErrRefused;
        return;
    }
    if (selected) {
        m_added.emplace_back(position);
    }
    // A box already in the map was added before or lies below an added box, so its branch is
    // marked and it is no new candidate.
    if (m_selected.find(position) == m_selected.end()) {
        m_rootStates[position] = 1;
        // Everything below the box goes with it; a selected box met there is no root.
        std::vector<CPosition*> stack(position->Children().begin(), position->Children().end());
        while (!stack.empty()) {
            CPosition* child = stack.back();
            stack.pop_back();
            if (IsRecordPosition(child)) {
                if (m_selected.emplace(child, 0).second) {
                    stack.insert(stack.end(), child->Children().begin(), child->Children().end());
                } else {
                    // This child's branch was marked when the child entered the map, so the walk
                    // need not go down again. Adding B and then its parent A ends here for B and
                    // leaves A as the only candidate.
                    m_rootStates.erase(child);
                }
            } else if (!IsInnerBox(child)) {
                // Other boxes, such as groups, are passed through without a mark, so that record
                // boxes under them are still reached.
                stack.insert(stack.end(), child->Children().begin(), child->Children().end());
            }
        }
    }
    // This also raises a box from 0 to 1 when it was first met below another and is now chosen
    // itself.
    m_selected[position] = 1;
}

bool CSelectionAnalyser::IsSelectedRecord(CPosition* position) const
{
    auto it = m_selected.find(position);
    return it != m_selected.end() && it->second != 0;
}

// Gives 1 when the chain of last children runs out with every record box on it selected, and 0 at
// the first one that is not. For a selected A whose last child B is unselected, both A and B are
// stored as 0.
int32_t CSelectionAnalyser::StateOf(CPosition* position)
{
    // Walks down the last children until a state is known, then keeps it for every record
    // box passed, so that each chain is walked once.
    std::vector<CPosition*> passed;
    int32_t state = 1;
    for (CPosition* current = position; current;) {
        if (IsRecordPosition(current)) {
            // The start box's own stored state is not used, so it is worked out anew on each call.
            if (current != position) {
                auto known = m_rootStates.find(current);
                if (known != m_rootStates.end()) {
                    state = known->second;
                    break;
                }
            }
            if (!IsSelectedRecord(current)) {
                state = 0;
                passed.push_back(current);
                break;
            }
            passed.push_back(current);
        }
        if (IsInnerBox(current) || current->Children().empty()) {
            state = 1;
            break;
        }
        current = current->Children().back();
    }
    for (CPosition* record : passed) {
        m_rootStates[record] = state;
    }
    return state;
}

void CSelectionAnalyser::ComputeRoots()
{
    // The candidates gathered by Add are dropped here, so Verdict has to look at them before it
    // calls this.
    m_rootStates.clear();
    std::vector<CPosition*> work;
    for (const XPtr<CDataUnknown>& added : m_added) {
        auto* position = static_cast<CPosition*>(added.Get());
        m_rootStates[position] = StateOf(position);
        work.push_back(position);
    }
    std::unordered_set<CPosition*> absorbed;
    for (CPosition* top : work) {
        auto it = m_rootStates.find(top);
        // A box absorbed by an earlier one, or listed a second time, has lost its entry and is
        // passed over. One with state 0 absorbs nothing but can still end up as a root.
        if (it == m_rootStates.end() || it->second == 0) {
            continue;
        }
        m_rootStates.erase(it);
        std::vector<CPosition*> stack(top->Children().begin(), top->Children().end());
        while (!stack.empty()) {
            CPosition* child = stack.back();
            stack.pop_back();
            if (IsRecordPosition(child)) {
                auto found = m_rootStates.find(child);
                if (found == m_rootStates.end()) {
                    continue;
                }
                m_rootStates.erase(found);
                absorbed.insert(child);
            } else if (IsInnerBox(child)) {
                continue;
            }
            stack.insert(stack.end(), child->Children().begin(), child->Children().end());
        }
    }
    m_roots.clear();
    std::unordered_set<CPosition*> seen;
    for (CPosition* position : work) {
        // Going through the work list keeps the order of adding, and seen drops boxes that were
        // added twice.
        if (absorbed.count(position) == 0 && seen.insert(position).second) {
            m_roots.push_back(position);
        }
    }
}

int32_t CSelectionAnalyser::Verdict()
{
    m_roots.clear();
    if (m_error != 0 || m_selected.empty() || m_rootStates.empty()) {
        return kVerdictNothing;
    }
    auto anyBelow = [this] {
        for (const auto& [position, value] : m_selected) {
            if (value == 0) {
                return true;
            }
        }
        return false;
    };
    // A 0 in m_selected means that some branch is only partly chosen, so the selection cannot be
    // whole branches.
    if (m_numberedGroupTarget || anyBelow()) {
        ComputeRoots();
        return kVerdictRoots;
    }
    if (m_rootStates.size() == 1) {
        m_roots.push_back(m_rootStates.begin()->first);
        return kVerdictOneBranch;
    }
    CPosition* parent = m_rootStates.begin()->first->GetCoBoxOwner();
    if (parent && IsInnerBox(parent)) {
        parent = parent->GetEffectivePosition();
    }
    // Adding the owner tests whether the candidates are all its members. With members X and Y both
    // chosen, X and Y lose their candidate entries and only the owner remains. An unchosen third
    // member would enter m_selected as 0, and a candidate elsewhere would remain beside the owner;
    // either leads to separate roots.
    if (parent) {
        Add(parent, false);
    }
    if (!anyBelow() && m_rootStates.size() == 1) {
        m_roots.push_back(m_rootStates.begin()->first);
        return kVerdictAllMembers;
    }
    ComputeRoots();
    return kVerdictRoots;
}

}  // namespace ywx

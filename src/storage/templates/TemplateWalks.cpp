/*
 * Works out box levels and walks branches without recursion, so a deep chart can't exhaust the
 * call stack. CBoxLevels climbs from a box through its managers and remembers a count for each box
 * met, which later calls start from. WalkBranch goes the other way, from a box down, and guards
 * against boxes that list each other.
 */
#include "storage/templates/TemplateWalks.h"

#include <unordered_set>
#include <vector>

#include "core/XIterator.h"
#include "model/CPosition.h"
#include "model/PositionLevel.h"
#include "model/XChPosition.h"

namespace ywx {

int32_t CBoxLevels::Level(XChPosition* box)
{
    // The box's own kind decides only whether it has a level; CountedAbove still counts through
    // such a box for those below it.
    if (!box || !IsLevelLinkKind(box->GetLinkKind())) {
        return -1;
    }
    return CountedAbove(box);
}

// For a top T with A below it and B below A, T counts 1, A 2 and B 3. If A is a group, A still
// stores 2, but B's step adds nothing, so B is 2 as well. Counts are never dropped, so one
// instance must not be used across changes to the hierarchy.
int32_t CBoxLevels::CountedAbove(XChPosition* box)
{
    // Climb to the nearest box already known (or the top), then hand the counts down again.
    struct SStep {
        XPtr<XChPosition> box;
        int32_t managerKind;
    };
    std::vector<SStep> chain;
    std::unordered_set<XChPosition*> climbed;
    int32_t counted = 1;
    XPtr<XChPosition> current(box);
    while (current) {
        if (auto it = m_counted.find(current.Get()); it != m_counted.end()) {
            counted = it->second;
            break;
        }
        if (!climbed.insert(current.Get()).second) {
            // Managers that lead round a ring end the climb as a top would.
            counted = 1;
            break;
        }
        XPtr<XChPosition> manager;
        const int32_t kind = PositionLevelStep(current.Get(), manager);
        chain.push_back(SStep{current, kind});
        if (kind < 0) {
            // The top has no manager to count, so it leaves the chain and is stored as 1 directly.
            chain.pop_back();
            m_counted[current.Get()] = 1;
            counted = 1;
            break;
        }
        current = std::move(manager);
    }
    // The chain runs upwards from the box, so going through it backwards handles each manager
    // before the box below it.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (IsLevelLinkKind(it->managerKind)) {
            ++counted;
        }
        m_counted[it->box.Get()] = counted;
    }
    auto found = m_counted.find(box);
    return found != m_counted.end() ? found->second : counted;
}

void WalkBranch(XChPosition* top, const std::function<void(XChPosition*)>& visit)
{
    if (!top) {
        return;
    }
    std::vector<XPtr<XChPosition>> stack{XPtr<XChPosition>(top)};
    std::unordered_set<XChPosition*> seen;
    std::vector<XPtr<XChPosition>> below;
    while (!stack.empty()) {
        XPtr<XChPosition> box = std::move(stack.back());
        stack.pop_back();
        // Tested when a box is taken off the stack, not when it is put on: a box listed twice may
        // wait there twice, but the second one is dropped.
        if (!seen.insert(box.Get()).second) {
            continue;
        }
        // The visit comes before the children are read, so boxes it adds or removes directly below
        // this one are taken into account.
        visit(box.Get());
        below.clear();
        if (auto* real = dynamic_cast<CPosition*>(box.Get())) {
            // Every box below, the group of assistants among them, as the chart keeps them.
            for (CPosition* child : real->Children()) {
                below.emplace_back(static_cast<detail::CPositionChAdaptor*>(child));
            }
        } else {
            XPtr<XIterator> children;
            box->GetChildren(children);
            XPtr<XObj> item;
            while (children && children->Next(item)) {
                if (auto typed = XPtr<XChPosition>::Cast(item.Get())) {
                    below.push_back(std::move(typed));
                }
                item.ResetObjectPtr();
            }
        }
        // The stack gives back the last box first, so children go on in reverse. With A and B
        // below the top and C below A, the visits run top, A, C, B.
        for (auto it = below.rbegin(); it != below.rend(); ++it) {
            stack.push_back(std::move(*it));
        }
    }
}

}  // namespace ywx

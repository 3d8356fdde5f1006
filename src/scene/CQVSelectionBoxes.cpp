/*
 * Answers the selection's questions about boxes: which ones are held, which one has the focus, and
 * whether a whole group or the records of a box are covered. Held elements are turned into boxes
 * either directly or, for labels and fields, through the box that holds them. The single-box and
 * any-box lookups try the focus box first and search the list only when there is none.
 */
#include <unordered_set>

#include "boxes/CQVBox.h"
#include "boxes/CQVMRBInnerBox.h"
#include "boxes/content/CQVBoxElement.h"
#include "boxes/content/CQVField.h"
#include "scene/CQVSelection.h"

namespace ywx {

namespace {

// The box that holds a label or field of a box's content; null for any other element.
CQVBox* ContentBoxOf(CQVElement* element)
{
    // Either cast may fail, and each failure ends in null, so callers need only one check.
    auto* content = dynamic_cast<CQVBoxElement*>(element);
    IContentBox* box = content != nullptr ? content->GetBox() : nullptr;
    return box != nullptr ? dynamic_cast<CQVBox*>(box->AsElement()) : nullptr;
}

}  // namespace

std::vector<CQVElement*> CQVSelection::InnerBoxesOf(CQVElement* element)
{
    auto* box = dynamic_cast<CQVBox*>(element);
    if (box == nullptr || (box->GetPositionState(false) & kStateMultiRecordPosition) == 0) {
        return {};
    }
    // The copy lets Add and Remove change the selection while walking the result.
    return {box->GetInnerBoxes().begin(), box->GetInnerBoxes().end()};
}

// Going to the tail keeps the present primary element, unless the selection was empty. Unlike Add,
// this does not ask whether the element is selectable.
void CQVSelection::Append(CQVElement* element)
{
    if (element == nullptr || m_nodes.count(element) != 0) {
        return;
    }
    m_order.push_back(element);
    const XObj* object = element->GetData();
    m_nodes.emplace(element, SNode{std::prev(m_order.end()), object});
    if (object != nullptr) {
        ++m_objects[object];
    }
}

bool CQVSelection::GetSelectedBoxes(CQVBoxList& list, bool withContentBoxes) const
{
    // Seeding with the caller's entries keeps a box already in the list from being added twice. A
    // held box with two held labels is likewise listed once.
    std::unordered_set<const CQVBox*> listed(list.begin(), list.end());
    const auto take = [&](CQVBox* box) {
        if (box != nullptr && listed.insert(box).second) {
            list.AddTail(box);
        }
    };
    for (CQVElement* element : m_order) {
        const int kind = element->GetKind();
        if (kind == ekBox) {
            take(dynamic_cast<CQVBox*>(element));
        } else if (withContentBoxes && (kind == ekLabel || kind == ekField)) {
            take(ContentBoxOf(element));
        }
    }
    return !list.IsEmpty();
}

bool CQVSelection::GetSelectedPositions(std::vector<XObj*>& positions, bool withContentBoxes) const
{
    CQVBoxList boxes;
    GetSelectedBoxes(boxes, withContentBoxes);
    for (CQVBox* box : boxes) {
        positions.push_back(box->GetData());
    }
    // Entries the caller already had count here, so true does not prove that a box was found.
    return !positions.empty();
}

CQVBox* CQVSelection::GetFocusBox() const
{
    CQVElement* first = GetPrimary();
    if (first == nullptr) {
        return nullptr;
    }
    switch (m_mode) {
        case kModeEditingField:
        case kModeEditingPicture:
            // While editing, only a field at the head leads to a box; a box at the head gives
            // null.
            return dynamic_cast<CQVField*>(first) != nullptr ? ContentBoxOf(first) : nullptr;
        case kModeElements:
        case kModeOther1:
        case kModeOther4:
            return first->GetKind() == ekBox ? dynamic_cast<CQVBox*>(first) : nullptr;
        default:
            return nullptr;
    }
}

CQVBox* CQVSelection::GetSingleBox() const
{
    // A box at the head wins in the element modes even when more boxes are held, so the count
    // below matters only without a focus box.
    if (CQVBox* focus = GetFocusBox()) {
        return focus;
    }
    CQVBox* single = nullptr;
    for (CQVElement* element : m_order) {
        if (element->GetKind() != ekBox) {
            continue;
        }
        if (single != nullptr) {
            return nullptr;
        }
        single = dynamic_cast<CQVBox*>(element);
    }
    return single;
}

CQVBox* CQVSelection::GetAnyBox() const
{
    if (CQVBox* focus = GetFocusBox()) {
        return focus;
    }
    for (CQVElement* element : m_order) {
        if (element->GetKind() == ekBox) {
            return dynamic_cast<CQVBox*>(element);
        }
    }
    return nullptr;
}

bool CQVSelection::IsGroupSelected(CQVBox* box) const
{
    CQVBoxList group;
    // A box whose group cannot be collected counts as not selected.
    if (box == nullptr || !box->CollectVisibleBoxes(group)) {
        return false;
    }
    for (CQVBox* member : group) {
        if (!Contains(member) || member->IsFreeForm()) {
            return false;
        }
    }
    return true;
}

void CQVSelection::AddGroup(CQVBox* box)
{
    CQVBoxList group;
    if (box == nullptr || !box->CollectVisibleBoxes(group)) {
        return;
    }
    for (CQVBox* member : group) {
        Append(member);
    }
}

bool CQVSelection::CollectRecordObjects(const XObj* object, std::vector<XObj*>& records) const
{
    if (object == nullptr) {
        return false;
    }
    for (CQVElement* element : m_order) {
        if (element->GetData() != object) {
            continue;
        }
        if (auto* box = dynamic_cast<CQVBox*>(element)) {
            for (CQVBox* inner : box->GetInnerBoxes()) {
                records.push_back(inner->GetData());
            }
        }
        // The first element showing the object decides. One that is not a box, or has no inner
        // boxes, still gives true with nothing appended.
        return true;
    }
    return false;
}

}  // namespace ywx

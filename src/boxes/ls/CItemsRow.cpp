/*
 * Keeps the ordered items of a row and, if the row is weighted, one weight for each. An item's
 * object id is its index in m_items, and m_weights and m_weightSum have to follow each insertion
 * and removal. Changes therefore go through the items: MakeItem attaches a new item and RemoveItem
 * detaches one, while AttachChild and DetachChild update the lists, renumber and send the notice.
 * An empty row that is not frozen shows a single placeholder field, which is held apart from the
 * items and is neither counted in Count() nor written out.
 */
#include "boxes/ls/CItemsRow.h"

#include <algorithm>
#include <cmath>

#include "boxes/ls/CBoxLayout.h"
#include "boxes/ls/CItemField.h"
#include "boxes/ls/CItemLabel.h"
#include "boxes/ls/CRowsCell.h"
#include "boxes/ls/LSStyleAccess.h"
#include "undo/XAction.h"

namespace ywx {

CItemsRow::CItemsRow(CDataUnknown* owner, int32_t id) : CDataUnknown(owner, id) {}

XPtr<CItemsRow> CItemsRow::Make(CDataUnknown* owner, int32_t id)
{
    return XPtr<CItemsRow>(new CItemsRow(owner, id));
}

bool CItemsRow::Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(Make(owner, id).Get());
    return static_cast<bool>(out);
}

bool CItemsRow::IsFrozen() const
{
    return IsInFrozenLayout(const_cast<CItemsRow*>(this));
}

// ---- items --------------------------------------------------------------------------------

int32_t CItemsRow::GetItemWeight(int32_t index)
{
    // An unweighted row, an empty one with its placeholder and an index out of range all answer 1.
    if (!m_weighted || m_items.empty() || index < 0 ||
        static_cast<size_t>(index) >= m_weights.size()) {
        return 1;
    }
    return m_weights[static_cast<size_t>(index)];
}

int32_t CItemsRow::GetItemCount()
{
    if (m_items.empty()) {
        // The 1 stands for the placeholder that GetItem hands out at index 0; a frozen row has
        // none to offer.
        return IsFrozen() ? 0 : 1;
    }
    return Count();
}

CDataUnknown* CItemsRow::EnsurePlaceholder()
{
    // Made when first shown: most rows never show theirs, and it takes the item defaults.
    if (!m_placeholder) {
        // Attaching under the placeholder id makes AttachChild store the field in m_placeholder.
        // If that fails, the member stays empty and null is returned.
        if (XPtr<CItemField> placeholder = CItemField::Make(this, ywxls::kPlaceholderId)) {
            placeholder->Attach();
        }
    }
    return m_placeholder.Get();
}

bool CItemsRow::GetItem(int32_t index, XPtr<ywxls::ILSItem>* out)
{
    if (m_items.empty() && !IsFrozen()) {
        auto* placeholder =
            index == 0 ? dynamic_cast<ywxls::ILSItem*>(EnsurePlaceholder()) : nullptr;
        if (index != 0 || !placeholder) {
            return XQueryFail(out);
        }
        if (out) {
            *out = XPtr<ywxls::ILSItem>(placeholder);
        }
        return true;
    }
    CLSItem* item = ItemAt(index);
    if (!item) {
        return XQueryFail(out);
    }
    if (out) {
        *out = XPtr<ywxls::ILSItem>(static_cast<ywxls::ILSItem*>(item));
    }
    return true;
}

CLSItem* CItemsRow::MakeItem(int32_t index, int32_t kind)
{
    // Out-of-range positions are pulled in, not refused: in a row of 3 items, -1 inserts at 0 and
    // 9 appends at 3.
    const int32_t at = std::clamp(index, 0, Count());
    XPtr<CLSItem> item;
    if (kind == ywxls::ILSItem::kItemField) {
        item = XPtr<CLSItem>(CItemField::Make(this, at).Get());
    } else if (kind == ywxls::ILSItem::kItemLabel) {
        item = XPtr<CLSItem>(CItemLabel::Make(this, at).Get());
    }
    if (!item || !item->Attach()) {
        return nullptr;
    }
    // Returns the item from the list, which now holds it; the local pointer gives up its reference
    // on return.
    return ItemAt(at);
}

bool CItemsRow::InsertItem(int32_t index, int32_t kind, XPtr<ywxls::ILSItem>* out)
{
    // The kind is checked before anything else, so that an unknown one does not leave a new empty
    // row in the cell.
    if (kind != ywxls::ILSItem::kItemField && kind != ywxls::ILSItem::kItemLabel) {
        return XQueryFail(out);
    }
    if (IsPlaceholder()) {
        // The hidden row of an empty cell: the cell takes a real row first, which gets the item.
        CDataUnknown* owner = GetOwner();
        auto* cell = owner && owner->GetTypeCode() == kTypeRowsCell
                         ? dynamic_cast<CRowsCell*>(owner)
                         : nullptr;
        auto* row = cell ? dynamic_cast<CItemsRow*>(cell->MakeRow(0, kRowItems)) : nullptr;
        // A row that is itself a placeholder would send the call below round again without end.
        if (!row || row->IsPlaceholder()) {
            return XQueryFail(out);
        }
        return row->InsertItem(index, kind, out);
    }
    CLSItem* item = MakeItem(index, kind);
    if (!item) {
        return XQueryFail(out);
    }
    if (out) {
        *out = XPtr<ywxls::ILSItem>(static_cast<ywxls::ILSItem*>(item));
    }
    return true;
}

int32_t CItemsRow::RemoveItem(int32_t index)
{
    if (CLSItem* item = ItemAt(index)) {
        // Keeps the item alive while Detach takes it out of the list. An index without an item
        // changes nothing, and the count is returned either way.
        XPtr<CLSItem> hold(item);
        item->Detach();
    }
    return Count();
}

// ---- weights ------------------------------------------------------------------------------

int32_t CItemsRow::NewItemWeight() const
{
    if (m_weights.empty()) {
        return 1;
    }
    // The mean of the present weights to the nearest integer, halves upward; never above 1.
    const double mean = static_cast<double>(m_weightSum) / static_cast<double>(m_weights.size());
    // Weights 1 and 0 have the mean 0.5 and give 1; 1, 0 and 0 have the mean 0.33 and give 0; 3
    // and 4 round to 4 and are cut to 1.
    const double rounded = std::floor(mean + 0.5);
    return rounded > 1 ? 1 : static_cast<int32_t>(rounded);
}

bool CItemsRow::SetWeightAt(int32_t index, int32_t weight)
{
    if (!m_weighted || index < 0 || static_cast<size_t>(index) >= m_weights.size()) {
        return false;
    }
    int32_t& slot = m_weights[static_cast<size_t>(index)];
    // Adds just the difference, so changing 2 to 5 raises the sum by 3. The cast makes the
    // subtraction 64-bit, where two int32_t values cannot overflow.
    m_weightSum += static_cast<int64_t>(weight) - slot;
    slot = weight;
    NoteLayoutContentChanged(this);
    return true;
}

// Either direction discards the present weights. Switching on starts each item at 1, so four items
// give a sum of 4. The change notice is left to the caller.
void CItemsRow::SetWeighted(bool weighted)
{
    m_weights.clear();
    m_weightSum = 0;
    m_weighted = weighted;
    if (weighted) {
        m_weights.assign(m_items.size(), 1);
        m_weightSum = static_cast<int64_t>(m_items.size());
    }
}

int32_t CItemsRow::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    if (propertyId != kLSRowPropWeighted || !value) {
        return CDataUnknown::SetPropertyById(propertyId, value, extra);
    }
    const bool weighted = LoadPropertyValue<uint8_t>(value) != 0;
    // Setting the present state again must not reach SetWeighted, which would reset all weights to
    // 1.
    if (weighted != m_weighted) {
        SetWeighted(weighted);
        NoteLayoutContentChanged(this);
    }
    return 0;
}

// ---- children -----------------------------------------------------------------------------

void CItemsRow::Renumber(size_t from)
{
    for (size_t i = from; i < m_items.size(); ++i) {
        m_items[i]->SetObjectId(static_cast<int32_t>(i));
    }
}

bool CItemsRow::AttachChild(CDataUnknown* child)
{
    const int32_t type = child ? child->GetTypeCode() : kTypeNone;
    if (type != kTypeItemLabel && type != kTypeItemField) {
        return false;
    }
    auto* item = dynamic_cast<CLSItem*>(child);
    if (!item) {
        return false;
    }
    const int32_t id = child->GetId();
    // The placeholder is picked out before the range check and leaves items, weights and numbering
    // alone.
    if (id == ywxls::kPlaceholderId) {
        m_placeholder = XPtr<CDataUnknown>(child);
        return true;
    }
    // An id equal to the count is allowed and appends.
    if (id < 0 || id > Count()) {
        return false;
    }
    if (m_weighted) {
        // The weight is worked out before the insertion, so the mean covers just the items already
        // there. It goes in at the same index as the item, which keeps both lists parallel.
        const int32_t weight = NewItemWeight();
        m_weights.insert(m_weights.begin() + id, weight);
        m_weightSum += weight;
    }
    m_items.insert(m_items.begin() + id, XPtr<CLSItem>(item));
    // The new item already carries its id; those behind it have moved up by one.
    Renumber(static_cast<size_t>(id) + 1);
    NoteLayoutContentChanged(this);
    return true;
}

void CItemsRow::DetachChild(CDataUnknown* child)
{
    if (!child) {
        return;
    }
    if (child == m_placeholder.Get()) {
        m_placeholder.ResetObjectPtr();
        return;
    }
    const int32_t type = child->GetTypeCode();
    const int32_t id = child->GetId();
    // The child must really stand at the index its id names. Otherwise erasing by id would remove
    // a different item.
    if ((type != kTypeItemLabel && type != kTypeItemField) || id < 0 || id >= Count() ||
        static_cast<CDataUnknown*>(m_items[static_cast<size_t>(id)].Get()) != child) {
        return;
    }
    XPtr<CDataUnknown> hold(child);
    m_items.erase(m_items.begin() + id);
    if (m_weighted && static_cast<size_t>(id) < m_weights.size()) {
        m_weightSum -= m_weights[static_cast<size_t>(id)];
        m_weights.erase(m_weights.begin() + id);
    }
    // Starts at the freed index itself, because the next item has moved into it.
    Renumber(static_cast<size_t>(id));
    NoteLayoutContentChanged(this);
}

// The id is used as the index, and the type must match as well: a label at 2 is not found when a
// field with id 2 is asked for.
bool CItemsRow::FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out)
{
    CLSItem* item = ItemAt(id);
    if (!item || item->GetTypeCode() != typeCode) {
        out.ResetObjectPtr();
        return false;
    }
    out = XPtr<CDataUnknown>(static_cast<CDataUnknown*>(item));
    return true;
}

void CItemsRow::ClearItems()
{
    while (!m_items.empty()) {
        // Taking items from the back leaves none behind them to renumber. The copied pointer keeps
        // the item valid for the comparison after Detach.
        XPtr<CLSItem> last = m_items.back();
        last->Detach();
        if (!m_items.empty() && m_items.back() == last) {
            // An item that did not go through its owner leaves the list all the same.
            m_items.pop_back();
        }
    }
}

void CItemsRow::AcceptAction(XAction& action)
{
    const uint8_t weighted = m_weighted ? 1 : 0;
    // The switch goes out before the items, since SetWeightAt refuses a weight while the row is
    // unweighted. The weights themselves are not written here; the items write their own.
    action.OnProperty(kLSRowPropWeighted, &weighted, 0);
    action.OnProperty(XAction::kEndOfProperties, nullptr, 0);
    for (const XPtr<CLSItem>& item : m_items) {
        action.OnChild(item.Get());
    }
}

void CItemsRow::OnFinalRelease()
{
    XPtr<CDataUnknown> hold(this);
    // Weights go first, so that detaching the items has no weight list to maintain.
    SetWeighted(false);
    if (IsDetached()) {
        ClearItems();
        // Works on a copy of the pointer, because DetachChild empties m_placeholder during the
        // call.
        if (XPtr<CDataUnknown> placeholder = m_placeholder) {
            placeholder->Detach();
        }
    } else {
        // Released while attached: its layout's factory is going away, nothing is detached.
        m_items.clear();
    }
    m_placeholder.ResetObjectPtr();
    CDataUnknown::OnFinalRelease();
}

// ---- comparing and copying ----------------------------------------------------------------

bool CItemsRow::IsEqual(ywxls::ILSInfo* other)
{
    auto* row = dynamic_cast<CItemsRow*>(other);
    return row && SameRow(*row);
}

bool CItemsRow::SameRow(CItemsRow& other)
{
    CItemsRow* row = &other;
    if (row == this) {
        return true;
    }
    // Equal counts are needed before the loop, which uses one index for both lists.
    if (row->Count() != Count()) {
        return false;
    }
    // A weighted row asks the other for the same weights; an unweighted one does not look.
    if (m_weighted && (!row->m_weighted || row->m_weights != m_weights)) {
        return false;
    }
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (!m_items[i]->SameItem(*row->m_items[i])) {
            return false;
        }
    }
    return true;
}

bool CItemsRow::AssignFrom(ywxls::ILSInfo* other)
{
    auto* row = dynamic_cast<CItemsRow*>(other);
    return row && CopyRow(*row);
}

bool CItemsRow::CopyRow(CItemsRow& other)
{
    CItemsRow* row = &other;
    if (row == this) {
        return true;
    }
    XPtr<CDataUnknown> hold(row);
    // With weights off, AttachChild does not invent any while the items are rebuilt; the source's
    // weights are taken over in one go afterwards.
    SetWeighted(false);
    ClearItems();
    for (const XPtr<CLSItem>& source : row->m_items) {
        const int32_t kind =
            source->IsLabel() ? ywxls::ILSItem::kItemLabel : ywxls::ILSItem::kItemField;
        if (CLSItem* item = MakeItem(Count(), kind)) {
            item->CopyItem(*source);
        }
    }
    m_weighted = row->m_weighted;
    m_weights = row->m_weights;
    // Fits the weights to the items really made: with 3 weights and 2 items the last weight is
    // dropped, and missing ones become 1. An unweighted row ends with none. The sum is added up
    // afresh because this may have changed it.
    m_weights.resize(m_weighted ? m_items.size() : 0, 1);
    m_weightSum = 0;
    for (const int32_t weight : m_weights) {
        m_weightSum += weight;
    }
    NoteLayoutContentChanged(this);
    return true;
}

}  // namespace ywx

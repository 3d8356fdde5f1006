/*
 * Keeps an ordered list of rows, each either an items row or a separator, and makes, inserts,
 * removes, compares and copies them. The list changes through attaching and detaching: MakeRow
 * builds a row whose id is its target index, and AttachChild puts it there. A listed row's id
 * equals its index, which lookups and DetachChild rely on, so both paths renumber the rows behind
 * the change. An empty cell in an editable layout shows a placeholder row, which is held apart
 * from the list and never counted by Count.
 */
#include "boxes/ls/CRowsCell.h"

#include <algorithm>

#include "boxes/ls/CBoxLayout.h"
#include "boxes/ls/CItemsRow.h"
#include "boxes/ls/CSeparator.h"
#include "undo/XAction.h"

namespace ywx {

CRowsCell::CRowsCell(CDataUnknown* owner, int32_t id) : CDataUnknown(owner, id) {}

XPtr<CRowsCell> CRowsCell::Make(CDataUnknown* owner, int32_t id)
{
    return XPtr<CRowsCell>(new CRowsCell(owner, id));
}

bool CRowsCell::Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    // The new cell is held by a temporary until the end of this statement, by which time out has
    // its own reference.
    out = XPtr<CDataUnknown>(Make(owner, id).Get());
    return static_cast<bool>(out);
}

bool CRowsCell::IsFrozen() const
{
    return IsInFrozenLayout(const_cast<CRowsCell*>(this));
}

CItemsRow* CRowsCell::ItemsRowAt(int32_t index) const
{
    CDataUnknown* row = RowAt(index);
    // Only rows of the two classes are ever listed (AttachChild).
    return row && row->GetTypeCode() == kTypeItemsRow ? static_cast<CItemsRow*>(row) : nullptr;
}

CSeparator* CRowsCell::SeparatorAt(int32_t index) const
{
    CDataUnknown* row = RowAt(index);
    return row && row->GetTypeCode() == kTypeSeparator ? static_cast<CSeparator*>(row) : nullptr;
}

// ---- rows ---------------------------------------------------------------------------------

int32_t CRowsCell::GetRowCount()
{
    // An empty cell that can be edited reports one row, the placeholder that GetRow hands out for
    // index 0. Code that needs the real number of rows must use Count.
    if (m_rows.empty()) {
        return IsFrozen() ? 0 : 1;
    }
    return Count();
}

namespace {

// The cast goes through the concrete class because the row interface is a separate base, whose
// address may differ from that of the data object.
ywxls::ILSRow* AsRow(CDataUnknown* row)
{
    if (!row) {
        return nullptr;
    }
    switch (row->GetTypeCode()) {
        case kTypeItemsRow:
            return static_cast<CItemsRow*>(row);
        case kTypeSeparator:
            return static_cast<CSeparator*>(row);
        default:
            return dynamic_cast<ywxls::ILSRow*>(row);
    }
}

}  // namespace

CDataUnknown* CRowsCell::EnsurePlaceholder()
{
    // Made when first shown: most cells never show theirs.
    if (!m_placeholder) {
        // Attaching leads to AttachChild, which recognises the placeholder id and stores the row
        // in m_placeholder. That is why the member is returned and not the local, which is gone by
        // then.
        if (XPtr<CItemsRow> placeholder = CItemsRow::Make(this, ywxls::kPlaceholderId)) {
            placeholder->Attach();
        }
    }
    return m_placeholder.Get();
}

bool CRowsCell::GetRow(int32_t index, XPtr<ywxls::ILSRow>* out)
{
    ywxls::ILSRow* row = nullptr;
    // Only index 0 exists in an empty editable cell. A frozen one makes no placeholder, so every
    // index fails there.
    if (m_rows.empty() && !IsFrozen()) {
        row = index == 0 ? AsRow(EnsurePlaceholder()) : nullptr;
    } else {
        row = AsRow(RowAt(index));
    }
    if (!row) {
        return XQueryFail(out);
    }
    if (out) {
        *out = XPtr<ywxls::ILSRow>(row);
    }
    return true;
}

CDataUnknown* CRowsCell::MakeRow(int32_t index, int32_t kind)
{
    // An index outside the list is moved to the nearest end: with three rows, 9 becomes 3 (append)
    // and -2 becomes 0. The result is also the new row's id, which tells AttachChild where to
    // insert it.
    const int32_t at = std::clamp(index, 0, Count());
    XPtr<CDataUnknown> row;
    if (kind == ywxls::ILSRow::kRowItems) {
        row = XPtr<CDataUnknown>(CItemsRow::Make(this, at).Get());
    } else if (kind == ywxls::ILSRow::kRowSeparator) {
        row = XPtr<CDataUnknown>(CSeparator::Make(this, at).Get());
    }
    // An unknown kind leaves the row null and ends here as well.
    if (!row || !row->Attach()) {
        return nullptr;
    }
    // The list owns the row from here on; the caller gets a plain pointer.
    return RowAt(at);
}

bool CRowsCell::InsertRow(int32_t index, int32_t kind, XPtr<ywxls::ILSRow>* out)
{
    ywxls::ILSRow* row = AsRow(MakeRow(index, kind));
    if (!row) {
        return XQueryFail(out);
    }
    if (out) {
        *out = XPtr<ywxls::ILSRow>(row);
    }
    return true;
}

int32_t CRowsCell::RemoveRow(int32_t index)
{
    if (CDataUnknown* row = RowAt(index)) {
        // Detaching takes the row out of the list and with it the list's reference, so this one
        // keeps the row alive until Detach has returned.
        XPtr<CDataUnknown> hold(row);
        row->Detach();
    }
    // The result is the number of listed rows left, also when the index named no row. The
    // placeholder is not included.
    return Count();
}

// ---- children -----------------------------------------------------------------------------

void CRowsCell::Renumber(size_t from)
{
    // Restores the rule that id equals index for the rows from the given position on.
    for (size_t i = from; i < m_rows.size(); ++i) {
        m_rows[i]->SetObjectId(static_cast<int32_t>(i));
    }
}

bool CRowsCell::AttachChild(CDataUnknown* child)
{
    const int32_t type = child ? child->GetTypeCode() : kTypeNone;
    // Rows of other classes with these codes are not taken: the cell relies on the two.
    const bool known = (type == kTypeItemsRow && dynamic_cast<CItemsRow*>(child)) ||
                       (type == kTypeSeparator && dynamic_cast<CSeparator*>(child));
    if (!known) {
        return false;
    }
    const int32_t id = child->GetId();
    // This test must come before the range check, which the placeholder's id is not meant to pass.
    // No content notice is sent, since the list does not change.
    if (id == ywxls::kPlaceholderId) {
        m_placeholder = XPtr<CDataUnknown>(child);
        return true;
    }
    // An id equal to Count is valid and appends.
    if (id < 0 || id > Count()) {
        return false;
    }
    m_rows.insert(m_rows.begin() + id, XPtr<CDataUnknown>(child));
    // The new row already has its id, so numbering starts behind it. Attaching id 1 to rows 0, 1,
    // 2 turns the old 1 and 2 into 2 and 3.
    Renumber(static_cast<size_t>(id) + 1);
    NoteLayoutContentChanged(this);
    return true;
}

void CRowsCell::DetachChild(CDataUnknown* child)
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
    // The id alone is not enough: the slot must hold this very object, otherwise a stray row with
    // a matching id would remove another one.
    if ((type != kTypeItemsRow && type != kTypeSeparator) || id < 0 || id >= Count() ||
        m_rows[static_cast<size_t>(id)].Get() != child) {
        return;
    }
    // Erasing may drop the last reference, so the child is held until the renumbering and the
    // notice are done.
    XPtr<CDataUnknown> hold(child);
    m_rows.erase(m_rows.begin() + id);
    Renumber(static_cast<size_t>(id));
    NoteLayoutContentChanged(this);
}

bool CRowsCell::FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out)
{
    // The id is used as the index directly. A row of another type at that place counts as not
    // found, and out is emptied.
    CDataUnknown* row = RowAt(id);
    if (!row || row->GetTypeCode() != typeCode) {
        out.ResetObjectPtr();
        return false;
    }
    out = XPtr<CDataUnknown>(row);
    return true;
}

void CRowsCell::ClearRows()
{
    // Going from the back leaves no later rows to renumber. A row that is still last after Detach
    // is dropped by hand, so that the loop comes to an end.
    while (!m_rows.empty()) {
        XPtr<CDataUnknown> last = m_rows.back();
        last->Detach();
        if (!m_rows.empty() && m_rows.back() == last) {
            m_rows.pop_back();
        }
    }
}

void CRowsCell::AcceptAction(XAction& action)
{
    // The cell has no properties of its own, so the end mark comes first and the rows follow in
    // order. The placeholder is not handed on.
    action.OnProperty(XAction::kEndOfProperties, nullptr, 0);
    for (const XPtr<CDataUnknown>& row : m_rows) {
        action.OnChild(row.Get());
    }
}

void CRowsCell::OnFinalRelease()
{
    // Detaching the rows calls back into this cell, so it is kept alive until the end of the
    // function.
    XPtr<CDataUnknown> hold(this);
    if (IsDetached()) {
        ClearRows();
        // A copy is used because DetachChild resets m_placeholder during the call.
        if (XPtr<CDataUnknown> placeholder = m_placeholder) {
            placeholder->Detach();
        }
    } else {
        // Released while attached: its layout's factory is going away, nothing is detached.
        m_rows.clear();
    }
    m_placeholder.ResetObjectPtr();
    CDataUnknown::OnFinalRelease();
}

// ---- comparing and copying ----------------------------------------------------------------

bool CRowsCell::IsEqual(ywxls::ILSInfo* other)
{
    auto* cell = dynamic_cast<CRowsCell*>(other);
    return cell && SameCell(*cell);
}

bool CRowsCell::SameCell(CRowsCell& other)
{
    if (&other == this) {
        return true;
    }
    if (other.Count() != Count()) {
        return false;
    }
    // Rows are compared by position, so the same rows in another order are not equal. Separators
    // are compared by line format alone; a separator facing an items row fails because one of the
    // two lookups gives null.
    for (int32_t i = 0; i < Count(); ++i) {
        if (CItemsRow* row = ItemsRowAt(i)) {
            CItemsRow* otherRow = other.ItemsRowAt(i);
            if (!otherRow || !row->SameRow(*otherRow)) {
                return false;
            }
        } else {
            CSeparator* separator = SeparatorAt(i);
            CSeparator* otherSeparator = other.SeparatorAt(i);
            if (!separator || !otherSeparator ||
                separator->LineFormat() != otherSeparator->LineFormat()) {
                return false;
            }
        }
    }
    return true;
}

bool CRowsCell::AssignFrom(ywxls::ILSInfo* other)
{
    auto* cell = dynamic_cast<CRowsCell*>(other);
    return cell && CopyCell(*cell);
}

bool CRowsCell::CopyCell(CRowsCell& other)
{
    // Without this test, copying a cell onto itself would clear the source before reading it.
    if (&other == this) {
        return true;
    }
    // Keeps the source alive while this cell drops its own rows.
    XPtr<CDataUnknown> hold(&other);
    ClearRows();
    for (int32_t i = 0; i < other.Count(); ++i) {
        CItemsRow* sourceRow = other.ItemsRowAt(i);
        const int32_t kind = sourceRow ? ywxls::ILSRow::kRowItems : ywxls::ILSRow::kRowSeparator;
        // Count grows with each row made, so the rows are appended in the order of the source.
        CDataUnknown* made = MakeRow(Count(), kind);
        if (!made) {
            continue;
        }
        // The casts below rely on MakeRow having made the kind that was asked for.
        if (sourceRow) {
            static_cast<CItemsRow*>(made)->CopyRow(*sourceRow);
        } else if (CSeparator* separator = other.SeparatorAt(i)) {
            static_cast<CSeparator*>(made)->AssignFrom(separator);
        }
    }
    NoteLayoutContentChanged(this);
    return true;
}

}  // namespace ywx

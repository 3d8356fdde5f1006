/*
 * Implements one cell of a box layout: an ordered list of items whose ids are their positions.
 * InsertItem brings items in, moving field items and nested layouts over from their owner and
 * copying static templates; RemoveAt takes them out and hands fields and nested layouts back to
 * the layout. Both renumber the list, since lookups by id depend on id and position being equal.
 * An empty cell that can be edited lends a placeholder item, made together with the cell. With
 * either span at 0 the cell is not editable. AcceptAction writes the property ids that
 * SetPropertyById reads back.
 */
#include "definitions/CL6Cell.h"

#include <algorithm>
#include <typeinfo>

#include "core/CDataFactory.h"
#include "core/ResultCodes.h"
#include "definitions/CL6Item.h"
#include "definitions/XChFieldDef.h"
#include "styles/CBoxStyle.h"
#include "styles/CL6CellStyle.h"
#include "styles/CL6ItemStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/IFieldIdTranslator.h"
#include "styles/IL6BoxLayout.h"
#include "styles/ILSField.h"
#include "styles/LayoutCellKeys.h"
#include "styles/XPropT.h"
#include "undo/XAction.h"

namespace ywx {

namespace {

constexpr int32_t kCellStyleKinds[] = {kPropL6CellStyle};
// No layout has more rows or columns than this; a larger stored span is damage.
constexpr int32_t kMaxSpan = 256;
// AssignFrom and CopyCellContent look up anything that is not a field by its kind, so this value
// and kNestedLayoutId have to stay equal.
constexpr int32_t kNestedLayoutKind = -2;
constexpr int32_t kNestedLayoutId = -2;
// Bits 2 to 5 of the box style mask, the fields CopyCellContent asks for on each border side.
constexpr uint32_t kFrameFields = 0x3C;

CDataUnknown* DataOf(XObj* object)
{
    return object ? object->AsDataObject() : nullptr;
}

// Passing null asks for the id alone. The answer is -1 for a null item or one without a field
// definition, and callers test for that value.
int32_t FieldIdOf(ywxl6::ILSItem* item)
{
    return item ? item->GetFieldDef(nullptr) : -1;
}

// The first object of the type in the project whose display name is the given one.
XPtr<XObj> FindByDisplayName(CDataUnknown* anyObject, int32_t typeCode, const QString& name)
{
    // Any object of a project leads to its factory; without one there is nothing to search and the
    // answer is null.
    CDataFactory* factory = anyObject ? anyObject->GetDataFactory() : nullptr;
    if (!factory) {
        return {};
    }
    XPtr<XIterator> iterator;
    factory->GetObjects(typeCode, &iterator);
    XPtr<XObj> next;
    while (iterator && iterator->Next(next)) {
        QString candidate;
        if (CDataUnknown* data = DataOf(next.Get())) {
            data->GetDisplayName(candidate);
        }
        if (candidate == name) {
            return next;
        }
        // The rejected object is let go before the iterator fills the pointer again.
        next.ResetObjectPtr();
    }
    return {};
}

// Copies the item options of one item to another, also into another project: a profile or
// criteria of another project is replaced by the target's one of the same name, or none.
bool CopyItemOptionsAcross(ywxl6::ILSItem* source, ywxl6::ILSItem* target)
{
    if (!source || !target) {
        return false;
    }
    // All fields are asked for, so the option flags travel together with the picture, the profile
    // and the criteria.
    CL6ItemStyle style(CL6ItemStyle::kAllFieldsMask);
    source->GetStyle(style);
    CDataUnknown* sourceData = DataOf(source);
    CDataUnknown* targetData = DataOf(target);
    // Different factories mean different projects, and an object of one project must not be
    // referenced from the other. Within one project the references are kept as they are.
    if (sourceData && targetData && sourceData->GetDataFactory() != targetData->GetDataFactory()) {
        auto replace = [&](XPtr<XObj>& reference, int32_t typeCode) {
            if (!reference) {
                return;
            }
            QString name;
            if (CDataUnknown* data = DataOf(reference.Get())) {
                data->GetDisplayName(name);
            }
            // A name the target project lacks gives null here, which clears the reference in the
            // copied style.
            reference = FindByDisplayName(targetData, typeCode, name);
        };
        replace(style.itemObject1, kTypeProfile);
        replace(style.itemObject2, kTypeCriteria);
    }
    target->SetStyle(style);
    return true;
}

}  // namespace

// Makes a cell with its placeholder already in place. The placeholder has to come before any other
// item, because AttachChild takes the first item child as the placeholder and puts later ones into
// the list.
XPtr<CL6Cell> CL6Cell::Create(CDataUnknown* layout, int32_t key)
{
    XPtr<CL6Cell> cell(new CL6Cell(layout, key));
    // The placeholder pins the cell while it attaches, so it is made once the cell is held.
    XPtr<CL6Item> placeholder = CL6Item::Create(cell.Get(), CL6Item::kTextItemId, nullptr);
    placeholder->Attach();
    return cell;
}

// Both spans stay 0 until Attach sets them to 1, so a cell that is made but not attached is not
// editable.
CL6Cell::CL6Cell(CDataUnknown* layout, int32_t key) : CDataUnknown(layout, key) {}

// The const_cast is there because GetId is not a const method; the key is only read. Column does
// the same.
int32_t CL6Cell::Row() const
{
    return ywxl6::CellKeyRow(const_cast<CL6Cell*>(this)->GetId());
}

// A negative column marks a cell of a band, which is what IsBandCell tests.
int32_t CL6Cell::Column() const
{
    return ywxl6::CellKeyColumn(const_cast<CL6Cell*>(this)->GetId());
}

// Null when the cell has no owner or the owner is not a box layout, so callers have to test the
// result.
ywxl6::ILSBoxLayout* CL6Cell::Layout() const
{
    CDataUnknown* owner = GetOwner();
    return owner ? owner->AsBoxLayout() : nullptr;
}

XPtr<ywxl6::ILSItem> CL6Cell::FindLayoutItem(int32_t id)
{
    XPtr<ywxl6::ILSItem> found;
    if (ywxl6::ILSBoxLayout* layout = Layout()) {
        // A failed search may not leave a half-set pointer behind, so callers need to test nothing
        // but the pointer.
        if (!layout->FindItem(id, &found)) {
            found.ResetObjectPtr();
        }
    }
    return found;
}

void CL6Cell::GetCellSpans(int32_t& rowSpan, int32_t& columnSpan) const
{
    rowSpan = m_rowSpan;
    columnSpan = m_columnSpan;
}

// Does not ask IsEditable, because Attach calls this while the spans are still 0 and the cell
// would refuse. The items are removed before the new spans are stored.
void CL6Cell::SetCellSpans(int32_t rowSpan, int32_t columnSpan)
{
    if (rowSpan == 0 || columnSpan == 0) {
        RemoveAllItems();
    }
    m_rowSpan = rowSpan;
    m_columnSpan = columnSpan;
}

// A cell counts as merged when it covers more than itself. Spans of 1 by 1 give false, 2 rows by 1
// column give true, and 0 rows by 3 columns give false because a zero span covers nothing. In a
// band the column span is not looked at.
bool CL6Cell::IsMergedCell() const
{
    if (IsBandCell()) {
        return m_rowSpan > 1;
    }
    return (m_columnSpan > 0 && m_rowSpan > 1) || (m_columnSpan > 1 && m_rowSpan > 0);
}

// Restores the rule that an item's id is its position, on which FindObject, GetIndexInCell and
// RemoveFromCell rely. It has to run after each change to the order or length of the list.
void CL6Cell::Renumber()
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (CDataUnknown* data = DataOf(m_items[i].Get())) {
            data->SetObjectId(static_cast<int32_t>(i));
        }
    }
}

// The position must be in range; RemoveItem is the variant that checks it and asks whether the
// cell can be edited.
void CL6Cell::RemoveAt(int32_t position)
{
    // This reference keeps the item alive while it changes owners and its list entry disappears.
    XPtr<ywxl6::ILSItem> item = m_items[static_cast<size_t>(position)];
    CDataUnknown* data = DataOf(item.Get());
    if (data) {
        const int32_t kind = item->GetItemKind();
        ywxl6::ILSBoxLayout* top = ywxl6::GetOwningBoxLayout(this);
        CDataUnknown* layout = DataOf(top);
        if ((kind == CL6Item::kKindField || kind == kNestedLayoutKind) && layout) {
            // Inside the cell the id was the position, but the layout looks its items up by field
            // id, or by -2 for the nested box. The id is therefore restored before the move: a
            // field with id 17 at position 0 goes back as 17.
            data->SetObjectId(kind == kNestedLayoutKind ? kNestedLayoutId : FieldIdOf(item.Get()));
            data->MoveToOwner(layout);
        } else {
            // Static items have no place in the layout to return to, and without a layout nothing
            // else has one either.
            data->Detach();
        }
    }
    // Whatever the owners did, the entry is gone afterwards.
    auto it = std::find(m_items.begin(), m_items.end(), item);
    // The move or the detach may already have taken the entry out through DetachChild, and then
    // the position would name the item after it. That is why the search goes by pointer.
    if (it != m_items.end()) {
        m_items.erase(it);
        Renumber();
    }
}

// Runs from the last position to the first, so that a removal does not shift the items still to be
// taken.
void CL6Cell::RemoveAllItems()
{
    for (auto position = static_cast<int32_t>(m_items.size()) - 1; position >= 0; --position) {
        // Taking one item out may have shortened the list by more than one entry, so the position
        // is checked again.
        if (position < static_cast<int32_t>(m_items.size())) {
            RemoveAt(position);
        }
    }
}

// ---- node interfaces ----

bool CL6Cell::IsEditable()
{
    if (m_rowSpan == 0 || m_columnSpan == 0) {
        return false;
    }
    ywxl6::ILSInfo* top = ywxl6::GetTopLayoutNode(this);
    // A cell that is its own top node belongs to no layout and cannot be edited; otherwise the top
    // node decides.
    return top && top != this && top->IsEditable();
}

// Compares spans and items but not the cell key, so cells at different places can be equal.
bool CL6Cell::IsEqual(ywxl6::ILSInfo* other)
{
    auto* cell = dynamic_cast<CL6Cell*>(other);
    if (!cell) {
        return false;
    }
    if (cell == this) {
        return true;
    }
    if (m_rowSpan != cell->m_rowSpan || m_columnSpan != cell->m_columnSpan ||
        m_items.size() != cell->m_items.size()) {
        return false;
    }
    // The items are compared pairwise by position; a null entry makes the cells unequal.
    for (size_t i = m_items.size(); i-- > 0;) {
        if (!m_items[i] || !m_items[i]->IsEqual(cell->m_items[i].Get())) {
            return false;
        }
    }
    return true;
}

// Takes over the spans and items of another cell. The items come from this cell's own layout,
// found by id, and then receive the settings of their source.
bool CL6Cell::AssignFrom(ywxl6::ILSInfo* other)
{
    auto* cell = dynamic_cast<CL6Cell*>(other);
    if (!cell || !IsEditable()) {
        return false;
    }
    if (cell == this) {
        return true;
    }
    RemoveAllItems();
    // The spans are set before the items go in. If one of them is 0, the cell stops being editable
    // and InsertItem refuses the items.
    m_rowSpan = cell->m_rowSpan;
    m_columnSpan = cell->m_columnSpan;
    // A copy of the list is walked, because when both cells belong to one layout, InsertItem can
    // move a field out of the source cell and change its list.
    const std::vector<XPtr<ywxl6::ILSItem>> sources = cell->m_items;
    // Walking backwards and inserting at 0 keeps the order: for A, B, C the inserts are C, then B,
    // then A, which leaves A, B, C.
    for (auto it = sources.rbegin(); it != sources.rend(); ++it) {
        ywxl6::ILSItem* source = it->Get();
        const int32_t kind = source->GetItemKind();
        const int32_t id = kind == CL6Item::kKindField ? FieldIdOf(source) : kind;
        XPtr<ywxl6::ILSItem> found = FindLayoutItem(id);
        XPtr<ywxl6::ILSItem> placed;
        // An item the layout lacks is passed over.
        if (found && InsertItem(0, found.Get(), &placed) && placed) {
            placed->AssignFrom(source);
        }
    }
    return true;
}

// The return value says whether the record has the right class. The mask says which fields were
// filled, and 0 means none.
bool CL6Cell::GetStyle(CStyle& style)
{
    auto* cellStyle = dynamic_cast<CL6CellStyle*>(&style);
    if (!cellStyle) {
        return false;
    }
    XPtr<XProperty> property;
    if (!CreateProperty(&property, kPropL6CellStyle)) {
        cellStyle->mask = 0;
        return true;
    }
    // The mask is the request: the property variant of GetStyle reads the wanted fields from it
    // and takes 0 as all of them.
    property->SetMask(cellStyle->mask);
    if (!GetStyle(*property, 0)) {
        cellStyle->mask = 0;
        return true;
    }
    *cellStyle = dynamic_cast<XPropT<CL6CellStyle>&>(*property).GetRecord();
    return true;
}

// True means the record was of the right class, not that the spans changed; the property variant
// below can still turn the change down.
bool CL6Cell::SetStyle(const CStyle& style)
{
    const auto* cellStyle = dynamic_cast<const CL6CellStyle*>(&style);
    if (!cellStyle) {
        return false;
    }
    XPtr<XProperty> property;
    if (CreateProperty(&property, kPropL6CellStyle)) {
        dynamic_cast<XPropT<CL6CellStyle>&>(*property).GetRecord() = *cellStyle;
        SetStyle(*property);
    }
    return true;
}

ywxl6::ILSInfo* CL6Cell::GetParent()
{
    CDataUnknown* owner = GetOwner();
    return owner ? owner->AsLayoutInfo() : nullptr;
}

// An empty cell that can be edited answers its placeholder at position 0, although ItemCount is 0.
// Callers that need real items have to check ItemCount.
ywxl6::ILSItem* CL6Cell::ItemAt(int32_t position)
{
    if (m_items.empty()) {
        return position == 0 && m_placeholder && IsEditable() ? m_placeholder.Get() : nullptr;
    }
    return position >= 0 && position < ItemCount() ? m_items[static_cast<size_t>(position)].Get()
                                                   : nullptr;
}

bool CL6Cell::GetItem(int32_t position, XPtr<ywxl6::ILSItem>* out)
{
    ywxl6::ILSItem* found = ItemAt(position);
    if (out) {
        *out = XPtr<ywxl6::ILSItem>(found);
    }
    return found != nullptr;
}

// Puts an item at a position from 0 to ItemCount, the last of which appends. What lands in the
// cell can be a copy, so the caller must go on with the item returned in out and not with the one
// passed in.
bool CL6Cell::InsertItem(int32_t position, ywxl6::ILSItem* item, XPtr<ywxl6::ILSItem>* out)
{
    if (out) {
        out->ResetObjectPtr();
    }
    CDataUnknown* data = DataOf(item);
    if (!data || !IsEditable() || position < 0 || position > ItemCount()) {
        return false;
    }
    const int32_t kind = item->GetItemKind();
    XPtr<ywxl6::ILSItem> placed;
    CDataUnknown* owner = data->GetOwner();
    // The item is already in this cell, so only its position changes.
    if (owner == this) {
        placed = XPtr<ywxl6::ILSItem>(item);
    } else if ((owner && owner->GetTypeCode() == kTypeL6Cell) || kind == CL6Item::kKindField ||
               kind == kNestedLayoutKind) {
        if (kind == kNestedLayoutKind) {
            // Layouts nest one level: a sub-box inside a sub-box is a damaged file.
            ywxl6::ILSBoxLayout* layout = Layout();
            // The layout of this cell must not be a nested one itself, and a layout must not be
            // put into itself.
            if (!layout || layout->GetItemKind() == kNestedLayoutKind ||
                static_cast<XObj*>(item) == static_cast<XObj*>(layout)) {
                SetLastError(kErrValueRejected);
                return false;
            }
        }
        // The reference is taken before the move, so the item stays alive between its old owner
        // and the new one.
        placed = XPtr<ywxl6::ILSItem>(item);
        data->MoveToOwner(this);
        // The move can fail, and an item that is still owned elsewhere must not enter the list.
        if (data->GetOwner() != this) {
            return false;
        }
    } else if (kind == CL6Item::kKindStatic) {
        // A static item that is not in a cell serves as a template. It is copied and stays where
        // it is, so it can be placed again; one from another cell is moved by the branch above.
        XPtr<CL6Item> copy = CL6Item::Create(this, 0, nullptr);
        copy->AssignFrom(item);
        if (!copy->Attach()) {
            return false;
        }
        placed = XPtr<ywxl6::ILSItem>(copy.Get());
    } else {
        return false;
    }
    m_items.insert(m_items.begin() + position, placed);
    // The item can now be in the list twice: from its old position, or because AttachChild
    // appended it. The other entry goes. In A, B, C, inserting C at 0 gives C, A, B, C and then C,
    // A, B. Inserting A at 2 gives A, B, A, C and then B, A, C, so the position counts the old
    // entry too.
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (i != static_cast<size_t>(position) && m_items[i] == placed) {
            m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    Renumber();
    if (out) {
        *out = placed;
    }
    return true;
}

bool CL6Cell::RemoveItem(int32_t position)
{
    if (!IsEditable() || position < 0 || position >= ItemCount()) {
        return false;
    }
    RemoveAt(position);
    return true;
}

ywxl6::ILSInfo* CL6Cell::GetCellPosition(int32_t* row, int32_t* column)
{
    if (row) {
        *row = Row();
    }
    if (column) {
        *column = Column();
    }
    return GetParent();
}

// The sizer asks these of every cell of every box: they answer from the cell's own members, the
// same values its style record gives, without building a record per call.
void CL6Cell::GetSpan(int32_t* rowSpan, int32_t* columnSpan)
{
    if (rowSpan) {
        *rowSpan = m_rowSpan;
    }
    if (columnSpan) {
        *columnSpan = m_columnSpan;
    }
}

// Has to agree with ItemAt: an empty cell that can be edited reports one term, its placeholder.
int32_t CL6Cell::GetTermCount()
{
    const int32_t count = ItemCount();
    if (count > 0) {
        return count;
    }
    return IsEditable() ? 1 : 0;
}

nsLayoutBox::ITerm* CL6Cell::GetTerm(int32_t position)
{
    // The item stays held by this cell (or is its placeholder), so it is lent without a
    // reference: the sizer asks this of every cell of every box, on several threads at once,
    // and a count taken and dropped on an item every box shares only makes the threads fight
    // over its cache line. An item of exactly the item class is known without searching the
    // class hierarchy; anything else is cast.
    ywxl6::ILSItem* raw = ItemAt(position);
    if (raw == nullptr) {
        return nullptr;
    }
    if (typeid(*raw) == typeid(CL6Item)) {
        return static_cast<CL6Item*>(raw);
    }
    // Gives null for an item that is not a term.
    return dynamic_cast<nsLayoutBox::ITerm*>(raw);
}

// ---- copying ----

bool CL6Cell::ApplyLayoutStyle(XObj* object, const CStyle& style)
{
    auto* node = dynamic_cast<ywxl6::ILSInfo*>(object);
    return node && node->SetStyle(style);
}

// Empties the target, copies the spans, then rebuilds the items from the target's own layout and
// copies their settings one group at a time. Field ids pass through the translator. Items the
// target cannot find or take are left out.
void CL6Cell::CopyCellContent(CL6Cell* target, ywxl6::IFieldIdTranslator* translator)
{
    if (!target) {
        return;
    }
    // Each round must shorten the list or the loop would not end, so when the item refuses to
    // leave by itself, RemoveAt takes it out without asking.
    while (target->ItemCount() > 0) {
        XPtr<ywxl6::ILSItem> last = target->m_items.back();
        if (!last->RemoveFromCell()) {
            target->RemoveAt(target->ItemCount() - 1);
        }
    }
    // The spans come before the items, because InsertItem refuses a cell with a zero span.
    target->m_rowSpan = m_rowSpan;
    target->m_columnSpan = m_columnSpan;
    ywxl6::ILSBoxLayout* layout = target->Layout();
    if (!layout) {
        return;
    }
    CDataFactory* targetFactory = target->GetDataFactory();
    // Without a translator the ids are taken to mean the same fields on both sides.
    auto translate = [&](int32_t id) { return translator ? translator->Translate(id) : id; };
    // A copy, because a target in the same layout can pull fields out of this cell while the loop
    // runs.
    const std::vector<XPtr<ywxl6::ILSItem>> sources = m_items;
    for (auto it = sources.rbegin(); it != sources.rend(); ++it) {
        ywxl6::ILSItem* source = it->Get();
        const int32_t kind = source->GetItemKind();
        int32_t id = kind;
        if (kind == CL6Item::kKindField) {
            id = translate(FieldIdOf(source));
            // The field has no counterpart on the target side, so its item is left out.
            if (id == -1) {
                continue;
            }
        }
        XPtr<ywxl6::ILSItem> found;
        XPtr<ywxl6::ILSItem> placed;
        if (!layout->FindItem(id, &found) || !found ||
            !target->InsertItem(0, found.Get(), &placed) || !placed) {
            continue;
        }
        // A nested box copies its own cells and has none of the item settings handled below.
        if (id == kNestedLayoutId) {
            auto* nested = dynamic_cast<ywxl6::ILSBoxLayout*>(source);
            auto* copy = dynamic_cast<ywxl6::ILSBoxLayout*>(placed.Get());
            if (nested && copy) {
                nested->CopyInto(copy, translator);
            }
            continue;
        }
        CopyItemOptionsAcross(source, placed.Get());
        CShadowStyle pictureShadow(CShadowStyle::kAllFieldsMask);
        source->GetPictureShadow(pictureShadow);
        placed->SetPictureShadow(pictureShadow);
        CQvImageStyle image(CQvImageStyle::kAllFieldsMask);
        source->GetImageStyle(image);
        placed->SetImageStyle(image);
        CBackgroundValue background;
        // Applied only if the source supplies a background; otherwise the target keeps its own.
        if (source->GetBackground(background)) {
            placed->SetBackground(background);
        }
        for (int32_t side = 1; side <= 4; ++side) {
            CBoxStyle border(kFrameFields);
            source->GetBorder(side, border);
            placed->SetBorder(side, border);
        }
        CShadowStyle boxShadow(CShadowStyle::kAllFieldsMask);
        source->GetBoxShadow(boxShadow);
        placed->SetBoxShadow(boxShadow);
        // A negative id means the item is not a field. Text style, text shadow and caption are
        // copied here alone, because field items do not store them.
        if (id < 0) {
            CTextStyle text(CTextStyle::kAllFieldsMask);
            if (source->GetStyle(text)) {
                placed->SetStyle(text);
            }
            CShadowStyle textShadow(CShadowStyle::kAllFieldsMask);
            if (source->GetStyle(textShadow)) {
                placed->SetStyle(textShadow);
            }
            XVariant name;
            if (CDataUnknown* sourceData = DataOf(source)) {
                sourceData->GetName(name);
            }
            // The caption can name a field definition of the source project, which has to be
            // exchanged for the target's definition of the translated field.
            XObj* object = name.GetObject();
            if (object && object->AsFieldDef()) {
                CDataUnknown* fieldData = object->AsDataObject();
                XPtr<CDataUnknown> fieldDef;
                const int32_t fieldId = fieldData ? translate(fieldData->GetId()) : -1;
                if (targetFactory && fieldId != -1) {
                    targetFactory->FindObject(kTypeFieldDef, fieldId, &fieldDef);
                }
                if (fieldDef && fieldDef->GetTypeCode() == kTypeFieldDef) {
                    name.SetObject(fieldDef.Get());
                } else {
                    // Without such a field in the target, the text the source shows becomes a
                    // plain text caption.
                    source->GetDisplayText(name);
                }
            }
            if (CDataUnknown* placedData = DataOf(placed.Get())) {
                placedData->SetName(name);
            }
        } else if (auto* field = dynamic_cast<ywxl6::ILSField*>(source)) {
            XVariant label;
            field->GetCustomLabel(label);
            QString text;
            label.GetString(text);
            // A field without a label of its own answers its default label here. SetCustomLabel
            // drops that text again when it equals the target's default.
            if (auto* placedField = dynamic_cast<ywxl6::ILSField*>(placed.Get())) {
                placedField->SetCustomLabel(&text);
            }
        }
    }
}

// ---- data object ----

void CL6Cell::OnFinalRelease()
{
    // Holds a reference during the teardown, so that children letting go of the cell cannot start
    // a second release.
    XPtr<CL6Cell> hold(this);
    if (m_placeholder) {
        // A local reference, because detaching can reach DetachChild, which empties m_placeholder.
        XPtr<CL6Item> placeholder = m_placeholder;
        placeholder->Detach();
        m_placeholder.ResetObjectPtr();
    }
    m_items.clear();
    CDataUnknown::OnFinalRelease();
    hold.Detach();
}

// The mask works both ways: it comes in as the request and goes out as the fields that were
// filled. First extent means columns, second extent means rows.
bool CL6Cell::GetStyle(XProperty& property, uint8_t /*flag*/)
{
    if (property.GetPropId() != kPropL6CellStyle) {
        return false;
    }
    auto* typed = PropertyOver<CL6CellStyle>(&property);
    if (!typed) {
        return false;
    }
    CL6CellStyle& style = typed->GetRecord();
    const uint32_t wanted = style.mask ? style.mask : CL6CellStyle::kAllFieldsMask;
    style.mask = 0;
    if (wanted & CL6CellStyle::kMaskItemCount) {
        style.itemCount = ItemCount();
        style.mask |= CL6CellStyle::kMaskItemCount;
    }
    if (wanted & CL6CellStyle::kMaskFirstExtent) {
        style.firstExtent = m_columnSpan;
        style.mask |= CL6CellStyle::kMaskFirstExtent;
    }
    if (wanted & CL6CellStyle::kMaskSecondExtent) {
        style.secondExtent = m_rowSpan;
        style.mask |= CL6CellStyle::kMaskSecondExtent;
    }
    return true;
}

// Changes the spans by way of the layout: the old merge is cleared and, if needed, a new rectangle
// is added. The span members are not written here.
void CL6Cell::SetStyle(XProperty& property)
{
    constexpr uint32_t kBothSpans =
        CL6CellStyle::kMaskFirstExtent | CL6CellStyle::kMaskSecondExtent;
    auto* typed = PropertyOver<CL6CellStyle>(&property);
    ywxl6::ILSBoxLayout* layout = Layout();
    // A rectangle needs both sides, so a record that sets just one span is ignored.
    if (!typed || !layout || (typed->GetMask() & kBothSpans) != kBothSpans || !IsEditable()) {
        return;
    }
    const CL6CellStyle& style = typed->GetRecord();
    const int32_t row = Row();
    const int32_t column = Column();
    // Clearing comes first, so a trivial size ends here with the cell unmerged.
    layout->ClearMergeAt(column, row);
    const int32_t rowSpan = style.secondExtent;
    const int32_t columnSpan = style.firstExtent;
    // Right and bottom are the first column and row beyond the cell. At row 2, column 1, a size of
    // 3 rows by 2 columns gives right 3 and bottom 5. A band cell is one column wide whatever the
    // record says.
    const int32_t right = IsBandCell() ? column + 1 : column + columnSpan;
    const int32_t bottom = row + rowSpan;
    const bool trivial = IsBandCell()
                             ? rowSpan <= 1
                             : rowSpan <= 0 || columnSpan <= 0 || (rowSpan == 1 && columnSpan == 1);
    if (!trivial) {
        layout->AddMergeRect(column, row, right, bottom);
    }
}

// Works as an index because ids equal positions. The type code is not looked at, and the
// placeholder is not found this way.
bool CL6Cell::FindObject(int32_t /*typeCode*/, int32_t id, XPtr<CDataUnknown>& out)
{
    out.ResetObjectPtr();
    if (id < 0 || id >= ItemCount()) {
        return false;
    }
    out = XPtr<CDataUnknown>(DataOf(m_items[static_cast<size_t>(id)].Get()));
    return !out.IsNull();
}

void CL6Cell::PlaceStoredItems(const int32_t* ids, int32_t count)
{
    // The count comes from stored data, so it is checked before the array is read.
    if (!ids || count < 0 || count > kMaxStoredItems) {
        SetLastError(kErrValueRejected);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        XPtr<ywxl6::ILSItem> found = FindLayoutItem(ids[i]);
        if (found) {
            // Ids the layout lacks leave no gap. With ids 5, 9 and 7 and no item 9, item 5 goes to
            // 0 and item 7 to min(2, 1) = 1.
            InsertItem(std::min(i, ItemCount()), found.Get(), nullptr);
        }
    }
}

// The property decides how value is read: as an array with extra entries for the items, as a
// single integer for a span. The result is 0 on every path, and a rejected value shows through
// SetLastError.
int32_t CL6Cell::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    if (!value) {
        return 0;
    }
    switch (propertyId) {
        case kL6CellPropItems:
            PlaceStoredItems(static_cast<const int32_t*>(value), extra);
            return 0;
        case kL6CellPropColumnSpan:
        case kL6CellPropRowSpan: {
            const int32_t span = *static_cast<const int32_t*>(value);
            // 0 is allowed and empties the cell; 256 is the largest span accepted.
            if (span < 0 || span > kMaxSpan) {
                SetLastError(kErrValueRejected);
                return 0;
            }
            if (propertyId == kL6CellPropColumnSpan) {
                SetCellSpans(m_rowSpan, span);
            } else {
                SetCellSpans(span, m_columnSpan);
            }
            return 0;
        }
        default:
            return 0;
    }
}

bool CL6Cell::Attach()
{
    // The spans leave 0 before the base class attaches the cell, so the cell counts as usable from
    // then on.
    SetCellSpans(1, 1);
    return CDataUnknown::Attach();
}

void CL6Cell::unComplete()
{
    // Zero spans empty the cell, which sends fields and nested layouts back to the layout before
    // the base class goes on.
    SetCellSpans(0, 0);
    CDataUnknown::unComplete();
}

bool CL6Cell::AttachChild(CDataUnknown* child)
{
    if (!child) {
        return false;
    }
    switch (child->GetTypeCode()) {
        case kTypeL6Item:
            // The first item child becomes the placeholder; once there is one, later items fall
            // through to the list.
            if (!m_placeholder) {
                m_placeholder = XPtr<CL6Item>::Cast(child);
                return !m_placeholder.IsNull();
            }
            [[fallthrough]];
        case kTypeL6Root: {
            ywxl6::ILSItem* item = child->AsLayoutItem();
            if (!item) {
                return false;
            }
            // Appended at the end without renumbering. InsertItem afterwards puts the item at its
            // position, drops this entry and renumbers.
            m_items.emplace_back(item);
            return true;
        }
        default:
            return false;
    }
}

void CL6Cell::DetachChild(CDataUnknown* child)
{
    if (!child) {
        return;
    }
    if (m_placeholder && static_cast<CDataUnknown*>(m_placeholder.Get()) == child) {
        // The member is emptied before Detach, so a call that comes back here no longer finds the
        // placeholder.
        XPtr<CL6Item> placeholder = std::move(m_placeholder);
        placeholder->Detach();
        return;
    }
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (DataOf(it->Get()) == child) {
            // The entry is erased before the child is detached, for the same reason, and the local
            // reference keeps the item alive until then.
            XPtr<ywxl6::ILSItem> item = std::move(*it);
            m_items.erase(it);
            child->Detach();
            Renumber();
            return;
        }
    }
}

void CL6Cell::AcceptAction(XAction& action)
{
    // The spans are written before the items, because a reader that still has a zero span would
    // refuse to insert them.
    action.OnProperty(kL6CellPropColumnSpan, &m_columnSpan, 0);
    action.OnProperty(kL6CellPropRowSpan, &m_rowSpan, 0);
    if (!m_items.empty()) {
        std::vector<int32_t> ids;
        ids.reserve(m_items.size());
        for (const XPtr<ywxl6::ILSItem>& item : m_items) {
            const int32_t kind = item->GetItemKind();
            // These are the ids FindLayoutItem takes on reading: the field id for a field, the
            // kind for anything else.
            ids.push_back(kind == CL6Item::kKindField ? FieldIdOf(item.Get()) : kind);
        }
        action.OnProperty(kL6CellPropItems, ids.data(), static_cast<int32_t>(ids.size()));
    }
    action.OnProperty(XAction::kEndOfProperties, nullptr, 0);
    // The items follow as children after the end mark, in the order of their ids above.
    for (const XPtr<ywxl6::ILSItem>& item : m_items) {
        if (CDataUnknown* data = DataOf(item.Get())) {
            action.OnChild(data);
        }
    }
}

int32_t CL6Cell::GetPropIds(const int32_t** kinds)
{
    if (kinds) {
        *kinds = kCellStyleKinds;
    }
    return static_cast<int32_t>(std::size(kCellStyleKinds));
}

}  // namespace ywx

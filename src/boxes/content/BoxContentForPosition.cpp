/*
 * Decides which layout a position's box shows: the design's own layout when nothing about the
 * position changes it, else a copy with fields added, picture fields taken out, or zero-valued and
 * conditionally hidden items removed. PrepareLayoutForPosition works out what would change, makes
 * that the key, and builds a copy only when the calling thread's store has none under that key.
 * One fixed walk over the items serves both the key and the edits. FindLayoutItemAt goes the other
 * way, from a shown cell back to the design's item, under the same hiding rules. Stored copies are
 * shared, so callers must not edit them.
 */
#include "boxes/content/BoxContentForPosition.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "boxes/CL6Root.h"
#include "core/CDataFactory.h"
#include "core/CDataUnknown.h"
#include "core/XIterator.h"
#include "core/XProject.h"
#include "core/XVariant.h"
#include "definitions/BoxLayoutQueries.h"
#include "definitions/CCriteria.h"
#include "definitions/CriteriaMatching.h"
#include "definitions/XChFieldDef.h"
#include "entities/CFieldVal.h"
#include "entities/XChField.h"
#include "expressions/CExpression.h"
#include "model/ModelSupport.h"
#include "model/PositionLevel.h"
#include "model/XChPosition.h"
#include "styles/CFieldDefStyle.h"
#include "styles/CFieldValStyle.h"
#include "styles/CL6ItemStyle.h"
#include "styles/CProjectStyle.h"
#include "styles/IL6BoxLayout.h"
#include "styles/ILSCell.h"
#include "styles/ILSItem.h"

namespace ywx {

namespace {

constexpr double kZeroTolerance = 0.000001;
constexpr double kAmountScale = 10000.0;
constexpr uint32_t kTypeCodeMask = 0x2FFFF;  // the type code, without bit 0x10000 and flags
constexpr uint32_t kTypeNumber = 0x904;
constexpr uint32_t kTypeMoney = 0xA03;
constexpr uint32_t kTypePercentage = 0x20B03;
constexpr int32_t kItemKindField = 0;
constexpr int32_t kItemKindNested = -2;
constexpr int32_t kPictureBaseType = 5;
constexpr uint32_t kStateFlag400 = 0x400;
constexpr uint8_t kHidingValueFlag = 0x04;
constexpr int32_t kHidingDisplayMode = 3;
constexpr int32_t kFieldValStyleKind = 14;
// A thread keeps at most this many prepared copies; past it the store starts afresh.
constexpr size_t kPreparedLimit = 4096;

// The next element of an iteration; the holder is emptied first, as the iterators store into it
// without letting go of what it held.
bool NextOf(XIterator* iterator, XPtr<XObj>& out)
{
    out.ResetObjectPtr();
    return iterator->Next(out);
}

// Position kinds whose boxes show the design's layout unchanged.
bool ShowsLayoutUnchanged(int32_t kind)
{
    return kind == 1 || kind == 5 || kind == 6 || kind == -1;
}

// A layout that is not a CL6Root counts as state 0 and so takes the same path as a root whose own
// state is 0.
int SubBoxStateOf(ywxl6::ILSBoxLayout* layout)
{
    auto* root = dynamic_cast<CL6Root*>(layout);
    return root != nullptr ? root->GetSubBoxState() : 0;
}

XProject* ProjectOfObject(XObj* object)
{
    return object != nullptr ? ProjectOf(object->AsDataObject()) : nullptr;
}

// The option counts as on only when the read succeeds, the mask still has the bit afterwards and
// the value is not zero; a failed read means off.
bool AllFieldsOption(XProject* project)
{
    CProjectStyle style(CProjectStyle::kMaskShowHiddenFields);
    return project->GetProjectStyle(style) &&
           (style.mask & CProjectStyle::kMaskShowHiddenFields) != 0 && style.showHiddenFields != 0;
}

// The returned pointer is borrowed from the holder and lives only as long as the holder keeps it.
// A null position or a negative id leaves the holder empty and gives null.
XChField* FieldOf(XChPosition* position, int32_t fieldId, XPtr<XChField>& holder)
{
    holder.ResetObjectPtr();
    if (position != nullptr && fieldId >= 0) {
        position->FindFieldFormat(fieldId, &holder);
    }
    return holder.Get();
}

// Visits every item of a layout in walk order; the visitor may stop the walk by answering
// false.
template <class Visit>
void ForEachItem(ywxl6::ILSBoxLayout* layout, Visit visit)
{
    // The visitor gets borrowed item pointers that the cells keep alive, and the walk finds its
    // place by row, column and index. Visitors therefore collect what they want to remove and edit
    // the layout after the walk; an edit in the middle would shift the items still to come.
    LayoutItemWalker walker;
    if (!walker.Start(layout)) {
        return;
    }
    while (ywxl6::ILSItem* item = walker.Next(layout)) {
        if (!visit(item, walker)) {
            return;
        }
    }
}

// The key of a prepared copy: the design's layout and everything of the position that shapes
// the copy.
struct SPreparedKey {
    // Comparing by address is enough because the store's entry holds a reference to this layout:
    // while the entry exists, no other layout can come to live at the same address.
    const ywxl6::ILSBoxLayout* layout;
    // Tells the kinds of edit apart: 1 adds missing fields, 2 removes picture fields, 3 plus the
    // sub-box state removes hidden items. Without it, adding field 7 and removing picture field 7
    // would both have the shape {7} and share one copy.
    int32_t step;
    std::vector<int32_t> shape;
    bool operator==(const SPreparedKey&) const = default;
};

struct SPreparedKeyHash {
    size_t operator()(const SPreparedKey& key) const
    {
        size_t h =
            std::hash<const void*>()(key.layout) ^ (size_t(key.step) * 0x9E3779B97F4A7C15ull);
        for (int32_t v : key.shape) {
            // The multiply after each value makes the hash depend on order as well as content. The
            // cast to uint32_t keeps a negative value from spreading its sign over the upper half
            // of the hash.
            h = (h ^ size_t(uint32_t(v))) * 0x100000001B3ull;
        }
        return h;
    }
};

struct SPrepared {
    XPtr<ywxl6::ILSBoxLayout> design;  // keeps the key's layout alive
    XPtr<ywxl6::ILSBoxLayout> copy;
};

using CPreparedStore = std::unordered_map<SPreparedKey, SPrepared, SPreparedKeyHash>;

CPreparedStore& Store()
{
    // One store for each thread means no locking, but a copy made on one thread is not found by
    // another, and counting or clearing reaches the calling thread's store alone.
    thread_local CPreparedStore store;
    return store;
}

// The kept copy of the key, or the one the builder makes (kept unless it failed).
template <class Build>
bool Prepared(XPtr<ywxl6::ILSBoxLayout>& out, ywxl6::ILSBoxLayout* layout, SPreparedKey key,
              Build build)
{
    // The build function must fill the copy and answer true. When it fails, out is emptied and
    // nothing is stored, so the next call with the same key tries again.
    CPreparedStore& store = Store();
    auto it = store.find(key);
    if (it != store.end()) {
        out = it->second.copy;
        return true;
    }
    XPtr<ywxl6::ILSBoxLayout> copy;
    CDataUnknown* data = layout->AsDataObject();
    CDataFactory* factory = data != nullptr ? data->GetDataFactory() : nullptr;
    if (factory == nullptr) {
        out.ResetObjectPtr();
        return false;
    }
    {
        // The copy belongs to nobody: making it records and reports nothing.
        CDataFactory::CQuietScope quiet(*factory);
        if (!build(copy) || !copy) {
            out.ResetObjectPtr();
            return false;
        }
        // Finished copies are shared and never edited again.
        copy->ReleasePalette();
    }
    // Copies of designs whose project has closed go, so that the store never keeps a closed
    // project alive past the next new copy; a full store starts afresh.
    std::erase_if(store, [](const auto& entry) {
        CDataUnknown* design = entry.second.design->AsDataObject();
        return design != nullptr && design->IsDetached();
    });
    if (store.size() >= kPreparedLimit) {
        // Clearing drops only the store's own references; a box that still holds a copy keeps it.
        store.clear();
    }
    // The key is moved only here, after the lookup has used it. The entry takes a reference to the
    // design besides the copy, which the key's address comparison relies on.
    store.emplace(std::move(key), SPrepared{XPtr<ywxl6::ILSBoxLayout>(layout), copy});
    out = copy;
    return true;
}

// The field ids of the layout's items whose field is zero-hidden for the position, ascending.
std::vector<int32_t> ZeroHiddenFieldIds(ywxl6::ILSBoxLayout* layout, XChPosition* position)
{
    std::vector<int32_t> ids;
    ForEachItem(layout, [&](ywxl6::ILSItem* item, const LayoutItemWalker&) {
        if (item->GetItemKind() == kItemKindField) {
            XPtr<XChField> field;
            const int32_t id = item->GetFieldDef(nullptr);
            if (FieldOf(position, id, field) && IsZeroValueHidden(field.Get())) {
                ids.push_back(id);
            }
        }
        return true;
    });
    // Sorting and dropping duplicates makes the ids independent of where and how often the fields
    // stand in the layout: ids met as 9, 4, 9 become 4, 9. The caller uses them as part of a key,
    // where order would matter.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

void RemoveZeroHidden(ywxl6::ILSBoxLayout* copy, const std::vector<int32_t>& ids)
{
    if (ids.empty()) {
        return;
    }
    const std::unordered_set<int32_t> wanted(ids.begin(), ids.end());
    XPtr<XIterator> defs;
    if (!copy->GetFieldDefinitions(&defs) || !defs) {
        return;
    }
    // The definitions are gathered first and removed in a second loop, since removing one while
    // the iterator runs would change the list under it. The held references keep each definition
    // alive until its removal is done.
    std::vector<XPtr<XObj>> remove;
    for (XPtr<XObj> def; NextOf(defs.Get(), def);) {
        XChFieldDef* fieldDef = def ? def->AsFieldDef() : nullptr;
        if (fieldDef != nullptr && wanted.count(fieldDef->GetId()) != 0) {
            remove.push_back(def);
        }
    }
    for (const XPtr<XObj>& def : remove) {
        copy->RemoveFieldDefinition(def.Get(), true);
    }
}

// The walk numbers of the items of the layout that the position hides or formats.
void ConditionalShape(ywxl6::ILSBoxLayout* layout, XChPosition* position,
                      std::vector<int32_t>& shape)
{
    // Nested items are not tested but still counted, so a number is the item's place in the whole
    // walk. For a field, a nested item and a hidden field, the shape gets 2.
    int32_t number = 0;
    ForEachItem(layout, [&](ywxl6::ILSItem* item, const LayoutItemWalker&) {
        if (item->GetItemKind() != kItemKindNested) {
            CAlternativeList formats;
            CollectMatchingFormats(item, position, formats);
            if (IsItemHiddenFor(item, position, formats)) {
                shape.push_back(number);
            } else if (!formats.empty()) {
                // Formats are told apart by identity: the copy depends on which apply.
                shape.push_back(-1 - number);
                for (const XPtr<XObj>& format : formats) {
                    CDataUnknown* data = format ? format->AsDataObject() : nullptr;
                    shape.push_back(data != nullptr ? data->GetId() : 0);
                }
            }
        }
        ++number;
        return true;
    });
}

}  // namespace

// ---- Item walk ----

int LayoutItemWalker::RowsOf(ywxl6::ILSBoxLayout* /*layout*/, int column) const
{
    // Columns -4 and -3 share the header's row count, -2 and -1 the footer's, and columns from 0
    // up the body's.
    if (column == -4 || column == -3) return m_headerRows;
    if (column == -2 || column == -1) return m_footerRows;
    return m_bodyRows;
}

bool LayoutItemWalker::Start(ywxl6::ILSBoxLayout* layout)
{
    m_row = 0;
    m_index = 0;
    m_column = kEnd;
    auto* form = dynamic_cast<nsLayoutBox::IForm*>(layout);
    if (form == nullptr) {
        return false;
    }
    // The counts are read once here and used for the whole walk, so the layout must keep its rows
    // and columns until the walk ends. Negative counts are taken as 0.
    m_headerRows = std::max(0, form->GetCount(-4, true));
    m_footerRows = std::max(0, form->GetCount(-2, true));
    m_bodyRows = std::max(0, form->GetCount(0, true));
    m_bodyColumns = std::max(0, form->GetCount(0, false));
    // The walk begins at the first part that has rows, in the order header, footer, body. The body
    // needs both rows and columns; with nothing to walk, the column stays at kEnd and Next gives
    // null.
    if (m_headerRows > 0) {
        m_column = -4;
    } else if (m_footerRows > 0) {
        m_column = -2;
    } else if (m_bodyRows > 0 && m_bodyColumns > 0) {
        m_column = 0;
    } else {
        return false;
    }
    return true;
}

void LayoutItemWalker::AdvanceCell(ywxl6::ILSBoxLayout* layout)
{
    m_index = 0;
    ++m_row;
    // The walk goes down a column and then to the next one, and the loop passes over columns
    // without rows. With 2 header rows, no footer and a body of 3 rows by 1 column, it visits rows
    // 0 and 1 of -4, then of -3, skips -2 and -1, visits rows 0 to 2 of column 0 and ends.
    while (m_column != kEnd && m_row >= RowsOf(layout, m_column)) {
        m_row = 0;
        ++m_column;
        if (m_column >= 0 && m_column >= m_bodyColumns) {
            m_column = kEnd;
        }
    }
}

ywxl6::ILSItem* LayoutItemWalker::Next(ywxl6::ILSBoxLayout* layout)
{
    while (m_column != kEnd && layout != nullptr) {
        XPtr<ywxl6::ILSCell> cell;
        if (layout->GetCell(m_row, m_column, &cell) && cell && !cell->IsEmpty()) {
            XPtr<ywxl6::ILSItem> item;
            // The index stays in the same cell from call to call until the cell has no item at
            // that index; only then does the walk move on, with the index back at 0.
            if (cell->GetItem(m_index, &item) && item) {
                ++m_index;
                // The cell holds the item: it outlives the reference dropped here.
                return item.Get();
            }
        }
        AdvanceCell(layout);
    }
    // The end is kept: later calls also give null until Start is called again.
    m_column = kEnd;
    return nullptr;
}

// ---- Hiding rules ----

bool IsZeroValueHidden(XChField* field)
{
    XPtr<XChFieldDef> def;
    // Only formula fields can be zero-hidden, and only when their definition carries the flag read
    // below. Each test that fails answers false, which leaves the field shown.
    if (field == nullptr || !field->GetFieldDef(def) || !def ||
        def->GetKind() != kFieldDefKindFormula) {
        return false;
    }
    CFieldDefStyle style(CFieldDefStyle::kMaskFlag0080);
    if (!def->GetFieldDefStyle(style) || (style.mask & CFieldDefStyle::kMaskFlag0080) == 0 ||
        (style.flags & CFieldDefStyle::kFlag0080) == 0) {
        return false;
    }
    // The mask drops bit 0x10000, so a type word of 0x10904 compares as 0x904. Bit 0x20000 stays
    // in, because kTypePercentage contains it.
    const uint32_t type = def->GetTypeWord() & kTypeCodeMask;
    if (type != kTypeNumber && type != kTypeMoney && type != kTypePercentage) {
        return false;
    }
    XPtr<XObj> valueObject;
    XVariant value;
    if (field->GetValue(valueObject) && valueObject) {
        CDataUnknown* data = valueObject->AsDataObject();
        if (auto* fieldValue = dynamic_cast<CFieldVal*>(data)) {
            value = fieldValue->Value();
        } else if (data != nullptr) {
            data->GetName(value);
        }
    }
    double number = 0;
    switch (value.Kind()) {
        case kVarEmpty:
            return true;
        case kVarAmount:
            // Amounts are whole numbers of ten-thousandths. The smallest amount that is not zero,
            // 1, becomes 0.0001, well above the tolerance of 0.000001, so the tolerance matters
            // only for kVarNumber values: 0.0000005 is hidden, 0.00001 is shown.
            number = double(value.GetAmount()) / kAmountScale;
            break;
        case kVarNumber:
            number = value.GetDouble();
            break;
        default:
            return false;
    }
    return std::fabs(number) <= kZeroTolerance;
}

bool IsItemHiddenFor(ywxl6::ILSItem* item, XChPosition* position,
                     const CAlternativeList& alternatives)
{
    if (item == nullptr) {
        return false;
    }
    // An item's own condition decides alone: when there is one, its answer is returned and the
    // formats are not looked at, even if one of them would hide the item. The formats count only
    // for items without a condition.
    CL6ItemStyle style(CL6ItemStyle::kMaskItemObject2);
    if (item->GetStyle(style) && (style.mask & CL6ItemStyle::kMaskItemObject2) != 0 &&
        style.itemObject2) {
        // A condition whose criteria are empty or cannot be read matches every position.
        CDataUnknown* data = style.itemObject2->AsDataObject();
        if (auto* criteria = dynamic_cast<CCriteria*>(data)) {
            return MatchesCriteria(position, criteria->Expression(), nullptr);
        }
        // A condition that is not a CCriteria is read through the object's name value, which may
        // hold an expression. If it holds none, the expression stays null and is passed on as
        // such.
        XVariant value;
        CExpression* expression = nullptr;
        if (data != nullptr && data->GetName(value)) {
            expression = dynamic_cast<CExpression*>(value.GetObject());
        }
        return MatchesCriteria(position, expression, nullptr);
    }
    for (const XPtr<XObj>& format : alternatives) {
        CFieldValStyle value(CFieldValStyle::kAllFieldsMask);
        // A format hides the item only when both hold: bit 0x04 is set in its flag and its source
        // mode is 3. Either one alone leaves the item shown.
        if (XObjectGetStyle(format.Get(), value, kFieldValStyleKind) &&
            (value.flag & kHidingValueFlag) != 0 && value.sourceMode == kHidingDisplayMode) {
            return true;
        }
    }
    return false;
}

bool CollectMatchingFormats(ywxl6::ILSItem* item, XChPosition* /*position*/, CAlternativeList& out)
{
    out.clear();
    if (item == nullptr || item->GetItemKind() != kItemKindField) {
        return false;
    }
    // Field definitions carry no conditional formats in this model yet: nothing matches.
    return false;
}

void ApplyFormatStyles(ywxl6::ILSItem* item, XChPosition* position, const CAlternativeList& formats)
{
    if (item == nullptr || formats.empty() || !IsKindCode2To4(position)) {
        return;
    }
    // Without conditional formats on field definitions there is nothing to merge.
}

bool CopyLayoutForEdit(XPtr<ywxl6::ILSBoxLayout>& out, ywxl6::ILSBoxLayout* layout, int subBoxState)
{
    out.ResetObjectPtr();
    if (layout == nullptr) {
        return false;
    }
    // The sub-box state picks how the copy is made. Success is judged by whether out was filled,
    // not by what the copying calls return.
    if (subBoxState == 0) {
        layout->CloneForSubBox(&out);
    } else if (subBoxState == 1) {
        layout->CreateDerivedLayout(&out, false);
    } else {
        layout->Clone(&out);
    }
    return !out.IsNull();
}

void ApplyConditionalItems(XPtr<ywxl6::ILSBoxLayout>& out, ywxl6::ILSBoxLayout* layout,
                           XChPosition* position, int subBoxState)
{
    // An empty out stands for the design's layout itself, which must not be edited. An out that
    // already holds another layout is taken as an editable copy and changed in place, which is how
    // removed zero fields and conditional items end up in one copy.
    if (!out) {
        out = XPtr<ywxl6::ILSBoxLayout>(layout);
    }
    const bool isOwn = out.Get() == layout;
    std::vector<ywxl6::ILSItem*> hidden;
    std::vector<std::pair<ywxl6::ILSItem*, CAlternativeList>> formatted;
    bool anyChange = false;
    ForEachItem(out.Get(), [&](ywxl6::ILSItem* item, const LayoutItemWalker&) {
        if (item->GetItemKind() == kItemKindNested) {
            return true;
        }
        CAlternativeList formats;
        CollectMatchingFormats(item, position, formats);
        const bool hide = IsItemHiddenFor(item, position, formats);
        if (hide || !formats.empty()) {
            anyChange = true;
            if (isOwn) {
                // The first change found is enough to know that a copy is needed. Items gathered
                // from the design would be of no use, since the edits must go to the copy's own
                // items.
                return false;  // the walk restarts on a copy
            }
            if (hide) {
                hidden.push_back(item);
            } else {
                formatted.emplace_back(item, std::move(formats));
            }
        }
        return true;
    });
    if (!anyChange) {
        return;
    }
    if (isOwn) {
        XPtr<ywxl6::ILSBoxLayout> copy;
        // If copying fails, out still holds the design's layout; the builder in
        // PrepareLayoutForPosition recognises this by comparing the two pointers and reports
        // failure.
        if (!CopyLayoutForEdit(copy, layout, subBoxState)) {
            return;
        }
        out = copy;
        // The second call finds out different from layout, so it collects and edits instead of
        // copying again, and the recursion goes one level deep.
        ApplyConditionalItems(out, layout, position, subBoxState);
        return;
    }
    for (auto& [item, formats] : formatted) {
        ApplyFormatStyles(item, position, formats);
    }
    // Removing an item drops the cell's reference; hold each until it is out.
    std::vector<XPtr<ywxl6::ILSItem>> held(hidden.begin(), hidden.end());
    for (const XPtr<ywxl6::ILSItem>& item : held) {
        out->RemoveItem(item.Get());
    }
}

// ---- Preparing ----

bool PrepareLayoutForPosition(XPtr<ywxl6::ILSBoxLayout>& out, ywxl6::ILSBoxLayout* layout,
                              XChPosition* position)
{
    out.ResetObjectPtr();
    XProject* project = ProjectOfObject(position);
    // The position and the layout must belong to the same project; otherwise the answer is false
    // and out stays empty. When the design needs no change, the answer is true with out holding
    // the design itself, so callers must not take out for a private copy.
    if (layout == nullptr || position == nullptr || project == nullptr ||
        ProjectOfObject(layout) != project) {
        return false;
    }
    const int state = SubBoxStateOf(layout);
    const bool allFields = AllFieldsOption(project);
    const XPtr<ywxl6::ILSBoxLayout> own(layout);

    if (state == 0) {
        if (ShowsLayoutUnchanged(position->GetKind())) {
            out = own;
            return true;
        }
        if (allFields) {
            std::unordered_set<int32_t> shown;
            XPtr<XIterator> layoutDefs;
            if (layout->GetFieldDefinitions(&layoutDefs) && layoutDefs) {
                for (XPtr<XObj> def; NextOf(layoutDefs.Get(), def);) {
                    if (XChFieldDef* fieldDef = def ? def->AsFieldDef() : nullptr) {
                        shown.insert(fieldDef->GetId());
                    }
                }
            }
            std::vector<XPtr<XObj>> missing;
            std::vector<int32_t> missingIds;
            XPtr<XIterator> projectDefs;
            project->GetFieldDefs(&projectDefs);
            if (projectDefs) {
                for (XPtr<XObj> def; NextOf(projectDefs.Get(), def);) {
                    XChFieldDef* fieldDef = def ? def->AsFieldDef() : nullptr;
                    if (fieldDef != nullptr && shown.count(fieldDef->GetId()) == 0) {
                        missing.push_back(def);
                        // The ids stay in the project's order and are not sorted, because the
                        // fields are added to the copy in this order. With fields 1 and 2 in the
                        // layout and 1, 2 and 5 in the project, the shape is {5}.
                        missingIds.push_back(fieldDef->GetId());
                    }
                }
            }
            if (missing.empty()) {
                out = own;
                return true;
            }
            return Prepared(out, layout, {layout, 1, std::move(missingIds)},
                            [&](XPtr<ywxl6::ILSBoxLayout>& copy) {
                                if (!layout->CloneForSubBox(&copy) || !copy) return false;
                                for (const XPtr<XObj>& def : missing) {
                                    copy->AddFieldItem(def.Get(), nullptr);
                                }
                                return true;
                            });
        }
        if ((position->GetState(false) & kStateFlag400) != 0) {
            std::vector<XPtr<XObj>> pictures;
            std::vector<int32_t> pictureIds;
            XPtr<XIterator> layoutDefs;
            if (layout->GetFieldDefinitions(&layoutDefs) && layoutDefs) {
                for (XPtr<XObj> def; NextOf(layoutDefs.Get(), def);) {
                    XChFieldDef* fieldDef = def ? def->AsFieldDef() : nullptr;
                    if (fieldDef != nullptr && fieldDef->GetBaseType() == kPictureBaseType) {
                        pictures.push_back(def);
                        pictureIds.push_back(fieldDef->GetId());
                    }
                }
            }
            // A design without picture fields falls through to the zero-value and condition steps
            // below.
            if (!pictures.empty()) {
                return Prepared(out, layout, {layout, 2, std::move(pictureIds)},
                                [&](XPtr<ywxl6::ILSBoxLayout>& copy) {
                                    if (!layout->CloneForSubBox(&copy) || !copy) return false;
                                    for (const XPtr<XObj>& def : pictures) {
                                        copy->RemoveFieldDefinition(def.Get(), false);
                                    }
                                    return true;
                                });
            }
        }
    } else if (allFields) {
        out = own;
        return true;
    }
    if (allFields) {
        out = own;
        return true;
    }

    // Zero-hidden fields and conditional items: the copy's shape is decided first, so that
    // positions alike share one copy.
    std::vector<int32_t> shape = ZeroHiddenFieldIds(layout, position);
    const size_t zeroCount = shape.size();
    shape.push_back(INT32_MIN);  // separates the two parts of the shape
    ConditionalShape(layout, position, shape);
    // A size of 1 means that only the separator is there: no item is hidden or formatted, and the
    // design can be shown as it is. With zero-hidden fields 4 and 9 and walk item 2 hidden, the
    // shape is {4, 9, INT32_MIN, 2} and zeroCount is 2.
    if (zeroCount == 0 && shape.size() == 1) {
        out = own;
        return true;
    }
    // The builder needs the ids after the shape has been moved into the key, so they are copied
    // out first.
    const std::vector<int32_t> zeroIds(shape.begin(), shape.begin() + zeroCount);
    return Prepared(out, layout, {layout, 3 + state, std::move(shape)},
                    [&](XPtr<ywxl6::ILSBoxLayout>& copy) {
                        if (zeroCount > 0) {
                            if (!CopyLayoutForEdit(copy, layout, state)) return false;
                            RemoveZeroHidden(copy.Get(), zeroIds);
                        }
                        // The shape serves only as the key; here the conditions are tested again
                        // on the items of the copy. Without zero-hidden fields the copy is still
                        // empty at this point, and ApplyConditionalItems makes it.
                        ApplyConditionalItems(copy, layout, position, state);
                        // The design itself must not pass as a finished copy: Prepared would
                        // release its palette and keep it in the store as a shared copy.
                        return copy && copy.Get() != layout;
                    });
}

size_t GetPreparedLayoutCount()
{
    return Store().size();
}

void ClearPreparedLayouts()
{
    Store().clear();
}

// ---- Editor lookup ----

bool FindLayoutItemAt(XPtr<ywxl6::ILSItem>& out, int column, int row, int index,
                      ywxl6::ILSBoxLayout* layout, XChPosition* position)
{
    out.ResetObjectPtr();
    XProject* project = ProjectOfObject(position);
    if (layout == nullptr || position == nullptr || project == nullptr || index < 0) {
        return false;
    }
    // Finds the wanted item of one cell, counting only visible items when asked to. In a cell with
    // a hidden item A followed by B and C, index 1 gives C: A is skipped, B counts as 0 and C as
    // 1.
    auto itemIn = [&](int cellRow, int cellColumn, int wanted, bool visibleOnly) -> bool {
        XPtr<ywxl6::ILSCell> cell;
        if (!layout->GetCell(cellRow, cellColumn, &cell) || !cell || cell->IsEmpty()) {
            return false;
        }
        int visible = 0;
        for (int i = 0;; ++i) {
            XPtr<ywxl6::ILSItem> item;
            if (!cell->GetItem(i, &item) || !item) {
                return false;
            }
            if (visibleOnly) {
                XPtr<XChField> field;
                const bool hidden = IsItemHiddenFor(item.Get(), position, {}) ||
                                    (item->GetItemKind() == kItemKindField &&
                                     FieldOf(position, item->GetFieldDef(nullptr), field) &&
                                     IsZeroValueHidden(field.Get()));
                if (hidden) {
                    continue;
                }
            }
            if (visible++ == wanted) {
                out = item;
                return true;
            }
        }
    };
    // With all fields shown, nothing is hidden, so the shown row, column and index are the
    // layout's own.
    if (AllFieldsOption(project)) {
        return itemIn(row, column, index, false);
    }
    // Header and footer columns keep their place even when their items are hidden; only the index
    // within the cell needs adjusting.
    if (column < 0) {
        return itemIn(row, column, index, true);
    }
    // Body rows and columns that lost every visible item are not shown: count the visible
    // items per body line.
    auto* form = dynamic_cast<nsLayoutBox::IForm*>(layout);
    const int bodyRows = form != nullptr ? std::max(0, form->GetCount(0, true)) : 0;
    const int bodyColumns = form != nullptr ? std::max(0, form->GetCount(0, false)) : 0;
    std::vector<int> rowVisible(bodyRows, 0);
    std::vector<int> columnVisible(bodyColumns, 0);
    ForEachItem(layout, [&](ywxl6::ILSItem* item, const LayoutItemWalker& walker) {
        const int c = walker.GetColumn();
        const int r = walker.GetRow();
        // Header and footer items are left out of the counts, and the bounds keep the indexing
        // below inside the two vectors.
        if (c < 0 || r >= bodyRows || c >= bodyColumns) {
            return true;
        }
        XPtr<XChField> field;
        const bool hidden = IsItemHiddenFor(item, position, {}) ||
                            (item->GetItemKind() == kItemKindField &&
                             FieldOf(position, item->GetFieldDef(nullptr), field) &&
                             IsZeroValueHidden(field.Get()));
        if (!hidden) {
            ++rowVisible[r];
            ++columnVisible[c];
        }
        return true;
    });
    auto translate = [](const std::vector<int>& visible, int shown) {
        int target = shown;
        for (int i = 0; i <= target && i < static_cast<int>(visible.size()); ++i) {
            if (visible[i] == 0) {
                ++target;
            }
        }
        return target;
    };
    const int layoutRow = translate(rowVisible, row);
    const int layoutColumn = translate(columnVisible, column);
    // A line past the last shown one ends up at or beyond the body's count and finds nothing. The
    // same test answers false for a layout that is no IForm, whose counts are 0.
    if (layoutRow >= bodyRows || layoutColumn >= bodyColumns) {
        return false;
    }
    return itemIn(layoutRow, layoutColumn, index, true);
}

}  // namespace ywx

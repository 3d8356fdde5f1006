/*
 * Keeps the content layout of a box: a body grid with header and footer bands, merged regions,
 * margins, column widths and one nested sub-box, which is a CL6Root owned by the top layout. While
 * a top layout is editable it has a palette of items to place, and a sub-box asks its top layout
 * for items and for editability. Rows and columns change through the insert and remove methods,
 * which have to keep the cell map, the spans stored in the cells, the merge list and the widths in
 * step. Styles and stored counts build the grid through those same methods, while AssignFrom sets
 * it up directly. Reference counting differs from the base, because a layout holds one reference
 * on itself.
 */
#include "boxes/CL6Root.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/CDataCacher.h"
#include "core/CDataFactory.h"
#include "core/ResultCodes.h"
#include "core/XProject.h"
#include "core/XStyleDefaultsSource.h"
#include "definitions/CL6Cell.h"
#include "definitions/CL6Item.h"
#include "definitions/StyleDefaultsRegistry.h"
#include "definitions/XChFieldDef.h"
#include "model/ModelSupport.h"
#include "styles/CBoxStyle.h"
#include "styles/CL6BoxLayoutStyle.h"
#include "styles/CL6ItemStyle.h"
#include "styles/CL6PosStyle.h"
#include "styles/CLineFmt.h"
#include "styles/CLineStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/Win32Values.h"
#include "styles/XPropT.h"
#include "undo/XAction.h"

namespace ywx {

using ywxl6::CellKeyColumn;
using ywxl6::CellKeyRow;
using ywxl6::MakeCellKey;
using ywxl6::MergeRect;

namespace {

// Palette keys. Field items are filed under the id of their definition, which is taken only when
// it is 0 or more, so these negative keys cannot meet one of them.
constexpr int32_t kLabelItemId = -1;
constexpr int32_t kSubBoxId = -2;
constexpr int32_t kPictureItemId = -3;
// The answers of GetItemKind, a numbering apart from the palette keys above.
constexpr int32_t kItemKindField = 0;
constexpr int32_t kItemKindStatic = -1;
constexpr int32_t kItemKindSubBox = -2;
constexpr int32_t kItemKindTop = -4;

// Field definition base type of pictures, which FindFieldAbove passes over.
constexpr int32_t kPictureBaseType = 5;
// The type word's bit that names the heading field of the default layout, and its type groups.
constexpr uint32_t kHeadingFieldBit = 0x200000;
// Both groups are compared with bits 8 to 15 of the type word. A word of 0x200601, for example,
// has the heading bit set and belongs to group 6.
constexpr int32_t kHeadingGroup = 6;
constexpr int32_t kSecondGroup = 7;

// Item border sides, as the items number them: their items are stacked top to bottom.
constexpr int32_t kSideTop = 1;
constexpr int32_t kSideLeft = 2;
constexpr int32_t kSideBottom = 3;
constexpr int32_t kSideRight = 4;

// The fields that make up a frame. GetBorder cuts a request down to them, and
// ConvertSeparatorsToBorders sets exactly these.
constexpr uint32_t kFrameFields = CBoxStyle::kMaskFrameStyle | CBoxStyle::kMaskLineColor |
                                  CBoxStyle::kMaskLineStyle | CBoxStyle::kMaskPixelFrame;

// The line of the separators that older formats expect: no pen, one point wide.
constexpr int32_t kSeparatorDirection = 3;
constexpr double kSeparatorWidth = 1.0 / 72;

// The two lines of a band share one row count, so wherever the count matters either code has to be
// accepted.
bool IsHeaderCode(int32_t code)
{
    return code == ywxl6::kBandHeaderFirst || code == ywxl6::kBandHeaderSecond;
}
bool IsFooterCode(int32_t code)
{
    return code == ywxl6::kBandFooterFirst || code == ywxl6::kBandFooterSecond;
}

ywxl6::ILSItem* ItemOf(CDataUnknown* object)
{
    return object ? object->AsLayoutItem() : nullptr;
}

CL6Root* AsRoot(ywxl6::ILSInfo* node)
{
    return dynamic_cast<CL6Root*>(node);
}

// Gives -1 for null and for an object that is no field definition.
int32_t FieldIdOf(XObj* object)
{
    XChFieldDef* fieldDef = object ? object->AsFieldDef() : nullptr;
    return fieldDef ? fieldDef->GetId() : -1;
}

// The stored widths, one per column: a missing width is -1.
std::vector<double> WidthsOf(const XVariant& widths, int32_t columns)
{
    // Stored widths of 1.5 and 2.0 give 1.5, 2.0, -1 for three columns and just 1.5 for one. A
    // variant that holds no array of doubles counts as having no widths at all, and a negative
    // column count as none.
    std::vector<double> out(static_cast<size_t>(std::max(columns, 0)), -1.0);
    if (widths.Kind() == kVarDoubles) {
        const QList<double>& stored = widths.Doubles();
        const size_t n = std::min(out.size(), static_cast<size_t>(stored.size()));
        for (size_t i = 0; i < n; ++i) {
            out[i] = stored[static_cast<qsizetype>(i)];
        }
    }
    return out;
}

void SetWidths(XVariant& widths, const std::vector<double>& values)
{
    widths.SetDoubleArray(static_cast<int32_t>(values.size()), values.data());
}

// The field items of a cell in order (the placeholder of an empty cell is none).
template <class F>
void ForEachItem(CL6Cell* cell, F&& visit)
{
    // The count is taken once before the loop, so a visitor must not insert or remove items of
    // this cell. RemoveFieldDefinition, which does remove, runs a loop of its own.
    const int32_t count = cell ? cell->ItemCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        XPtr<ywxl6::ILSItem> item;
        if (cell->GetItem(i, &item) && item) {
            visit(item.Get());
        }
    }
}

}  // namespace

// --- life cycle -------------------------------------------------------------------------------

CL6Root::CL6Root(CDataUnknown* owner, int32_t id) : CDataCached(owner, id)
{
    // One reference the layout always holds on itself (see AddRef) and one while it builds:
    // the cells and items made below pin their owners and let go again.
    CDataUnknown::AddRef();
    // Without this second reference, the pointer that BuildPalette holds on the layout would raise
    // the count from 1 to 2; on letting go, Release would find 2, take it for the last holder and
    // delete the layout inside its own constructor.
    CDataUnknown::AddRef();
    XPropAuto<CPropT<CL6BoxLayoutStyle, kPropL6BoxLayoutStyle>> defaults(
        CL6BoxLayoutStyle::kAllFieldsMask);
    // The constants stand in when no defaults are registered. The row and column counts of the
    // record are not taken over, as the grid is filled later through a style, stored counts or an
    // assignment.
    if (!ApplyStyleDefaults(&defaults, nullptr)) {
        defaults.leftMargin = defaults.topMargin = defaults.rightMargin = defaults.bottomMargin =
            kDefaultMargin;
        defaults.columnSizing = kDefaultWidthMode;
        defaults.columnWidths.SetDoubleArray(0, nullptr);
    }
    m_margins = CDRect(defaults.leftMargin, defaults.topMargin, defaults.rightMargin,
                       defaults.bottomMargin);
    m_columnWidthMode = defaults.columnSizing;
    m_columnWidths = defaults.columnWidths;
    // Keeps the variant an array of doubles, if an empty one, whatever kind the defaults brought.
    if (m_columnWidths.Kind() != kVarDoubles) {
        m_columnWidths.SetDoubleArray(0, nullptr);
    }
    // The numbering is crossed: setting 2 is the arrange value and setting 1 the sub-box value.
    // FillLayoutStyle and ApplyLayoutStyle pair them in the same way.
    m_arrangeValue = defaults.layoutSetting2;
    m_subBoxValue = defaults.layoutSetting1;
    if (IsTopLayout()) {
        BuildPalette(true);
    }
    // Calls the base on purpose. It takes back the building reference and leaves the layout's own,
    // whereas CL6Root::Release would find a count of 2 and delete the object.
    CDataUnknown::Release();
}

CL6Root::~CL6Root() = default;

CDataCached* CL6Root::Create(CDataUnknown* owner, int32_t id)
{
    return new CL6Root(owner, id);
}

CDataCached* CL6Root::CreateDefault(CDataUnknown* owner, XIFHolder* /*host*/)
{
    return new CL6Root(owner, 0);
}

// Any object of the project will do, as it serves only to reach the factory. The out pointer is
// null after a failure, also when the object made is no CL6Root.
bool CreateLayout(CDataUnknown* anyObjectOfProject, XPtr<CL6Root>& out)
{
    out.ResetObjectPtr();
    CDataFactory* factory = anyObjectOfProject ? anyObjectOfProject->GetDataFactory() : nullptr;
    XPtr<CDataUnknown> made;
    if (!factory || !factory->CreateObjectOfType(kTypeL6Root, kNextFreeId, &made)) {
        return false;
    }
    out = XPtr<CL6Root>::Cast(made.Root());
    return static_cast<bool>(out);
}

// The count kept by the base is one above the holders: the layout's own reference. So the last
// holder's release finds 2 there.
int CL6Root::AddRef()
{
    if (m_parked) {
        // A parked layout taken again: the holder inherits the reference parking kept.
        m_parked = false;
        // The sub-box has to forget the top layout here; otherwise the end of its last outside
        // holder would release a top layout that is in use again.
        if (CL6Root* sub = FindSubBox()) {
            sub->m_parkedTop = nullptr;
        }
        // Nothing is added to the count. Parking left it at 2, the layout's own reference and the
        // kept one, so the new holder is told 1.
        return RefCount() - 1;
    }
    return CDataUnknown::AddRef() - 1;
}

int CL6Root::Release()
{
    // With two holders the base count is 3. The first release brings it to 2 and answers 1; the
    // second finds 2 and goes on to the end of life below, without lowering the count first.
    if (RefCount() > 2) {
        const int left = CDataUnknown::Release() - 1;
        if (left == 1 && m_parkedTop) {
            // Only the container's reference is left: the parked top layout goes down now,
            // and with it this sub-box.
            CL6Root* top = m_parkedTop;
            // The link is cleared before the top layout is released, because that release takes
            // this sub-box down as well. Afterwards this object may be gone, which is why the
            // answer was put into a local variable beforehand.
            m_parkedTop = nullptr;
            top->m_parked = false;
            top->Release();
        }
        return left;
    }
    // A parked layout has no holder left, so another release changes nothing until AddRef takes
    // the layout up again or the sub-box ends the parking.
    if (m_parked) {
        return 0;
    }
    if (IsTopLayout() && GetOwner()) {
        CL6Root* sub = FindSubBox();
        if (sub && sub->RefCount() > 2) {
            // The sub-box is held outside: this layout stays until those holders let go.
            m_parked = true;
            sub->m_parkedTop = this;
            return 0;
        }
    }
    // The state bit keeps the final clean-up from running a second time when it has been done
    // before the last holder let go.
    if ((GetStateWord() & kStateFinalReleased) == 0) {
        OnFinalRelease();
    }
    delete this;
    return 0;
}

void CL6Root::GetDisplayName(QString& out)
{
    out = QStringLiteral("--CL6Root--");
}

void CL6Root::OnFinalRelease()
{
    const bool top = IsTopLayout();
    if (top) {
        // While cells and items are being detached the layout counts as editable, and so does its
        // sub-box, which asks the top layout. The flag goes back to false once everything is taken
        // down.
        m_editable = true;
    }
    ClearSeparators();
    DetachAllCells();
    m_headerRows = m_footerRows = m_bodyRows = m_bodyColumns = 0;
    while (!m_palette.empty()) {
        XPtr<CDataUnknown> item = m_palette.begin()->second;
        item->Detach();
        m_palette.erase(m_palette.begin()->first);
    }
    m_merges.clear();
    m_editable = false;
    CDataCached::OnFinalRelease();
}

// Attaching a top layout gives up its palette and with it the editable state. What sits in cells
// stays; unComplete builds the palette again for the next edit.
bool CL6Root::Attach()
{
    if (IsTopLayout()) {
        BuildPalette(false);
    }
    return CDataCached::Attach();
}

void CL6Root::unComplete()
{
    if (IsTopLayout()) {
        BuildPalette(true);
    } else {
        // A sub-box has no palette to build. It goes back to the four counts of a fresh style
        // record instead, losing or gaining rows and columns at the ends.
        XPropAuto<CPropT<CL6BoxLayoutStyle, kPropL6BoxLayoutStyle>> empty(
            CL6BoxLayoutStyle::kMaskHeaderRowCount | CL6BoxLayoutStyle::kMaskFooterRowCount |
            CL6BoxLayoutStyle::kMaskRowCount | CL6BoxLayoutStyle::kMaskColumnCount);
        ApplyLayoutStyle(empty);
    }
    CDataCached::unComplete();
}

// Ownership decides: a sub-box is owned by another layout node, a top layout by an object that is
// none, or by nobody.
bool CL6Root::IsTopLayout() const
{
    CDataUnknown* owner = GetOwner();
    return owner == nullptr || owner->AsLayoutInfo() == nullptr;
}

// Falls back to this layout when no owning box layout is found. Callers such as IsEditable and
// FindItem compare the answer with this before they pass a question on, since they would otherwise
// call themselves without end.
CL6Root* CL6Root::TopLayout()
{
    ywxl6::ILSBoxLayout* top = ywxl6::GetOwningBoxLayout(this);
    CL6Root* root = dynamic_cast<CL6Root*>(top);
    return root ? root : this;
}

void CL6Root::BuildPalette(bool build)
{
    // The editable flag also says whether the palette exists, so asking for the state it already
    // has does nothing. A sub-box returns here as well, because it uses the palette of its top
    // layout.
    if (!IsTopLayout() || build == m_editable) {
        return;
    }
    XPtr<CDataUnknown> hold(this);
    if (build) {
        if (XProject* project = ProjectOf(this)) {
            XPtr<XIterator> fields;
            project->GetFieldDefs(&fields);
            XPtr<XObj> next;
            while (fields && fields->Next(next)) {
                const int32_t id = FieldIdOf(next.Get());
                // FindItem looks in the palette and in the cells, so a field that is already
                // placed gets no second item when the layout is opened for editing again.
                if (id >= 0 && !FindItem(id, nullptr)) {
                    if (XPtr<CL6Item> item = CL6Item::Create(this, id, next.Get())) {
                        item->Attach();
                    }
                }
                next.ResetObjectPtr();
            }
        }
        // These two are looked for in the palette alone. Static items in cells are copies of the
        // label item, so the palette needs its own one whatever the cells show.
        for (const int32_t id : {kLabelItemId, kPictureItemId}) {
            if (m_palette.count(id) == 0) {
                if (XPtr<CL6Item> item = CL6Item::Create(this, id, nullptr)) {
                    item->Attach();
                }
            }
        }
        if (!FindSubBox()) {
            // The sub-box gets this layout as its owner. That makes IsTopLayout false inside it,
            // so its constructor builds no palette and no further sub-box.
            XPtr<CL6Root> sub(new CL6Root(this, kSubBoxId));
            sub->Attach();
        }
    } else {
        while (!m_palette.empty()) {
            XPtr<CDataUnknown> item = m_palette.begin()->second;
            // The key is read before Detach, because detaching may take the entry out of the map
            // through DetachChild. Erasing a key that is already gone does nothing, and the local
            // pointer keeps the item alive meanwhile.
            const int32_t key = m_palette.begin()->first;
            item->Detach();
            m_palette.erase(key);
        }
    }
    m_editable = build;
}

// --- children ----------------------------------------------------------------------------------

bool CL6Root::AttachChild(CDataUnknown* child)
{
    if (!child) {
        return false;
    }
    // Items and the sub-box go into the palette under their ids, cells into the cell map under
    // their cell keys. A child already filed under the same number is replaced.
    switch (child->GetTypeCode()) {
        case kTypeL6Root:
        case kTypeL6Item:
            m_palette[child->GetId()] = XPtr<CDataUnknown>(child);
            return true;
        case kTypeL6Cell:
            if (auto* cell = dynamic_cast<CL6Cell*>(child)) {
                m_cells[child->GetId()] = XPtr<CL6Cell>(cell);
                return true;
            }
            return false;
        default:
            return false;
    }
}

void CL6Root::DetachChild(CDataUnknown* child)
{
    if (!child) {
        return;
    }
    // The map entry may be the last holder of the child, which is still compared and used while
    // the entry is erased.
    XPtr<CDataUnknown> hold(child);
    switch (child->GetTypeCode()) {
        case kTypeL6Root:
        case kTypeL6Item: {
            auto it = m_palette.find(child->GetId());
            // The object is compared along with the id, so that a child whose place has since been
            // taken by another one does not remove its successor.
            if (it != m_palette.end() && it->second.Get() == child) {
                m_palette.erase(it);
            }
            break;
        }
        case kTypeL6Cell: {
            auto it = m_cells.find(child->GetId());
            if (it != m_cells.end() && it->second.Get() == child) {
                m_cells.erase(it);
            }
            break;
        }
        default:
            break;
    }
}

// Cells alone are found here, by their cell key, and the type code plays no part. Palette items
// are reached through FindItem.
bool CL6Root::FindObject(int32_t /*typeCode*/, int32_t id, XPtr<CDataUnknown>& out)
{
    auto it = m_cells.find(id);
    if (it == m_cells.end()) {
        out.ResetObjectPtr();
        return false;
    }
    out = XPtr<CDataUnknown>(it->second.Get());
    return true;
}

void CL6Root::DetachAllCells()
{
    while (!m_cells.empty()) {
        XPtr<CL6Cell> cell = m_cells.begin()->second;
        // Takes the first cell until none is left, since each Detach may change the map and would
        // spoil an iterator. Counts and merges are left alone; the callers reset or overwrite
        // them.
        const int32_t key = m_cells.begin()->first;
        cell->Detach();
        m_cells.erase(key);
    }
}

void CL6Root::ClearSeparators()
{
    m_rowSeparators.clear();
    m_columnSeparators.clear();
}

// A sub-box answers itself. For a top layout the palette is asked first, where an unplaced sub-box
// waits, and then the cells. An answer therefore does not mean that the sub-box is shown; callers
// that need that also test GetParentCell.
CL6Root* CL6Root::FindSubBox()
{
    CL6Root* top = IsTopLayout() ? this : nullptr;
    if (!top) {
        return this;
    }
    auto it = m_palette.find(kSubBoxId);
    if (it != m_palette.end()) {
        return dynamic_cast<CL6Root*>(it->second.Get());
    }
    for (auto& [key, cell] : m_cells) {
        CL6Root* found = nullptr;
        ForEachItem(cell.Get(), [&](ywxl6::ILSItem* item) {
            if (!found && item->GetItemKind() == kItemKindSubBox) {
                found = dynamic_cast<CL6Root*>(item);
            }
        });
        if (found) {
            return found;
        }
    }
    return nullptr;
}

// --- node answers ---------------------------------------------------------------------------

bool CL6Root::IsEditable()
{
    // The flag of the top layout counts for both. A sub-box whose top layout cannot be found is
    // not editable.
    if (IsTopLayout()) {
        return m_editable;
    }
    CL6Root* top = TopLayout();
    return top != this && top->IsEditable();
}

ywxl6::ILSInfo* CL6Root::GetParent()
{
    CDataUnknown* owner = GetOwner();
    return owner ? owner->AsLayoutInfo() : nullptr;
}

int32_t CL6Root::GetItemKind()
{
    return GetParent() ? kItemKindSubBox : kItemKindTop;
}

int32_t CL6Root::GetFieldDef(XPtr<XChFieldDef>* out)
{
    XQueryFail(out);
    return -1;
}

int32_t CL6Root::GetProfile(XPtr<XObj>* out)
{
    XQueryFail(out);
    return -1;
}

// For a placed sub-box this is its id rather than a position among the items of the cell.
// RemoveFromCell hands the same number to the cell.
int32_t CL6Root::GetIndexInCell()
{
    return GetParentCell() ? GetId() : -1;
}

bool CL6Root::RemoveFromCell()
{
    XPtr<ywxl6::ILSCell> cell;
    if (!GetParentCell(&cell)) {
        return false;
    }
    return cell->RemoveItem(GetId());
}

void CL6Root::GetDisplayText(XVariant& out)
{
    out.SetString(IsTopLayout() ? QString() : QStringLiteral("Sub-box"));
}

// 2 means that this is the sub-box itself, 1 a top layout with its sub-box in a cell, 0 a top
// layout whose sub-box is missing or still unplaced.
int32_t CL6Root::GetSubBoxState()
{
    if (!IsTopLayout()) {
        return 2;
    }
    CL6Root* sub = FindSubBox();
    return sub && sub->GetParentCell() ? 1 : 0;
}

int32_t CL6Root::GetDesignId()
{
    return IsTopLayout() ? GetId() : -1;
}

namespace {

// Asks the layout's data-object style of the kind for the record's fields and copies them out.
template <class R, int Kind>
bool AskOwnStyle(CL6Root& layout, R& record)
{
    // The mask is the request on the way in and the answer on the way out, with the bits of fields
    // that got no value cleared. A request of 0 is read by GetStyle as a request for everything.
    XPropAuto<CPropT<R, Kind>> property(record.mask);
    property.mask = record.mask;
    if (!layout.GetStyle(static_cast<XProperty&>(property), 0)) {
        record.mask = 0;
        return false;
    }
    record.CopyFrom(property.GetRecord());
    record.mask = property.mask;
    return true;
}

template <class R, int Kind>
void ApplyOwnStyle(CL6Root& layout, const R& record)
{
    // The mask is set after the copying, so that exactly the fields marked in the record are
    // applied, whatever CopyFrom does with the mask.
    XPropAuto<CPropT<R, Kind>> property(record.mask);
    property.CopyFrom(record);
    property.mask = record.mask;
    layout.CDataUnknown::SetStyle(&property);
}

}  // namespace

void CL6Root::GetPictureShadow(CShadowStyle& style)
{
    AskOwnStyle<CShadowStyle, kPropPictureShadow>(*this, style);
}

void CL6Root::SetPictureShadow(const CShadowStyle& style)
{
    ApplyOwnStyle<CShadowStyle, kPropPictureShadow>(*this, style);
}

void CL6Root::GetImageStyle(CQvImageStyle& style)
{
    AskOwnStyle<CQvImageStyle, kPropImageStyle>(*this, style);
}

void CL6Root::SetImageStyle(const CQvImageStyle& style)
{
    ApplyOwnStyle<CQvImageStyle, kPropImageStyle>(*this, style);
}

void CL6Root::GetBorder(int32_t /*side*/, CBoxStyle& style)
{
    // The four sides get the same answer. A mask of 0 asks for all fields, and the request is then
    // cut to the frame fields. One that names just the background ends as 0 and must not reach
    // AskOwnStyle, where 0 would again mean everything.
    const uint32_t wanted = (style.mask ? style.mask : CBoxStyle::kAllFieldsMask) & kFrameFields;
    style.mask = wanted;
    if (wanted) {
        AskOwnStyle<CBoxStyle, kPropBoxStyle>(*this, style);
    }
}

bool CL6Root::GetBackground(CBackgroundValue& background)
{
    CBoxStyle style(CBoxStyle::kMaskBackground);
    // The caller's background stays as it was when the defaults have none.
    if (!AskOwnStyle<CBoxStyle, kPropBoxStyle>(*this, style) ||
        !(style.mask & CBoxStyle::kMaskBackground)) {
        return false;
    }
    background = style.background;
    return true;
}

void CL6Root::SetBackground(const CBackgroundValue& background)
{
    CBoxStyle style(CBoxStyle::kMaskBackground);
    style.background = background;
    ApplyOwnStyle<CBoxStyle, kPropBoxStyle>(*this, style);
}

void CL6Root::GetBoxShadow(CShadowStyle& style)
{
    AskOwnStyle<CShadowStyle, kPropBoxShadow>(*this, style);
}

void CL6Root::SetBoxShadow(const CShadowStyle& style)
{
    ApplyOwnStyle<CShadowStyle, kPropBoxShadow>(*this, style);
}

bool CL6Root::GetStyle(CStyle& style)
{
    // The class of the record picks the property kind. A shadow record does not say which shadow
    // it is for and gets the text shadow here; the shadows of box and picture have getters of
    // their own.
    if (auto* layout = dynamic_cast<CL6BoxLayoutStyle*>(&style)) {
        return AskOwnStyle<CL6BoxLayoutStyle, kPropL6BoxLayoutStyle>(*this, *layout);
    }
    if (auto* item = dynamic_cast<CL6ItemStyle*>(&style)) {
        return AskOwnStyle<CL6ItemStyle, kPropL6ItemStyle>(*this, *item);
    }
    if (auto* text = dynamic_cast<CTextStyle*>(&style)) {
        return AskOwnStyle<CTextStyle, kPropTextStyle>(*this, *text);
    }
    if (auto* shadow = dynamic_cast<CShadowStyle*>(&style)) {
        return AskOwnStyle<CShadowStyle, kPropTextShadow>(*this, *shadow);
    }
    return false;
}

// The answer tells whether the record was of the right class, not whether it was applied: a layout
// that is not editable ignores the new values.
bool CL6Root::SetStyle(const CStyle& style)
{
    const auto* layout = dynamic_cast<const CL6BoxLayoutStyle*>(&style);
    if (!layout) {
        return false;
    }
    ApplyOwnStyle<CL6BoxLayoutStyle, kPropL6BoxLayoutStyle>(*this, *layout);
    return true;
}

// --- data-object styles -------------------------------------------------------------------------

void CL6Root::FillLayoutStyle(CL6BoxLayoutStyle& style, uint32_t wanted) const
{
    style.mask = 0;
    if (wanted & CL6BoxLayoutStyle::kMaskLeftMargin) {
        style.leftMargin = m_margins.left;
    }
    if (wanted & CL6BoxLayoutStyle::kMaskTopMargin) {
        style.topMargin = m_margins.top;
    }
    if (wanted & CL6BoxLayoutStyle::kMaskRightMargin) {
        style.rightMargin = m_margins.right;
    }
    if (wanted & CL6BoxLayoutStyle::kMaskBottomMargin) {
        style.bottomMargin = m_margins.bottom;
    }
    if (wanted & CL6BoxLayoutStyle::kMaskHeaderRowCount) {
        style.headerRowCount = m_headerRows;
    }
    if (wanted & CL6BoxLayoutStyle::kMaskFooterRowCount) {
        style.footerRowCount = m_footerRows;
    }
    if (wanted & CL6BoxLayoutStyle::kMaskRowCount) {
        style.rowCount = m_bodyRows;
    }
    if (wanted & CL6BoxLayoutStyle::kMaskColumnCount) {
        style.columnCount = m_bodyColumns;
    }
    if (wanted & CL6BoxLayoutStyle::kMaskColumns) {
        style.columnSizing = m_columnWidthMode;
        style.columnWidths = m_columnWidths;
    }
    if (wanted & CL6BoxLayoutStyle::kMaskLayoutSetting1) {
        style.layoutSetting1 = m_subBoxValue;
    }
    if (wanted & CL6BoxLayoutStyle::kMaskLayoutSetting2) {
        style.layoutSetting2 = m_arrangeValue;
    }
    // Bits that no field stands for, and the unused one, are taken out of the answer, so a caller
    // may ask with all bits set and still read the mask as the list of fields filled in.
    style.mask = wanted & (CL6BoxLayoutStyle::kAllFieldsMask & ~CL6BoxLayoutStyle::kMaskUnused);
}

bool CL6Root::GetStyle(XProperty& property, uint8_t /*flag*/)
{
    const uint32_t wanted = property.GetMask() ? property.GetMask() : ~0u;
    switch (property.GetPropId()) {
        case kPropL6BoxLayoutStyle: {
            auto* style = PropertyOver<CL6BoxLayoutStyle>(&property);
            if (!style) {
                return false;
            }
            FillLayoutStyle(style->GetRecord(), wanted);
            return true;
        }
        case kPropL6ItemStyle: {
            auto* style = PropertyOver<CL6ItemStyle>(&property);
            if (!style) {
                return false;
            }
            CL6ItemStyle& record = style->GetRecord();
            record.mask = 0;
            // What an item inherits: no label, no picture flag, option 0x1000 off, the
            // project's picture 0, no profile and no criteria.
            if (wanted & CL6ItemStyle::kMaskShowLabel) {
                record.itemFlags &= ~static_cast<uint32_t>(CL6ItemStyle::kFlagShowLabel);
                record.mask |= CL6ItemStyle::kMaskShowLabel;
            }
            if (wanted & CL6ItemStyle::kMaskOption2000) {
                record.itemFlags &= ~static_cast<uint32_t>(CL6ItemStyle::kFlagOption2000);
                record.mask |= CL6ItemStyle::kMaskOption2000;
            }
            if (wanted & CL6ItemStyle::kMaskOption1000) {
                record.itemFlags &= ~static_cast<uint32_t>(CL6ItemStyle::kFlagOption1000);
                record.mask |= CL6ItemStyle::kMaskOption1000;
            }
            if (wanted & CL6ItemStyle::kMaskItemFormat) {
                // Without a factory, or without a record 0, the format is null but still counts as
                // answered.
                CDataFactory* factory = GetDataFactory();
                CDataCached* picture =
                    factory ? factory->FindCachedRecord(kTypePictureUrl, 0) : nullptr;
                record.itemFormat = XPtr<XObj>(picture);
                record.mask |= CL6ItemStyle::kMaskItemFormat;
            }
            if (wanted & CL6ItemStyle::kMaskItemObject1) {
                record.itemObject1.ResetObjectPtr();
                record.mask |= CL6ItemStyle::kMaskItemObject1;
            }
            if (wanted & CL6ItemStyle::kMaskItemObject2) {
                record.itemObject2.ResetObjectPtr();
                record.mask |= CL6ItemStyle::kMaskItemObject2;
            }
            return true;
        }
        case kPropBoxStyle:
        case kPropBoxShadow:
        case kPropTextStyle:
        case kPropTextShadow:
        case kPropImageStyle:
        case kPropPictureShadow: {
            // The registered defaults of the kind stand for what a layout shows there.
            XPtr<XProperty> defaults;
            if (!CreateProperty(&defaults, property.GetPropId())) {
                return false;
            }
            CDataFactory* factory = GetDataFactory();
            auto* source = factory ? dynamic_cast<XStyleDefaultsSource*>(factory) : nullptr;
            ApplyStyleDefaults(defaults.Get(), source);
            // What remains are the fields that were asked for and that have a registered default.
            // If there are none, the call still succeeds with a mask of 0, which tells the caller
            // that the kind is known but nothing is set.
            const uint32_t fields = defaults->GetMask() & wanted;
            property.SetMask(0);
            if (fields) {
                property.Merge(defaults.Get(), fields);
                property.SetMask(fields);
            }
            return true;
        }
        default:
            return false;
    }
}

void CL6Root::SetStyle(XProperty& property)
{
    // A request that comes while the layout is not editable is dropped without an error, as is any
    // kind other than the layout style.
    if (property.GetPropId() != kPropL6BoxLayoutStyle || !IsEditable()) {
        return;
    }
    if (auto* style = PropertyOver<CL6BoxLayoutStyle>(&property)) {
        ApplyLayoutStyle(style->GetRecord());
    }
}

void CL6Root::ApplyLayoutStyle(const CL6BoxLayoutStyle& style)
{
    const uint32_t mask = style.mask;
    if (mask & CL6BoxLayoutStyle::kMaskLeftMargin) {
        m_margins.left = style.leftMargin;
    }
    if (mask & CL6BoxLayoutStyle::kMaskTopMargin) {
        m_margins.top = style.topMargin;
    }
    if (mask & CL6BoxLayoutStyle::kMaskRightMargin) {
        m_margins.right = style.rightMargin;
    }
    if (mask & CL6BoxLayoutStyle::kMaskBottomMargin) {
        m_margins.bottom = style.bottomMargin;
    }
    // Rows and columns come and go at the ends; a refused insertion (header rows of a sub-box,
    // a layout that is not editable) ends the loop.
    auto fit = [this](int32_t& count, int32_t wanted, int32_t code) {
        // The count passed in is the very member that InsertRow and RemoveRow change, so the loops
        // see their own progress. Going from 1 row to 3 inserts at 1 and then at 2; going back
        // removes row 2 and then row 1.
        while (count < wanted && InsertRow(count, code)) {
        }
        while (count > wanted && RemoveRow(count - 1, code)) {
        }
    };
    if (mask & CL6BoxLayoutStyle::kMaskHeaderRowCount) {
        fit(m_headerRows, style.headerRowCount, ywxl6::kBandHeaderFirst);
    }
    if (mask & CL6BoxLayoutStyle::kMaskFooterRowCount) {
        fit(m_footerRows, style.footerRowCount, ywxl6::kBandFooterFirst);
    }
    if (mask & CL6BoxLayoutStyle::kMaskRowCount) {
        fit(m_bodyRows, style.rowCount, 0);
    }
    if (mask & CL6BoxLayoutStyle::kMaskColumnCount) {
        while (m_bodyColumns < style.columnCount && InsertColumn(m_bodyColumns)) {
        }
        while (m_bodyColumns > style.columnCount && RemoveColumn(m_bodyColumns - 1)) {
        }
    }
    // Widths come after the column count, because they are fitted to the columns there are by now.
    // With three columns and two widths given, the first two are replaced and the third keeps its
    // present width.
    if (mask & CL6BoxLayoutStyle::kMaskColumns) {
        m_columnWidthMode = style.columnSizing;
        if (style.columnWidths.Kind() == kVarDoubles) {
            std::vector<double> widths = WidthsOf(m_columnWidths, m_bodyColumns);
            const QList<double>& given = style.columnWidths.Doubles();
            const size_t n = std::min(widths.size(), static_cast<size_t>(given.size()));
            for (size_t i = 0; i < n; ++i) {
                widths[i] = given[static_cast<qsizetype>(i)];
            }
            SetWidths(m_columnWidths, widths);
        }
    }
    if (mask & CL6BoxLayoutStyle::kMaskLayoutSetting1) {
        m_subBoxValue = style.layoutSetting1;
    }
    if (mask & CL6BoxLayoutStyle::kMaskLayoutSetting2) {
        m_arrangeValue = style.layoutSetting2;
    }
}

int32_t CL6Root::GetPropIds(const int32_t** kinds)
{
    static const int32_t kKinds[] = {kPropL6BoxLayoutStyle};
    if (kinds) {
        *kinds = kKinds;
    }
    return 1;
}

// --- exchange with position styles -------------------------------------------------------------

namespace {

// The position-style property a variant holds and the one reference (bit 1 or 2) it names.
XPropT<CL6PosStyle>* PosStyleOf(XObj* object, uint32_t& bit)
{
    XProperty* property = object ? object->AsProperty() : nullptr;
    auto* style = PropertyOver<CL6PosStyle>(property);
    if (!style) {
        return nullptr;
    }
    // Exactly one of the two bits has to be set. With both or neither it would be open which
    // layout of the style is meant.
    const uint32_t bits = style->mask & CL6PosStyle::kAllFieldsMask;
    if (bits != CL6PosStyle::kMaskBoxLayout && bits != CL6PosStyle::kMaskOwnBoxLayout) {
        return nullptr;
    }
    bit = bits;
    return style;
}

}  // namespace

// Puts this very layout, not a copy, into the slot that the position style inside the variant
// names. SetName goes the other way and copies the content of the named layout into this one.
bool CL6Root::GetName(XVariant& out)
{
    uint32_t bit = 0;
    XPropT<CL6PosStyle>* style = PosStyleOf(out.GetObject(), bit);
    if (!style) {
        return false;
    }
    style->mask = 0;
    XPtr<ywxl6::ILSBoxLayout>& slot =
        bit == CL6PosStyle::kMaskBoxLayout ? style->boxLayout : style->ownBoxLayout;
    slot = XPtr<ywxl6::ILSBoxLayout>(static_cast<ywxl6::ILSBoxLayout*>(this));
    style->mask = bit;
    return true;
}

void CL6Root::SetName(const XVariant& value)
{
    uint32_t bit = 0;
    XPropT<CL6PosStyle>* style = PosStyleOf(value.GetObject(), bit);
    if (!style) {
        SetLastError(kErrRefused);
        return;
    }
    ywxl6::ILSBoxLayout* source =
        bit == CL6PosStyle::kMaskBoxLayout ? style->boxLayout.Get() : style->ownBoxLayout.Get();
    // An empty slot leaves the layout as it is and, unlike a variant of the wrong kind, sets no
    // error.
    if (source) {
        AssignFrom(source);
    }
}

bool CL6Root::IsEqualTo(XProperty* property)
{
    uint32_t bit = 0;
    XPropT<CL6PosStyle>* style = PosStyleOf(property, bit);
    if (!style) {
        return false;
    }
    ywxl6::ILSBoxLayout* other =
        bit == CL6PosStyle::kMaskBoxLayout ? style->boxLayout.Get() : style->ownBoxLayout.Get();
    return other && (other == static_cast<ywxl6::ILSBoxLayout*>(this) || IsEqual(other));
}

// --- comparing and copying ----------------------------------------------------------------------

bool CL6Root::IsEqual(ywxl6::ILSInfo* other)
{
    CL6Root* that = AsRoot(other);
    if (!that) {
        return false;
    }
    if (that == this) {
        return true;
    }
    // Margins may differ by a rounding error, while counts, modes and the column widths below have
    // to match exactly.
    if (!IsNearlyEqualLength(m_margins.top, that->m_margins.top) ||
        !IsNearlyEqualLength(m_margins.left, that->m_margins.left) ||
        !IsNearlyEqualLength(m_margins.right, that->m_margins.right) ||
        !IsNearlyEqualLength(m_margins.bottom, that->m_margins.bottom)) {
        return false;
    }
    if (m_headerRows != that->m_headerRows || m_footerRows != that->m_footerRows ||
        m_bodyRows != that->m_bodyRows || m_bodyColumns != that->m_bodyColumns ||
        m_columnWidthMode != that->m_columnWidthMode || m_arrangeValue != that->m_arrangeValue ||
        !(m_columnWidths == that->m_columnWidths) || IsTopLayout() != that->IsTopLayout()) {
        return false;
    }
    // Walking the cells of one side is enough: the counts agree by now, and two complete grids of
    // the same size have the same keys.
    for (auto& [key, cell] : m_cells) {
        auto it = that->m_cells.find(key);
        if (it == that->m_cells.end() || !cell->IsEqual(it->second.Get())) {
            return false;
        }
    }
    return m_subBoxValue == that->m_subBoxValue;
}

bool CL6Root::AssignFrom(ywxl6::ILSInfo* other)
{
    CL6Root* that = AsRoot(other);
    if (!that) {
        return false;
    }
    if (that == this) {
        return true;
    }
    // The source may be held by this layout alone, for instance as the sub-box in one of its
    // cells, and would then vanish when the cells are detached below.
    XPtr<CDataUnknown> hold(that);
    ClearSeparators();
    DetachAllCells();
    m_merges.clear();
    m_margins = that->m_margins;
    m_headerRows = that->m_headerRows;
    m_footerRows = that->m_footerRows;
    m_bodyRows = that->m_bodyRows;
    m_bodyColumns = that->m_bodyColumns;
    m_columnWidthMode = that->m_columnWidthMode;
    m_columnWidths = that->m_columnWidths;
    m_arrangeValue = that->m_arrangeValue;
    m_rowSeparators = that->m_rowSeparators;
    m_columnSeparators = that->m_columnSeparators;
    // Cells are created straight under the keys of the source, to match the counts set above, and
    // not through InsertRow and InsertColumn. Those refuse to work on a layout that is not
    // editable, which an assignment does not ask for.
    for (auto& [key, cell] : that->m_cells) {
        XPtr<CL6Cell> mine = CL6Cell::Create(this, key);
        if (mine && mine->Attach()) {
            mine->AssignFrom(cell.Get());
        }
    }
    m_merges = that->m_merges;
    m_subBoxValue = that->m_subBoxValue;
    return true;
}

void CL6Root::CopyInto(ywxl6::ILSBoxLayout* target, ywxl6::IFieldIdTranslator* translator)
{
    CL6Root* into = dynamic_cast<CL6Root*>(target);
    if (!into || into == this) {
        return;
    }
    CL6BoxLayoutStyle grid(CL6BoxLayoutStyle::kAllFieldsMask);
    FillLayoutStyle(grid, CL6BoxLayoutStyle::kAllFieldsMask);
    // The style carries the default in place of this layout's own value, which is copied directly
    // in the last step.
    grid.layoutSetting1 = CL6BoxLayoutStyle::kDefaultLayoutSetting1;
    // Setting the style builds the grid of the target, which has to be editable for that. The loop
    // below then finds a cell under each key that the target could make and passes over the
    // others.
    into->SetStyle(static_cast<const CStyle&>(grid));
    for (auto& [key, cell] : m_cells) {
        auto it = into->m_cells.find(key);
        if (it != into->m_cells.end()) {
            cell->CopyCellContent(it->second.Get(), translator);
        }
    }
    into->m_merges = m_merges;
    into->m_subBoxValue = m_subBoxValue;
}

bool CL6Root::Clone(XPtr<ywxl6::ILSBoxLayout>* out)
{
    XPtr<CL6Root> copy;
    if (!CreateLayout(this, copy)) {
        return XQueryFail(out);
    }
    copy->AssignFrom(this);
    if (out) {
        *out = XPtr<ywxl6::ILSBoxLayout>(copy.Get());
    }
    return true;
}

// Succeeds just for a top layout without a placed sub-box, so the copy has none either. A layout
// with one is answered with false and not with a clone.
bool CL6Root::CloneForSubBox(XPtr<ywxl6::ILSBoxLayout>* out)
{
    if (!IsTopLayout()) {
        return XQueryFail(out);
    }
    CL6Root* sub = FindSubBox();
    if (sub && sub->GetParentCell()) {
        return XQueryFail(out);
    }
    return Clone(out);
}

bool CL6Root::CreateDerivedLayout(XPtr<ywxl6::ILSBoxLayout>* out, bool wrapBody)
{
    if (!IsTopLayout()) {
        return XQueryFail(out);
    }
    CL6Root* sub = FindSubBox();
    // A layout that already shows its sub-box has the wanted form, and a clone of it is enough
    // whatever wrapBody says.
    if (sub && sub->GetParentCell()) {
        return Clone(out);
    }
    XPtr<CL6Root> made;
    if (!CreateLayout(this, made)) {
        return XQueryFail(out);
    }
    // The layout is new and belongs to nobody until the caller stores it: building it edits
    // nothing of the project, so nothing of it is recorded or reported, inside an edit or not.
    CDataFactory::CQuietScope quiet(*made->GetDataFactory());
    // Puts the new layout's own sub-box into column 0 of the given row. The answer is null if the
    // sub-box or the cell is missing or the cell refuses it, and the caller then leaves the
    // sub-box unfilled.
    auto placeSubBox = [](CL6Root& layout, int32_t row) -> CL6Root* {
        CL6Root* box = layout.FindSubBox();
        CL6Cell* cell =
            layout.CellAt(row, 0) ? static_cast<CL6Cell*>(layout.CellAt(row, 0)) : nullptr;
        if (!box || !cell || !cell->InsertItem(0, box, nullptr)) {
            return nullptr;
        }
        return box;
    };
    if (wrapBody) {
        const double margins[4] = {m_margins.left, m_margins.top, m_margins.right,
                                   m_margins.bottom};
        made->ReadProperty(kPropMargins, margins, 4);
        // The bands keep their size while the body shrinks to the one cell that takes the sub-box.
        // A layout with 1 header row and a body of 3 rows by 2 columns becomes 1 header row over a
        // body of 1 by 1, whose sub-box has 3 by 2 cells.
        const int32_t counts[4] = {m_headerRows, m_footerRows, 1, 1};
        made->ReadProperty(kPropCounts, counts, 4);
        made->m_arrangeValue = m_arrangeValue;
        for (int32_t i = 0; i < m_headerRows; ++i) {
            for (const int32_t code : {ywxl6::kBandHeaderFirst, ywxl6::kBandHeaderSecond}) {
                if (CDataUnknown* target = made->CellAt(i, code)) {
                    static_cast<CL6Cell*>(target)->AssignFrom(
                        static_cast<CL6Cell*>(CellAt(i, code)));
                }
            }
        }
        for (int32_t j = 0; j < m_footerRows; ++j) {
            for (const int32_t code : {ywxl6::kBandFooterFirst, ywxl6::kBandFooterSecond}) {
                if (CDataUnknown* target = made->CellAt(j, code)) {
                    static_cast<CL6Cell*>(target)->AssignFrom(
                        static_cast<CL6Cell*>(CellAt(j, code)));
                }
            }
        }
        // A negative left is a band code, so these merges stay with the outer layout. Those of the
        // body go to the sub-box below and keep their coordinates, because the body moves there as
        // a whole.
        for (const MergeRect& merge : m_merges) {
            if (merge.left < 0) {
                made->m_merges.push_back(merge);
            }
        }
        CL6Root* box = placeSubBox(*made, 0);
        if (box) {
            box->ReadProperty(kPropMargins, margins, 4);
            // A sub-box has no bands, so the first two counts are 0; InsertRow would refuse such
            // rows there.
            const int32_t bodyCounts[4] = {0, 0, m_bodyRows, m_bodyColumns};
            box->ReadProperty(kPropCounts, bodyCounts, 4);
            for (int32_t r = 0; r < m_bodyRows; ++r) {
                for (int32_t c = 0; c < m_bodyColumns; ++c) {
                    CDataUnknown* target = box->CellAt(r, c);
                    CDataUnknown* source = CellAt(r, c);
                    if (target && source) {
                        static_cast<CL6Cell*>(target)->AssignFrom(static_cast<CL6Cell*>(source));
                    }
                }
            }
            for (const MergeRect& merge : m_merges) {
                if (merge.left >= 0) {
                    box->m_merges.push_back(merge);
                }
            }
            // The widths are set after the counts, since InsertColumn writes a width of its own
            // for each column it adds.
            box->m_columnWidthMode = m_columnWidthMode;
            box->m_columnWidths = m_columnWidths;
            box->m_arrangeValue = m_arrangeValue;
        }
    } else {
        // The default layout from the project's field definitions: a heading field above the
        // sub-box, which shows a second field.
        XPtr<XObj> heading;
        XPtr<XObj> groupSix;
        std::vector<XPtr<XObj>> fields;
        if (XProject* project = ProjectOf(this)) {
            XPtr<XIterator> list;
            project->GetFieldDefs(&list);
            XPtr<XObj> next;
            while (list && list->Next(next)) {
                XChFieldDef* fieldDef = next->AsFieldDef();
                if (fieldDef) {
                    const uint32_t word = fieldDef->GetTypeWord();
                    // The first field with the heading bit wins; the first one of group 6 is
                    // remembered in case no field has that bit.
                    if (!heading && (word & kHeadingFieldBit)) {
                        heading = next;
                    }
                    if (!groupSix && static_cast<int32_t>((word >> 8) & 0xFF) == kHeadingGroup) {
                        groupSix = next;
                    }
                    fields.push_back(next);
                }
                next.ResetObjectPtr();
            }
        }
        if (!heading) {
            heading = groupSix;
        }
        XPtr<XObj> second;
        // The first field of group 7 that is not the heading is preferred, and failing that any
        // first field that is not the heading. With fields of the groups 6, 3 and 7 and no heading
        // bit, the heading is the group 6 field and the second one that of group 7; without the
        // last it would be the group 3 field.
        for (const XPtr<XObj>& field : fields) {
            if (field != heading && static_cast<int32_t>((field->AsFieldDef()->GetTypeWord() >> 8) &
                                                         0xFF) == kSecondGroup) {
                second = field;
                break;
            }
        }
        if (!second) {
            for (const XPtr<XObj>& field : fields) {
                if (field != heading) {
                    second = field;
                    break;
                }
            }
        }
        // A heading needs a row of its own above the sub-box. Without one the sub-box takes the
        // single row, and the same choice is made below where it is placed in row 1 or 0.
        const int32_t counts[4] = {0, 0, heading ? 2 : 1, 1};
        made->ReadProperty(kPropCounts, counts, 4);
        if (heading) {
            XPtr<ywxl6::ILSItem> item;
            XPtr<ywxl6::ILSItem> placed;
            auto* cell = static_cast<CL6Cell*>(made->CellAt(0, 0));
            if (made->FindItem(FieldIdOf(heading.Get()), &item) && cell &&
                cell->InsertItem(0, item.Get(), &placed) && placed) {
                // Draws a solid single line under the heading, to part it from the sub-box below.
                CBoxStyle border(CBoxStyle::kMaskFrameStyle | CBoxStyle::kMaskLineColor |
                                 CBoxStyle::kMaskLineStyle);
                border.frameStyle = 1;
                border.lineColor = 0;
                border.lineStyle = kPenSolid;
                placed->SetBorder(kSideBottom, border);
            }
        }
        CL6Root* box = placeSubBox(*made, heading ? 1 : 0);
        if (box && second) {
            const int32_t boxCounts[4] = {0, 0, 1, 1};
            box->ReadProperty(kPropCounts, boxCounts, 4);
            XPtr<ywxl6::ILSItem> item;
            auto* cell = static_cast<CL6Cell*>(box->CellAt(0, 0));
            // The sub-box passes this question on to the new layout, so the item comes from that
            // layout's palette.
            if (box->FindItem(FieldIdOf(second.Get()), &item) && cell) {
                cell->InsertItem(0, item.Get(), nullptr);
            }
        }
    }
    if (out) {
        *out = XPtr<ywxl6::ILSBoxLayout>(made.Get());
    }
    return true;
}

// --- grid ----------------------------------------------------------------------------------------

CDataUnknown* CL6Root::CellAt(int32_t row, int32_t column) const
{
    int32_t key = MakeCellKey(row, column);
    // A line map is in force only while empty lines are being removed. Cells then still have their
    // old keys, and the numbers asked for have to be translated first.
    if (m_lineMap != nullptr && !MappedCellKey(row, column, key)) {
        return nullptr;
    }
    auto it = m_cells.find(key);
    return it == m_cells.end() ? nullptr : it->second.Get();
}

bool CL6Root::MappedCellKey(int32_t row, int32_t column, int32_t& key) const
{
    const SLineMap& map = *m_lineMap;
    // Say row 1 of five was removed, so live holds 0, 2, 3, 4. Asking for row 1 gives the key of
    // old row 2. Row 4 is past the end of live but below the original count of 5, so the answer is
    // false: its old cell is now row 3 and must not be found twice.
    int32_t& line = map.rows ? row : column;
    // Places outside the band being trimmed keep their plain key.
    if (map.rows ? (column < map.firstColumn || column > map.lastColumn)
                 : (column < 0 || row < 0 || row >= map.bodyRows)) {
        return true;
    }
    if (line < 0) {
        return true;
    }
    if (static_cast<size_t>(line) < map.live.size()) {
        line = map.live[static_cast<size_t>(line)];
    } else if (line < map.originalCount) {
        return false;
    }
    key = MakeCellKey(row, column);
    return true;
}

bool CL6Root::GetCell(int32_t row, int32_t column, XPtr<ywxl6::ILSCell>* out)
{
    auto* cell = static_cast<CL6Cell*>(CellAt(row, column));
    if (!cell) {
        return XQueryFail(out);
    }
    if (out) {
        *out = XPtr<ywxl6::ILSCell>(static_cast<ywxl6::ILSCell*>(cell));
    }
    return true;
}

bool CL6Root::MakeCell(int32_t row, int32_t column)
{
    // Attaching is what enters the cell into the map, by way of AttachChild, so nothing is stored
    // here.
    XPtr<CL6Cell> cell = CL6Cell::Create(this, MakeCellKey(row, column));
    return cell && cell->Attach();
}

void CL6Root::MoveCell(int32_t fromKey, int32_t toKey)
{
    auto it = m_cells.find(fromKey);
    if (it == m_cells.end()) {
        return;
    }
    XPtr<CL6Cell> cell = it->second;
    const int32_t row = CellKeyRow(fromKey);
    const int32_t column = CellKeyColumn(fromKey);
    // Asked while the cell is still filed under its old key, because the spans are read through
    // the map.
    if (AnchorsMerge(row, column)) {
        const int32_t dr = CellKeyRow(toKey) - row;
        const int32_t dc = CellKeyColumn(toKey) - column;
        // The merge moves along with its anchor cell. If the anchor goes from row 2 to row 3, a
        // merge of rows 2 up to 4 becomes 3 up to 5. In a band the left value is the band code,
        // which a move of rows must not alter.
        for (MergeRect& merge : m_merges) {
            if (merge.left == column && merge.top == row) {
                merge.top += dr;
                merge.bottom += dr;
                if (column >= 0) {
                    merge.left += dc;
                    merge.right += dc;
                }
                break;
            }
        }
    }
    m_cells.erase(it);
    // The cell's own id has to change with its key, as DetachChild looks a cell up by its id.
    cell->SetObjectId(toKey);
    m_cells[toKey] = cell;
}

void CL6Root::DropCell(int32_t key)
{
    auto it = m_cells.find(key);
    if (it == m_cells.end()) {
        return;
    }
    XPtr<CL6Cell> cell = it->second;
    cell->Detach();
    m_cells.erase(key);
}

void CL6Root::GetSpans(int32_t row, int32_t column, int32_t& columnSpan, int32_t& rowSpan) const
{
    columnSpan = rowSpan = 0;
    if (auto* cell = static_cast<CL6Cell*>(CellAt(row, column))) {
        // The cell takes and gives the row span first, these helpers the column span. A missing
        // cell answers 0 and 0, like a place covered by a merge in both directions.
        cell->GetCellSpans(rowSpan, columnSpan);
    }
}

void CL6Root::SetSpans(int32_t row, int32_t column, int32_t columnSpan, int32_t rowSpan)
{
    if (auto* cell = static_cast<CL6Cell*>(CellAt(row, column))) {
        cell->SetCellSpans(rowSpan, columnSpan);
    }
}

bool CL6Root::AnchorsMerge(int32_t row, int32_t column) const
{
    int32_t columnSpan = 0;
    int32_t rowSpan = 0;
    GetSpans(row, column, columnSpan, rowSpan);
    // Tells the first cell of a merge by its spans. In a merge 2 columns wide and 3 rows high the
    // first cell has 2 and 3, a cell below it 2 and 0, one beside it in the top row 0 and 3, and
    // the rest 0 and 0. An ordinary cell has 1 and 1. In a band the rows alone count.
    if (column < 0) {
        return rowSpan > 1;
    }
    return (columnSpan > 0 && rowSpan > 1) || (columnSpan > 1 && rowSpan > 0);
}

bool CL6Root::CellIsEmpty(int32_t row, int32_t column) const
{
    auto* cell = static_cast<CL6Cell*>(CellAt(row, column));
    // A place without a cell counts as empty.
    return !cell || cell->IsEmpty();
}

// Without any columns each row counts as empty. RemoveEmptyRowsAndColumns relies on the same
// answer for rows and columns, so a body that loses one direction entirely loses the other as
// well.
bool CL6Root::BodyRowIsEmpty(int32_t row) const
{
    for (int32_t c = 0; c < m_bodyColumns; ++c) {
        if (!CellIsEmpty(row, c)) {
            return false;
        }
    }
    return true;
}

bool CL6Root::BodyColumnIsEmpty(int32_t column) const
{
    for (int32_t r = 0; r < m_bodyRows; ++r) {
        if (!CellIsEmpty(r, column)) {
            return false;
        }
    }
    return true;
}

bool CL6Root::RowBandOf(int32_t index, int32_t& code, bool inserting, int32_t*& count,
                        std::vector<int32_t>& columns)
{
    // Checks a row operation and prepares it: code is changed to the first line of its band, count
    // points to the member that holds the number of rows, and columns lists where that row has
    // cells. Nothing in the layout has changed when the answer is false.
    if (!IsEditable() || index < 0) {
        return false;
    }
    // Both lines of a two-line band are edited through its first code.
    code = code == ywxl6::kBandHeaderSecond   ? ywxl6::kBandHeaderFirst
           : code == ywxl6::kBandFooterSecond ? ywxl6::kBandFooterFirst
                                              : code;
    if (code == ywxl6::kBandHeaderFirst || code == ywxl6::kBandFooterFirst) {
        if (!IsTopLayout()) {
            return false;
        }
        count = code == ywxl6::kBandHeaderFirst ? &m_headerRows : &m_footerRows;
        // The second line of a band has the next higher code.
        columns = {code, code + 1};
    } else if (code == 0) {
        count = &m_bodyRows;
        for (int32_t c = 0; c < m_bodyColumns; ++c) {
            columns.push_back(c);
        }
    } else {
        return false;
    }
    // A row may be inserted after the last one but only an existing row removed.
    return inserting ? index <= *count : index < *count;
}

bool CL6Root::InsertRow(int32_t index, int32_t code)
{
    int32_t* count = nullptr;
    std::vector<int32_t> columns;
    if (!RowBandOf(index, code, true, count, columns)) {
        return false;
    }
    const int32_t old = (*count)++;
    for (const int32_t c : columns) {
        // Runs from the last row upwards, so that a cell moves to a key that is already free.
        // Inserting at 1 into three rows moves 2 to 3, then 1 to 2, and then makes the new row 1.
        for (int32_t r = old - 1; r >= index; --r) {
            MoveCell(MakeCellKey(r, c), MakeCellKey(r + 1, c));
        }
        MakeCell(index, c);
    }
    // Comes after the new cells exist, because a merge that spans the new row writes its spans
    // into them. Merges that start at or below that row have already moved with their anchors in
    // MoveCell.
    FixMergesForInsertedRow(index, code);
    return true;
}

bool CL6Root::RemoveRow(int32_t index, int32_t code)
{
    int32_t* count = nullptr;
    std::vector<int32_t> columns;
    if (!RowBandOf(index, code, false, count, columns)) {
        return false;
    }
    // Has to come first: it resets the spans of the row that goes and hands a merge's anchor on to
    // the next row while those cells are still in place.
    FixMergesForRemovedRow(index, code);
    const int32_t old = (*count)--;
    for (const int32_t c : columns) {
        DropCell(MakeCellKey(index, c));
        // Runs downwards here, filling the gap. Removing row 1 of four drops 1, then moves 2 to 1
        // and 3 to 2.
        for (int32_t r = index + 1; r < old; ++r) {
            MoveCell(MakeCellKey(r, c), MakeCellKey(r - 1, c));
        }
    }
    return true;
}

bool CL6Root::InsertColumn(int32_t index)
{
    if (!IsEditable() || index < 0 || index > m_bodyColumns) {
        return false;
    }
    const int32_t old = m_bodyColumns++;
    for (int32_t r = 0; r < m_bodyRows; ++r) {
        for (int32_t c = old - 1; c >= index; --c) {
            MoveCell(MakeCellKey(r, c), MakeCellKey(r, c + 1));
        }
        MakeCell(r, index);
    }
    FixMergesForInsertedColumn(index);
    // The stored widths still describe the old number of columns. The new column takes the width
    // of its left neighbour, at the left edge that of the former first column, and in an empty
    // layout the fixed start width. Widths of 1 and 2 with an insertion at 1 become 1, 1, 2.
    std::vector<double> widths = WidthsOf(m_columnWidths, old);
    const double added = index > 0         ? widths[static_cast<size_t>(index - 1)]
                         : !widths.empty() ? widths.front()
                                           : kNewColumnWidth;
    widths.insert(widths.begin() + index, added);
    SetWidths(m_columnWidths, widths);
    return true;
}

bool CL6Root::RemoveColumn(int32_t index)
{
    if (!IsEditable() || index < 0 || index >= m_bodyColumns) {
        return false;
    }
    // As with rows, merges are cut while the cells of the column exist; the columns to the right
    // move up afterwards with the merges they anchor.
    FixMergesForRemovedColumn(index);
    const int32_t old = m_bodyColumns--;
    for (int32_t r = 0; r < m_bodyRows; ++r) {
        DropCell(MakeCellKey(r, index));
        for (int32_t c = index + 1; c < old; ++c) {
            MoveCell(MakeCellKey(r, c), MakeCellKey(r, c - 1));
        }
    }
    std::vector<double> widths = WidthsOf(m_columnWidths, old);
    widths.erase(widths.begin() + index);
    SetWidths(m_columnWidths, widths);
    return true;
}

// --- merges --------------------------------------------------------------------------------------

bool CL6Root::IsTrivialMerge(const MergeRect& rect)
{
    // A merge that joins nothing. Right and bottom lie one past the end, so rows 2 up to 3 are a
    // single row. In a band one row or none is trivial; in the body an empty rectangle or a single
    // cell is, while one row of three columns is not.
    if (rect.left < 0) {
        return rect.top + 1 >= rect.bottom;
    }
    return rect.top == rect.bottom || rect.left == rect.right ||
           (rect.right - rect.left == 1 && rect.bottom - rect.top == 1);
}

void CL6Root::EraseTrivialMerges()
{
    // Goes from the back, so that erasing leaves the indexes still to come unchanged.
    for (size_t i = m_merges.size(); i-- > 0;) {
        if (IsTrivialMerge(m_merges[i])) {
            m_merges.erase(m_merges.begin() + static_cast<ptrdiff_t>(i));
        }
    }
}

// Gives a merge a new rectangle in three steps: the cells of the old one go back to spans of 1 and
// 1, the rectangle is stored, and the new spans are written. A rectangle that has become trivial
// is erased from the list; the answer is then true, and the indexes behind it have moved down by
// one.
bool CL6Root::SetMergeRect(size_t index, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (index >= m_merges.size()) {
        return false;
    }
    MergeRect& merge = m_merges[index];
    // A band merge is one column wide and stays in its band, so the left and right given are not
    // used.
    if (merge.left < 0) {
        for (int32_t r = merge.top; r < merge.bottom; ++r) {
            SetSpans(r, merge.left, 1, 1);
        }
        merge.top = top;
        merge.bottom = bottom;
        if (!IsTrivialMerge(merge)) {
            for (int32_t r = top; r < bottom; ++r) {
                SetSpans(r, merge.left, 1, r == top ? bottom - top : 0);
            }
            return false;
        }
    } else {
        for (int32_t r = merge.top; r < merge.bottom; ++r) {
            for (int32_t c = merge.left; c < merge.right; ++c) {
                SetSpans(r, c, 1, 1);
            }
        }
        merge = MergeRect{left, top, right, bottom};
        if (!IsTrivialMerge(merge)) {
            for (int32_t r = top; r < bottom; ++r) {
                for (int32_t c = left; c < right; ++c) {
                    // For columns 1 up to 3 and rows 0 up to 2 the spans, as width and height, are
                    // 2, 2 at row 0 column 1; 0, 2 at row 0 column 2; 2, 0 at row 1 column 1; and
                    // 0, 0 at row 1 column 2. AnchorsMerge and ConvertSeparatorsToBorders read
                    // this pattern.
                    SetSpans(r, c, c == left ? right - left : 0, r == top ? bottom - top : 0);
                }
            }
            return false;
        }
    }
    m_merges.erase(m_merges.begin() + static_cast<ptrdiff_t>(index));
    return true;
}

void CL6Root::AddMergeRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // Only regions inside the grid: a merge past it would be written and then refused.
    if (left < 0) {
        const int32_t rows = IsHeaderCode(left)   ? m_headerRows
                             : IsFooterCode(left) ? m_footerRows
                                                  : 0;
        bottom = std::min(bottom, rows);
        if (top < 0 || top >= bottom) {
            return;
        }
    } else {
        right = std::min(right, m_bodyColumns);
        bottom = std::min(bottom, m_bodyRows);
        if (top < 0 || left >= right || top >= bottom) {
            return;
        }
    }
    // Merges must not overlap, so each existing one that meets the new region is cut back before
    // the new one is added.
    for (ptrdiff_t i = 0; i < static_cast<ptrdiff_t>(m_merges.size()); ++i) {
        // Copied, because SetMergeRect changes or erases the entry while its old edges are still
        // needed as arguments.
        const MergeRect r = m_merges[static_cast<size_t>(i)];
        bool erased = false;
        // In a band the old merge keeps its rows above the new one: rows 0 up to 4 met by a new
        // merge from row 2 become 0 up to 2. If the new merge starts above, the old one shrinks to
        // a single row, which is trivial and gets erased.
        if (left < 0) {
            if (r.left != left || !(bottom > r.top && top < r.bottom)) {
                continue;
            }
            erased = top >= r.top
                         ? SetMergeRect(static_cast<size_t>(i), r.left, r.top, r.right, top)
                         : SetMergeRect(static_cast<size_t>(i), r.left, r.top, r.right, r.top + 1);
        } else {
            if (r.left < 0 ||
                !(bottom > r.top && top < r.bottom && right > r.left && left < r.right)) {
                continue;
            }
            // In the body the rows above the new region are kept if there can be any, otherwise
            // the columns to its left. If the new region starts above and to the left of the old
            // merge, that one shrinks to a single cell and disappears.
            if (top >= r.top) {
                erased = SetMergeRect(static_cast<size_t>(i), r.left, r.top, r.right, top);
            } else if (left >= r.left) {
                erased = SetMergeRect(static_cast<size_t>(i), r.left, r.top, left, r.bottom);
            } else {
                erased = SetMergeRect(static_cast<size_t>(i), r.left, r.top, r.left + 1, r.top + 1);
            }
        }
        // The next merge has moved to this index and would be skipped otherwise.
        if (erased) {
            --i;
        }
    }
    // Entered first as a single cell, so that the resetting in SetMergeRect touches just that
    // cell; the call then stretches it to its full size. A region of one cell is trivial and
    // leaves the list again.
    m_merges.push_back(left < 0 ? MergeRect{left, top, right, top + 1}
                                : MergeRect{left, top, left + 1, top + 1});
    SetMergeRect(m_merges.size() - 1, left, top, right, bottom);
}

bool CL6Root::ClearMergeAt(int32_t column, int32_t row)
{
    for (size_t i = 0; i < m_merges.size(); ++i) {
        const MergeRect r = m_merges[i];
        if (r.left == column && r.top == row) {
            // Shrinks the merge to its first cell. SetMergeRect resets the spans, finds the rest
            // trivial and erases it. A place that is covered by a merge without being its first
            // cell is not matched, and the answer is false.
            SetMergeRect(i, column, row, column < 0 ? r.right : column + 1, row + 1);
            return true;
        }
    }
    return false;
}

void CL6Root::FixMergesForInsertedRow(int32_t row, int32_t code)
{
    for (MergeRect& r : m_merges) {
        const bool inBand = code == 0 ? r.left >= 0
                                      : (code == ywxl6::kBandHeaderFirst ? IsHeaderCode(r.left)
                                                                         : IsFooterCode(r.left));
        // A row strictly inside the merge makes it grow. One inserted at its top pushes the whole
        // merge down, which MoveCell has done already, and one at its bottom edge lies below it.
        if (!inBand || !(r.top < row && row < r.bottom)) {
            continue;
        }
        int32_t w = 0;
        int32_t h = 0;
        GetSpans(r.top, r.left, w, h);
        const int32_t right = r.left < 0 ? r.left + 1 : r.right;
        // For a merge of rows 1 up to 4 and a new row 2, the height in the top row goes from 3 to
        // 4 and the bottom to 5. The new cells are covered: height 0, and the width only in the
        // first column.
        for (int32_t c = r.left; c < right; ++c) {
            SetSpans(row, c, c == r.left ? w : 0, 0);
            SetSpans(r.top, c, c == r.left ? w : 0, h + 1);
        }
        ++r.bottom;
    }
}

void CL6Root::FixMergesForRemovedRow(int32_t row, int32_t code)
{
    for (MergeRect& r : m_merges) {
        const bool inBand = code == 0 ? r.left >= 0
                                      : (code == ywxl6::kBandHeaderFirst ? IsHeaderCode(r.left)
                                                                         : IsFooterCode(r.left));
        if (!inBand || !(r.top <= row && row < r.bottom)) {
            continue;
        }
        int32_t w = 0;
        int32_t h = 0;
        GetSpans(r.top, r.left, w, h);
        // If the top row goes, the next row becomes the first of the merge. For rows 1 up to 4
        // without row 1 this gives 2 up to 4; when the remaining rows then move up, the merge
        // follows its anchor and ends as 1 up to 3. Any other row just takes one off the bottom.
        if (row == r.top) {
            ++r.top;
        } else {
            --r.bottom;
        }
        const int32_t right = r.left < 0 ? r.left + 1 : r.right;
        // The cells of the leaving row become ordinary ones, and the top row, which may be a new
        // one, then gets the width as it was and a height one less.
        for (int32_t c = r.left; c < right; ++c) {
            SetSpans(row, c, 1, 1);
        }
        if (r.top < r.bottom) {
            for (int32_t c = r.left; c < right; ++c) {
                SetSpans(r.top, c, c == r.left ? w : 0, h - 1);
            }
        }
    }
    // Done after the loop, as erasing inside it would invalidate the reference being walked.
    EraseTrivialMerges();
}

void CL6Root::FixMergesForInsertedColumn(int32_t column)
{
    for (MergeRect& r : m_merges) {
        if (r.left < 0 || !(r.left < column && column < r.right)) {
            continue;
        }
        int32_t w = 0;
        int32_t h = 0;
        GetSpans(r.top, r.left, w, h);
        // The counterpart for columns: in each row of the merge the new cell gets width 0 and the
        // first cell one more than before. The height is written in the top row alone, so covered
        // rows stay covered.
        for (int32_t row = r.top; row < r.bottom; ++row) {
            SetSpans(row, column, 0, row == r.top ? h : 0);
            SetSpans(row, r.left, w + 1, row == r.top ? h : 0);
        }
        ++r.right;
    }
}

void CL6Root::FixMergesForRemovedColumn(int32_t column)
{
    for (MergeRect& r : m_merges) {
        if (r.left < 0 || !(r.left <= column && column < r.right)) {
            continue;
        }
        int32_t w = 0;
        int32_t h = 0;
        GetSpans(r.top, r.left, w, h);
        // When the first column goes, its right neighbour takes over as the first of the merge,
        // and the spans below are written there.
        if (column == r.left) {
            ++r.left;
        } else {
            --r.right;
        }
        for (int32_t row = r.top; row < r.bottom; ++row) {
            SetSpans(row, column, 1, 1);
        }
        if (r.left < r.right) {
            for (int32_t row = r.top; row < r.bottom; ++row) {
                SetSpans(row, r.left, w - 1, row == r.top ? h : 0);
            }
        }
    }
    EraseTrivialMerges();
}

// --- items
// -----------------------------------------------------------------------------------------

void CL6Root::RemoveEmptyRowsAndColumns()
{
    if (!IsEditable()) {
        return;
    }
    if (IsTopLayout()) {
        RemoveEmptyBandRows(ywxl6::kBandHeaderFirst);
        RemoveEmptyBandRows(ywxl6::kBandFooterFirst);
    }
    // Rows are judged before columns. If no body row is left, each column counts as empty and goes
    // too.
    RemoveEmptyBandRows(0);
    RemoveEmptyBodyColumns();
    CL6Root* sub = IsTopLayout() ? FindSubBox() : nullptr;
    // FindSubBox also gives a sub-box that still waits in the palette, so that one is trimmed as
    // well.
    if (sub && sub != this) {
        sub->RemoveEmptyRowsAndColumns();
    }
}

void CL6Root::RemoveEmptyBandRows(int32_t code)
{
    int32_t* count = code == ywxl6::kBandHeaderFirst   ? &m_headerRows
                     : code == ywxl6::kBandFooterFirst ? &m_footerRows
                                                       : &m_bodyRows;
    if (*count <= 0) {
        return;
    }
    // RemoveRow would move the later cells again for each empty row. Here the cells stay under
    // their old keys, live notes which old row each present row is, and CommitLineMap moves each
    // cell once at the end. With rows 1 and 2 of four empty, live goes from 0, 1, 2, 3 to 0, 1, 3
    // and then to 0, 3, so old row 3 finally moves to row 1.
    SLineMap map;
    map.rows = true;
    map.firstColumn = code == 0 ? 0 : code;
    map.lastColumn = code == 0 ? m_bodyColumns - 1 : code + 1;
    map.originalCount = *count;
    map.live.resize(static_cast<size_t>(*count));
    std::iota(map.live.begin(), map.live.end(), 0);
    m_lineMap = &map;
    try {
        // From the last row to the first, so that the numbers still to be looked at do not shift.
        for (int32_t r = *count - 1; r >= 0; --r) {
            const bool empty =
                code == 0 ? BodyRowIsEmpty(r) : CellIsEmpty(r, code) && CellIsEmpty(r, code + 1);
            if (!empty) {
                continue;
            }
            // The order matters. The merges are cut while the cells of the row exist, the cells
            // are dropped under their old keys, and later merges are shifted while live still has
            // the entry of this row, because that step asks for spans by the numbers before the
            // removal.
            FixMergesForRemovedRow(r, code);
            const int32_t old = (*count)--;
            for (int32_t c = map.firstColumn; c <= map.lastColumn; ++c) {
                DropCell(MakeCellKey(map.live[static_cast<size_t>(r)], c));
            }
            ShiftMergesPastRemovedLine(r, old);
            map.live.erase(map.live.begin() + r);
        }
    } catch (...) {
        // The map is a local variable of this method. Leaving without committing would keep
        // m_lineMap pointing to it and leave the cells under keys that no longer fit the counts.
        CommitLineMap();
        throw;
    }
    CommitLineMap();
}

void CL6Root::RemoveEmptyBodyColumns()
{
    if (m_bodyColumns <= 0) {
        return;
    }
    SLineMap map;
    map.rows = false;
    // Limits the translation to the body rows, as the bands have no columns of this kind. Their
    // codes are negative and keep their plain keys.
    map.bodyRows = m_bodyRows;
    map.originalCount = m_bodyColumns;
    map.live.resize(static_cast<size_t>(m_bodyColumns));
    std::iota(map.live.begin(), map.live.end(), 0);
    std::vector<double> widths = WidthsOf(m_columnWidths, m_bodyColumns);
    bool removed = false;
    m_lineMap = &map;
    try {
        for (int32_t c = m_bodyColumns - 1; c >= 0; --c) {
            if (!BodyColumnIsEmpty(c)) {
                continue;
            }
            FixMergesForRemovedColumn(c);
            const int32_t old = m_bodyColumns--;
            for (int32_t r = 0; r < m_bodyRows; ++r) {
                DropCell(MakeCellKey(r, map.live[static_cast<size_t>(c)]));
            }
            ShiftMergesPastRemovedLine(c, old);
            map.live.erase(map.live.begin() + c);
            widths.erase(widths.begin() + c);
            removed = true;
        }
    } catch (...) {
        CommitLineMap();
        throw;
    }
    CommitLineMap();
    // The widths were filled up with -1 for missing columns. They are stored only if a column
    // went, so a layout that loses nothing keeps its array unchanged.
    if (removed) {
        SetWidths(m_columnWidths, widths);
    }
}

void CL6Root::ShiftMergesPastRemovedLine(int32_t line, int32_t oldCount)
{
    // Does for the whole merge list what MoveCell does when a cell moves: merges that start behind
    // the removed line step back by one. The cells themselves do not move until the map is
    // committed.
    const SLineMap& map = *m_lineMap;
    // Anchors already moved in this step, as (row, column) before the move.
    std::vector<std::pair<int32_t, int32_t>> moved;
    for (MergeRect& merge : m_merges) {
        const int32_t row = merge.top;
        const int32_t column = merge.left;
        if (map.rows) {
            if (column < map.firstColumn || column > map.lastColumn || row <= line ||
                row >= oldCount) {
                continue;
            }
        } else if (column <= line || column >= oldCount || row < 0 || row >= map.bodyRows) {
            continue;
        }
        const std::pair<int32_t, int32_t> anchor(row, column);
        // An anchor is dealt with once, as in MoveCell, which stops at the first merge it finds
        // there. A rectangle whose first cell has no merge spans is left where it is.
        if (std::find(moved.begin(), moved.end(), anchor) != moved.end() ||
            !AnchorsMerge(row, column)) {
            continue;
        }
        moved.push_back(anchor);
        if (map.rows) {
            --merge.top;
            --merge.bottom;
        } else {
            --merge.left;
            --merge.right;
        }
    }
}

void CL6Root::CommitLineMap()
{
    SLineMap* map = m_lineMap;
    // Switched off at the start, so that from here on keys mean what they say; the local pointer
    // still gives access to the map.
    m_lineMap = nullptr;
    if (map == nullptr) {
        return;
    }
    // The cells are first taken out and then filed under their new keys, so that none meets
    // another one still waiting at its destination.
    std::vector<std::pair<int32_t, XPtr<CL6Cell>>> moving;
    const auto takeOut = [&](int32_t fromKey, int32_t toKey) {
        auto it = m_cells.find(fromKey);
        if (it == m_cells.end()) {
            return;
        }
        moving.emplace_back(toKey, std::move(it->second));
        m_cells.erase(it);
    };
    for (size_t i = 0; i < map->live.size(); ++i) {
        const int32_t from = map->live[i];
        const int32_t to = static_cast<int32_t>(i);
        // Lines in front of the first removed one have kept their number, and their cells stay in
        // the map.
        if (from == to) {
            continue;
        }
        if (map->rows) {
            for (int32_t c = map->firstColumn; c <= map->lastColumn; ++c) {
                takeOut(MakeCellKey(from, c), MakeCellKey(to, c));
            }
        } else {
            for (int32_t r = 0; r < map->bodyRows; ++r) {
                takeOut(MakeCellKey(r, from), MakeCellKey(r, to));
            }
        }
    }
    for (auto& [key, cell] : moving) {
        cell->SetObjectId(key);
        m_cells[key] = std::move(cell);
    }
}

bool CL6Root::HasEmptyLines(bool top) const
{
    // The same tests RemoveEmptyRowsAndColumns makes; with nothing removed, the order in which
    // it makes them does not matter.
    if (top) {
        for (int32_t r = 0; r < m_headerRows; ++r) {
            if (CellIsEmpty(r, ywxl6::kBandHeaderFirst) &&
                CellIsEmpty(r, ywxl6::kBandHeaderSecond)) {
                return true;
            }
        }
        for (int32_t r = 0; r < m_footerRows; ++r) {
            if (CellIsEmpty(r, ywxl6::kBandFooterFirst) &&
                CellIsEmpty(r, ywxl6::kBandFooterSecond)) {
                return true;
            }
        }
    }
    for (int32_t r = 0; r < m_bodyRows; ++r) {
        if (BodyRowIsEmpty(r)) {
            return true;
        }
    }
    for (int32_t c = 0; c < m_bodyColumns; ++c) {
        if (BodyColumnIsEmpty(c)) {
            return true;
        }
    }
    return false;
}

// Tells whether the cells of one layout would come out of a copy as they are, and gathers the
// field ids shown on the way. It stops with false at the first item that would not. The sub-box
// found is handed back for the caller to check in the same way.
bool CL6Root::ItemsCopyUnchanged(bool top, std::vector<int32_t>& fieldIds, CL6Root*& nested)
{
    for (auto& [key, cell] : m_cells) {
        const int32_t count = cell ? cell->ItemCount() : 0;
        if (count == 0) {
            continue;
        }
        // A copied cell without a span takes no items.
        int32_t rowSpan = 0;
        int32_t columnSpan = 0;
        cell->GetCellSpans(rowSpan, columnSpan);
        if (rowSpan == 0 || columnSpan == 0) {
            return false;
        }
        for (int32_t i = 0; i < count; ++i) {
            XPtr<ywxl6::ILSItem> item;
            if (!cell->GetItem(i, &item) || !item) {
                return false;
            }
            const int32_t kind = item->GetItemKind();
            if (kind == kItemKindSubBox) {
                // The copy's own sub-box takes the content, once and only at the top.
                auto* root = dynamic_cast<CL6Root*>(item.Get());
                // A second sub-box, one inside the sub-box, or a layout that is not owned as a
                // sub-box makes the copy differ.
                if (!top || nested || !root || root == this || root->IsTopLayout()) {
                    return false;
                }
                nested = root;
                continue;
            }
            // Field items come from the copy's catalogue and static items are copies of its
            // label item; either way only a CL6Item passes on everything it holds.
            if ((kind != kItemKindField && kind != kItemKindStatic) ||
                !dynamic_cast<CL6Item*>(item.Get())) {
                return false;
            }
            if (kind == kItemKindField) {
                const int32_t id = item->GetFieldDef(nullptr);
                if (id < 0) {
                    return false;
                }
                fieldIds.push_back(id);
            }
        }
    }
    return true;
}

bool CL6Root::CopiesUnchanged()
{
    XProject* project = IsTopLayout() ? ProjectOf(this) : nullptr;
    if (!project || HasEmptyLines(true)) {
        return false;
    }
    std::vector<int32_t> fieldIds;
    CL6Root* nested = nullptr;
    if (!ItemsCopyUnchanged(true, fieldIds, nested)) {
        return false;
    }
    // The same list goes on collecting, so a field that is shown once in the top layout and once
    // in the sub-box turns up as a duplicate below.
    if (nested &&
        (nested->HasEmptyLines(false) || !nested->ItemsCopyUnchanged(false, fieldIds, nested))) {
        return false;
    }
    if (fieldIds.empty()) {
        return true;
    }
    // A field shown twice would move in the copy; each must be found by its id and have an
    // item in the copy's catalogue, which lists the project's field definitions.
    std::sort(fieldIds.begin(), fieldIds.end());
    if (std::adjacent_find(fieldIds.begin(), fieldIds.end()) != fieldIds.end()) {
        return false;
    }
    for (const int32_t id : fieldIds) {
        if (!project->FindFieldDef(id, nullptr)) {
            return false;
        }
    }
    // Each id is ticked off once, so a definition listed twice cannot stand in for a missing one.
    // Looking for 3, 7 and 9 in a list of 7, 7, 3 finds two and answers false.
    std::vector<bool> listed(fieldIds.size(), false);
    size_t found = 0;
    XPtr<XIterator> fields;
    project->GetFieldDefs(&fields);
    XPtr<XObj> next;
    while (found < fieldIds.size() && fields && fields->Next(next)) {
        const int32_t id = FieldIdOf(next.Get());
        const auto at = std::lower_bound(fieldIds.begin(), fieldIds.end(), id);
        if (at != fieldIds.end() && *at == id) {
            const auto index = static_cast<size_t>(at - fieldIds.begin());
            if (!listed[index]) {
                listed[index] = true;
                ++found;
            }
        }
        next.ResetObjectPtr();
    }
    return found == fieldIds.size();
}

bool CL6Root::FindItem(int32_t id, XPtr<ywxl6::ILSItem>* out)
{
    if (!IsTopLayout()) {
        // A sub-box has no palette and passes the question to its top layout, so the answer may be
        // an item that sits outside the sub-box.
        CL6Root* top = TopLayout();
        return top != this ? top->FindItem(id, out) : XQueryFail(out);
    }
    auto answer = [out](CDataUnknown* object) {
        ywxl6::ILSItem* item = ItemOf(object);
        if (!item) {
            return XQueryFail(out);
        }
        if (out) {
            *out = XPtr<ywxl6::ILSItem>(item);
        }
        return true;
    };
    // The label and picture items are looked for in the palette alone; static items in cells do
    // not count as a find.
    if (id == kLabelItemId || id == kPictureItemId) {
        auto it = m_palette.find(id);
        return it == m_palette.end() ? XQueryFail(out) : answer(it->second.Get());
    }
    // A field that the project does not know gets no answer, even if an item for it still sits in
    // a cell.
    if (id != kSubBoxId) {
        XProject* project = ProjectOf(this);
        if (!project || !project->FindFieldDef(id, nullptr)) {
            return XQueryFail(out);
        }
    }
    if (auto it = m_palette.find(id); it != m_palette.end()) {
        return answer(it->second.Get());
    }
    // The search goes through this layout's own cells first and notes the sub-box when it comes
    // across it. The cells of the sub-box follow only if that gave nothing.
    CL6Root* sub = nullptr;
    auto search = [&](CL6Root& layout) -> CDataUnknown* {
        for (auto& [key, cell] : layout.m_cells) {
            CDataUnknown* found = nullptr;
            ForEachItem(cell.Get(), [&](ywxl6::ILSItem* item) {
                if (found) {
                    return;
                }
                const int32_t kind = item->GetItemKind();
                if (kind == kItemKindSubBox) {
                    if (id == kSubBoxId) {
                        found = item->AsDataObject();
                    } else if (!sub) {
                        sub = dynamic_cast<CL6Root*>(item);
                    }
                } else if (kind == kItemKindField && item->GetFieldDef(nullptr) == id) {
                    found = item->AsDataObject();
                }
            });
            if (found) {
                return found;
            }
        }
        return nullptr;
    };
    if (CDataUnknown* found = search(*this)) {
        return answer(found);
    }
    if (sub && sub != this) {
        if (CDataUnknown* found = search(*sub)) {
            return answer(found);
        }
    }
    return XQueryFail(out);
}

bool CL6Root::GetPaletteItems(XPtr<XIterator>* out)
{
    if (!IsTopLayout()) {
        CL6Root* top = TopLayout();
        return top != this ? top->GetPaletteItems(out) : XQueryFail(out);
    }
    // Without an edit there is no palette, and the call fails rather than giving an empty list.
    if (!m_editable) {
        return XQueryFail(out);
    }
    XPtr<CStdListIterator> list(new CStdListIterator);
    for (const int32_t id : {kLabelItemId, kPictureItemId, kSubBoxId}) {
        if (auto it = m_palette.find(id); it != m_palette.end()) {
            list->Add(it->second.Get());
        }
    }
    // Follows the project's order of field definitions, where the map would give the order of ids.
    // Fields without a palette entry are left out.
    if (XProject* project = ProjectOf(this)) {
        XPtr<XIterator> fields;
        project->GetFieldDefs(&fields);
        XPtr<XObj> next;
        while (fields && fields->Next(next)) {
            if (auto it = m_palette.find(FieldIdOf(next.Get())); it != m_palette.end()) {
                list->Add(it->second.Get());
            }
            next.ResetObjectPtr();
        }
    }
    list->Reset();
    if (out) {
        *out = XPtr<XIterator>(list.Get());
    }
    return true;
}

bool CL6Root::GetFieldDefinitions(XPtr<XIterator>* out)
{
    if (!IsTopLayout()) {
        CL6Root* top = TopLayout();
        return top != this ? top->GetFieldDefinitions(out) : XQueryFail(out);
    }
    XPtr<CStdListIterator> list(new CStdListIterator);
    int count = 0;
    auto take = [&](ywxl6::ILSItem* item) {
        if (item->GetItemKind() != kItemKindField) {
            return;
        }
        XPtr<XChFieldDef> fieldDef;
        if (item->GetFieldDef(&fieldDef) >= 0 && fieldDef) {
            list->Add(fieldDef.Get());
            ++count;
        }
    };
    for (auto& [id, object] : m_palette) {
        if (ywxl6::ILSItem* item = ItemOf(object.Get())) {
            take(item);
        }
    }
    CL6Root* sub = nullptr;
    for (auto& [key, cell] : m_cells) {
        ForEachItem(cell.Get(), [&](ywxl6::ILSItem* item) {
            if (item->GetItemKind() == kItemKindSubBox) {
                sub = dynamic_cast<CL6Root*>(item);
            }
            take(item);
        });
    }
    if (sub && sub != this) {
        for (auto& [key, cell] : sub->m_cells) {
            ForEachItem(cell.Get(), take);
        }
    }
    // No field at all is answered with false and a null iterator, not with an empty list.
    if (count == 0) {
        return XQueryFail(out);
    }
    list->Reset();
    if (out) {
        *out = XPtr<XIterator>(list.Get());
    }
    return true;
}

bool CL6Root::AddFieldItem(XObj* fieldDef, int32_t* cellKey)
{
    if (cellKey) {
        *cellKey = -1;
    }
    XPtr<ywxl6::ILSItem> item;
    // A field that already has a place is refused, which keeps it from being moved by an addition.
    if (!FindItem(FieldIdOf(fieldDef), &item) || !item || item->GetParentCell()) {
        return false;
    }
    int32_t chosen = -1;
    if (m_bodyRows > 0) {
        const int32_t last = m_bodyRows - 1;
        // Looks for free cells at the right end of the last row and settles on the leftmost of
        // that run. With column 0 used and columns 1 and 2 empty, column 1 is chosen. An occupied
        // or covered last cell ends the search at once.
        for (int32_t c = m_bodyColumns - 1; c >= 0; --c) {
            int32_t columnSpan = 0;
            int32_t rowSpan = 0;
            GetSpans(last, c, columnSpan, rowSpan);
            if (!CellIsEmpty(last, c) || columnSpan == 0 || rowSpan == 0) {
                break;
            }
            chosen = c;
        }
    }
    int32_t row = m_bodyRows - 1;
    // No free cell at the end, so the field starts a new row in column 0. A layout without columns
    // first gets one, as the new row would have no cell otherwise.
    if (chosen < 0) {
        if (!InsertRow(m_bodyRows, 0)) {
            return false;
        }
        if (m_bodyColumns == 0 && !InsertColumn(0)) {
            return false;
        }
        row = m_bodyRows - 1;
        chosen = 0;
    }
    auto* cell = static_cast<CL6Cell*>(CellAt(row, chosen));
    if (!cell || !cell->InsertItem(0, item.Get(), nullptr)) {
        return false;
    }
    if (cellKey) {
        *cellKey = MakeCellKey(row, chosen);
    }
    return true;
}

void CL6Root::RemoveEmptiedLines(int32_t row, int32_t column)
{
    if (column < 0) {
        // A band row consists of two cells side by side in neighbouring codes and goes only when
        // both are empty. From the first code the other one is one higher, from the second one
        // lower.
        const int32_t other =
            (column == ywxl6::kBandHeaderFirst || column == ywxl6::kBandFooterFirst) ? column + 1
                                                                                     : column - 1;
        if (CellIsEmpty(row, column) && CellIsEmpty(row, other)) {
            RemoveRow(row, column);
        }
        return;
    }
    if (BodyRowIsEmpty(row)) {
        RemoveRow(row, 0);
    }
    // Judged after the row has gone, over the rows that are left. Taking the last item out of the
    // body therefore removes both its row and its column.
    if (column < m_bodyColumns && BodyColumnIsEmpty(column)) {
        RemoveColumn(column);
    }
}

bool CL6Root::RemoveItem(ywxl6::ILSItem* item)
{
    if (!item) {
        return false;
    }
    if (item->GetItemKind() == kItemKindField) {
        XPtr<XChFieldDef> fieldDef;
        item->GetFieldDef(&fieldDef);
        // Taking out a field item does the same as removing its definition from the layout:
        // captions linked to the field become plain text as well.
        return fieldDef && RemoveFieldDefinition(fieldDef.Get(), false);
    }
    XPtr<ywxl6::ILSCell> cell;
    if (!item->GetParentCell(&cell)) {
        return false;
    }
    int32_t row = 0;
    int32_t column = 0;
    // The cell knows which layout holds it and where; both are noted for the trimming after the
    // item has gone.
    CL6Root* layout = AsRoot(cell->GetCellPosition(&row, &column));
    item->RemoveFromCell();
    // The layout that holds the cell is trimmed, which may be the sub-box.
    if (layout && cell->IsEmpty()) {
        layout->RemoveEmptiedLines(row, column);
    }
    return true;
}

bool CL6Root::RemoveFieldDefinition(XObj* fieldDef, bool deleteCaptions)
{
    XChFieldDef* field = fieldDef ? fieldDef->AsFieldDef() : nullptr;
    if (!field) {
        return false;
    }
    bool result = false;
    CL6Root* sub = nullptr;
    for (auto& [key, cell] : m_cells) {
        // The index moves on by hand. After a caption is taken out the item numbers have shifted,
        // so the walk of this cell begins again at 0 with a fresh count.
        for (int32_t i = 0; i < cell->ItemCount();) {
            XPtr<ywxl6::ILSItem> item;
            if (!cell->GetItem(i, &item) || !item) {
                ++i;
                continue;
            }
            if (item->GetItemKind() == kItemKindSubBox) {
                sub = dynamic_cast<CL6Root*>(item.Get());
                ++i;
                continue;
            }
            auto* shown = dynamic_cast<CL6Item*>(item.Get());
            XVariant source;
            // A static item whose name is a field definition is a caption that follows that field.
            // It is either removed or given the present name as fixed text, so that it no longer
            // depends on the definition.
            if (item->GetItemKind() == kItemKindStatic && shown && shown->GetName(source) &&
                source.GetObject() && source.GetObject()->AsFieldDef() == field) {
                result = true;
                if (deleteCaptions) {
                    item->RemoveFromCell();
                    i = 0;
                    continue;
                }
                QString name;
                field->GetDisplayName(name);
                shown->SetName(XVariant::InitString(name));
            }
            ++i;
        }
    }
    XPtr<ywxl6::ILSItem> item;
    XPtr<ywxl6::ILSCell> cell;
    // FindItem answers only for a field that the project still knows, so this has to run before
    // the definition leaves the project; afterwards the item would stay in its cell.
    if (FindItem(field->GetId(), &item) && item && item->GetParentCell(&cell)) {
        int32_t row = 0;
        int32_t column = 0;
        CL6Root* layout = AsRoot(cell->GetCellPosition(&row, &column));
        // The item found may sit in the sub-box. It is then left to the call below, where that
        // layout trims its own rows and columns.
        if (layout == this) {
            item->RemoveFromCell();
            if (cell->IsEmpty()) {
                RemoveEmptiedLines(row, column);
            }
            result = true;
        }
    }
    if (sub && sub != this) {
        // The call stands in front of the or, so that the sub-box is cleaned even if something was
        // already found here.
        result = sub->RemoveFieldDefinition(fieldDef, deleteCaptions) || result;
    }
    return result;
}

namespace {

// Applies clear to the field and static items in the given cells and hands back the sub-box it
// meets, whose cells the caller goes through with a second call.
template <class Clear>
bool ClearReferences(std::map<int32_t, XPtr<CL6Cell>>& cells, Clear&& clear, CL6Root*& sub)
{
    bool cleared = false;
    for (auto& [key, cell] : cells) {
        ForEachItem(cell.Get(), [&](ywxl6::ILSItem* item) {
            const int32_t kind = item->GetItemKind();
            if (kind == kItemKindSubBox) {
                sub = dynamic_cast<CL6Root*>(item);
            } else if (auto* shown = dynamic_cast<CL6Item*>(item);
                       shown && (kind == kItemKindField || kind == kItemKindStatic)) {
                // The item is cleared before the earlier result is looked at; the other way round
                // the work would stop after the first hit.
                cleared = clear(*shown) || cleared;
            }
        });
    }
    return cleared;
}

}  // namespace

bool CL6Root::RemoveProfileReferences(XObj* profile)
{
    CL6Root* sub = nullptr;
    auto clear = [profile](CL6Item& item) { return item.ClearProfileIf(profile); };
    bool cleared = ClearReferences(m_cells, clear, sub);
    // One further level is enough, since a sub-box holds no sub-box of its own; whatever the
    // second call reports there is not followed.
    if (sub && sub != this) {
        CL6Root* none = nullptr;
        cleared = ClearReferences(sub->m_cells, clear, none) || cleared;
    }
    return cleared;
}

bool CL6Root::RemoveCriteriaReferences(XObj* criteria)
{
    CL6Root* sub = nullptr;
    auto clear = [criteria](CL6Item& item) { return item.ClearCriteriaIf(criteria); };
    bool cleared = ClearReferences(m_cells, clear, sub);
    if (sub && sub != this) {
        CL6Root* none = nullptr;
        cleared = ClearReferences(sub->m_cells, clear, none) || cleared;
    }
    return cleared;
}

int32_t CL6Root::FindFieldAbove(int32_t cellKey)
{
    const int32_t row = CellKeyRow(cellKey);
    const int32_t column = CellKeyColumn(cellKey);
    // Looks upwards in the same column for the nearest field that is no picture. For a key in row
    // 3 the rows 2, 1 and 0 are searched, in each cell from the last item to the first. Captions
    // are passed over, and -1 means that there is none.
    for (int32_t r = row - 1; r >= 0; --r) {
        auto* cell = static_cast<CL6Cell*>(CellAt(r, column));
        if (!cell) {
            continue;
        }
        for (int32_t i = cell->ItemCount() - 1; i >= 0; --i) {
            XPtr<ywxl6::ILSItem> item;
            if (!cell->GetItem(i, &item) || !item || item->GetItemKind() != kItemKindField) {
                continue;
            }
            XPtr<XChFieldDef> fieldDef;
            const int32_t id = item->GetFieldDef(&fieldDef);
            if (fieldDef && fieldDef->GetBaseType() != kPictureBaseType) {
                return id;
            }
        }
    }
    return -1;
}

bool CL6Root::GetItemAt(int32_t column, int32_t row, XPtr<XObj>* out)
{
    // The older naming swaps the halves: its row is the band code, its column the row.
    CDataUnknown* cell = CellAt(column, row);
    if (!cell) {
        return XQueryFail(out);
    }
    if (out) {
        *out = XPtr<XObj>(cell);
    }
    return true;
}

// --- the engine's view
// -----------------------------------------------------------------------------

int32_t CL6Root::GetCount(int32_t code, bool rows)
{
    if (code == 0) {
        return rows ? m_bodyRows : m_bodyColumns;
    }
    if (IsHeaderCode(code)) {
        // A band is one column wide for the engine while it has rows, and has no width without
        // them.
        return rows ? m_headerRows : (m_headerRows > 0 ? 1 : 0);
    }
    if (IsFooterCode(code)) {
        return rows ? m_footerRows : (m_footerRows > 0 ? 1 : 0);
    }
    return 0;
}

nsLayoutBox::ICell* CL6Root::GetCell(int32_t row, int32_t column)
{
    auto* cell = static_cast<CL6Cell*>(CellAt(row, column));
    return cell ? static_cast<nsLayoutBox::ICell*>(cell) : nullptr;
}

bool CL6Root::GetColumnWidths(double* widths, bool* flag)
{
    // The caller's array needs room for as many widths as the body has columns; a column without a
    // stored width gets -1. The answer is true for mode 0 and the flag for mode 1, so another mode
    // gives false for both.
    if (widths) {
        const std::vector<double> stored = WidthsOf(m_columnWidths, m_bodyColumns);
        std::copy(stored.begin(), stored.end(), widths);
    }
    if (flag) {
        *flag = m_columnWidthMode == 1;
    }
    return m_columnWidthMode == 0;
}

// --- stored properties
// -------------------------------------------------------------------------------

namespace {

// The line format that the separators of older formats name: no pen, one point wide.
XPtr<CDataCached> InternSeparatorFormat(CDataUnknown& layout)
{
    XPropAuto<CPropT<CLineStyle, kPropLineStyle>> line(
        CLineStyle::kMaskStyle | CLineStyle::kMaskDirection | CLineStyle::kMaskColor |
        CLineStyle::kMaskWidth);
    line.style = kPenNone;
    line.direction = kSeparatorDirection;
    line.color = kNoColor;
    line.width = kSeparatorWidth;
    XPtr<CDataCached> record;
    // Interning turns the line into a record with an id, which is what the stored separator lists
    // refer to.
    layout.InternValue(&line, kTypeLineFmt, &record);
    return record;
}

}  // namespace

void CL6Root::WriteProperties(XAction& action)
{
    const int32_t* given = action.GetFormatVersion();
    const int32_t version = given ? *given : kCurrentFormatVersion;
    const double margins[4] = {m_margins.left, m_margins.top, m_margins.right, m_margins.bottom};
    action.OnProperty(kPropMargins, margins, 4);
    const int32_t counts[4] = {m_headerRows, m_footerRows, m_bodyRows, m_bodyColumns};
    // The counts go in front of the merges and widths, since reading depends on that order:
    // ReadMerges checks against the grid that the counts have built, and ReadCounts adds columns
    // with widths of their own, which the stored widths then replace.
    action.OnProperty(kPropCounts, counts, 4);
    // Older formats expect a separator between neighbouring lines, one fewer than there are lines.
    // Three body rows give two ids, both naming the same invisible line.
    if (version < kSeparatorsUntil && (m_bodyRows > 1 || m_bodyColumns > 1)) {
        XPtr<CDataCached> line = InternSeparatorFormat(*this);
        const int32_t id = line ? line->GetId() : 0;
        if (m_bodyRows > 1) {
            const std::vector<int32_t> ids(static_cast<size_t>(m_bodyRows - 1), id);
            action.OnProperty(kPropRowSeparators, ids.data(), static_cast<int32_t>(ids.size()));
        }
        if (m_bodyColumns > 1) {
            const std::vector<int32_t> ids(static_cast<size_t>(m_bodyColumns - 1), id);
            action.OnProperty(kPropColumnSeparators, ids.data(), static_cast<int32_t>(ids.size()));
        }
    }
    if (!m_merges.empty()) {
        std::vector<int32_t> values;
        values.reserve(m_merges.size() * 4);
        for (const MergeRect& merge : m_merges) {
            // Four numbers for each merge, in the order in which ReadMerges takes them apart.
            values.insert(values.end(), {merge.left, merge.top, merge.right, merge.bottom});
        }
        action.OnProperty(kPropMerges, values.data(), static_cast<int32_t>(values.size()));
    }
    action.OnProperty(kPropWidthMode, &m_columnWidthMode, 0);
    const std::vector<double> widths =
        m_columnWidths.Kind() == kVarDoubles
            ? std::vector<double>(m_columnWidths.Doubles().begin(), m_columnWidths.Doubles().end())
            : std::vector<double>();
    action.OnProperty(kPropColumnWidths, widths.data(), static_cast<int32_t>(widths.size()));
    // These last two values are written only for formats newer than the version named, so that an
    // older format is not given a property it does not have.
    if (version > kSubBoxValueAfter) {
        action.OnProperty(kPropSubBoxValue, &m_subBoxValue, 0);
    }
    if (version > kArrangeValueAfter) {
        action.OnProperty(kPropArrangeValue, &m_arrangeValue, 0);
    }
}

void CL6Root::AcceptAction(XAction& action)
{
    XPtr<CDataCached> line = InternSeparatorFormat(*this);
    // Reported whatever the format, since WriteProperties may name this record in the separator
    // lists.
    action.OnReference(line.Get());
    CDataCached::AcceptAction(action);
    // Works on a copy of the list, so that the action may change the cell map while the cells are
    // being handed to it.
    std::vector<XPtr<CL6Cell>> cells;
    cells.reserve(m_cells.size());
    for (auto& [key, cell] : m_cells) {
        cells.push_back(cell);
    }
    for (const XPtr<CL6Cell>& cell : cells) {
        action.OnChild(cell.Get());
    }
}

bool CL6Root::ReadCounts(const int32_t* counts, int32_t count)
{
    if (!counts || count != 4) {
        return false;
    }
    // The numbers read are added to the rows and columns already there, so the limit is tested for
    // the sum. Each number is bounded first, before it is added. All four are checked before the
    // first row is inserted.
    const int32_t have[4] = {m_headerRows, m_footerRows, m_bodyRows, m_bodyColumns};
    for (int i = 0; i < 4; ++i) {
        if (counts[i] < 0 || counts[i] > kMaxCount || have[i] + counts[i] > kMaxCount) {
            return false;
        }
    }
    // A refused row, such as a band row in a sub-box, ends its own loop; the other counts are
    // still carried out and the answer stays true.
    for (int32_t i = 0; i < counts[0]; ++i) {
        if (!InsertRow(m_headerRows, ywxl6::kBandHeaderFirst)) {
            break;
        }
    }
    for (int32_t i = 0; i < counts[1]; ++i) {
        if (!InsertRow(m_footerRows, ywxl6::kBandFooterFirst)) {
            break;
        }
    }
    for (int32_t i = 0; i < counts[2]; ++i) {
        if (!InsertRow(m_bodyRows, 0)) {
            break;
        }
    }
    for (int32_t i = 0; i < counts[3]; ++i) {
        if (!InsertColumn(m_bodyColumns)) {
            break;
        }
    }
    return true;
}

bool CL6Root::ReadMerges(const int32_t* values, int32_t count)
{
    // The merges are gathered in a list of their own and replace the present ones only when the
    // last has passed, so a single bad rectangle leaves the layout with the merges it had.
    if (count < 0 || count % 4 != 0 || count / 4 > kMaxCount || (count > 0 && !values)) {
        return false;
    }
    std::vector<MergeRect> merges;
    merges.reserve(static_cast<size_t>(count / 4));
    for (int32_t i = 0; i < count; i += 4) {
        const MergeRect merge{values[i], values[i + 1], values[i + 2], values[i + 3]};
        if (merge.left < 0) {
            // A negative left that is no known band code gets -1 rows and is refused.
            const int32_t rows = IsHeaderCode(merge.left)   ? m_headerRows
                                 : IsFooterCode(merge.left) ? m_footerRows
                                                            : -1;
            if (rows < 0 || merge.top < 0 || merge.bottom > rows) {
                return false;
            }
        } else if (merge.top < 0 || merge.right > m_bodyColumns || merge.bottom > m_bodyRows) {
            return false;
        }
        if (merge.top >= merge.bottom || (merge.left >= 0 && merge.left >= merge.right) ||
            IsTrivialMerge(merge)) {
            return false;
        }
        for (const MergeRect& other : merges) {
            // Ends are exclusive, so rows 0 up to 2 and 2 up to 4 do not meet. Where a band is
            // involved, the two can meet only with the same code, which also keeps band merges and
            // body merges apart.
            const bool rowsMeet = merge.top < other.bottom && other.top < merge.bottom;
            const bool columnsMeet = merge.left < 0 || other.left < 0
                                         ? merge.left == other.left
                                         : merge.left < other.right && other.left < merge.right;
            if (rowsMeet && columnsMeet) {
                return false;
            }
        }
        merges.push_back(merge);
    }
    m_merges = std::move(merges);
    return true;
}

bool CL6Root::ReadSeparators(std::vector<XPtr<CDataCached>>& list, const int32_t* ids,
                             int32_t count)
{
    if (count < 0 || count > kMaxCount || (count > 0 && !ids)) {
        return false;
    }
    // A placed sub-box takes no separators; the value is accepted without being stored, so no
    // error is raised.
    if (GetParentCell()) {
        return true;
    }
    CDataFactory* factory = GetDataFactory();
    list.clear();
    for (int32_t i = 0; i < count; ++i) {
        CDataCached* line = factory ? factory->FindCachedRecord(kTypeLineFmt, ids[i]) : nullptr;
        if (line) {
            list.emplace_back(line);
        }
    }
    return true;
}

void CL6Root::ReadWidths(const double* values, int32_t count)
{
    std::vector<double> widths;
    widths.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // A width that is not finite is stored as missing. A NaN differs from itself and would
        // make a layout unequal to its own copy.
        widths.push_back(std::isfinite(values[i]) ? values[i] : -1.0);
    }
    SetWidths(m_columnWidths, widths);
}

void CL6Root::ReadProperty(int32_t propertyId, const void* value, int32_t extra)
{
    // An unknown property id is passed over without an error. A known one with an unusable value
    // sets the error below and leaves what the layout had.
    bool accepted = true;
    switch (propertyId) {
        case kPropMargins: {
            const auto* margins = static_cast<const double*>(value);
            accepted = margins && extra == 4;
            if (accepted) {
                m_margins = CDRect(margins[0], margins[1], margins[2], margins[3]);
            }
            break;
        }
        case kPropCounts:
            accepted = ReadCounts(static_cast<const int32_t*>(value), extra);
            break;
        case kPropRowSeparators:
            accepted = ReadSeparators(m_rowSeparators, static_cast<const int32_t*>(value), extra);
            break;
        case kPropColumnSeparators:
            accepted =
                ReadSeparators(m_columnSeparators, static_cast<const int32_t*>(value), extra);
            break;
        case kPropMerges:
            accepted = ReadMerges(static_cast<const int32_t*>(value), extra);
            break;
        case kPropWidthMode:
        case kPropSubBoxValue:
        case kPropArrangeValue: {
            const auto* number = static_cast<const int32_t*>(value);
            accepted = number != nullptr;
            if (accepted) {
                int32_t& field = propertyId == kPropWidthMode     ? m_columnWidthMode
                                 : propertyId == kPropSubBoxValue ? m_subBoxValue
                                                                  : m_arrangeValue;
                field = *number;
            }
            break;
        }
        case kPropColumnWidths:
            accepted = extra >= 0 && extra <= kMaxCount && (extra == 0 || value);
            if (accepted) {
                ReadWidths(static_cast<const double*>(value), extra);
            }
            break;
        default:
            break;
    }
    if (!accepted) {
        SetLastError(kErrValueRejected);
    }
}

// --- separators of older files
// ------------------------------------------------------------------------

void CL6Root::ConvertSeparatorsToBorders(const CBoxStyle* boxStyle)
{
    // Without a frame colour there is nothing to draw the borders in, and the separators stay for
    // a later call. From here on each path ends with the separators cleared.
    if (!boxStyle || !(boxStyle->mask & CBoxStyle::kMaskLineColor) ||
        boxStyle->lineColor == kNoColor) {
        return;
    }
    if (!GetParentCell() && (!m_rowSeparators.empty() || !m_columnSeparators.empty())) {
        CBoxStyle border(kFrameFields);
        border.frameStyle = CBoxStyle::kFrameSingle;
        border.lineColor = boxStyle->lineColor;
        border.lineStyle = kPenSolid;
        border.pixelFrame = 0;
        // Borders go to the items of a cell: its top to the first item, its bottom to the last,
        // its sides to every item.
        auto apply = [&](int32_t row, int32_t column, int32_t side) {
            auto* cell = static_cast<CL6Cell*>(CellAt(row, column));
            const int32_t count = cell ? cell->ItemCount() : 0;
            for (int32_t i = 0; i < count; ++i) {
                if ((side == kSideTop && i != 0) || (side == kSideBottom && i != count - 1)) {
                    continue;
                }
                XPtr<ywxl6::ILSItem> item;
                if (cell->GetItem(i, &item) && item) {
                    item->SetBorder(side, border);
                }
            }
        };
        // A separator missing from the list or drawn without a pen shows nothing. That includes
        // the lines that WriteProperties writes for older formats, which therefore turn into no
        // borders when they are read back.
        auto visible = [](const std::vector<XPtr<CDataCached>>& list, int32_t i) {
            if (i < 0 || static_cast<size_t>(i) >= list.size()) {
                return false;
            }
            auto* line = dynamic_cast<CLineFmt*>(list[static_cast<size_t>(i)].Get());
            return line && line->style != kPenNone;
        };
        // Separator i lies between rows i and i + 1, so the last one has the number of rows less
        // 2.
        for (int32_t i = m_bodyRows - 2; i >= 0; --i) {
            if (!visible(m_rowSeparators, i)) {
                continue;
            }
            for (int32_t c = 0; c < m_bodyColumns; ++c) {
                int32_t w = 0;
                int32_t h = 0;
                GetSpans(i, c, w, h);
                // Finds the cells that touch the line from above and below. A cell of height 1 in
                // row i ends at the line; one of greater height runs across it and gets no border.
                // Below the line a height of 0 means that the place is covered from above, so no
                // cell begins there.
                int32_t upper = CellAt(i, c) && h == 1 ? i : -1;
                GetSpans(i + 1, c, w, h);
                const bool lower = CellAt(i + 1, c) && h != 0;
                // The place above may be the covered end of a merge, whose items sit in its first
                // row. With rows 0 and 1 merged and separator 1, row 1 has height 0, the walk
                // finds height 2 in row 0, and the bottom border goes to the items there.
                if (lower && upper < 0) {
                    for (int32_t r = i - 1; r >= 0 && CellAt(r, c); --r) {
                        GetSpans(r, c, w, h);
                        if (h != 0) {
                            upper = r;
                            break;
                        }
                    }
                }
                if (upper >= 0) {
                    apply(upper, c, kSideBottom);
                }
                if (lower) {
                    apply(i + 1, c, kSideTop);
                }
            }
        }
        // The same for column separators, with widths in place of heights: separator j lies
        // between the columns j and j + 1, and the walk goes left to the first column of a merge.
        for (int32_t j = m_bodyColumns - 2; j >= 0; --j) {
            if (!visible(m_columnSeparators, j)) {
                continue;
            }
            for (int32_t r = 0; r < m_bodyRows; ++r) {
                int32_t w = 0;
                int32_t h = 0;
                GetSpans(r, j, w, h);
                int32_t left = CellAt(r, j) && w == 1 ? j : -1;
                GetSpans(r, j + 1, w, h);
                const bool right = CellAt(r, j + 1) && w != 0;
                if (right && left < 0) {
                    for (int32_t c = j - 1; c >= 0 && CellAt(r, c); --c) {
                        GetSpans(r, c, w, h);
                        if (w != 0) {
                            left = c;
                            break;
                        }
                    }
                }
                if (left >= 0) {
                    apply(r, left, kSideRight);
                }
                if (right) {
                    apply(r, j + 1, kSideLeft);
                }
            }
        }
    }
    // Also reached when there was nothing to convert, so that a second call cannot draw the
    // borders again.
    ClearSeparators();
}

}  // namespace ywx

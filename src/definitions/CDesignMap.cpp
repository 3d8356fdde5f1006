/*
 * Answers design and position queries from one map of design lists, and manages how those lists
 * come and go with their design. Style queries pass through BoxLevelStyle to the list with id -1
 * and on to its item of the asked kind, while field-format queries read the map directly. New
 * content is built downwards: AddList attaches a list through the factory, then AddDefaultItem
 * prepares a property and hands it to that list. Teardown depends on the factory's recording
 * state, so unComplete has to run while the factory can still be reached.
 */
#include "definitions/CDesignMap.h"

#include "core/CProject.h"
#include "core/XProject.h"
#include "core/XStyleDefaultsSource.h"
#include "definitions/StyleDefaultsRegistry.h"
#include "styles/BoxLayoutInstance.h"
#include "styles/CBoxStyle.h"
#include "styles/CBranchLayout.h"
#include "styles/CL6PosStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CPosLayout.h"
#include "styles/CShadowStyle.h"
#include "styles/CSpacingStyle.h"
#include "styles/IBoxLayoutService.h"
#include "styles/IL6BoxLayout.h"

namespace ywx {

namespace {

// Error recorded when an unnamed design is given a name.
constexpr int32_t kErrorRefused = -4;

// The position-layout fields that make up the state word a design reports.
constexpr uint32_t kStateFields = 0x3E1F8;

}  // namespace

CDesignMap::CDesignMap(CDataUnknown* owner, int32_t id) : CDataTNamed(owner, id) {}

CDesignMap::~CDesignMap()
{
    MapReleaseAll(m_lists);
}

CProject* CDesignMap::GetProject() const
{
    return dynamic_cast<CProject*>(GetDataFactory());
}

bool CDesignMap::IsReplayingSteps() const
{
    // Having no factory counts as replaying, so a design outside one makes nothing by itself
    // either.
    CDataFactory* factory = GetDataFactory();
    return !factory || factory->IsReplaying();
}

CDesignList* CDesignMap::List(int32_t id) const
{
    auto it = m_lists.find(id);
    return it == m_lists.end() ? nullptr : it->second;
}

CDesignList* CDesignMap::AddList(int32_t id)
{
    CDataFactory* factory = GetDataFactory();
    if (!factory) {
        return nullptr;
    }
    // The factory does the attaching, and a list still detached afterwards was refused. The caller
    // gets a borrowed pointer: the local reference ends on return, so the attached list lives by
    // the design's hold on it.
    XPtr<CDesignList> list = CDesignList::Make(this, id);
    factory->AddObject(list.Get());
    return list->IsDetached() ? nullptr : list.Get();
}

CDesignItem* CDesignMap::AddDefaultItem(CDesignList& list, int32_t kind, DesignItemAdjuster adjust)
{
    XPtr<XProperty> property;
    if (!CreateProperty(&property, kind)) {
        return nullptr;
    }
    CDataFactory* factory = GetDataFactory();
    auto* source =
        factory ? dynamic_cast<XStyleDefaultsSource*>(factory->GetOwnerInterface()) : nullptr;
    // A kind whose defaults the project cannot give yet gets no item: an item of it would hold
    // a record that the value cache refuses.
    if (!ApplyStyleDefaults(property.Get(), source)) {
        return nullptr;
    }
    // The adjuster runs after the defaults, so that its changes win, and before AddItem, while the
    // property still belongs to this method alone. The list id lets one adjuster treat the box
    // (-1) and the fields differently.
    if (adjust) {
        adjust(*property, list.GetId(), source);
    }
    return list.AddItem(kind, std::move(property));
}

// ---- Design ----

bool CDesignMap::GetAsPosition(XPtr<XChPosition>& out)
{
    out.ResetObjectPtr();
    // Other designs inherit the position interface too, but do not hand it out; their callers get
    // false and an empty pointer.
    if (GetTypeCode() != kTypeBoxDesign) {
        return false;
    }
    out = XPtr<XChPosition>(static_cast<XChPosition*>(this));
    return true;
}

void CDesignMap::GetDesignLists(XPtr<XIterator>& out)
{
    GetChildList(kTypeDesignList, out);
}

bool CDesignMap::FindDesignList(int32_t id, XPtr<XChDesignList>& out)
{
    if (LookupObjectById(m_lists, id, out)) {
        return true;
    }
    // A lookup can therefore change the design: an id missing from the map may get its list made
    // here. FindObject and FindFieldFormat search the map without making anything.
    CDesignList* made = ListOnDemand(id);
    out = made ? XPtr<XChDesignList>(made) : XPtr<XChDesignList>();
    return made != nullptr;
}

// ---- Position ----

template <class T>
bool CDesignMap::BoxLevelStyle(T& record, int32_t kind)
{
    CDesignList* list = List(kBoxListId);
    CDesignItem* item = list ? list->Item(kind) : nullptr;
    if (!item) {
        // Clearing the mask marks no field of the record as filled, so a missing list and a
        // missing item look the same to the caller.
        record.mask = 0;
        return false;
    }
    return item->GetRecordStyle(record, kind, 0);
}

bool CDesignMap::GetBranchStyle(CBranchLayout& style, bool /*clamped*/)
{
    return BoxLevelStyle(style, kPropBranchStyle);
}

bool CDesignMap::GetBranchSpacing(CSpacingStyle& style, bool /*clamped*/)
{
    return BoxLevelStyle(style, kPropBranchSpacing);
}

bool CDesignMap::GetPositionLayout(CPosLayout& style, bool /*clamped*/)
{
    return BoxLevelStyle(style, kPropPositionLayout);
}

bool CDesignMap::GetBoxStyle(CBoxStyle& style, bool /*clamped*/)
{
    return BoxLevelStyle(style, kPropBoxStyle);
}

bool CDesignMap::GetBoxShadow(CShadowStyle& style, bool /*clamped*/)
{
    return BoxLevelStyle(style, kPropBoxShadow);
}

bool CDesignMap::GetClampedLineStyle(CLineStyle& style)
{
    style.mask = 0;
    return false;
}

bool CDesignMap::GetL6PositionStyle(CL6PosStyle& style, bool /*clamped*/)
{
    return BoxLevelStyle(style, kPropL6PositionStyle);
}

bool CDesignMap::GetBoxLayout(XPtr<ywxl6::ILSBoxLayout>* out, bool /*clamped*/)
{
    // Emptied first, so that a design without a layout style leaves no stale layout behind. A null
    // out is accepted.
    if (out) {
        out->ResetObjectPtr();
    }
    CL6PosStyle style(CL6PosStyle::kMaskBoxLayout);
    if (!GetL6PositionStyle(style, false)) {
        return false;
    }
    CDataFactory* factory = GetDataFactory();
    auto* project = factory ? dynamic_cast<XProject*>(factory->GetOwnerInterface()) : nullptr;
    return MakeBoxLayoutInstance(project, style.boxLayout.Get(), out);
}

uint32_t CDesignMap::GetState(bool /*effective*/)
{
    CPosLayout style(kStateFields);
    // The result is ignored on purpose of a plain answer: without a box-level item, the word is
    // what the new record started with.
    GetPositionLayout(style, false);
    return style.layoutFlags;
}

void CDesignMap::GetFieldFormats(XPtr<XIterator>& out)
{
    // The box-level list is left out because it styles no field: with lists -1, 3 and 7, the
    // iterator gets 3 and 7.
    XPtr<CStdListIterator> list(new CStdListIterator);
    for (const auto& [id, designList] : m_lists) {
        if (id != kBoxListId) {
            list->Add(static_cast<XChField*>(designList));
        }
    }
    list->Reset();
    out = XPtr<XIterator>::Cast(list.Root());
}

bool CDesignMap::FindFieldFormat(int32_t id, XPtr<XChField>* out)
{
    // Searching into a local pointer lets callers pass a null out just to ask whether the list
    // exists. Id -1 is not filtered here, unlike in GetFieldFormats.
    XPtr<XChField> found;
    LookupObjectById(m_lists, id, found);
    const bool ok = !found.IsNull();
    if (out) {
        *out = found;
    }
    return ok;
}

// ---- Data object ----

void CDesignMap::GetDisplayName(QString& out)
{
    out = QStringLiteral("--unnamed object--");
}

bool CDesignMap::GetName(XVariant& out)
{
    out.Clear();
    return false;
}

void CDesignMap::SetName(const XVariant& /*value*/)
{
    SetLastError(kErrorRefused);
}

void CDesignMap::GetObjects(int32_t /*typeCode*/, XPtr<XIterator>& out)
{
    MapGetObjects(m_lists, static_cast<XChBoxDesign*>(this), out);
}

bool CDesignMap::FindObject(int32_t /*typeCode*/, int32_t id, XPtr<CDataUnknown>& out)
{
    return LookupObjectById(m_lists, id, out);
}

bool CDesignMap::Attach()
{
    // Declared before the base call so that it is destroyed after it, once attaching has finished.
    CStructureRecordOnExit record(this);
    return CDataTNamed::Attach();
}

void CDesignMap::unComplete()
{
    CDataFactory* factory = GetDataFactory();
    // Three cases: while recording, the lists are removed through the factory; with recording
    // suspended, just their storage keys go; during a replay, neither happens here.
    if (factory && !factory->IsReplaying() && !factory->IsRecordingSuspended()) {
        // Keeps the design alive while its owner and the factory let go of references to it.
        XPtr<CDataUnknown> pin(this);
        CDataUnknown* owner = GetOwner();
        if (owner && owner->GetTypeCode() == kTypeProject) {
            // The project keeps its designs in a collection that they leave.
            CDataUnknown* pair[2] = {this, nullptr};
            owner->SetProperty(kStructureBefore, pair, GetTypeCode());
        }
        // Removal takes entries out of the map, so the first one is fetched anew on each pass
        // instead of stepping an iterator. Three lists take three passes; if the size stays at
        // three after a pass, the loop ends.
        while (!m_lists.empty()) {
            const size_t before = m_lists.size();
            factory->RemoveObject(m_lists.begin()->second);
            if (m_lists.size() == before) {
                break;  // a list that will not go would otherwise hold the loop
            }
        }
    } else if (factory && !factory->IsReplaying()) {
        // Unrecorded (the project closing), the lists stay with this design and die with it:
        // their storage keys must not outlive them in the project's register.
        for (const auto& [id, list] : m_lists) {
            if (list->GetStorageKey() != kNoStorageKey) {
                factory->UnregisterStorageKey(list);
            }
        }
    }
    // Created after the lists are dealt with, so their removal comes before the design's own step,
    // and before the base call takes the design apart.
    CStructureRecordOnEntry record(this);
    CDataTNamed::unComplete();
}

bool CDesignMap::AttachChild(CDataUnknown* child)
{
    return MapAttachChild(m_lists, child);
}

void CDesignMap::DetachChild(CDataUnknown* child)
{
    MapDetachChild(m_lists, child);
}

void CDesignMap::WriteChildren(XAction& action)
{
    EnumerateObjectMapToVisitor(m_lists, action);
}

bool CDesignMap::MakeOwnChild(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out)
{
    if (typeCode != kTypeDesignList) {
        return false;
    }
    // The list is made with this design as owner but not attached; that is left to the caller,
    // unlike in AddList. For another type code, out stays untouched.
    out = XPtr<CDataUnknown>(CDesignList::Make(this, id).Get());
    return true;
}

}  // namespace ywx

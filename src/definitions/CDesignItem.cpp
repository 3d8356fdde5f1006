/*
 * Carries the reads, changes, undo records and notices of a held style. GetStyle copies values
 * out; SetStyle merges a post into a clone and gives that to the handlers registered for the kind.
 * A change of kind or field mask arrives as a property, has the old state recorded while it still
 * exists, drops the shared records, prepares the kind again and ends in a notice to whatever
 * object shows the item. The changing methods give the item a new style stamp on entry and on
 * exit, and a value kept under an older stamp counts as stale.
 */
#include "definitions/CDesignItem.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <typeinfo>

#include "core/CDataFactory.h"
#include "core/XRefMapper.h"
#include "core/XStyleDefaultsSource.h"
#include "definitions/CClampingItem.h"
#include "definitions/DesignItemKinds.h"
#include "definitions/StyleDefaultsRegistry.h"
#include "model/CChart.h"
#include "styles/CDesignItemStyle.h"
#include "styles/CSpacingStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace ywx {

namespace {

// The kinds whose styles have names; only these belong in an item the project owns.
constexpr int32_t kNamedStyleKinds[] = {16, 17, 18, 2, 3, 4, 5, 0, 1, 6, 55};

// Error recorded when an operation is refused.
constexpr int32_t kErrorRefused = -4;

// Who learns of a changed item, and what.
enum EItemNotice : uint32_t {
    kNoticeItem = 4,
    kNoticeChartFieldList = 0x800000,
    kNoticeChartSubChartFormat = 0x4000,
    kNoticeChartSpacing = 0x1000000,
    kNoticeChartBoxLevel = 0x100,
    kNoticeChartOtherDesign = 0x8000,
    kNoticeRestriction = 0x2000000,
    kNoticeRestrictionAfter = 0x2000,
    // Shares its bit with kNoticeRestrictionAfter. The receiver tells them apart: this one goes to
    // the project, the other to a chart.
    kNoticeDrawingDefaults = 0x2000,
    kNoticeFieldCtgDefaults = 0x1000,
};

// Ids of the two project-level default maps and of the box-level list of a design.
constexpr int32_t kDrawingDefaultsId = -36;
constexpr int32_t kFieldCtgDefaultsId = -48;
constexpr int32_t kBoxListId = -1;

constexpr int32_t kRecordIds[CDesignItem::kRecordCount] = {
    kItemPropFirstRecord, kItemPropSecondRecord, kItemPropThirdRecord};

// No owner chain of a real project is this long; the bound keeps a damaged one finite.
constexpr int kMaxOwnerSteps = 1 << 16;

// Every chart of every hierarchy of the project's first scenario hears that its restrictions
// changed.
void NotifyFirstScenarioCharts(CDataFactory& factory)
{
    CDataUnknown* project = factory.GetRootObject();
    XPtr<XIterator> scenarios;
    if (project) {
        project->GetObjects(kTypeScenario, &scenarios);
    }
    XPtr<XObj> first;
    // Only the first scenario the iterator gives is used; with no project or no scenario nobody is
    // told.
    if (!scenarios || !scenarios->Next(first) || !first || !first->AsDataObject()) {
        return;
    }
    XPtr<XIterator> hierarchies;
    first->AsDataObject()->GetObjects(kTypeHierarchy, &hierarchies);
    for (const XPtr<XObj>& hierarchy : ItemsOf(hierarchies.Get())) {
        XPtr<XIterator> charts;
        if (hierarchy->AsDataObject()) {
            hierarchy->AsDataObject()->GetObjects(kTypeChart, &charts);
        }
        for (const XPtr<XObj>& chart : ItemsOf(charts.Get())) {
            factory.NotifyChanged(chart->AsDataObject(), kNoticeRestriction);
            factory.NotifyChanged(chart->AsDataObject(), kNoticeRestrictionAfter);
        }
    }
}

CDataUnknown* FindOwnerOfType(CDataUnknown* object, int32_t typeCode)
{
    // The search begins with the object itself, so an object of the wanted type is its own answer.
    // Null comes back when the chain ends or after 65536 steps.
    for (int steps = 0; object && steps < kMaxOwnerSteps; ++steps) {
        if (object->GetTypeCode() == typeCode) {
            return object;
        }
        object = object->GetOwner();
    }
    return nullptr;
}

int32_t ReadInt(const void* value)
{
    // Null reads as 0, and 0 is also a kind in kNamedStyleKinds. Callers therefore test the
    // pointer first where a missing value must not count as one.
    return value ? *static_cast<const int32_t*>(value) : 0;
}

// The undo writer of an item: every property a kind writes becomes the old value of that
// property.
class CUndoAction final : public XAction {
public:
    explicit CUndoAction(CDesignItem& item) : m_item(item) {}
    void OnProperty(int32_t propertyId, const void* value, int32_t length) override
    {
        if (propertyId == kEndOfProperties) {
            return;
        }
        if (CDataFactory* factory = m_item.GetDataFactory()) {
            factory->RecordValueBefore(&m_item, propertyId, value, length);
        }
    }

private:
    CDesignItem& m_item;
};

// Runs the function when the scope ends.
template <class F>
struct SAtScopeEnd {
    F function;
    ~SAtScopeEnd() { function(); }
};
// Not every compiler deduces an aggregate's arguments from its members.
template <class F>
SAtScopeEnd(F) -> SAtScopeEnd<F>;

// Style stamps of all items come from one counter, so that no two items, nor an item and one
// made later at the same address, ever share a stamp.
uint64_t NextStyleStamp()
{
    static std::atomic<uint64_t> counter{0};
    // The first stamp is 1, so the 0 of an empty SGroupDistancePost matches no item. Relaxed order
    // is enough because only uniqueness counts, not what other memory a thread sees.
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The last post that gave a branch spacing item its group distance alone, and what the item held
// after it. Every box of a read gives its chart's design item the distance the item holds
// already; while the item is untouched since and the value cache still answers the item's
// record for the style it holds, such a post changes nothing, and is left out: the item's
// stamp then stays, and with it what its readers kept under it.
struct SGroupDistancePost {
    const CDesignItem* item = nullptr;
    uint64_t stamp = 0;
    uint64_t distanceBits = 0;
    const CDataCached* record = nullptr;  // compared, and followed only while the item holds it
    XPtr<XProperty> held;                 // the item's style after the post, every field given
};
// One entry per thread needs no lock. The entry may outlive its item, since the item pointer is
// only compared and never followed.
thread_local SGroupDistancePost t_lastGroupDistance;

uint64_t DistanceBits(double distance)
{
    // Bits are compared instead of values so that only an exact repeat counts: 0.0 and -0.0 differ
    // here, though == calls them equal.
    uint64_t bits = 0;
    std::memcpy(&bits, &distance, sizeof bits);
    return bits;
}

}  // namespace

XPtr<CDesignItem> CDesignItem::Make(CDataUnknown* owner, int32_t id)
{
    return XPtr<CDesignItem>(new CDesignItem(owner, id));
}

CDesignItem::CDesignItem(CDataUnknown* owner, int32_t id)
    : CDataTNamed(owner, id), m_styleStamp(NextStyleStamp())
{
}

void CDesignItem::TouchStyle() const
{
    // Readers touch the stamp too, and a large chart's boxes are measured on several threads.
    std::atomic_ref<uint64_t>(m_styleStamp).store(NextStyleStamp(), std::memory_order_relaxed);
}

int32_t CDesignItem::Kind() const
{
    // The kind is read from the held property and stored nowhere else, so the two cannot disagree;
    // to change the kind is to replace the property.
    return m_held ? m_held->GetPropId() : kNoKind;
}

void CDesignItem::ReleaseRecords()
{
    // A reader may come in while the change is half done and keep what it sees under this first
    // new stamp. The touch at scope end retires that stamp too, whichever way the method returns.
    // The other changing methods follow the same pattern.
    TouchStyle();
    SAtScopeEnd touchAgain{[this] { TouchStyle(); }};
    for (XPtr<CDataCached>& record : m_records) {
        record.ResetObjectPtr();
    }
}

XStyleDefaultsSource* CDesignItem::DefaultsSource() const
{
    CDataFactory* factory = GetDataFactory();
    return factory ? dynamic_cast<XStyleDefaultsSource*>(factory->GetOwnerInterface()) : nullptr;
}

CDataUnknown* CDesignItem::DesignMap() const
{
    CDataUnknown* list = GetOwner();
    return list ? list->GetOwner() : nullptr;
}

bool CDesignItem::KeepsGivenFieldsOnly()
{
    CDataUnknown* list = GetOwner();
    // False only for a plain item in a design list. SetFieldMask then ignores the mask it is given
    // and sets every field of the kind.
    return !list || list->GetTypeCode() != kTypeDesignList || GetTypeCode() == kTypeEasyDesign;
}

bool CDesignItem::GetDesignItemStyle(CDesignItemStyle& style)
{
    // An empty mask asks for both fields. On return the mask names the fields that were filled in.
    const uint32_t wanted = style.mask ? style.mask : CDesignItemStyle::kAllFieldsMask;
    style.mask = 0;
    if (wanted & CDesignItemStyle::kMaskPropKind) {
        style.propKind = Kind();
        style.mask |= CDesignItemStyle::kMaskPropKind;
    }
    if (wanted & CDesignItemStyle::kMaskPropFields) {
        style.propFields = m_held ? static_cast<int32_t>(m_held->GetMask()) : 0;
        style.mask |= CDesignItemStyle::kMaskPropFields;
    }
    return true;
}

bool CDesignItem::GetStyle(XProperty& property, uint8_t /*flag*/)
{
    const uint32_t wanted = property.GetMask() ? property.GetMask() : ~0U;
    property.ClearFieldMask(~0U);
    property.SetMask(0);
    // This record is answered before the test for a held style, so an item without one still
    // reports kind -1 and field mask 0.
    if (property.GetPropId() == kPropDesignItemStyle) {
        auto* typed = dynamic_cast<XPropT<CDesignItemStyle>*>(&property);
        if (!typed) {
            return false;
        }
        CDesignItemStyle& record = typed->GetRecord();
        record.mask = wanted & CDesignItemStyle::kAllFieldsMask;
        GetDesignItemStyle(record);
        property.OrFieldMask(CDesignItemStyle::kAllFieldsMask);
        return true;
    }
    if (!m_held || m_held->GetPropId() != property.GetPropId()) {
        return false;
    }
    // Merge fills the fields that the target's mask leaves open. With all 0xF, held 0x5 and wanted
    // 0x6, the target starts at 0x9, takes fields 0x2 and 0x4, and ends with mask 0x4: the value
    // of 0x2 is copied although it is not marked as set. The held mask is widened to all only for
    // the merge and must be put back before returning, or unset fields would read as set from then
    // on.
    const uint32_t all = m_held->GetAllFieldsMask();
    const uint32_t held = m_held->GetMask();
    m_held->SetMask(all);
    property.SetMask(all & ~wanted);
    property.Merge(m_held.Get(), 0);
    property.SetMask(wanted & held);
    CDataUnknown* map = DesignMap();
    // Inside a box design every field is reported in the field mask; elsewhere only those the item
    // has set.
    property.OrFieldMask(map && map->GetTypeCode() == kTypeBoxDesign ? all : held);
    m_held->SetMask(held);
    return true;
}

void CDesignItem::SetStyle(XProperty& property)
{
    // A post that gives a branch spacing item its group distance alone; only the item class
    // itself is known to take a repeat as no change.
    const CSpacingStyle* distance =
        m_held && property.GetPropId() == kPropBranchSpacing &&
                typeid(*this) == typeid(CDesignItem) && m_held->GetPropId() == kPropBranchSpacing &&
                (m_held->GetMask() & property.GetMask() & m_held->GetMarkedMask()) ==
                    CSpacingStyle::kMaskGrpDistance
            ? RecordOf<CSpacingStyle>(&property)
            : nullptr;
    SGroupDistancePost& last = t_lastGroupDistance;
    CDataFactory* factory = GetDataFactory();
    CDataCached* record = m_records[0].Get();
    // Each test is needed before a post may be dropped: the stamp shows that nobody touched the
    // style since, the bits that the distance is the same, and the two factory calls that the
    // item's record is still the one the cache answers. On this way out neither the stamp nor the
    // kind's handler is touched.
    if (distance && factory && record && last.item == this && last.stamp == StyleStamp() &&
        last.record == record && last.distanceBits == DistanceBits(distance->grpDistance) &&
        factory->FindCachedRecord(kTypeSpacingFmt, record->GetId()) == record &&
        factory->InternValueOver(last.held.Get(), kTypeSpacingFmt, record) == record) {
        // The post would give the item the distance and the record it holds.
        return;
    }
    // The change runs inside a lambda so that its closing touch is over before the stamp is
    // remembered below. With that touch at the end of SetStyle itself, the remembered stamp would
    // be outdated at once and no repeat would ever be recognised.
    const auto apply = [this, &property] {
        TouchStyle();
        SAtScopeEnd touchAgain{[this] { TouchStyle(); }};
        if (property.GetPropId() == kPropDesignItemStyle) {
            auto* typed = dynamic_cast<XPropT<CDesignItemStyle>*>(&property);
            if (!typed) {
                return;
            }
            const CDesignItemStyle& record = typed->GetRecord();
            if ((record.mask & CDesignItemStyle::kMaskPropKind) && record.propKind != Kind()) {
                CDataUnknown* owner = GetOwner();
                if (owner && owner->GetTypeCode() == kTypeProject &&
                    std::find(std::begin(kNamedStyleKinds), std::end(kNamedStyleKinds),
                              record.propKind) == std::end(kNamedStyleKinds)) {
                    SetLastError(kErrorRefused);
                }
                SetProperty(kItemPropKind, &record.propKind, 0);
            }
            // The kind is handled before the fields, so when a post carries both, the mask is cut
            // to the fields of the property the new kind has prepared. An item left without a
            // style ignores the mask.
            if ((record.mask & CDesignItemStyle::kMaskPropFields) && m_held) {
                const int32_t fields =
                    record.propFields & static_cast<int32_t>(m_held->GetAllFieldsMask());
                SetProperty(kItemPropFieldMask, &fields, 0);
            }
            return;
        }
        if (!m_held || m_held->GetPropId() != property.GetPropId()) {
            return;
        }
        const uint32_t all = m_held->GetAllFieldsMask();
        // A field is taken only if the item has it set, the post gives it and the held property
        // marks it. Held 0x7, posted 0xC and marked 0xF admit 0x4 alone. A post cannot switch on a
        // field; that takes a change of the field mask first. When nothing is admitted the handler
        // is not called.
        const uint32_t admitted = m_held->GetMask() & property.GetMask() & m_held->GetMarkedMask();
        if (admitted == 0) {
            return;
        }
        XPtr<XProperty> clone;
        if (!m_held->Clone(&clone) || !clone) {
            return;
        }
        clone->SetMask(all & ~admitted);
        clone->Merge(&property, 0);
        // Every field goes to the kind: those not admitted hold the item's own values.
        clone->SetMask(all);
        if (const DesignItemKindHandlers* handlers = FindDesignItemKindHandlers(Kind())) {
            if (handlers->ApplyStyle) {
                handlers->ApplyStyle(*this, *clone);
            }
        }
    };
    apply();
    // Cleared after every post that gets this far, so an entry is left only by a post that passes
    // the tests below.
    last = {};
    const CSpacingStyle* given = distance ? RecordOf<CSpacingStyle>(m_held.Get()) : nullptr;
    // The handler decides what is stored, so the held style is read again. The post is remembered
    // only if exactly this distance arrived and the item has a record to compare later.
    if (given && DistanceBits(given->grpDistance) == DistanceBits(distance->grpDistance) &&
        m_records[0]) {
        XPtr<XProperty> held;
        if (m_held->Clone(&held) && held) {
            held->SetMask(held->GetAllFieldsMask());
            last = {this, StyleStamp(), DistanceBits(distance->grpDistance), m_records[0].Get(),
                    held};
        }
    }
}

int32_t CDesignItem::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    TouchStyle();
    SAtScopeEnd touchAgain{[this] { TouchStyle(); }};
    switch (propertyId) {
        case kItemPropKind:
            if (value) {
                SetKind(ReadInt(value));
            }
            return 0;
        // A mask has no meaning without a style: it is dropped while the item holds none, and
        // SetFieldMask relies on m_held being set.
        case kItemPropFieldMask:
            if (value && m_held) {
                SetFieldMask(static_cast<uint32_t>(ReadInt(value)));
            }
            return 0;
        case kPropIdName:
        case kPropIdStorageNumber:
            return CDataTNamed::SetPropertyById(propertyId, value, extra);
        default:
            break;
    }
    if (!m_held) {
        return 0;
    }
    const int32_t kind = Kind();
    const DesignItemKindHandlers* handlers = FindDesignItemKindHandlers(kind);
    if (!handlers || !handlers->SetKindProperty) {
        return 0;
    }
    // A handler answers non-zero when it changed something, and only then is a notice sent. The 0
    // returned afterwards hides that answer from the caller, as the notice has already gone out.
    if (handlers->SetKindProperty(*this, propertyId, value, extra) != 0) {
        NotifyDesignItemChanged(kind);
    }
    return 0;
}

void CDesignItem::RecordAll()
{
    CDataFactory* factory = GetDataFactory();
    if (!factory || !m_held) {
        return;
    }
    CUndoAction action(*this);
    if (const DesignItemKindHandlers* handlers = FindDesignItemKindHandlers(Kind())) {
        if (handlers->WriteKindProperties) {
            handlers->WriteKindProperties(*this, action);
        }
    }
    // Empty slots are recorded as well, unlike in WriteReferences, so that a slot which was empty
    // can become empty again.
    for (int i = 0; i < kRecordCount; ++i) {
        factory->RecordReferenceBefore(this, kRecordIds[i],
                                       m_records[static_cast<size_t>(i)].Get());
    }
}

void CDesignItem::SetKind(int32_t kind)
{
    TouchStyle();
    SAtScopeEnd touchAgain{[this] { TouchStyle(); }};
    const int32_t old = Kind();
    if (kind == old) {
        return;
    }
    CDataFactory* factory = GetDataFactory();
    // A kind other than kNoKind means that m_held is set, so its mask can be read below. All of
    // this must happen before m_held is reset, because RecordAll reads the old values from it.
    if (old != kNoKind && factory) {
        RecordAll();
        const int32_t mask = static_cast<int32_t>(m_held->GetMask());
        factory->RecordValueBefore(this, kItemPropFieldMask, &mask, 0);
    }
    if (factory) {
        // The kind is recorded after the values that depend on it. An undo that runs backwards
        // then restores the kind first, which it must, because SetPropertyById drops masks and
        // kind properties while no style is held.
        factory->RecordValueChange(this, kItemPropKind, &old, &kind, 0, 0);
    }
    m_held.ResetObjectPtr();
    ReleaseRecords();
    if (kind != kNoKind) {
        PrepareDesignItemKind(*this, kind);
    }
    // When the item loses its style the old kind is reported, because the choice of notice depends
    // on the kind that was shown.
    NotifyDesignItemChanged(kind != kNoKind ? kind : old);
}

void CDesignItem::SetFieldMask(uint32_t value)
{
    TouchStyle();
    SAtScopeEnd touchAgain{[this] { TouchStyle(); }};
    const uint32_t all = m_held->GetAllFieldsMask();
    // With all 0xF and a value of 0x13, an item that keeps given fields only gets 0x3: bits the
    // kind does not have fall away. Any other item gets 0xF.
    uint32_t wanted = all;
    if (KeepsGivenFieldsOnly()) {
        wanted &= value;
    }
    const uint32_t old = m_held->GetMask();
    if (wanted == old) {
        return;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        RecordAll();
        const auto oldValue = static_cast<int32_t>(old);
        const auto newValue = static_cast<int32_t>(wanted);
        factory->RecordValueChange(this, kItemPropFieldMask, &oldValue, &newValue, 0, 0);
    }
    // The fields that become set take their defaults; the others keep their values.
    m_held->SetMask(all & (~wanted | old));
    XPtr<XProperty> defaults;
    if (CreateProperty(&defaults, m_held->GetPropId())) {
        ApplyStyleDefaults(defaults.Get(), DefaultsSource());
        m_held->Merge(defaults.Get(), 0);
    }
    const int32_t kind = Kind();
    // The records stand for the values before the change, so they go before the kind is prepared
    // again. The preparation sees the wide mask left by the merge; the wanted mask is set only
    // afterwards, on whatever property the item then holds.
    ReleaseRecords();
    PrepareDesignItemKind(*this, kind);
    if (m_held) {
        m_held->SetMask(wanted);
    }
    NotifyDesignItemChanged(kind);
}

void CDesignItem::ReinitialiseFromKind()
{
    TouchStyle();
    SAtScopeEnd touchAgain{[this] { TouchStyle(); }};
    if (m_held) {
        PrepareDesignItemKind(*this, Kind());
    }
}

void CDesignItem::NotifyDesignItemChanged(int32_t kind)
{
    CDataFactory* factory = GetDataFactory();
    if (!factory) {
        return;
    }
    CDataUnknown* map = DesignMap();
    CDataUnknown* list = GetOwner();
    // The cases are tried in order and the first that fits decides: an item under a chart, then a
    // restriction of the project, an item the project owns, and last the maps. An item that fits
    // none of them sends nothing.
    if (CChart* chart = FindOwningChart(this)) {
        CDataUnknown* restriction = FindOwningClampingItem(this);
        if (!restriction) {
            uint32_t notice = kNoticeChartOtherDesign;
            // The finer notices need a design map directly under the chart. There a list other
            // than kBoxListId gives the field list notice whatever the kind: branch spacing sends
            // 0x1000000 from the box list but 0x800000 from a list with id 5.
            if (map && map->GetTypeCode() == kTypeDesignMap &&
                map->GetOwner() == static_cast<CDataUnknown*>(chart)) {
                if (list && list->GetId() != kBoxListId) {
                    notice = kNoticeChartFieldList;
                } else if (kind == kPropSubChartStyle) {
                    notice = kNoticeChartSubChartFormat;
                } else if (kind == kPropBranchSpacing) {
                    notice = kNoticeChartSpacing;
                } else {
                    notice = kNoticeChartBoxLevel;
                }
            }
            factory->NotifyChanged(chart, notice);
            return;
        }
        // A restriction held by a kTypeClamping object sends no notice from here; with any other
        // owner the chart gets both restriction notices, in this order.
        CDataUnknown* set = restriction->GetOwner();
        if (!set || set->GetTypeCode() != kTypeClamping) {
            factory->NotifyChanged(chart, kNoticeRestriction);
            factory->NotifyChanged(chart, kNoticeRestrictionAfter);
        }
        return;
    }
    // A restriction of the whole project reaches the charts of the first scenario.
    if (CDataUnknown* rule = FindOwningClampingItem(this); rule && AppliesToProject(rule)) {
        NotifyFirstScenarioCharts(*factory);
        return;
    }
    CDataUnknown* owner = GetOwner();
    if (owner && owner->GetTypeCode() == kTypeProject) {
        factory->NotifyChanged(this, kNoticeItem);
        return;
    }
    if (!map) {
        return;
    }
    CDataUnknown* mapOwner = map->GetOwner();
    const bool underProject = mapOwner && mapOwner->GetTypeCode() == kTypeProject;
    // Of the design maps under the project only the two with default ids are reported, and the
    // project receives the notice. A box design is told itself.
    if (map->GetTypeCode() == kTypeDesignMap && underProject &&
        map->GetId() == kDrawingDefaultsId) {
        factory->NotifyChanged(mapOwner, kNoticeDrawingDefaults);
    } else if (map->GetTypeCode() == kTypeDesignMap && underProject &&
               map->GetId() == kFieldCtgDefaultsId) {
        factory->NotifyChanged(mapOwner, kNoticeFieldCtgDefaults);
    } else if (map->GetTypeCode() == kTypeBoxDesign) {
        factory->NotifyChanged(map, kNoticeItem);
    }
}

bool CDesignItem::Attach()
{
    TouchStyle();
    SAtScopeEnd touchAgain{[this] { TouchStyle(); }};
    CStructureRecordOnExit record(this);
    return CDataTNamed::Attach();
}

void CDesignItem::unComplete()
{
    TouchStyle();
    SAtScopeEnd touchAgain{[this] { TouchStyle(); }};
    CDataFactory* factory = GetDataFactory();
    // Without a factory the item counts as replaying, so the project is not asked to change its
    // collection.
    const bool replaying = !factory || factory->IsReplaying() || factory->IsRecordingSuspended();
    CDataUnknown* owner = GetOwner();
    // This comes before the base class takes the item apart, while the item still has its owner.
    if (!replaying && owner && owner->GetTypeCode() == kTypeProject) {
        // The project keeps the items it owns in a collection that they leave.
        CDataUnknown* pair[2] = {this, nullptr};
        owner->SetProperty(kStructureBefore, pair, GetTypeCode());
    }
    CStructureRecordOnEntry record(this);
    CDataTNamed::unComplete();
}

void CDesignItem::RemapReferences(XRefMapper& mapper)
{
    TouchStyle();
    SAtScopeEnd touchAgain{[this] { TouchStyle(); }};
    // The references walked here must match those of WriteReferences: the records first, then what
    // the kind's handlers hold. A reference added to one of the two belongs in the other as well.
    for (XPtr<CDataCached>& record : m_records) {
        if (!record) {
            continue;
        }
        XPtr<CDataUnknown> mapped = mapper.MapObject(record.Get());
        record = XPtr<CDataCached>::Cast(mapped.Root());
    }
    RemapDesignItemKindReferences(*this, mapper);
}

void CDesignItem::WriteReferences(XAction& action)
{
    for (const XPtr<CDataCached>& record : m_records) {
        if (record) {
            action.OnReference(record.Get());
        }
    }
    WriteDesignItemKindReferences(*this, action);
    CDataTNamed::WriteReferences(action);
}

void CDesignItem::WriteProperties(XAction& action)
{
    if (m_held) {
        const int32_t kind = Kind();
        const auto mask = static_cast<int32_t>(m_held->GetMask());
        // The order matters on reading: SetPropertyById ignores a mask and kind properties until
        // the kind has given the item a style.
        action.OnProperty(kItemPropKind, &kind, 0);
        action.OnProperty(kItemPropFieldMask, &mask, 0);
        if (const DesignItemKindHandlers* handlers = FindDesignItemKindHandlers(kind)) {
            if (handlers->WriteKindProperties) {
                handlers->WriteKindProperties(*this, action);
            }
        }
    }
    CDataTNamed::WriteProperties(action);
}

CChart* FindOwningChart(CDataUnknown* object, XPtr<CDataUnknown>* out)
{
    auto* chart = dynamic_cast<CChart*>(FindOwnerOfType(object, kTypeChart));
    // The out pointer is overwritten in either case, so it is empty when no chart was found.
    if (out) {
        *out = XPtr<CDataUnknown>(chart);
    }
    return chart;
}

CDataUnknown* FindOwningClampingItem(CDataUnknown* object, XPtr<CDataUnknown>* out)
{
    CDataUnknown* item = FindOwnerOfType(object, kTypeClampingItem);
    if (out) {
        *out = XPtr<CDataUnknown>(item);
    }
    return item;
}

bool IsNotSingleChar(const QString& text, QChar ch)
{
    // The length is tested first, which keeps at(0) away from an empty text; an empty text answers
    // true.
    return text.size() != 1 || text.at(0) != ch;
}

}  // namespace ywx

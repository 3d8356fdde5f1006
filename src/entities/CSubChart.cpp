/*
 * Implements one page of a chart: a sub-chart that owns its sub-titles and one root position, and
 * may hang from an anchor, a box elsewhere in the chart whose branch continues here. Changes
 * arrive by property id; the link property takes or frees the anchor, which files the sub-chart
 * under the anchor's id and builds or removes mirror positions below the root. Attach makes the
 * children and unComplete takes them down, both leaving that out during a replay. Styles come from
 * the sub-chart's own records or, in the chart-wide project mode, from the chart's shared design.
 * Drawings and auxiliary lines are looked up in a per-thread listing that lasts until the model's
 * change stamp moves.
 */
#include "entities/CSubChart.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/CProject.h"
#include "core/ChangeStamp.h"
#include "core/StructureValues.h"
#include "core/XProjectMode.h"
#include "core/XRefMapper.h"
#include "definitions/CDesignItem.h"
#include "definitions/XChBoxDesign.h"
#include "entities/CSubTitle.h"
#include "entities/XChDrawing.h"
#include "entities/XChScenario.h"
#include "model/CChart.h"
#include "model/CHierarchy.h"
#include "model/CPosition.h"
#include "model/CPropCopier.h"
#include "model/CRecord.h"
#include "model/ModelSupport.h"
#include "model/XChHierarchy.h"
#include "styles/CAuxLineStyle.h"
#include "styles/CBoxStyle.h"
#include "styles/CDrawingStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CSubChartStyle.h"
#include "styles/PropertyFields.h"
#include "styles/XPropT.h"

namespace ywx {

// The case-folded names of one project's registered sub-charts, shared by its sub-charts, so
// that a new one finds its default name without looking at every other one.
class CSubChartNames {
public:
    // Names are counted, not just held, because two sub-charts may bear the same one: after two
    // adds of "Plan" and one Remove the count is 1 and the name is still taken. m_firstFree need
    // not move here, since NextDefault steps over taken numbers.
    void Add(const QString& name) { ++m_counts[name.toCaseFolded()]; }
    // The caller passes the name that was added, not the current one, so a rename must hand in the
    // former text. A name that was not added is ignored.
    void Remove(const QString& name)
    {
        const QString folded = name.toCaseFolded();
        auto it = m_counts.find(folded);
        if (it == m_counts.end()) {
            return;
        }
        if (--it->second == 0) {
            m_counts.erase(it);
            // A freed default name is offered again first.
            const int number = DefaultNumber(folded);
            // With m_firstFree at 5, freeing "Sub-chart2" moves it back to 2, while freeing
            // "Sub-chart7" leaves it at 5, because the search would reach 7 anyway.
            if (number > 0 && number < m_firstFree) {
                m_firstFree = number;
            }
        }
    }
    // The base text followed by the smallest number that makes a name no sub-chart has.
    QString NextDefault()
    {
        // With "Sub-chart1" and "Sub-chart2" taken and m_firstFree at 1, the loop tries 1 and 2
        // and returns "Sub-chart3". It ends because the map holds a finite number of names.
        for (int number = m_firstFree;; ++number) {
            QString candidate = Base() + QString::number(number);
            if (m_counts.find(candidate.toCaseFolded()) == m_counts.end()) {
                // The mark stays on the number offered, not on the one after it: the name isn't
                // taken until Add is called, so a second call before that offers the same name
                // again.
                m_firstFree = number;
                return candidate;
            }
        }
    }

    // The project's names for a factory: shared while any of its sub-charts lives.
    static std::shared_ptr<CSubChartNames> For(CDataFactory* factory)
    {
        // The lock guards the map below; calls on the names object that is returned run outside
        // it.
        static std::mutex lock;
        // Weak pointers keep this map from prolonging the life of the names: the sub-charts hold
        // the shared ones, and the names go with the last of them.
        static std::unordered_map<CDataFactory*, std::weak_ptr<CSubChartNames>> byFactory;
        std::lock_guard guard(lock);
        auto found = byFactory.find(factory);
        if (found != byFactory.end()) {
            if (auto names = found->second.lock()) {
                return names;
            }
        }
        // Entries of factories without living sub-charts are dropped whenever a new one is made,
        // so the map doesn't grow with each project opened. A new factory at a former one's
        // address finds an expired entry and gets fresh names.
        std::erase_if(byFactory, [](const auto& entry) { return entry.second.expired(); });
        auto names = std::make_shared<CSubChartNames>();
        byFactory[factory] = names;
        return names;
    }

private:
    static const QString& Base()
    {
        static const QString base = QStringLiteral("Sub-chart");
        return base;
    }
    // n when the folded name is the base text followed by n, else 0.
    static int DefaultNumber(const QString& folded)
    {
        static const QString base = Base().toCaseFolded();
        if (!folded.startsWith(base)) {
            return 0;
        }
        // The view points into the caller's string, so nothing is copied; it is empty when the
        // name is just the base text, and toInt then fails and gives 0.
        const QStringView digits = QStringView(folded).mid(base.size());
        bool ok = false;
        const int number = digits.toInt(&ok);
        // Turning the number back into text accepts just the spelling NextDefault makes:
        // "Sub-chart7" gives 7, but "Sub-chart07" gives 0, because "7" differs from "07".
        return ok && number > 0 && QString::number(number) == digits ? number : 0;
    }

    // Maps a folded name to the number of registered sub-charts bearing it. An entry is erased
    // when its count reaches 0, so being in the map means being taken.
    std::unordered_map<QString, int> m_counts;
    // Every default number below it is taken.
    int m_firstFree = 1;
};

namespace {

// GetPropIds hands out a pointer to this array, so it has to outlive the call.
constexpr int32_t kPropIds[] = {kPropSubChartStyle, kPropBranchStyle, kPropBranchSpacing,
                                kPropLineStyle,     kPropLineShadow,  kPropBoxStyle,
                                kPropBoxShadow};
// The looks a new sub-chart copies from the sub-chart its anchor stands on, in FindAndLinkAnchor.
constexpr int32_t kCopiedKinds[] = {kPropSubChartStyle, kPropBoxStyle, kPropBoxShadow};
// The box style fields kept in m_boxFormat, the background being in a record of its own. GetStyle
// and SetStyle use this same mask, so a field is read from the record it was written to.
constexpr uint32_t kBoxFormatFields = 0x3D;
constexpr uint32_t kShadowFields = 0x3F;
// The fields each sub-chart keeps for itself: the two centring bits in m_flags and the pair in
// m_offset. The other fields of this style are read from the chart's design.
constexpr uint32_t kOwnSubChartFields = CSubChartStyle::kMaskCenterHorizontally |
                                        CSubChartStyle::kMaskCenterVertically |
                                        CSubChartStyle::kMaskSubChartPair;
// The fields SetStyle passes on to the chart's design, so that a change made on one sub-chart
// holds for the whole chart. They don't overlap the sub-chart's own handling of m_flags and
// m_offset.
constexpr uint32_t kSharedSubChartFields = 0x1FF00;
[[maybe_unused]] constexpr uint32_t kFlagsMirrored = 0x3;
// The high byte is set, which a plain RGB COLORREF leaves at zero, so an ordinary colour doesn't
// compare equal to it.
constexpr COLORREF kNoFillColour = 0xFF000000;
constexpr COLORREF kWhite = 0xFFFFFF;
// Link kind of a co-manager group node, whose anchors mirror the owner's children.
constexpr int32_t kCoGroupLinkKind = kLinkCoBox;
// Position state bits a sub-chart reads.
constexpr uint32_t kStateMirror = kStateTwin;
constexpr uint32_t kStateCoPositions = kStateCombined;
// The root's look that a live link takes from the anchor's owner.
constexpr int32_t kRootLineProperties[] = {kPosPropSpacing, kPosPropStartArrow, kPosPropEndArrow,
                                           kPosPropLineFmt, kPosPropLineShadow};
// The two connector values BuildMirrors copies from the owner's connectors to those of the root.
constexpr int32_t kConnectorPropMode = 84;
constexpr int32_t kConnectorPropLine = 100;
// BuildMirrors gives this assistant arrangement to the root whatever the anchor's link kind; the
// branch arrangement below is used for a co-manager group, and 0 otherwise.
constexpr int32_t kRootArrangement = 53;
constexpr int32_t kRootBranchCoGroup = 20;

// Takes the 32-bit values of the properties an object writes for the ids asked.
class CPropertyCapture final : public XAction {
public:
    explicit CPropertyCapture(std::initializer_list<int32_t> ids) : m_ids(ids) {}
    // Four bytes are copied whatever length is announced, so the ids asked for must be those of
    // values at least 32 bits wide. A null value is skipped, and a property written twice keeps
    // the later value. The copy by memcpy makes no demand on the alignment of the source.
    void OnProperty(int32_t propertyId, const void* value, int32_t /*length*/) override
    {
        if (value && std::find(m_ids.begin(), m_ids.end(), propertyId) != m_ids.end()) {
            int32_t word = 0;
            std::memcpy(&word, value, sizeof(word));
            m_values[propertyId] = word;
        }
    }
    // Leaves out untouched when the property was not written, so a caller can set a default first.
    bool Get(int32_t propertyId, int32_t& out) const
    {
        auto it = m_values.find(propertyId);
        if (it == m_values.end()) {
            return false;
        }
        out = it->second;
        return true;
    }

private:
    std::vector<int32_t> m_ids;
    std::map<int32_t, int32_t> m_values;
};

// An object that isn't a CDataHolded writes nothing; the capture then stays empty and its Get
// returns false for the ids asked.
void Capture(CDataUnknown* object, CPropertyCapture& capture)
{
    if (auto* holded = dynamic_cast<CDataHolded*>(object)) {
        holded->WriteProperties(capture);
    }
}

// An empty reference is written as id 0. On reading, an id that names no record makes SetRecord
// fall back to the design's record.
int32_t RecordId(const XPtr<CDataUnknown>& record)
{
    return record ? record->GetId() : 0;
}

// Null gives null, and both the type code and the C++ type must be those of a position.
// AsXPosition below goes by the interface alone, so it also accepts other objects that offer it.
CPosition* AsPosition(CDataUnknown* object)
{
    return object && object->GetTypeCode() == kTypePosition ? dynamic_cast<CPosition*>(object)
                                                            : nullptr;
}

XChPosition* AsXPosition(CDataUnknown* object)
{
    return dynamic_cast<XChPosition*>(object);
}

// The root of the list's first element when it is the sub-chart, else null.
bool HeadsList(const std::vector<CDataUnknown*>& list, const CDataUnknown* subChart)
{
    // Compares addresses; an empty list gives false, and the callers then use the sub-chart's own
    // root.
    return !list.empty() && list.front() == subChart;
}

// No items give an iterator without entries, not a null one. A caller that must report "none" as
// null has to test for it before, as GetAuxLines does.
XPtr<XIterator> ListIterator(std::vector<XPtr<CDataUnknown>>& items)
{
    XPtr<CStdListIterator> list(new CStdListIterator);
    for (const XPtr<CDataUnknown>& item : items) {
        list->Add(static_cast<XObj*>(item.Get()));
    }
    list->Reset();
    return XPtr<XIterator>::Cast(list.Root());
}

// Acts when the style carries a background and that background is "none"; a style without the
// background field is left as it is. The value is rebuilt from scratch, so nothing of the former
// background is left in it.
void ResetToWhite(CBoxStyle& style)
{
    if ((style.mask & CBoxStyle::kMaskBackground) &&
        style.background.kind == CBackgroundValue::kNone) {
        style.background = CBackgroundValue();
        style.background.kind = CBackgroundValue::kSimpleColor;
        style.background.color = kWhite;
    }
}

// The owning sub-chart of a position, as a data object.
CDataUnknown* OwningSubChartOf(XObj* position)
{
    auto* typed = dynamic_cast<XChPosition*>(position);
    return typed ? typed->GetSubChartObject() : nullptr;
}

// The sub-chart whose page shows a box: the one on which the branch of its nearest owner
// continues, else the sub-chart at the top of its owners. A box below a branch continued on a
// sub-chart is stored under the box that starts the branch, in the part above.
CDataUnknown* ShowingSubChartOf(CDataUnknown* box)
{
    CPosition* position = AsPosition(box);
    if (!position) {
        return OwningSubChartOf(box);
    }
    // A damaged file could make the owners a ring: each is looked at once.
    std::unordered_set<const CPosition*> seen;
    // The walk starts at the owner, not at the box: a box whose own branch continues elsewhere
    // still shows on the page above. With A owning B and A's branch continued on a sub-chart, B
    // gives that sub-chart, while A is judged by its own owners.
    for (CPosition* up = position->GetOwnerPosition(); up && seen.insert(up).second;
         up = up->GetOwnerPosition()) {
        if ((up->StoredState() & kStateBranchOnSubChart) == 0) {
            continue;
        }
        // The nearest owner with the bit decides. If its sub-chart can't be had, the search
        // doesn't go further up but falls back to the sub-chart at the top of the owners.
        XPtr<XObj> continued;
        XChPosition* typed = static_cast<detail::CPositionChAdaptor*>(up);
        if (typed->GetBranchSubChartSpanning(&continued, nullptr) && continued) {
            return continued->AsDataObject();
        }
        break;
    }
    return OwningSubChartOf(box);
}

// The drawings and auxiliary lines of one chart sorted by the sub-chart they belong to, made
// in one pass over the chart and kept until the project changes.
struct SChartListing {
    // Chart and stamp together are the key of the listing. The pointers in it are not owned, so it
    // may be used just as long as ListingFor finds both unchanged.
    CDataUnknown* chart = nullptr;
    uint64_t stamp = 0;
    bool drawingsBuilt = false;
    bool linesBuilt = false;
    std::unordered_map<CDataUnknown*, std::vector<CDataUnknown*>> drawings;
    std::unordered_map<CDataUnknown*, std::vector<CDataUnknown*>> lines;
};

SChartListing& ListingFor(CChart* chart)
{
    // Each thread keeps one listing, so asking about two charts in turn builds it anew each time.
    // The reference returned is to this same object, whose content a later call for another chart
    // replaces.
    thread_local SChartListing listing;
    const uint64_t stamp = GetModelChangeStamp();
    if (listing.chart != chart || listing.stamp != stamp) {
        // Replacing the whole object clears both built flags along with the maps, so neither half
        // can outlive the stamp it was made for.
        listing = SChartListing();
        listing.chart = chart;
        listing.stamp = stamp;
    }
    return listing;
}

void BuildDrawingListing(CChart* chart, SChartListing& listing)
{
    // Set even if the chart turns out to have no drawings, so that an empty result is kept as well
    // and the chart isn't walked again for the same stamp.
    listing.drawingsBuilt = true;
    XPtr<XIterator> all;
    chart->GetObjects(kTypeDrawing, all);
    XPtr<XObj> item;
    while (all && all->Next(item)) {
        CDataUnknown* drawing = item ? item->AsDataObject() : nullptr;
        item.ResetObjectPtr();
        if (!drawing) {
            continue;
        }
        XPropAuto<CPropT<CDrawingStyle, kPropDrawingStyle>> style(CDrawingStyle::kMaskAnchor);
        // Just the anchor field was asked for; a drawing that doesn't report one belongs to no
        // sub-chart and stays out of the listing.
        if (!drawing->GetStyle(style, 0) || !(style.mask & CDrawingStyle::kMaskAnchor)) {
            continue;
        }
        CDataUnknown* subChart = nullptr;
        XObj* anchor = style.anchor.Get();
        // In the first case the anchor object itself is the candidate, in the second it is the
        // sub-chart that owns the anchor position. Other anchor kinds leave the candidate null,
        // and the drawing is not listed.
        if (style.anchorKind == CDrawingStyle::kAnchorClass256) {
            subChart = anchor ? anchor->AsDataObject() : nullptr;
        } else if (style.anchorKind == CDrawingStyle::kAnchorPosition) {
            subChart = OwningSubChartOf(anchor);
        }
        // The first case takes the anchor as it comes, so the type code is what keeps objects of
        // other types from becoming keys.
        if (subChart && subChart->GetTypeCode() == kTypeSubChart) {
            listing.drawings[subChart].push_back(drawing);
        }
    }
}

// The sub-charts on which some position of the record shows.
void SubChartsOfRecord(XObj* record, std::vector<CDataUnknown*>& out)
{
    // Emptied first because the caller uses the same vectors for one line after the other;
    // something that isn't a CRecord then gives an empty list, not the previous line's.
    out.clear();
    auto* typed = dynamic_cast<CRecord*>(record);
    if (!typed) {
        return;
    }
    for (XChPosition* position : typed->Positions()) {
        CDataUnknown* subChart = position ? position->GetSubChartObject() : nullptr;
        // A record may have several positions on one sub-chart, but the sub-chart is listed once.
        // BuildLineListing relies on this to avoid listing a line twice.
        if (subChart && std::find(out.begin(), out.end(), subChart) == out.end()) {
            out.push_back(subChart);
        }
    }
}

void BuildLineListing(CChart* chart, SChartListing& listing)
{
    listing.linesBuilt = true;
    XPtr<XIterator> all;
    chart->GetAuxLines(all);
    XPtr<XObj> item;
    std::vector<CDataUnknown*> first;
    std::vector<CDataUnknown*> second;
    while (all && all->Next(item)) {
        CDataUnknown* line = item ? item->AsDataObject() : nullptr;
        item.ResetObjectPtr();
        if (!line) {
            continue;
        }
        constexpr uint32_t kEnds =
            CAuxLineStyle::kMaskPositionOne | CAuxLineStyle::kMaskPositionTwo;
        XPropAuto<CPropT<CAuxLineStyle, kPropAuxLineStyle>> style(kEnds);
        // Both ends are needed: a line with one end missing can't be placed on a sub-chart.
        if (!line->GetStyle(style, 0) || !style.positionOne || !style.positionTwo) {
            continue;
        }
        SubChartsOfRecord(style.positionOne.Get(), first);
        SubChartsOfRecord(style.positionTwo.Get(), second);
        // A line belongs to the sub-charts on which both its records show. With the first record
        // on A and B and the second on B and C, the line is listed for B alone.
        for (CDataUnknown* subChart : first) {
            if (std::find(second.begin(), second.end(), subChart) != second.end()) {
                listing.lines[subChart].push_back(line);
            }
        }
    }
}

}  // namespace

// ---- Helpers shared with the sub-titles ----

CDataUnknown* SubChartDesignEntry(CDataUnknown* object, int32_t key, XPtr<XObj>& hold)
{
    // Cleared before the first test, so that a failure leaves hold empty as well as returning
    // null.
    hold.ResetObjectPtr();
    XPtr<CDataUnknown> chart;
    if (!FindOwningChart(object, &chart) || !chart) {
        return nullptr;
    }
    XPtr<CDataUnknown> design;
    if (!chart->FindObject(kTypeDesignMap, CChart::kSubChartDesignId, &design) || !design) {
        return nullptr;
    }
    auto typed = XPtr<XChBoxDesign>::Cast(design.Root());
    XPtr<XChDesignList> list;
    if (!typed || !typed->FindDesignList(key, list) || !list) {
        return nullptr;
    }
    // The pointer returned is borrowed: it is hold that keeps the entry alive, so the caller must
    // keep hold for as long as it uses the result.
    hold = XPtr<XObj>(list.Root());
    return hold->AsDataObject();
}

// Goes from the key to its design list and from there to the item for one property kind. As with
// the entry, the result is null on failure and otherwise borrowed from hold, which the caller has
// to keep in scope.
CDesignItem* SubChartDesignItem(CDataUnknown* object, int32_t key, int32_t kind, XPtr<XObj>& hold)
{
    XPtr<XObj> entry;
    SubChartDesignEntry(object, key, entry);
    auto list = XPtr<XChDesignList>::Cast(entry.Get());
    XPtr<XChDesignItem> item;
    hold.ResetObjectPtr();
    if (!list || !list->FindItem(kind, item) || !item) {
        return nullptr;
    }
    hold = XPtr<XObj>(item.Root());
    return dynamic_cast<CDesignItem*>(item.Get());
}

// The mode belongs to the project and is reached through the factory's owner, so sub-charts of one
// factory share it. Without an object, factory or such an owner it counts as 0.
int32_t ProjectModeOf(const CDataUnknown* object)
{
    CDataFactory* factory = object ? object->GetDataFactory() : nullptr;
    auto* mode = factory ? dynamic_cast<XProjectMode*>(factory->GetOwnerInterface()) : nullptr;
    return mode ? mode->GetProjectMode() : 0;
}

// Returns what the project's own setter returns, or 0 without a project; SetStyle keeps that
// result as the former mode and sets it again afterwards. Since the mode is shared, a caller that
// changes it for one step must put it back.
int32_t SetProjectModeOf(const CDataUnknown* object, int32_t value)
{
    CDataFactory* factory = object ? object->GetDataFactory() : nullptr;
    auto* mode = factory ? dynamic_cast<XProjectMode*>(factory->GetOwnerInterface()) : nullptr;
    return mode ? mode->SetProjectMode(value) : 0;
}

// ---- Construction ----

bool CSubChart::Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CSubChart(owner, id));
    return true;
}

// Gives the storage number and a share in the project's names. The name isn't registered here but
// in Attach, so an object that is created and dropped takes no name.
CSubChart::CSubChart(CDataUnknown* owner, int32_t id) : CDataTNamed(owner, id)
{
    CDataFactory* factory = GetDataFactory();
    // Without a factory m_names stays null, which is why its later uses test it first.
    if (!factory) {
        return;
    }
    m_storageNumber = factory->NextSerialNumber();
    m_names = CSubChartNames::For(factory);
    if (factory->IsRecordingSuspended()) {
        // The base class setter is called directly: the name is not registered yet, so there is
        // nothing to note in m_names, and no one needs to be notified of an object still being
        // built.
        const QString name = m_names->NextDefault();
        CDataTNamed::SetPropertyById(kPropIdName, name.utf16(), static_cast<int32_t>(name.size()));
    }
}

CSubChart::~CSubChart()
{
    // A sub-chart that never left its project properly still gives its name back.
    if (m_names && m_named) {
        m_names->Remove(Name());
    }
}

// The type fills the upper 32 bits and the storage number the lower ones. The number is made
// unsigned first, because a negative one would otherwise spread its sign over the type: type 2
// with number -1 gives 0x00000002FFFFFFFF.
int64_t CSubChart::GetStorageKey()
{
    return static_cast<int64_t>(
        (static_cast<uint64_t>(static_cast<uint32_t>(kStorageKeyType)) << 32) |
        static_cast<uint32_t>(m_storageNumber));
}

void CSubChart::ChangeKey(int32_t key)
{
    ChangeStorageKey(key, &m_storageNumber);
}

// Finds the nearest chart among the owners. It is null while the sub-chart isn't below a chart, so
// callers test the result.
CChart* CSubChart::GetOwningChart() const
{
    for (CDataUnknown* up = GetOwner(); up; up = up->GetOwner()) {
        if (up->GetTypeCode() == kTypeChart) {
            return dynamic_cast<CChart*>(up);
        }
    }
    return nullptr;
}

CDataUnknown* CSubChart::GetOwningProject() const
{
    CDataFactory* factory = GetDataFactory();
    return factory ? factory->GetRootObject() : nullptr;
}

CPosition* CSubChart::Root() const
{
    return AsPosition(m_root.Get());
}

// ---- Properties ----

int32_t CSubChart::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    // The cases for the sub-chart's own properties notify by themselves and return 0. Other ids go
    // to the base class, whose returned change bits are passed on to NotifyChanged.
    switch (propertyId) {
        case kSubChartPropCurrent:
            // Being current is not stored in the sub-chart: the project is told to link to it
            // instead, and the value passed is not looked at, which is why WriteProperties can
            // write a null one.
            if (CDataUnknown* project = GetOwningProject(); project && project != this) {
                project->SetPropertyById(kStructureLinkObject, static_cast<CDataUnknown*>(this),
                                         kTypeSubChart);
            }
            return 0;
        case kSubChartPropShadow:
            return SetRecord(propertyId, m_shadow, kTypeShadow, value);
        case kSubChartPropBackground:
            return SetRecord(propertyId, m_background, kTypeBckFmt, value);
        case kSubChartPropBoxFormat:
            return SetRecord(propertyId, m_boxFormat, kTypeBoxFmt, value);
        case kSubChartPropFlags:
            return value ? SetFlagsProperty(*static_cast<const int32_t*>(value)) : 0;
        case kSubChartPropOffset: {
            // A pair of doubles; a shorter value (a damaged file) is no offset.
            if (!value || (extra != 0 && extra < kPairCount)) {
                return 0;
            }
            // An extra of 0 announces no length and is taken for a full pair, so such a caller
            // must pass two doubles.
            const auto* pair = static_cast<const double*>(value);
            return SetOffsetProperty(CPairD{pair[0], pair[1]}, true);
        }
        case kSubChartPropLink:
            // Here value is the object itself, not a pointer to an id. An extra of 0 links and
            // another value unlinks.
            SetLinkProperty(static_cast<CDataUnknown*>(const_cast<void*>(value)), extra);
            return 0;
        default: {
            // Taken before the base class overwrites it, because the names can only be corrected
            // with the former text.
            const QString before = Name();
            const int32_t changed = CDataTNamed::SetPropertyById(propertyId, value, extra);
            if (propertyId == kPropIdName && before != Name()) {
                NoteName(before);
            }
            if (changed) {
                ywx::NotifyChanged(this, static_cast<uint32_t>(changed));
            }
            return changed;
        }
    }
}

// Does nothing before Attach has registered the sub-chart; otherwise the new name would be counted
// here and again in Attach.
void CSubChart::NoteName(const QString& before)
{
    if (m_names && m_named) {
        m_names->Remove(before);
        m_names->Add(Name());
    }
}

// Takes an id, looks up the record it names and swaps the reference, with an undo entry and a
// notice if the record is another one. A null value is treated like an id that isn't found.
int32_t CSubChart::SetRecord(int32_t propertyId, XPtr<CDataUnknown>& member, int32_t typeCode,
                             const void* value)
{
    XPtr<CDataUnknown> record;
    if (value) {
        FindObjectTyped(typeCode, *static_cast<const int32_t*>(value), record);
    }
    if (!record) {
        // An id that names no record (a damaged file) takes the record the sub-chart starts
        // with, so that no writer meets an empty reference.
        XPtr<XObj> hold;
        // Background and box format sit in one design item for the box style, as record 0 and
        // record 1; the shadow is record 0 of its own item. TakeDesignLook reads them by the same
        // numbers.
        const int32_t kind = propertyId == kSubChartPropShadow ? kPropBoxShadow : kPropBoxStyle;
        const int index = propertyId == kSubChartPropBoxFormat ? 1 : 0;
        if (CDesignItem* item = SubChartDesignItem(this, kSubChartLookKey, kind, hold)) {
            record = XPtr<CDataUnknown>(item->Record(index).Get());
        }
    }
    // Records are compared by address, so setting the one already held leaves no undo entry and
    // sends no notice.
    if (record.Get() != member.Get()) {
        if (CDataFactory* factory = GetDataFactory()) {
            // Must come before the move below, which empties record and replaces the former
            // member; the entry needs both.
            factory->RecordReferenceChange(this, propertyId, member.Get(), record.Get());
        }
        member = std::move(record);
        ywx::NotifyChanged(this, kChangedSubChartLook);
    }
    return 0;
}

int32_t CSubChart::SetFlagsProperty(int32_t value)
{
    if (value == m_flags) {
        return 0;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        // Recorded while m_flags still holds the former value, as its address is what is passed.
        // The lengths are 0 for this plain 32-bit value, while the offset passes kPairCount.
        factory->RecordValueChange(this, kSubChartPropFlags, &m_flags, &value, 0, 0);
    }
    m_flags = value;
    ywx::NotifyChanged(this, kChangedSubChartLook);
    return 0;
}

// An unchanged pair is neither recorded nor announced. With report false the change is still
// recorded for undo, but no notice goes out.
int32_t CSubChart::SetOffsetProperty(const CPairD& offset, bool report)
{
    if (offset.first == m_offset.first && offset.second == m_offset.second) {
        return 0;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, kSubChartPropOffset, &m_offset, &offset, kPairCount,
                                   kPairCount);
    }
    m_offset = offset;
    if (report) {
        ywx::NotifyChanged(this, kChangedSubChartLook);
    }
    return 0;
}

// For a caller that wants the offset stored without the notice that the property route sends.
void CSubChart::SetOffset(const CPairD& offset)
{
    SetOffsetProperty(offset, false);
}

// ---- Linking ----

void CSubChart::SetLinkProperty(CDataUnknown* object, int32_t extra)
{
    if (!object) {
        return;
    }
    if (object->GetTypeCode() != kTypePosition) {
        // An object that isn't a position is no anchor for this sub-chart; the link is meant for
        // the positions in its tree and is handed on to them.
        ForwardLink(object, extra);
        return;
    }
    if (extra == 0) {
        // Only a box of this chart that shows a record anchors a sub-chart, and the chart's main
        // and spare sub-charts keep their ids: a damaged file could otherwise file this one
        // under the chart's own id or among the spares.
        CChart* chart = GetOwningChart();
        const int32_t target = object->GetId();
        auto* position = AsXPosition(object);
        if (!chart || !position || position->GetChartObject() != chart ||
            target == CChart::kSpareSubChartId || target == chart->GetId() ||
            GetId() == CChart::kSpareSubChartId || GetId() == chart->GetId()) {
            return;
        }
        // A second link replaces the first: the former anchor is let go properly first.
        if (m_anchor) {
            // Unlink also removes the mirrors of the former anchor, so that BuildMirrors starts
            // from a root without them.
            Unlink(m_anchor.Get());
        }
        Link(object);
    } else if (m_anchor) {
        // The position passed isn't compared with the anchor: whichever anchor is held is let go.
        Unlink(m_anchor.Get());
    }
}

// Ties the sub-chart to its anchor in a fixed order: the anchor and its state bit, then the id,
// then the mirrors, and the notices last, so that those who are told find the finished state.
void CSubChart::Link(CDataUnknown* position)
{
    XPtr<CDataUnknown> hold(position);
    if (CDataFactory* factory = GetDataFactory()) {
        // Link calls RecordLinkCleared and Unlink calls RecordLinkSet, each the opposite of what
        // it does itself; keep the pair that way when changing either.
        factory->RecordLinkCleared(this, position);
    }
    m_anchor = hold;
    if (XChPosition* anchor = AsXPosition(position)) {
        // This bit is what ShowingSubChartOf and ContinuingEntry test to learn that a branch goes
        // on elsewhere, so it has to follow m_anchor.
        anchor->SetStoredStateBits(kStateBranchOnSubChart, true);
    }
    // A linked sub-chart bears its anchor's id. When the two already agree, taking it out of the
    // chart and back in is spared.
    if (position->GetId() != GetId()) {
        Rekey(position->GetId());
    }
    // Just a live change creates the mirrors, as with the children in Attach.
    if (!IsReplayingAny(this)) {
        BuildMirrors();
    }
    NotifyLink(position);
}

// Undoes Link in the reverse sense: the mirrors go while the anchor is still known, then the bit
// and the reference. The id stays the one taken from the anchor.
void CSubChart::Unlink(CDataUnknown* position)
{
    // Callers pass m_anchor.Get(), and m_anchor is emptied below; this reference keeps the
    // position alive until the notices are sent.
    XPtr<CDataUnknown> hold(position);
    XPtr<CDataUnknown> self(this);
    if (!IsReplayingAny(this)) {
        RemoveMirrors();
    }
    if (XChPosition* anchor = AsXPosition(position)) {
        anchor->SetStoredStateBits(kStateBranchOnSubChart, false);
    }
    m_anchor.ResetObjectPtr();
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordLinkSet(this, position);
    }
    NotifyLink(position);
}

void CSubChart::Rekey(int32_t id)
{
    // The chart files its sub-charts by id: it lets this one go and takes it back under the
    // anchor's id, the way an object moves to another owner. Without the attach-begun bit the
    // owner's letting go detaches nothing below the sub-chart.
    CDataUnknown* owner = GetOwner();
    // Without an owner nothing files the sub-chart by id, so the id can simply be changed.
    if (!owner) {
        SetObjectId(id);
        return;
    }
    // The chart's reference may be the last one, and DetachChild gives it up; the pin keeps the
    // object alive until the chart has taken it back.
    XPtr<CDataUnknown> pin(this);
    SetLifeBits(kStateAttachBegun, false);
    owner->DetachChild(this);
    SetObjectId(id);
    // The life bits are back in the state of an attached object before the chart takes the
    // sub-chart again, now under the new id.
    SetLifeBits(kStateDetached, false);
    SetLifeBits(kStateAttachBegun, true);
    owner->AttachChild(this);
}

// Tells the position, its twin if it has one, and the chart, whose list of sub-charts is affected.
void CSubChart::NotifyLink(CDataUnknown* position)
{
    ywx::NotifyChanged(position, kChangedAnchor);
    if (XChPosition* typed = AsXPosition(position)) {
        if (XChPosition* partner = typed->GetTwinLink()) {
            ywx::NotifyChanged(partner->AsDataObject(), kChangedAnchor);
        }
    }
    if (CChart* chart = GetOwningChart()) {
        ywx::NotifyChanged(chart, kChangedChartSubCharts);
    }
}

void CSubChart::ForwardLink(CDataUnknown* object, int32_t extra)
{
    // Keeps the object alive through the whole round, since a position may drop its reference to
    // it while handling the property.
    XPtr<CDataUnknown> hold(object);
    ForEachOwnPosition([&](CDataUnknown& position) {
        position.SetPropertyById(kSubChartPropLink, object, extra);
    });
}

// Gives the root the line look of the anchor's owner, then adds below the root one mirror for each
// position that continues here, with that position's id. An anchor without an owner still gets its
// mirrors, but there is no look to take over.
void CSubChart::BuildMirrors()
{
    CPosition* root = Root();
    CPosition* anchor = AsPosition(m_anchor.Get());
    CDataFactory* factory = GetDataFactory();
    CPosition* owner = anchor ? anchor->GetOwnerPosition() : nullptr;
    if (!root || !anchor || !factory) {
        return;
    }
    if (owner) {
        // The root's connecting lines look like those of the anchor's owner.
        CPropertyCapture look({kPosPropSpacing, kPosPropStartArrow, kPosPropEndArrow,
                               kPosPropLineFmt, kPosPropLineShadow});
        Capture(owner, look);
        CPropertyCapture ownerLook({kPosPropSpacing});
        if (CPosition* above = owner->GetOwnerPosition()) {
            Capture(above, ownerLook);
        }
        for (int32_t propertyId : kRootLineProperties) {
            int32_t id = 0;
            // A spacing of 0, or none written, is replaced by that of the position above the
            // owner: with 0 at the owner and 12 above it, the root gets 12. If that one has none
            // either, the root keeps its own, as it does for other properties that were not
            // written.
            if (!look.Get(propertyId, id) || (propertyId == kPosPropSpacing && id == 0)) {
                if (propertyId != kPosPropSpacing || !ownerLook.Get(propertyId, id)) {
                    continue;
                }
            }
            root->SetProperty(propertyId, &id, 0);
        }
        XPtr<XIterator> connectors;
        owner->GetObjects(kTypeConnector, connectors);
        XPtr<XObj> item;
        while (connectors && connectors->Next(item)) {
            CDataUnknown* connector = item ? item->AsDataObject() : nullptr;
            item.ResetObjectPtr();
            XPtr<CDataUnknown> mirrored;
            // Connectors are paired by id; one the root doesn't have is skipped, not created.
            if (!connector || !root->FindObject(kTypeConnector, connector->GetId(), &mirrored) ||
                !mirrored) {
                continue;
            }
            CPropertyCapture values({kConnectorPropMode, kConnectorPropLine});
            Capture(connector, values);
            for (int32_t propertyId : {kConnectorPropMode, kConnectorPropLine}) {
                int32_t value = 0;
                if (values.Get(propertyId, value)) {
                    mirrored->SetProperty(propertyId, &value, 0);
                }
            }
        }
    }
    // For a co-manager group the mirrors stand for the owner's children and not for the anchor,
    // which changes both the branch arrangement and the ids gathered below.
    const bool coGroup = anchor->GetLinkKind() == kCoGroupLinkKind;
    const int32_t arrangement = kRootArrangement;
    const int32_t branch = coGroup ? kRootBranchCoGroup : 0;
    root->SetProperty(kPosPropAssistantArrangement, &arrangement, 0);
    root->SetProperty(kPosPropBranchArrangement, &branch, 0);

    std::vector<int32_t> ids;
    if (coGroup && owner) {
        CPosition* firstSlot = owner->AssistantGroupChild();
        bool first = true;
        for (CPosition* child : owner->Children()) {
            // The assistant group child is left out when it stands first among the children. With
            // children 10, 11 and 12 and 10 being that child, the ids are 11 and 12; if it isn't
            // in front, none is left out.
            if (!(first && child == firstSlot)) {
                ids.push_back(child->GetId());
            }
            first = false;
        }
    } else {
        // The anchor comes first and its combined partners follow: anchor 7 combined with 8 and 9
        // gives 7, 8 and 9.
        ids.push_back(anchor->GetId());
        if (anchor->StoredState() & kStateCoPositions) {
            XPtr<XIterator> partners;
            anchor->GetCombinedPartners(&partners);
            XPtr<XObj> item;
            while (partners && partners->Next(item)) {
                if (auto* partner = dynamic_cast<XChPosition*>(item.Get())) {
                    ids.push_back(partner->GetId());
                }
                item.ResetObjectPtr();
            }
        }
    }
    for (int32_t id : ids) {
        XPtr<CDataUnknown> mirror;
        // A mirror that can't be made is passed over, so the others are still added.
        if (!CPosition::Creator(root, id, mirror) || !mirror) {
            continue;
        }
        if (XChPosition* typed = AsXPosition(mirror.Get())) {
            // Set before AddObject, so that the position joins the tree already marked as a
            // mirror.
            typed->SetStoredStateBits(kStateMirror, true);
        }
        factory->AddObject(mirror.Get());
    }
}

// Empties the root through the factory: first its children, then its co-box child, which is asked
// for separately. The root itself stays.
void CSubChart::RemoveMirrors()
{
    CDataFactory* factory = GetDataFactory();
    if (!factory) {
        return;
    }
    // The root is fetched anew on each round, because a removal may change it or its children.
    for (CPosition* root = Root(); root && !root->Children().empty(); root = Root()) {
        const size_t before = root->Children().size();
        XPtr<CDataUnknown> child(*root->Children().begin());
        factory->RemoveObject(child.Get());
        if (Root() && Root()->Children().size() == before) {
            break;  // a child that will not go would otherwise hold the loop
        }
    }
    while (CPosition* root = Root()) {
        XPtr<CDataUnknown> coBox(root->CoBoxChild());
        if (!coBox) {
            break;
        }
        factory->RemoveObject(coBox.Get());
        if (Root() && Root()->CoBoxChild() == coBox.Get()) {
            break;
        }
    }
}

// ---- Joining and leaving ----

void CSubChart::TakeDesignLook()
{
    // The members are set directly and not through SetRecord, so no reference change is recorded
    // and no notice is sent while the sub-chart is still joining. A missing design item leaves its
    // members as they are.
    XPtr<XObj> hold;
    if (CDesignItem* item = SubChartDesignItem(this, kSubChartLookKey, kPropBoxStyle, hold)) {
        m_background = XPtr<CDataUnknown>(item->Record(0).Get());
        m_boxFormat = XPtr<CDataUnknown>(item->Record(1).Get());
        auto* style = RecordOf<CBoxStyle>(item->Held());
        // True for a design style that carries a background and no other field, with that
        // background set to none. Such a style is then applied to the sub-chart itself.
        if (style && style->mask == CBoxStyle::kMaskBackground &&
            style->background.kind == CBackgroundValue::kNone &&
            style->background.color == kNoFillColour) {
            const bool chartWide = IsChartWide();
            // In the chart-wide mode SetStyle would write to the design and to the other
            // sub-charts as well. With the mode at 0 it reaches this one alone; the mode is put
            // back right after.
            if (chartWide) {
                SetProjectModeOf(this, 0);
            }
            CDataUnknown::SetStyle(item->Held());
            if (chartWide) {
                SetProjectModeOf(this, kModeChartWideLooks);
            }
        }
    }
    if (CDesignItem* item = SubChartDesignItem(this, kSubChartLookKey, kPropBoxShadow, hold)) {
        m_shadow = XPtr<CDataUnknown>(item->Record(0).Get());
    }
}

// For a live change it makes the sub-titles and the root before the base class attaches, then
// registers the name and looks for an anchor. If the base class refuses, it returns false before
// the name is counted.
bool CSubChart::Attach()
{
    // Declared first, so that its destructor runs after the steps below, on the early return too.
    // unComplete uses the counterpart that acts on entry.
    CStructureRecordOnExit record(this);
    CDataFactory* factory = GetDataFactory();
    const bool live = factory && !IsReplayingAny(this);
    if (live) {
        // Bit 0 is the horizontal centring and bit 1 the vertical one, so a new sub-chart is
        // centred across the page but not down it.
        m_flags = 1;
        TakeDesignLook();
        for (int32_t titleId = 0; titleId < kSubTitleCount; ++titleId) {
            XPtr<CDataUnknown> title;
            factory->CreateFromRegistry(this, kTypeSubTitle, titleId, title);
            if (title) {
                factory->AddObject(title.Get());
            }
        }
        XPtr<CDataUnknown> root;
        // The root always gets this id; AttachChild turns down a position with another one.
        factory->CreateFromRegistry(this, kTypePosition, CChart::kSpareSubChartId, root);
        if (root) {
            factory->AddObject(root.Get());
        }
    }
    if (!CDataTNamed::Attach()) {
        return false;
    }
    // The flag keeps one sub-chart from being counted twice, which a single Remove could not undo.
    if (m_names && !m_named) {
        m_names->Add(Name());
        m_named = true;
    }
    CChart* chart = GetOwningChart();
    // The spare sub-chart is neither linked nor announced to the project. The chart's main one,
    // which bears the chart's id, is announced but gets no anchor.
    if (live && GetId() != CChart::kSpareSubChartId) {
        if (chart && GetId() != chart->GetId()) {
            FindAndLinkAnchor();
        }
        if (CDataUnknown* project = GetOwningProject(); project && project != this) {
            project->OnObjectCreated(this);
        }
    }
    return true;
}

// Reads the sub-chart's own id as that of a record and takes the first position of the record
// standing in this chart as the anchor. Without one it stays unlinked.
void CSubChart::FindAndLinkAnchor()
{
    CChart* chart = GetOwningChart();
    CHierarchy* hierarchy = FindOwningHierarchy(this);
    XPtr<XIterator> positions;
    if (!chart || !hierarchy || !hierarchy->GetRecordPositions(GetId(), positions)) {
        return;
    }
    XPtr<CDataUnknown> anchor;
    XPtr<XObj> item;
    while (positions && positions->Next(item)) {
        auto* position = dynamic_cast<XChPosition*>(item.Get());
        if (position && position->GetChartObject() == chart) {
            anchor = XPtr<CDataUnknown>(position->AsDataObject());
            break;
        }
        item.ResetObjectPtr();
    }
    if (!anchor) {
        return;
    }
    // The look is copied before the link is made, from the sub-chart that owns the anchor. That
    // may not be this one, which would be copied onto itself.
    if (CDataUnknown* parent = OwningSubChartOf(anchor.Get()); parent && parent != this) {
        XPtr<IXPropSelector> kinds =
            CreateIntersectSelector(static_cast<int>(std::size(kCopiedKinds)), kCopiedKinds);
        XPtr<CPropCopier> copier(new CPropCopier(kinds.Get(), nullptr));
        copier->Copy(this, parent, nullptr);
        for (int32_t titleId = 0; titleId < kSubTitleCount; ++titleId) {
            XPtr<CDataUnknown> from;
            XPtr<CDataUnknown> to;
            // Sub-titles are matched by their number and copied when both exist; those of this
            // sub-chart were made earlier in Attach.
            if (parent->FindObject(kTypeSubTitle, titleId, &from) && from &&
                FindObject(kTypeSubTitle, titleId, &to) && to) {
                XPtr<CPropCopier> all(new CPropCopier(nullptr, nullptr));
                all->Copy(to.Get(), from.Get(), nullptr);
            }
        }
    }
    // Goes through the property so that the checks of SetLinkProperty apply here too; it may still
    // turn the anchor down.
    SetPropertyById(kSubChartPropLink, anchor.Get(), 0);
}

// Takes the sub-chart apart in a live change: drawings, the project's notice, the anchor, then
// root and sub-titles. In a replay these steps are left out, and just the name and the base class
// are dealt with.
void CSubChart::unComplete()
{
    XPtr<CDataUnknown> self(this);
    CDataFactory* factory = GetDataFactory();
    const bool live = factory && !IsReplayingAny(this);
    if (live) {
        while (DrawingCount() > 0) {
            const size_t before = DrawingCount();
            XChDrawing* drawing = FirstDrawing();
            factory->RemoveObject(drawing ? drawing->AsDataObject() : nullptr);
            if (DrawingCount() == before) {
                break;  // a drawing that will not go would otherwise hold the loop
            }
        }
        if (GetId() != CChart::kSpareSubChartId) {
            if (CDataUnknown* project = GetOwningProject(); project && project != this) {
                project->OnObjectDeleted(this);
            }
        }
        // Unlinking has to come before the root is removed, since RemoveMirrors finds the mirrors
        // through it.
        while (m_anchor) {
            SetPropertyById(kSubChartPropLink, m_anchor.Get(), 1);
        }
    }
    {
        // The block closes this record once the children are gone, before the name is given back
        // and the base class finishes.
        CStructureRecordOnEntry record(this);
        if (live) {
            while (m_root) {
                XPtr<CDataUnknown> root = m_root;
                factory->RemoveObject(root.Get());
                // If the root is still the same after the removal, the factory did not remove it,
                // and the loop would not end.
                if (m_root == root) {
                    break;
                }
            }
            while (!m_subTitles.empty()) {
                // A copy of the reference, because removing the title erases the map entry it was
                // read from.
                XPtr<CDataUnknown> title = m_subTitles.begin()->second;
                factory->RemoveObject(title.Get());
                if (!m_subTitles.empty() && m_subTitles.begin()->second == title) {
                    break;
                }
            }
        }
    }
    // Clearing the flag keeps the destructor from giving the name back a second time, which could
    // take it from another sub-chart with the same name.
    if (m_names && m_named) {
        m_names->Remove(Name());
        m_named = false;
    }
    CDataTNamed::unComplete();
}

bool CSubChart::AttachChild(CDataUnknown* child)
{
    if (!child) {
        return false;
    }
    switch (child->GetTypeCode()) {
        case kTypeSubTitle:
            // A second sub-title with an id already present is refused, and the first one stays.
            return m_subTitles.emplace(child->GetId(), XPtr<CDataUnknown>(child)).second;
        case kTypePosition:
            // There is room for one root, and it must bear the reserved id; a second one is
            // refused, not swapped in.
            if (child->GetId() != CChart::kSpareSubChartId || m_root) {
                return false;
            }
            m_root = XPtr<CDataUnknown>(child);
            return true;
        default:
            return false;
    }
}

void CSubChart::DetachChild(CDataUnknown* child)
{
    if (!child) {
        return;
    }
    if (child->GetTypeCode() == kTypeSubTitle) {
        auto it = m_subTitles.find(child->GetId());
        // The address is checked as well as the id, so detaching a title that was refused earlier
        // doesn't remove the one holding its id.
        if (it != m_subTitles.end() && it->second.Get() == child) {
            XPtr<CDataUnknown> hold = std::move(it->second);
            m_subTitles.erase(it);
        }
        return;
    }
    if (child == m_root.Get()) {
        // The reference is moved out before Detach runs, so that code called from there finds no
        // root any more, while hold keeps the object alive to the end.
        XPtr<CDataUnknown> hold = std::move(m_root);
        m_root.ResetObjectPtr();
        if (!hold->IsDetached()) {
            hold->Detach();
        }
    }
}

XChPosition* CSubChart::GetRootPosition()
{
    return AsXPosition(m_root.Get());
}

void CSubChart::SetRootPosition(XChPosition* position)
{
    // The root is the sub-chart's own child with id -1; the chart model may only offer it.
    CDataUnknown* object = position ? position->AsDataObject() : nullptr;
    // An offer that doesn't meet these conditions is ignored without a sign; a root already held
    // is not replaced.
    if (object && !m_root && object->GetId() == CChart::kSpareSubChartId &&
        object->GetOwner() == this) {
        m_root = XPtr<CDataUnknown>(object);
    }
}

// ---- Children and notices ----

void CSubChart::GetObjects(int32_t typeCode, XPtr<XIterator>& out)
{
    // For the two child types the result is an iterator, without entries if there are none; for
    // other types it is null.
    std::vector<XPtr<CDataUnknown>> items;
    switch (typeCode) {
        case kTypeSubTitle:
            for (const auto& [id, title] : m_subTitles) {
                items.push_back(title);
            }
            break;
        case kTypePosition:
            if (m_root) {
                items.push_back(m_root);
            }
            break;
        default:
            out.ResetObjectPtr();
            return;
    }
    out = ListIterator(items);
}

// A position is found here under the root's id alone. Boxes deeper in the tree are not the
// sub-chart's direct children and give false.
bool CSubChart::FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out)
{
    out.ResetObjectPtr();
    if (typeCode == kTypeSubTitle) {
        auto it = m_subTitles.find(id);
        if (it != m_subTitles.end()) {
            out = it->second;
        }
    } else if (typeCode == kTypePosition && id == CChart::kSpareSubChartId) {
        out = m_root;
    }
    return !out.IsNull();
}

void CSubChart::ForEachOwnPosition(const std::function<void(CDataUnknown&)>& notice)
{
    // Parents before children, with an explicit stack: a file decides how deep a branch is.
    // The positions are listed first, so that a notice may change the tree.
    std::vector<XPtr<CDataUnknown>> order;
    std::vector<CPosition*> stack;
    std::unordered_set<CPosition*> seen;
    if (CPosition* root = Root()) {
        stack.push_back(root);
    }
    while (!stack.empty()) {
        CPosition* position = stack.back();
        stack.pop_back();
        // A position reached twice is listed once, which also ends the walk if the tree should
        // hold a ring.
        if (!seen.insert(position).second) {
            continue;
        }
        order.emplace_back(position);
        std::vector<CPosition*> children(position->Children().begin(), position->Children().end());
        // The co-box child and the assistant group child may or may not be among the ordinary
        // children; whichever is missing is added behind them, so it gets the notice once.
        for (CPosition* extra : {position->CoBoxChild(), position->AssistantGroupChild()}) {
            if (extra && std::find(children.begin(), children.end(), extra) == children.end()) {
                children.push_back(extra);
            }
        }
        // Pushed in reverse, so that the first child is taken first: children 1, 2, 3 go on the
        // stack as 3, 2, 1 and come off as 1, 2, 3.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            stack.push_back(*it);
        }
    }
    // The list holds references, so a position that an earlier notice removed from the tree is
    // still there to be called, and is called.
    for (const XPtr<CDataUnknown>& position : order) {
        notice(*position);
    }
}

void CSubChart::OnObjectDeleted(CDataUnknown* object)
{
    const int32_t type = object ? object->GetTypeCode() : kTypeNone;
    // Deleted objects of other types are not passed on, which spares a walk over the whole tree.
    if (type == kTypeCriteria || type == kTypeFieldDef || type == kTypeProfile) {
        ForEachOwnPosition([object](CDataUnknown& position) { position.OnObjectDeleted(object); });
    }
}

void CSubChart::OnObjectCreated(CDataUnknown* object)
{
    if (object && object->GetTypeCode() == kTypeFieldDef) {
        ForEachOwnPosition([object](CDataUnknown& position) { position.OnObjectCreated(object); });
    }
}

// Like the five notices below, it hands the call unchanged to the positions of the tree. For word
// and type, the notice before the change carries the new value and the one after it the old value.
void CSubChart::OnFieldWordChanging(XChFieldDef* fieldDef, uint32_t newWord)
{
    ForEachOwnPosition([&](CDataUnknown& p) { p.OnFieldWordChanging(fieldDef, newWord); });
}

void CSubChart::OnFieldWordChanged(XChFieldDef* fieldDef, uint32_t oldWord)
{
    ForEachOwnPosition([&](CDataUnknown& p) { p.OnFieldWordChanged(fieldDef, oldWord); });
}

void CSubChart::OnFieldTypeChanging(XChFieldDef* fieldDef, int32_t newType)
{
    ForEachOwnPosition([&](CDataUnknown& p) { p.OnFieldTypeChanging(fieldDef, newType); });
}

void CSubChart::OnFieldTypeChanged(XChFieldDef* fieldDef, int32_t oldType)
{
    ForEachOwnPosition([&](CDataUnknown& p) { p.OnFieldTypeChanged(fieldDef, oldType); });
}

void CSubChart::OnFieldFlagChanging(XChFieldDef* fieldDef)
{
    ForEachOwnPosition([&](CDataUnknown& p) { p.OnFieldFlagChanging(fieldDef); });
}

void CSubChart::OnFieldFlagChanged(XChFieldDef* fieldDef)
{
    ForEachOwnPosition([&](CDataUnknown& p) { p.OnFieldFlagChanged(fieldDef); });
}

// ---- Writing ----

void CSubChart::RemapReferences(XRefMapper& mapper)
{
    // After a copy into another project every record must be that project's.
    for (XPtr<CDataUnknown>* record : {&m_boxFormat, &m_background, &m_shadow}) {
        // An empty reference is skipped and stays empty.
        if (*record) {
            *record = mapper.MapObject(record->Get());
        }
    }
}

// Names the records before the base class adds its own references; WriteProperties refers to these
// same records by id.
void CSubChart::WriteReferences(XAction& action)
{
    for (const XPtr<CDataUnknown>* record : {&m_boxFormat, &m_background, &m_shadow}) {
        if (*record) {
            action.OnReference(record->Get());
        }
    }
    CDataTNamed::WriteReferences(action);
}

void CSubChart::WriteProperties(XAction& action)
{
    // Just the project's main sub-chart writes this property, without a value. When it is read
    // back, SetPropertyById makes the project link to the sub-chart again.
    XPtr<XChSubChart> current;
    XProject* project = ProjectOf(this);
    if (project && project->GetMainSubChart(&current) && current &&
        current->AsDataObject() == this) {
        action.OnProperty(kSubChartPropCurrent, nullptr, 0);
    }
    action.OnProperty(kSubChartPropFlags, &m_flags, 0);
    action.OnProperty(kSubChartPropOffset, &m_offset, kPairCount);
    for (const auto& [propertyId, record] :
         {std::pair<int32_t, const XPtr<CDataUnknown>*>{kSubChartPropBoxFormat, &m_boxFormat},
          {kSubChartPropBackground, &m_background},
          {kSubChartPropShadow, &m_shadow}}) {
        // A local copy, because the action takes the address of the value; an empty record is
        // written as 0.
        const int32_t id = RecordId(*record);
        action.OnProperty(propertyId, &id, 0);
    }
    CDataTNamed::WriteProperties(action);
}

void CSubChart::WriteChildren(XAction& action)
{
    // The children are gathered with references first, so that an action that changes the
    // sub-chart doesn't disturb the loop over the map. Sub-titles come before the root.
    std::vector<XPtr<CDataUnknown>> children;
    for (const auto& [id, title] : m_subTitles) {
        children.push_back(title);
    }
    if (m_root) {
        children.push_back(m_root);
    }
    for (const XPtr<CDataUnknown>& child : children) {
        action.OnChild(child.Get());
    }
    CDataTNamed::WriteChildren(action);
}

int32_t CSubChart::GetPropIds(const int32_t** kinds)
{
    // A caller that wants just the count passes null. The array is shared and must not be freed.
    if (kinds) {
        *kinds = kPropIds;
    }
    return static_cast<int32_t>(std::size(kPropIds));
}

// ---- Styles ----

bool CSubChart::ReadDesignStyle(XProperty& property, uint8_t flag, bool adjust)
{
    // Reads one look from the chart's sub-chart design. With adjust it is presented as a
    // chart-wide look; GetStyle passes false when it needs the design's plain values to put the
    // sub-chart's own on top.
    XPtr<XObj> hold;
    CDesignItem* item = SubChartDesignItem(this, kSubChartLookKey, property.GetPropId(), hold);
    if (!item || !item->GetStyle(property, flag)) {
        // Both masks are emptied on failure, so a caller that looks at them doesn't take old
        // fields for an answer.
        property.SetMask(0);
        property.ClearFieldMask(~0U);
        return false;
    }
    if (!adjust) {
        return true;
    }
    if (property.GetPropId() == kPropSubChartStyle) {
        // These fields belong to the single sub-chart and not to the design, so they are taken out
        // of the field mask.
        property.ClearFieldMask(kOwnSubChartFields);
    } else if (property.GetPropId() == kPropBoxStyle) {
        if (auto* style = RecordOf<CBoxStyle>(property)) {
            ResetToWhite(*style);
        }
        property.ClearFieldMask(CBoxStyle::kMaskShape);
    }
    return true;
}

// Chooses the source by kind and mode: text and chart style come from the chart, in the chart-wide
// mode the rest comes from the design, branch looks from the root, and the others from the
// sub-chart's own records.
bool CSubChart::GetStyle(XProperty& property, uint8_t flag)
{
    const int kind = property.GetPropId();
    if (kind == kPropTextStyle || kind == kPropChartStyle) {
        CChart* chart = GetOwningChart();
        return chart && chart->GetStyle(property, flag);
    }
    if (IsChartWide()) {
        return ReadDesignStyle(property, flag, true);
    }
    if (kind == kPropBranchStyle || kind == kPropBranchSpacing) {
        CPosition* root = Root();
        if (!root) {
            property.SetMask(0);
            return false;
        }
        return root->GetStyle(property, flag);
    }
    uint32_t asked = property.GetMask();
    // An empty mask asks for the whole style, so it is widened here before the masks are cleared
    // to take the answer.
    if (asked == 0) {
        asked = ~0U;
    }
    property.SetMask(0);
    property.ClearFieldMask(~0U);
    switch (kind) {
        case kPropBoxStyle:
            if (!RecordOf<CBoxStyle>(property)) {
                return false;
            }
            // One box style is put together from two records: the background from the first, the
            // other stored fields from the second.
            ExportRecordFields(m_background.Get(), property, asked & CBoxStyle::kMaskBackground);
            ExportRecordFields(m_boxFormat.Get(), property, asked & kBoxFormatFields);
            property.SetMask(asked & CBoxStyle::kAllFieldsMask);
            property.ClearFieldMask(CBoxStyle::kMaskShape);
            return true;
        case kPropBoxShadow:
            if (!RecordOf<CShadowStyle>(property)) {
                return false;
            }
            ExportRecordFields(m_shadow.Get(), property, asked & kShadowFields);
            property.SetMask(asked & kShadowFields);
            return true;
        case kPropSubChartStyle: {
            auto* style = RecordOf<CSubChartStyle>(property);
            if (!style) {
                return false;
            }
            // The mask was cleared above, so what was asked has to be set again before the design
            // is read.
            property.SetMask(asked & CSubChartStyle::kAllFieldsMask);
            if (!ReadDesignStyle(property, flag, false)) {
                return false;
            }
            property.ClearFieldMask(~0U);
            if (asked & CSubChartStyle::kMaskCenterHorizontally) {
                style->SetCenterHorizontally((m_flags & 0x1) != 0);
            }
            if (asked & CSubChartStyle::kMaskCenterVertically) {
                style->SetCenterVertically((m_flags & 0x2) != 0);
            }
            if (asked & CSubChartStyle::kMaskSubChartPair) {
                style->subChartPair = m_offset;
            }
            // In the end the field mask names just the three fields the sub-chart keeps itself,
            // while the mask also covers what came from the design.
            property.SetMask(property.GetMask() | (asked & kOwnSubChartFields));
            property.OrFieldMask(kOwnSubChartFields);
            return true;
        }
        default:
            return false;
    }
}

// Writes a look for the whole chart. Shared page settings go to the design without the sub-chart's
// own fields; box style and shadow go to the design and then to each sub-chart in the chart's
// list. Without a design item nothing is written.
void CSubChart::WriteChartWideStyle(XProperty& property)
{
    const int kind = property.GetPropId();
    XPtr<XObj> hold;
    CDesignItem* item = SubChartDesignItem(this, kSubChartLookKey, kind, hold);
    if (!item) {
        return;
    }
    const uint32_t given = property.GetMask();
    if (kind == kPropSubChartStyle) {
        property.SetMask(given & ~kOwnSubChartFields);
        item->CDataUnknown::SetStyle(&property);
    } else if ((kind == kPropBoxStyle || kind == kPropBoxShadow) && given != 0) {
        CChart* chart = GetOwningChart();
        // The list is copied with references first, so that changes during the writing neither
        // disturb the loop nor free a sub-chart in it.
        std::vector<XPtr<CDataUnknown>> subCharts;
        if (chart) {
            for (CDataUnknown* subChart : chart->SubChartList()) {
                subCharts.emplace_back(subChart);
            }
        }
        if (kind == kPropBoxStyle) {
            // The design gets a copy, because a missing background is turned to white in it and
            // the caller's values must stay as they are.
            XPtr<XProperty> copy;
            if (property.Clone(&copy) && copy) {
                copy->SetMask(given & ~CBoxStyle::kMaskShape);
                if (auto* style = RecordOf<CBoxStyle>(copy.Get())) {
                    ResetToWhite(*style);
                }
                item->CDataUnknown::SetStyle(copy.Get());
            }
            // The background goes to the design alone; the sub-charts receive the other fields and
            // keep their own backgrounds.
            property.SetMask(given & ~CBoxStyle::kMaskBackground);
        } else {
            item->CDataUnknown::SetStyle(&property);
        }
        // With the mode at 0, SetStyle of a sub-chart writes its own records instead of coming
        // back into this method. The chart-wide mode is set again after the loop.
        SetProjectModeOf(this, 0);
        for (const XPtr<CDataUnknown>& subChart : subCharts) {
            subChart->CDataUnknown::SetStyle(&property);
        }
        SetProjectModeOf(this, kModeChartWideLooks);
    }
    // The caller gets its property back with the mask it came with.
    property.SetMask(given);
}

// Follows the same choice of place as GetStyle, so that a look is written where it will be read.
// The mask is narrowed for single steps and then restored.
void CSubChart::SetStyle(XProperty& property)
{
    const int kind = property.GetPropId();
    if (kind == kPropTextStyle || kind == kPropChartStyle) {
        if (CChart* chart = GetOwningChart()) {
            chart->SetStyle(property);
        }
        return;
    }
    if (IsChartWide()) {
        WriteChartWideStyle(property);
        return;
    }
    const uint32_t given = property.GetMask();
    switch (kind) {
        case kPropBranchStyle:
        case kPropBranchSpacing:
            if (CPosition* root = Root()) {
                root->SetStyle(property);
            }
            return;
        case kPropBoxStyle:
            property.SetMask(given & ~CBoxStyle::kMaskShape);
            // The style is split the way GetStyle joins it: the background into one record, the
            // format fields into the other.
            SetInternedProperty(&property, m_background.Get(), kSubChartPropBackground, kTypeBckFmt,
                                CBoxStyle::kMaskBackground);
            SetInternedProperty(&property, m_boxFormat.Get(), kSubChartPropBoxFormat, kTypeBoxFmt,
                                kBoxFormatFields);
            property.SetMask(given);
            return;
        case kPropBoxShadow:
            SetInternedProperty(&property, m_shadow.Get(), kSubChartPropShadow, kTypeShadow,
                                kShadowFields);
            return;
        case kPropSubChartStyle: {
            auto* style = RecordOf<CSubChartStyle>(property);
            if (!style) {
                return;
            }
            if (given & kSharedSubChartFields) {
                // The page settings are the chart's: they go to its sub-chart design.
                property.SetMask(given & kSharedSubChartFields);
                // With the chart-wide mode set, the nested call goes to WriteChartWideStyle and
                // ends there. The former mode must be restored before the sub-chart's own fields
                // are written below.
                const int32_t former = SetProjectModeOf(this, kModeChartWideLooks);
                SetStyle(property);
                SetProjectModeOf(this, former);
                property.SetMask(given);
            }
            // Just the bits whose fields are given change: flags 1 with vertical centring switched
            // on becomes (1 & ~2) | 2 = 3, and the horizontal bit stays.
            int32_t flags = m_flags;
            if (given & CSubChartStyle::kMaskCenterHorizontally) {
                flags = (flags & ~0x1) | (style->CenterHorizontally() ? 0x1 : 0);
            }
            if (given & CSubChartStyle::kMaskCenterVertically) {
                flags = (flags & ~0x2) | (style->CenterVertically() ? 0x2 : 0);
            }
            // Goes through the property so that the change is recorded and announced; equal flags
            // end there without either.
            SetPropertyById(kSubChartPropFlags, &flags, 0);
            // When the pair isn't given, the present offset is sent back, which SetOffsetProperty
            // recognises as no change.
            const CPairD offset =
                (given & CSubChartStyle::kMaskSubChartPair) ? style->subChartPair : m_offset;
            const double pair[kPairCount] = {offset.first, offset.second};
            SetPropertyById(kSubChartPropOffset, pair, kPairCount);
            return;
        }
        default:
            return;
    }
}

bool CSubChart::GetBoxStyle(CBoxStyle& style)
{
    return GetRecordStyle(style, kPropBoxStyle, 0);
}

bool CSubChart::GetBoxShadowStyle(CShadowStyle& style)
{
    return GetRecordStyle(style, kPropBoxShadow, 0);
}

bool CSubChart::GetSubChartStyle(CSubChartStyle& style)
{
    return GetRecordStyle(style, kPropSubChartStyle, 0);
}

// ---- Queries ----

bool CSubChart::GetSubTitles(XPtr<XIterator>& out)
{
    // The iterator is set in either case; the result tells whether it has entries.
    GetObjects(kTypeSubTitle, out);
    return !m_subTitles.empty();
}

// Leaves out empty and returns false when there is no such sub-title.
bool CSubChart::FindSubTitle(int32_t titleId, XPtr<XChSubTitle>& out)
{
    auto it = m_subTitles.find(titleId);
    out =
        it == m_subTitles.end() ? XPtr<XChSubTitle>() : XPtr<XChSubTitle>::Cast(it->second.Root());
    return !out.IsNull();
}

bool CSubChart::GetChart(XPtr<XChart>* out)
{
    CChart* chart = GetOwningChart();
    // A null chart stays null through both casts, so out is then set to null and the result is
    // false.
    if (out) {
        *out = XPtr<XChart>(static_cast<XChart*>(static_cast<CChartSide*>(chart)));
    }
    return chart != nullptr;
}

// The hierarchy is the chart's owner; out is emptied if the chart, its owner or the interface is
// missing.
bool CSubChart::GetHierarchy(XPtr<XChHierarchy>& out)
{
    CChart* chart = GetOwningChart();
    out = XPtr<XChHierarchy>::Cast(chart && chart->GetOwner() ? chart->GetOwner()->AsDataObject()
                                                              : nullptr);
    return !out.IsNull();
}

// Goes one step further up than GetHierarchy, to the owner of the hierarchy, and gives an empty
// result if a step of that chain fails.
bool CSubChart::GetScenario(XPtr<XChScenario>& out)
{
    XPtr<XChHierarchy> hierarchy;
    CDataUnknown* owner = nullptr;
    if (GetHierarchy(hierarchy)) {
        owner = hierarchy->AsDataObject() ? hierarchy->AsDataObject()->GetOwner() : nullptr;
    }
    out = XPtr<XChScenario>::Cast(owner);
    return !out.IsNull();
}

bool CSubChart::GetAnchorPosition(XPtr<XChPosition>& out)
{
    out = XPtr<XChPosition>::Cast(m_anchor.Root());
    return !out.IsNull();
}

bool CSubChart::GetParentSubChart(XPtr<XChSubChart>& parent, XPtr<XObj>* second)
{
    if (second) {
        second->ResetObjectPtr();
    }
    // The parent is the sub-chart whose page shows the anchor, which can differ from the one that
    // owns it when the branch above is continued too. Without an anchor there is no parent.
    parent = XPtr<XChSubChart>::Cast(m_anchor ? ShowingSubChartOf(m_anchor.Get()) : nullptr);
    return !parent.IsNull();
}

namespace {

// For an anchor of link kind 1: the entry among the linked children of its owner (or of the
// owner's pair when the owner anchors a sub-chart itself) past the first one, and past one
// more of link kind 5 or 6; null when it is missing or has link kind 1.
XChPosition* ContinuingEntry(CPosition* anchor)
{
    CPosition* owner = anchor ? anchor->GetOwnerPosition() : nullptr;
    if (!owner) {
        return nullptr;
    }
    // The linked children of such an owner are sought below its twin, the position that stands for
    // it on the other page.
    if ((owner->StoredState() & kStateBranchOnSubChart) && owner->Twin()) {
        owner = owner->Twin();
    }
    const auto& children = owner->Children();
    auto it = children.begin();
    if (it == children.end()) {
        return nullptr;
    }
    // With entries A, B, C the first is passed over; if B is unnumbered or a group it is passed
    // over too and C is the result, otherwise B is. A list holding A alone gives null.
    ++it;
    if (it != children.end() &&
        ((*it)->GetLinkKind() == kLinkUnnumbered || (*it)->GetLinkKind() == kLinkGroup)) {
        ++it;
    }
    if (it == children.end() || (*it)->GetLinkKind() == kLinkCoBox) {
        return nullptr;
    }
    return static_cast<detail::CPositionChAdaptor*>(*it);
}

}  // namespace

bool CSubChart::GetParentAndLinkTarget(XPtr<XChSubChart>& parent, XPtr<XObj>& target)
{
    target.ResetObjectPtr();
    // The parent is filled in even when the method then returns false, so the result speaks for
    // the link target alone.
    GetParentSubChart(parent);
    CPosition* anchor = AsPosition(m_anchor.Get());
    if (!anchor || anchor->GetLinkKind() != kCoGroupLinkKind) {
        return false;
    }
    XChPosition* entry = ContinuingEntry(anchor);
    return entry && entry->GetLinkedPosition(0, target);
}

bool CSubChart::GetLinkPosition(XPtr<XChPosition>& out)
{
    out.ResetObjectPtr();
    CPosition* anchor = AsPosition(m_anchor.Get());
    if (!m_anchor) {
        return false;
    }
    XChPosition* entry =
        anchor && anchor->GetLinkKind() == kCoGroupLinkKind ? ContinuingEntry(anchor) : nullptr;
    // For a co-manager anchor the link leads to the continuing entry; when there is none, or for
    // another link kind, it is the anchor itself.
    out = entry ? XPtr<XChPosition>(entry) : XPtr<XChPosition>::Cast(m_anchor.Root());
    return !out.IsNull();
}

void CSubChart::ListChildSubCharts(bool shown, XPtr<XIterator>& out)
{
    std::vector<XPtr<CDataUnknown>> children;
    CChart* chart = GetOwningChart();
    // The full list is searched when the chart has this flag; the shown list needs no flag.
    // Otherwise the result is an iterator without entries.
    if (chart && (shown || (chart->Flags() & XChart::kFlagDesignGuard))) {
        for (CDataUnknown* subChart : shown ? chart->ShownSubChartList() : chart->SubChartList()) {
            auto* typed = dynamic_cast<XChSubChart*>(subChart);
            XPtr<XChSubChart> parent;
            if (typed && typed->GetParentSubChart(parent) && parent &&
                parent->AsDataObject() == this) {
                children.emplace_back(subChart);
            }
        }
    }
    out = ListIterator(children);
}

// The chart must find this very sub-chart under its id; if not, out is null and the result false.
// One that is found but has no children gives true and an iterator without entries.
bool CSubChart::GetChildSubCharts(XPtr<XIterator>& out)
{
    CChart* chart = GetOwningChart();
    XPtr<XChSubChart> found;
    if (!chart || !chart->FindSubChart(GetId(), found) || !found || found->AsDataObject() != this) {
        out.ResetObjectPtr();
        return false;
    }
    ListChildSubCharts(false, out);
    return true;
}

// The same rules as for the full list, with the chart's shown sub-charts taken for both the test
// and the search.
bool CSubChart::GetShownChildSubCharts(XPtr<XIterator>& out)
{
    CChart* chart = GetOwningChart();
    XPtr<XChSubChart> found;
    if (!chart || !chart->FindShownSubChart(GetId(), found) || !found ||
        found->AsDataObject() != this) {
        out.ResetObjectPtr();
        return false;
    }
    ListChildSubCharts(true, out);
    return true;
}

bool CSubChart::GetChartDrawings(XPtr<XIterator>& out)
{
    CChart* chart = GetOwningChart();
    if (!chart) {
        out.ResetObjectPtr();
        return false;
    }
    chart->GetObjects(kTypeDrawing, out);
    return !out.IsNull();
}

// Returns true even if nothing is bound to the sub-chart, or there is no chart; the iterator then
// has no entries.
bool CSubChart::GetBoundDrawings(XPtr<XIterator>& out)
{
    std::vector<XPtr<CDataUnknown>> drawings;
    if (CChart* chart = GetOwningChart()) {
        SChartListing& listing = ListingFor(chart);
        if (!listing.drawingsBuilt) {
            BuildDrawingListing(chart, listing);
        }
        auto it = listing.drawings.find(this);
        if (it != listing.drawings.end()) {
            // The raw pointers become references here, so the result no longer depends on the
            // cached listing, which may be replaced later.
            drawings.assign(it->second.begin(), it->second.end());
        }
    }
    out = ListIterator(drawings);
    return true;
}

// Unlike GetBoundDrawings, having no lines gives a null iterator and false.
bool CSubChart::GetAuxLines(XPtr<XIterator>& out)
{
    std::vector<XPtr<CDataUnknown>> lines;
    if (CChart* chart = GetOwningChart()) {
        SChartListing& listing = ListingFor(chart);
        if (!listing.linesBuilt) {
            BuildLineListing(chart, listing);
        }
        auto it = listing.lines.find(this);
        if (it != listing.lines.end()) {
            lines.assign(it->second.begin(), it->second.end());
        }
    }
    if (lines.empty()) {
        out.ResetObjectPtr();
        return false;
    }
    out = ListIterator(lines);
    return true;
}

bool CSubChart::GetDrawings(XPtr<XIterator>& out)
{
    // In the chart-wide mode the answer is the drawings of the whole chart, not just those
    // anchored to this sub-chart.
    return IsChartWide() ? GetChartDrawings(out) : GetBoundDrawings(out);
}

int32_t CSubChart::CreateDrawing(const SDrawingRequest& request)
{
    CChart* chart = GetOwningChart();
    if (!chart) {
        return -1;
    }
    // The request is copied so that the anchor can be replaced; an anchor the caller has set
    // doesn't count here.
    SDrawingRequest forThis = request;
    forThis.anchor = static_cast<XChSubChart*>(this);
    return chart->CreateDrawing(forThis);
}

// The first sub-chart of the chart's list starts at the root the chart names, the others at their
// own root.
XChPosition* CSubChart::GetTopPosition()
{
    CChart* chart = GetOwningChart();
    if (chart && HeadsList(chart->SubChartList(), this)) {
        return chart->MainSubChartRoot();
    }
    return GetRootPosition();
}

XChPosition* CSubChart::GetShownTopPosition()
{
    CChart* chart = GetOwningChart();
    if (chart && HeadsList(chart->ShownSubChartList(), this)) {
        return chart->ShownSubChartRoot();
    }
    return GetRootPosition();
}

// A sub-chart without a root counts as empty, as does one whose root has no ordinary children.
bool CSubChart::IsEmpty()
{
    CPosition* root = Root();
    return !root || root->Children().empty();
}

void CSubChart::ForEachPosition(PositionVisitor visitor, void* data, bool onlyBoxKinds,
                                bool shownOrder)
{
    // The top is chosen from the same list, full or shown, that the order of the walk refers to.
    XChPosition* top = shownOrder ? GetShownTopPosition() : GetTopPosition();
    if (!visitor || !top) {
        return;
    }
    auto childrenOf = [shownOrder](XChPosition* position, std::vector<XPtr<XChPosition>>& out) {
        out.clear();
        XPtr<XIterator> list;
        auto* real = dynamic_cast<CPosition*>(position);
        const uint32_t state = position->GetState(false);
        // Both bits together mark a position that stands for one with co-positions. Its children
        // are asked for through the interface, as is done in the shown order, instead of being
        // read from the stored list.
        const bool standsFor = (state & kStateMirror) && (state & kStateCoPositions);
        if (real && !standsFor && !shownOrder) {
            for (CPosition* child : real->Children()) {
                out.emplace_back(static_cast<detail::CPositionChAdaptor*>(child));
            }
            return;
        }
        position->GetChildren(list);
        XPtr<XObj> item;
        while (list && list->Next(item)) {
            if (auto typed = XPtr<XChPosition>::Cast(item.Get())) {
                out.push_back(std::move(typed));
            }
            item.ResetObjectPtr();
        }
    };
    // Depth first, each position before its children, with an explicit stack; a damaged file
    // could pair positions in a ring, so each is walked once.
    std::vector<XPtr<XChPosition>> stack{XPtr<XChPosition>(top)};
    std::unordered_set<XChPosition*> seen;
    std::vector<XPtr<XChPosition>> next;
    while (!stack.empty()) {
        XPtr<XChPosition> position = std::move(stack.back());
        stack.pop_back();
        if (!seen.insert(position.Get()).second) {
            continue;
        }
        const int32_t kind = position->GetLinkKind();
        // A position that is filtered out is just not handed to the visitor; the walk still goes
        // on below it.
        if (!onlyBoxKinds || IsHierarchyLinkKind(kind)) {
            visitor(position.Get(), data);
        }
        const uint32_t state = position->GetState(false);
        std::vector<XPtr<XChPosition>> after;
        if ((state & kStateMirror) && (state & kStateCoPositions)) {
            // After its own children the walk goes on with the pairs of the co-positions of
            // the position this one stands for.
            if (XChPosition* original = position->GetTwinLink()) {
                XPtr<XIterator> partners;
                original->GetCombinedPartners(&partners);
                XPtr<XObj> item;
                while (partners && partners->Next(item)) {
                    auto* partner = dynamic_cast<XChPosition*>(item.Get());
                    if (XChPosition* pair = partner ? partner->GetTwinLink() : nullptr) {
                        after.emplace_back(pair);
                    }
                    item.ResetObjectPtr();
                }
            }
        }
        // Read after the visitor has run, so children it adds or removes at this position are
        // taken into account.
        childrenOf(position.Get(), next);
        // Pushed before the children so that they come off the stack later: with children a, b and
        // one pair p, the order is a with its branch, then b with its branch, then p.
        for (auto it = after.rbegin(); it != after.rend(); ++it) {
            stack.push_back(std::move(*it));
        }
        for (auto it = next.rbegin(); it != next.rend(); ++it) {
            stack.push_back(std::move(*it));
        }
    }
}

// A sub-chart that the chart doesn't find in its shown list has no level and gives 0, as does a
// walk that reports no box.
int32_t CSubChart::GetMaxLevel()
{
    CChart* chart = GetOwningChart();
    XPtr<XChSubChart> shown;
    if (!chart || !chart->FindShownSubChart(GetId(), shown) || !shown ||
        shown->AsDataObject() != this) {
        return 0;
    }
    // The chart's walk hands each box its level from its parent's, so that the deepest level
    // of a long chain costs one walk.
    int32_t deepest = 0;
    chart->WalkWithLevels(GetShownTopPosition(), &MaxLevelVisitor, &deepest, true, false, false,
                          true);
    return deepest;
}

}  // namespace ywx

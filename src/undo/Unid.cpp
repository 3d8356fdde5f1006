/*
 * Converts between data objects and three-key references that can be stored as bytes. MakeUnid
 * writes the object's own key and, depending on its type, the keys of the owners needed to find it
 * again; CUnidResolver reads them back, often by resolving the owner first and then asking it for
 * the child. The two type switches form one contract: a context key must be read from the slot it
 * was written to, so a change on one side needs the same change on the other. The resolver keeps
 * the scenario, charts and boxes it has looked up for later calls.
 */
#include "undo/Unid.h"

#include "core/CDataUnknown.h"
#include "core/TypeCodes.h"
#include "core/XIterator.h"
#include "core/XProject.h"
#include "entities/XChScenario.h"
#include "entities/XChSubChart.h"
#include "model/PositionCodes.h"
#include "model/XChHierarchy.h"
#include "model/XChPosition.h"
#include "model/XChart.h"

namespace ywx {

namespace {

void WriteKey(int64_t key, uint8_t* out)
{
    const auto word = static_cast<uint64_t>(key);
    for (int i = 0; i < 8; ++i) {
        // Shifting fixes the byte order as lowest byte first on any machine. Type 5 with id 7 is
        // stored as 07 00 00 00 05 00 00 00.
        out[i] = static_cast<uint8_t>(word >> (8 * i));
    }
}

int64_t ReadKey(const uint8_t* bytes)
{
    uint64_t word = 0;
    // Runs from the highest byte down, so that byte 0 ends up lowest, undoing WriteKey.
    for (int i = 7; i >= 0; --i) {
        word = (word << 8) | bytes[i];
    }
    return static_cast<int64_t>(word);
}

CDataUnknown* DataOf(XObj* object)
{
    return object ? object->AsDataObject() : nullptr;
}

// The nearest owner (or the object itself) of the type code.
CDataUnknown* EnclosingOfType(CDataUnknown* object, int32_t typeCode)
{
    for (CDataUnknown* at = object; at; at = at->GetOwner()) {
        if (at->GetTypeCode() == typeCode) {
            return at;
        }
    }
    return nullptr;
}

// The position must not be null. When it names no chart itself, the chart is searched for among
// its owners.
CDataUnknown* ChartOfPosition(CDataUnknown* position)
{
    auto* typed = dynamic_cast<XChPosition*>(position);
    CDataUnknown* chart = typed ? typed->GetChartObject() : nullptr;
    return chart ? chart : EnclosingOfType(position->GetOwner(), kTypeChart);
}

bool IsTwin(XChPosition* position)
{
    return position && (position->GetStateWord(0) & kStateTwin) != 0;
}

// The key under which a position is stored: twins and sub-chart roots need keys of their own.
int64_t PositionKey(CDataUnknown* position)
{
    // A twin has the same id as the record's other box, so only the special type code tells them
    // apart. A sub-chart root has id -1, which says nothing about which sub-chart it belongs to;
    // the root of sub-chart 3 is therefore keyed as type -66 with id 3. Other positions keep their
    // ordinary key.
    auto* typed = dynamic_cast<XChPosition*>(position);
    if (IsTwin(typed)) {
        return MakeObjectKey(kUnidTwinPosition, position->GetId());
    }
    if (typed && position->GetId() == -1) {
        CDataUnknown* subChart = typed->GetSubChartObject();
        if (subChart && subChart->GetTypeCode() == kTypeSubChart) {
            return MakeObjectKey(kUnidSubChartRoot, subChart->GetId());
        }
    }
    return ObjectKey(position);
}

XPtr<CDataUnknown> FindChild(CDataUnknown* owner, int32_t typeCode, int32_t id)
{
    XPtr<CDataUnknown> found;
    // Accepting a null owner lets the resolver nest lookups: a parent that was not found simply
    // yields no child.
    if (owner) {
        owner->FindObject(typeCode, id, &found);
    }
    return found;
}

}  // namespace

void WriteUnid(const SUnid& unid, uint8_t* out)
{
    // The keys go to offsets 0, 8 and 16, so the buffer must hold kUnidSize bytes; ReadUnid
    // expects the same layout.
    WriteKey(unid.own, out);
    WriteKey(unid.first, out + 8);
    WriteKey(unid.second, out + 16);
}

SUnid ReadUnid(const uint8_t* bytes)
{
    return SUnid{ReadKey(bytes), ReadKey(bytes + 8), ReadKey(bytes + 16)};
}

int64_t ObjectKey(CDataUnknown* object)
{
    return object ? MakeObjectKey(object->GetTypeCode(), object->GetId()) : 0;
}

SUnid MakeUnid(CDataUnknown* object)
{
    SUnid unid;
    if (!object) {
        return unid;
    }
    // Types without a case below, and objects whose expected owner is absent, keep zero in the
    // context keys.
    unid.own = ObjectKey(object);
    CDataUnknown* owner = object->GetOwner();
    switch (object->GetTypeCode()) {
        case kTypeDesignItem: {
            CDataUnknown* map = owner ? owner->GetOwner() : nullptr;
            if (owner && map) {
                // Not an ordinary object key: the map's id takes the high word, where a type code
                // would be, and the list's id the low one. This fits three levels of owners into
                // two keys. Item 9 in list 4 of map 2 on chart 7 gets first = (2, 4) and second =
                // the key of chart 7.
                unid.first = MakeObjectKey(map->GetId(), owner->GetId());
                unid.second = ObjectKey(map->GetOwner());
            }
            break;
        }
        case kTypeDesignList:
            unid.first = ObjectKey(owner);
            unid.second = owner ? ObjectKey(owner->GetOwner()) : 0;
            break;
        case kTypeBoxDesign:
            unid.second = ObjectKey(owner);
            break;
        case kTypeFieldVal:
            // A person is found by its own key, so second stays 0; a position also needs its
            // chart.
            if (owner && owner->GetTypeCode() == kTypePerson) {
                unid.first = ObjectKey(owner);
            } else if (owner && owner->GetTypeCode() == kTypePosition) {
                unid.first = PositionKey(owner);
                unid.second = ObjectKey(ChartOfPosition(owner));
            }
            break;
        case kTypeRecord:
            // A record is placed by its hierarchy, however many owners lie between them.
            unid.second = ObjectKey(EnclosingOfType(owner, kTypeHierarchy));
            break;
        case kTypeSubChart:
        case kTypeDrawing:
            // The chart goes into first here, while positions keep theirs in second; ResolveAs
            // reads it from first accordingly.
            unid.first = ObjectKey(EnclosingOfType(owner, kTypeChart));
            break;
        case kTypePosition:
            // Replaces the plain key set above, which could not tell a twin or a sub-chart root
            // from other positions.
            unid.own = PositionKey(object);
            unid.second = ObjectKey(ChartOfPosition(object));
            break;
        case kTypeConnector:
        case kTypeFieldFmt:
            if (owner && owner->GetTypeCode() == kTypePosition) {
                unid.first = PositionKey(owner);
                unid.second = ObjectKey(ChartOfPosition(owner));
            }
            break;
        default:
            break;
    }
    return unid;
}

CUnidResolver::CUnidResolver(XProject* project) : m_project(project) {}

CUnidResolver::~CUnidResolver() = default;

XPtr<CDataUnknown> CUnidResolver::Resolve(const SUnid& unid)
{
    // This check covers the private methods as well: they are reached only through here and use
    // the project without testing it. A zero own key also ends the recursive calls made for a
    // missing owner.
    if (unid.IsNull() || !m_project) {
        return {};
    }
    return ResolveAs(KeyType(unid.own), KeyId(unid.own), unid);
}

CDataUnknown* CUnidResolver::Scenario()
{
    if (!m_scenarioLooked) {
        // Set before the search, so that a project without a scenario is not searched again on
        // each call. Only the first scenario is taken.
        m_scenarioLooked = true;
        XPtr<XIterator> scenarios;
        m_project->GetScenarios(&scenarios);
        XPtr<XObj> first;
        if (scenarios && scenarios->Reset() && scenarios->Next(first)) {
            m_scenario = XPtr<CDataUnknown>(DataOf(first.Get()));
        }
    }
    return m_scenario.Get();
}

CDataUnknown* CUnidResolver::Chart(int32_t id)
{
    if (!m_chartsMapped) {
        // The map is filled once, even if it stays empty, so a chart added after the first lookup
        // is not found by this resolver.
        m_chartsMapped = true;
        auto* scenario = dynamic_cast<XChScenario*>(Scenario());
        XPtr<XIterator> charts;
        if (scenario) {
            scenario->GetCharts(charts);
        }
        XPtr<XObj> chart;
        if (charts && charts->Reset()) {
            while (charts->Next(chart)) {
                if (CDataUnknown* data = DataOf(chart.Get())) {
                    // Should two charts share an id, the first one met is kept.
                    m_charts.try_emplace(data->GetId(), data);
                }
            }
        }
    }
    auto found = m_charts.find(id);
    return found == m_charts.end() ? nullptr : found->second.Get();
}

const CUnidResolver::SChartBoxes& CUnidResolver::BoxesOf(CDataUnknown* chart)
{
    // The insertion doubles as the test for a first visit: only a new entry triggers the walk. Map
    // entries do not move when others are added, so the returned reference stays valid while
    // further charts are visited.
    auto [entry, added] = m_boxes.try_emplace(chart);
    if (added) {
        if (auto* typed = dynamic_cast<XChart*>(chart)) {
            typed->WalkPositions(
                [](XChPosition* position, void* context) {
                    auto* boxes = static_cast<SChartBoxes*>(context);
                    CDataUnknown* data = DataOf(position);
                    if (data) {
                        // A twin and its counterpart share an id, so in a single map one would
                        // hide the other.
                        auto& map = IsTwin(position) ? boxes->twins : boxes->plain;
                        map.try_emplace(data->GetId(), data);
                    }
                },
                &entry->second, false, false);
        }
    }
    return entry->second;
}

XPtr<CDataUnknown> CUnidResolver::FindPosition(int32_t chartId, int32_t id, bool twin)
{
    CDataUnknown* chart = Chart(chartId);
    auto* typedChart = dynamic_cast<XChart*>(chart);
    if (!typedChart) {
        return {};
    }
    // A box that shows a record is one of the record's boxes; only boxes without a record
    // need the chart's own map.
    XPtr<XChHierarchy> hierarchy;
    typedChart->GetHierarchy(hierarchy);
    XPtr<XIterator> positions;
    // The position's id serves as the record's id here. A record can have boxes in other charts
    // and a twin in the same one, so the loop checks the chart and the twin state as well as the
    // id.
    if (hierarchy && hierarchy->GetRecordPositions(id, positions) && positions &&
        positions->Reset()) {
        XPtr<XObj> item;
        while (positions->Next(item)) {
            auto* position = dynamic_cast<XChPosition*>(item.Get());
            CDataUnknown* data = DataOf(item.Get());
            if (position && data && data->GetId() == id && position->GetChartObject() == chart &&
                IsTwin(position) == twin) {
                return XPtr<CDataUnknown>(data);
            }
        }
    }
    // Reached when no box of a record matched; the first such lookup in a chart pays for the walk
    // over its positions.
    const SChartBoxes& boxes = BoxesOf(chart);
    const auto& map = twin ? boxes.twins : boxes.plain;
    auto found = map.find(id);
    return found == map.end() ? XPtr<CDataUnknown>() : XPtr<CDataUnknown>(found->second);
}

XPtr<CDataUnknown> CUnidResolver::FindSubChartRoot(int32_t chartId, int32_t subChartId)
{
    // Reverses the special root key of PositionKey: the id is that of the sub-chart, and the root
    // is asked from it. An unknown chart or sub-chart gives null.
    XPtr<CDataUnknown> subChart = FindChild(Chart(chartId), kTypeSubChart, subChartId);
    auto* typed = dynamic_cast<XChSubChart*>(subChart.Get());
    XChPosition* root = typed ? typed->GetRootPosition() : nullptr;
    return XPtr<CDataUnknown>(DataOf(root));
}

XPtr<CDataUnknown> CUnidResolver::ResolveAs(int32_t typeCode, int32_t id, const SUnid& unid)
{
    if (typeCode > kUnidHighestType) {
        return {};
    }
    // Objects of this type are looked up directly in the project, without going through the
    // scenario.
    if (typeCode == kUnidHighestType) {
        return FindChild(DataOf(m_project), typeCode, id);
    }
    const int32_t firstId = KeyId(unid.first);
    const int32_t secondId = KeyId(unid.second);
    switch (typeCode) {
        case kUnidSubChartRoot:
            // The own id names the sub-chart here and the second key its chart.
            return FindSubChartRoot(secondId, id);
        case kTypePosition:
            return FindPosition(secondId, id, false);
        case kUnidTwinPosition: {
            XPtr<CDataUnknown> twin = FindPosition(secondId, id, true);
            // A box that was a twin when it was recorded may be the only one now.
            return twin ? twin : FindPosition(secondId, id, false);
        }
        case kTypeDesignItem: {
            // Unpacks the combined key and rebuilds the list's own reference. With first = (2, 4),
            // the list gets id 4 and its context becomes map 2; the chart key passes through
            // unchanged. Resolving then goes from list to map to chart, and each level looks up
            // its child on the way back.
            const SUnid list{MakeObjectKey(kTypeDesignList, firstId),
                             MakeObjectKey(kTypeDesignMap, KeyType(unid.first)), unid.second};
            return FindChild(Resolve(list).Get(), kTypeDesignItem, id);
        }
        case kTypeDesignList:
            // The first context key is the owner's own key, so it moves into the own slot and the
            // chart stays in second. Connectors and field formats below find their owner in the
            // same way.
            return FindChild(Resolve(SUnid{unid.first, 0, unid.second}).Get(), kTypeDesignList, id);
        case kTypeBoxDesign:
        case kTypeDesignMap:
            // The lookup uses only the id, so the type must be checked first: another kind of
            // object could have the same id as a chart.
            if (KeyType(unid.second) != kTypeChart) {
                return {};
            }
            return FindChild(Chart(secondId), typeCode, id);
        case kTypeHierarchy: {
            auto* scenario = dynamic_cast<XChScenario*>(Scenario());
            XPtr<XChHierarchy> hierarchy;
            if (!scenario || !scenario->FindHierarchy(id, hierarchy)) {
                return {};
            }
            return XPtr<CDataUnknown>(DataOf(hierarchy.Root()));
        }
        case kTypeFieldVal: {
            // The owner is a person or a position, possibly a twin or a sub-chart root; its key
            // type selects the case in the nested call.
            const SUnid owner =
                unid.second != 0 ? SUnid{unid.first, 0, unid.second} : SUnid{unid.first, 0, 0};
            return FindChild(Resolve(owner).Get(), kTypeFieldVal, id);
        }
        case kTypeRecord: {
            auto* scenario = dynamic_cast<XChScenario*>(Scenario());
            XPtr<XChHierarchy> hierarchy;
            XPtr<XChRecord> record;
            // The id alone is not enough for a record: the hierarchy named by the second key is
            // found first and then searched.
            if (!scenario || !scenario->FindHierarchy(secondId, hierarchy) || !hierarchy ||
                !hierarchy->FindRecord(id, record)) {
                return {};
            }
            return XPtr<CDataUnknown>(DataOf(record.Root()));
        }
        case kTypeChart:
            return XPtr<CDataUnknown>(Chart(id));
        case kTypeSubChart:
        case kTypeDrawing:
            return FindChild(Chart(firstId), typeCode, id);
        case kTypeConnector:
        case kTypeFieldFmt:
            return FindChild(Resolve(SUnid{unid.first, 0, unid.second}).Get(), typeCode, id);
        case kTypeScenario:
            // The id is not compared: any scenario key leads to the project's first scenario.
            return XPtr<CDataUnknown>(Scenario());
        case kTypePerson: {
            auto* scenario = dynamic_cast<XChScenario*>(Scenario());
            XPtr<XChPerson> person;
            if (!scenario || !scenario->FindPerson(id, person)) {
                return {};
            }
            return XPtr<CDataUnknown>(DataOf(person.Root()));
        }
        default:
            return {};
    }
}

}  // namespace ywx

#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_map>

#include "core/XPtr.h"

namespace ywx {

class CDataUnknown;
class XProject;
class XChart;

// The stable reference to a data object that stored steps use in place of a record handle:
// the object's own key (type code in the high word, id in the low one) and up to two context
// keys that place it (its position, chart, hierarchy). The all-zero own key is no object.
struct SUnid {
    int64_t own = 0;
    int64_t first = 0;
    int64_t second = 0;

    // Ordered by own key, then the context keys, each as a signed number.
    auto operator<=>(const SUnid&) const = default;
    bool IsNull() const { return own == 0; }
};

// Bytes of a Unid in stored data: three keys, each low word first.
constexpr size_t kUnidSize = 24;

// Own-key type codes of positions that their id alone does not place: the secondary box of a
// record shown twice, and the root box of a sub-chart (keyed by the sub-chart's id).
constexpr int32_t kUnidTwinPosition = -65;
constexpr int32_t kUnidSubChartRoot = -66;
// Type codes above this name nothing a Unid can find.
constexpr int32_t kUnidHighestType = 4010;

constexpr int64_t MakeObjectKey(int32_t typeCode, int32_t id)
{
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(typeCode)) << 32) |
                                static_cast<uint32_t>(id));
}
constexpr int32_t KeyType(int64_t key)
{
    return static_cast<int32_t>(static_cast<uint64_t>(key) >> 32);
}
constexpr int32_t KeyId(int64_t key)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(key)));
}

void WriteUnid(const SUnid& unid, uint8_t* out);
SUnid ReadUnid(const uint8_t* bytes);

// The key of an object; 0 for none.
int64_t ObjectKey(CDataUnknown* object);
// The Unid of an object; the null Unid for none.
SUnid MakeUnid(CDataUnknown* object);

// Finds the objects that Unids name in a project. Charts, and the boxes of a chart that no
// record shows, are looked up in maps made on first need, so that one resolver serves a whole
// conversion at the cost of one walk per chart.
class CUnidResolver {
public:
    explicit CUnidResolver(XProject* project);
    ~CUnidResolver();
    CUnidResolver(const CUnidResolver&) = delete;
    CUnidResolver& operator=(const CUnidResolver&) = delete;

    // The object, or null when nothing answers the Unid.
    XPtr<CDataUnknown> Resolve(const SUnid& unid);

private:
    struct SChartBoxes {
        std::unordered_map<int32_t, CDataUnknown*> plain;
        std::unordered_map<int32_t, CDataUnknown*> twins;
    };

    XPtr<CDataUnknown> ResolveAs(int32_t typeCode, int32_t id, const SUnid& unid);
    XPtr<CDataUnknown> FindPosition(int32_t chartId, int32_t id, bool twin);
    XPtr<CDataUnknown> FindSubChartRoot(int32_t chartId, int32_t subChartId);
    CDataUnknown* Scenario();
    CDataUnknown* Chart(int32_t id);
    const SChartBoxes& BoxesOf(CDataUnknown* chart);

    XProject* m_project;
    XPtr<CDataUnknown> m_scenario;
    bool m_scenarioLooked = false;
    std::unordered_map<int32_t, XPtr<CDataUnknown>> m_charts;
    bool m_chartsMapped = false;
    std::map<CDataUnknown*, SChartBoxes> m_boxes;
};

}  // namespace ywx

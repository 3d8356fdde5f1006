#include "scene/ChartTextPremeasure.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/XIterator.h"
#include "core/XVariant.h"
#include "entities/CFieldVal.h"
#include "entities/CScenario.h"
#include "entities/XChField.h"
#include "entities/XChScenario.h"
#include "model/CPerson.h"
#include "model/XChPosition.h"
#include "model/XChRecord.h"
#include "model/XChart.h"
#include "styles/CTextStyle.h"

namespace ywx {

namespace {

// Boxes whose field formats are read to learn how the chart shows each field.
constexpr size_t kSampledBoxes = 96;
// Ways one field is measured in at most: a field shown in more fonts than that is measured
// ahead in the ones most boxes use.
constexpr size_t kWaysPerField = 2;
// A label pads a wrapping text's widest word by this share of the width of "0" in its font.
constexpr double kZeroPadFactor = 0.4;
// Field ids below this are found in a table; others in a list.
constexpr int32_t kDirectFieldIds = 4096;

struct SFieldWay {
    int32_t fieldId;
    int way;
    size_t boxes;
};

// The ways each field is measured in, learnt from the field formats of sampled boxes.
class CFieldWays {
public:
    explicit CFieldWays(CTextPremeasure& table) : m_table(table) {}

    void LearnBox(XChPosition& position)
    {
        XPtr<XIterator> fields;
        position.GetFieldFormats(fields);
        if (!fields || !fields->Reset()) {
            return;
        }
        for (;;) {
            XPtr<XObj> object;
            if (!fields->Next(object)) {
                break;
            }
            auto* field = dynamic_cast<XChField*>(object.Get());
            if (field == nullptr || field->GetBaseType() == kBaseTypePicture) {
                continue;
            }
            CTextStyle style(CTextStyle::kAllFieldsMask);
            if (!field->GetTextStyle(style, 1)) {
                style.mask = 0;
            }
            const int way = WayOf(style);
            if (way < 0) {
                continue;
            }
            const int32_t id = field->GetId();
            auto it = std::find_if(m_learnt.begin(), m_learnt.end(), [&](const SFieldWay& known) {
                return known.fieldId == id && known.way == way;
            });
            if (it == m_learnt.end()) {
                m_learnt.push_back({id, way, 1});
            } else {
                ++it->boxes;
            }
        }
    }

    // Keeps the ways most boxes use for each field and makes them quick to find.
    void Settle()
    {
        std::stable_sort(
            m_learnt.begin(), m_learnt.end(), [](const SFieldWay& a, const SFieldWay& b) {
                return a.fieldId != b.fieldId ? a.fieldId < b.fieldId : a.boxes > b.boxes;
            });
        for (const SFieldWay& learnt : m_learnt) {
            if (learnt.fieldId < 0) {
                continue;
            }
            SWays* ways = nullptr;
            if (learnt.fieldId < kDirectFieldIds) {
                if (static_cast<size_t>(learnt.fieldId) >= m_direct.size()) {
                    m_direct.resize(static_cast<size_t>(learnt.fieldId) + 1);
                }
                ways = &m_direct[static_cast<size_t>(learnt.fieldId)];
            } else {
                auto it = std::find_if(m_other.begin(), m_other.end(),
                                       [&](const auto& o) { return o.first == learnt.fieldId; });
                if (it == m_other.end()) {
                    m_other.emplace_back(learnt.fieldId, SWays{});
                    it = m_other.end() - 1;
                }
                ways = &it->second;
            }
            if (ways->count < kWaysPerField) {
                ways->way[ways->count++] = learnt.way;
            }
        }
    }

    struct SWays {
        int way[kWaysPerField] = {};
        size_t count = 0;
    };

    const SWays* Find(int32_t fieldId) const
    {
        if (fieldId >= 0 && fieldId < kDirectFieldIds) {
            return static_cast<size_t>(fieldId) < m_direct.size() &&
                           m_direct[static_cast<size_t>(fieldId)].count > 0
                       ? &m_direct[static_cast<size_t>(fieldId)]
                       : nullptr;
        }
        for (const auto& [id, ways] : m_other) {
            if (id == fieldId) {
                return &ways;
            }
        }
        return nullptr;
    }

    bool IsEmpty() const { return m_learnt.empty(); }

private:
    // The way a label measures a style's texts: the style's face and size in points, bound to
    // the layout device.
    int WayOf(const CTextStyle& style)
    {
        const QFont font =
            QFont(MakeStyleFont(style, std::fabs(static_cast<double>(style.logFont.lfHeight))),
                  TextLayoutDevice());
        const STextFormat format = MakeTextStringFormat(style, nullptr, true, -1, false);
        const bool wraps = style.wordWrap != 0;
        double pad = 0;
        if (wraps) {
            pad = kZeroPadFactor * MeasureLaidOutText(font, u"0", STextFormat(), 0).width();
        }
        return m_table.AddWay(font, format, wraps, pad);
    }

    CTextPremeasure& m_table;
    std::vector<SFieldWay> m_learnt;
    std::vector<SWays> m_direct;
    std::vector<std::pair<int32_t, SWays>> m_other;
};

// The positions of the chart that show a person, found through its records.
void AddPositionsOf(CPerson& person, CDataUnknown* chartObject, std::vector<XPtr<XChPosition>>& out)
{
    for (XChRecord* record : person.Records()) {
        XPtr<XIterator> positions;
        if (record == nullptr || !record->GetPositions(positions) || !positions ||
            !positions->Reset()) {
            continue;
        }
        for (;;) {
            XPtr<XObj> object;
            if (!positions->Next(object)) {
                break;
            }
            auto* position = dynamic_cast<XChPosition*>(object.Get());
            if (position != nullptr && position->GetChartObject() == chartObject) {
                out.emplace_back(position);
            }
        }
    }
}

}  // namespace

std::unique_ptr<CTextPremeasure> PremeasureChartTexts(XChart* chart, XChPosition* start,
                                                      int workers, size_t leastBoxes)
{
    if (chart == nullptr || start == nullptr || workers <= 0) {
        return nullptr;
    }
    XPtr<XChScenario> scenarioHolder;
    chart->GetScenario(scenarioHolder);
    auto* scenario = dynamic_cast<CScenario*>(scenarioHolder.Get());
    if (scenario == nullptr) {
        return nullptr;
    }
    // The persons shown somewhere: most of a scenario's persons are shown on its one chart.
    std::vector<CPerson*> shown;
    for (const auto& [id, person] : scenario->Persons()) {
        if (person != nullptr && !person->Records().empty()) {
            shown.push_back(person);
        }
    }
    if (shown.size() < leastBoxes || shown.empty()) {
        return nullptr;
    }
    auto table = std::make_unique<CTextPremeasure>();
    CFieldWays ways(*table);
    // Boxes spread over the whole chart: its levels may show fields in other styles.
    CDataUnknown* chartObject = start->GetChartObject();
    const size_t step = std::max<size_t>(1, shown.size() / kSampledBoxes);
    std::vector<XPtr<XChPosition>> sampled;
    for (size_t n = 0; n < shown.size() && sampled.size() < kSampledBoxes; n += step) {
        AddPositionsOf(*shown[n], chartObject, sampled);
    }
    for (const XPtr<XChPosition>& position : sampled) {
        ways.LearnBox(*position);
    }
    if (ways.IsEmpty()) {
        return nullptr;
    }
    ways.Settle();
    size_t values = 0;
    for (CPerson* person : shown) {
        values += person->Values().size();
    }
    table->Reserve(values);
    struct SRecent {
        uintptr_t data = 0;
        int32_t fieldId = -1;
    };
    constexpr int kRecentBits = 12;
    constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ull;
    std::vector<SRecent> recents(size_t(1) << kRecentBits);
    for (CPerson* person : shown) {
        for (const auto& [fieldId, value] : person->Values()) {
            if (value == nullptr || value->Value().Kind() != kVarText) {
                continue;
            }
            const CFieldWays::SWays* found = ways.Find(fieldId);
            if (found == nullptr) {
                continue;
            }
            const QString& text = value->Value().Text();
            if (text.isEmpty()) {
                continue;
            }
            // Values that many persons share (departments, cities, titles) share their text:
            // one seen lately is not listed again.
            const auto data = reinterpret_cast<uintptr_t>(text.constData());
            SRecent& recent = recents[((data >> 4) * kGolden) >> (64 - kRecentBits)];
            if (recent.data == data && recent.fieldId == fieldId) {
                continue;
            }
            recent = {data, fieldId};
            for (size_t i = 0; i < found->count; ++i) {
                table->Add(found->way[i], text);
            }
        }
    }
    table->Start(workers);
    return table;
}

}  // namespace ywx

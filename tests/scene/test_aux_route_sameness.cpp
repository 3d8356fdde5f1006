#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "AuxRoutingFakes.h"
#include "PlainChannelSweep.h"

using namespace ywx;
using namespace auxtest;

namespace {

// The around-box builder with its channel sweep done the plain way.
class CPlainAroundBuilder final : public CQVAuxLine::CBaseBuilder {
public:
    CPlainAroundBuilder(CQVAuxLine& line, AuxLinePath& path)
        : CBaseBuilder(line, path), m_geometry(line, m_scratch)
    {
    }
    int Route(AuxLinePath& points, uint8_t side0, uint8_t side1) override
    {
        const CEdgeIndex* index = GetEdgeIndex();
        if (index == nullptr) {
            return kNoRoute;
        }
        return plainsweep::Route(m_geometry, *index, points, side0, side1);
    }

private:
    AuxLinePath m_scratch{};
    CQVAuxLine::CAroundBoxBuilder m_geometry;
};

bool SameBits(const CDPoint& a, const CDPoint& b)
{
    return std::bit_cast<uint64_t>(a.x) == std::bit_cast<uint64_t>(b.x) &&
           std::bit_cast<uint64_t>(a.y) == std::bit_cast<uint64_t>(b.y);
}

std::string PathText(const AuxLinePath& path)
{
    std::string text;
    for (const CDPoint& p : path) {
        text += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") ";
    }
    return text;
}

// A random chart of rows of boxes, as a tree layout leaves them, with the neighbourhoods that
// make a sweep step unusual: sides a hair apart (less than the step tolerance), one rounding
// step apart, or on the line a route leaves a box by.
struct SSamenessChart {
    SSamenessChart(uint32_t seed, int count, double scale, double offset)
        : random(seed), scene(count)
    {
        std::uniform_int_distribution<int> eighths(4, 16);
        std::uniform_int_distribution<int> oddity(0, 19);
        const int columns = std::max(4, static_cast<int>(std::sqrt(count * 2.0)));
        double x = 0;
        int row = 0;
        for (int i = 0; i < count; ++i) {
            if (i % columns == 0) {
                x = (row % 3) * 0.25;
                row += 1;
            }
            double left = x;
            const double width = eighths(random) / 8.0;
            switch (oddity(random)) {
                case 0:
                    left += 5e-7;  // closer to the last line than a step moves
                    break;
                case 1:
                    left = std::nextafter(left, 1e300);
                    break;
                case 2:
                    left -= 0.1;  // where the box before it steps out to the right
                    break;
                default:
                    break;
            }
            const double top = row * 1.25 + (oddity(random) == 0 ? 0.1 : 0.0);
            const double bottom = top + eighths(random) / 16.0;
            scene.Place(i, CDRect(offset + left * scale, offset + top * scale,
                                  offset + (left + width) * scale, offset + bottom * scale));
            x = left + width + eighths(random) / 32.0;
        }
    }

    // Lines joining boxes far apart and near, with every kind of end.
    void AddLines(int count, bool automatic)
    {
        const int boxes = static_cast<int>(scene.rects.size());
        std::uniform_int_distribution<int> pick(0, boxes - 1);
        std::uniform_int_distribution<int> side(1, automatic ? 5 : 4);
        for (int i = 0; i < count; ++i) {
            const int from = pick(random);
            const int to = i % 2 == 0 ? (from + boxes / 2) % boxes : pick(random);
            CRouteLine* line = scene.AddLine(from, to, static_cast<uint8_t>(side(random)),
                                             static_cast<uint8_t>(side(random)));
            const double widths[] = {0.0, 1.0 / 72, 0.3, -1.0, double(NAN)};
            line->m_width = widths[i % 5];
        }
    }

    // Connecting-line segments into the index beside the boxes: along box sides, overlapping
    // each other on one line, of no length, and slanted.
    void AddConnectors(CEdgeIndex& index, int count, double scale, double offset)
    {
        std::uniform_real_distribution<double> along(-1, 30);
        std::uniform_int_distribution<int> kind(0, 5);
        for (int i = 0; i < count; ++i) {
            const size_t b = static_cast<size_t>(i) % scene.rects.size();
            const CDRect& r = scene.rects[b];
            const double at = offset + along(random) * scale;
            const double reach = offset + along(random) * scale;
            switch (kind(random)) {
                case 0:  // down from a box's bottom
                    index.AddEdge({(r.left + r.right) / 2, r.bottom},
                                  {(r.left + r.right) / 2, r.bottom + 0.25 * scale},
                                  CEdgeIndex::kConnectorWeight);
                    break;
                case 1:  // along a box's top, reaching past it
                    index.AddEdge({r.left - 0.5 * scale, r.top}, {r.right, r.top},
                                  CEdgeIndex::kConnectorWeight);
                    break;
                case 2:
                    index.AddEdge({at, r.top - 0.2 * scale}, {reach, r.top - 0.2 * scale},
                                  CEdgeIndex::kConnectorWeight);
                    break;
                case 3:
                    index.AddEdge({r.right, at}, {r.right, reach}, CEdgeIndex::kConnectorWeight);
                    break;
                case 4:
                    index.AddEdge({at, at}, {at, at}, CEdgeIndex::kConnectorWeight);
                    break;
                default:
                    index.AddEdge({at, reach}, {reach, at + 0.5 * scale},
                                  CEdgeIndex::kConnectorWeight);
                    break;
            }
        }
    }

    std::mt19937 random;
    SRouteScene scene;
};

// Every route the around-box router makes, for every pair of sides of every line, is the one
// the plain sweep makes: the same cost and the same six points, bit for bit. Charts at plain
// scale, far from the origin, at a scale whose steps out of a box are lost in rounding (which
// the router sweeps one line at a time), and with an edge of negative weight.
TEST(AuxRouteSameness, EveryRouteIsThePlainSweeps)
{
    struct SCase {
        uint32_t seed;
        int boxes;
        double scale;
        double offset;
        bool negative;
    } cases[] = {
        {1, 160, 1.0, 0.0, false},     {2, 120, 1.0, 0.0, false}, {3, 200, 0.5, -40.0, false},
        {4, 100, 100.0, 1e6, false},   {5, 80, 1.0, 0.0, true},   {6, 60, 1e8, 1e11, false},
        {7, 140, 1.0 / 3, 0.0, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed);
        SSamenessChart chart(c.seed, c.boxes, c.scale, c.offset);
        chart.AddLines(24, false);
        chart.scene.Rebuild();
        CEdgeIndex& index = chart.scene.chart.GetEdgeIndex();
        index.Build(&chart.scene.chart, true);
        chart.AddConnectors(index, c.boxes, c.scale, c.offset);
        if (c.negative) {
            index.AddEdge({c.offset, c.offset}, {c.offset, c.offset + 50}, -30);
        }
        std::uniform_int_distribution<int> slot(0, 3);
        const uint8_t slotBits[] = {0, 0x10, 0x20, 0x40};
        int line = 0;
        for (CQVAuxLine* element : chart.scene.chart.GetAuxLines()) {
            // Every third line carries a label beside its second box.
            CLabelledLine labelled(element->GetModel(), &chart.scene.chart,
                                   CDRect(0, 0, 0.4 * c.scale, 0.2 * c.scale));
            CQVAuxLine& routed = line % 3 == 0 ? static_cast<CQVAuxLine&>(labelled) : *element;
            routed.ResolveEnds();
            ++line;
            if (routed.GetFromBox() == nullptr || routed.GetToBox() == nullptr) {
                continue;
            }
            AuxLinePath scratch{};
            CQVAuxLine::CAroundBoxBuilder builder(routed, scratch);
            for (uint8_t side0 = kAuxSideLeft; side0 <= kAuxSideBottom; ++side0) {
                for (uint8_t side1 = kAuxSideLeft; side1 <= kAuxSideBottom; ++side1) {
                    const auto code0 = static_cast<uint8_t>(side0 | slotBits[slot(chart.random)]);
                    const auto code1 = static_cast<uint8_t>(side1 | slotBits[slot(chart.random)]);
                    AuxLinePath plain;
                    plain.fill(CDPoint(-7, -7));
                    AuxLinePath quick = plain;
                    const int plainCost = plainsweep::Route(builder, index, plain, code0, code1);
                    const int quickCost = builder.Route(quick, code0, code1);
                    ASSERT_EQ(quickCost, plainCost)
                        << "line " << line << " sides " << int(code0) << " " << int(code1);
                    for (size_t i = 0; i < quick.size(); ++i) {
                        ASSERT_TRUE(SameBits(quick[i], plain[i]))
                            << "line " << line << " sides " << int(code0) << " " << int(code1)
                            << " point " << i << "\n quick " << PathText(quick) << "\n plain "
                            << PathText(plain);
                    }
                }
            }
        }
        index.Clear();
    }
}

// The chart's whole routing step, sides settled and slots shared, gives every line the path that
// settling and building with the plain sweep gives it.
TEST(AuxRouteSameness, TheRoutingStepLaysEveryLineAsThePlainSweepDoes)
{
    for (const uint32_t seed : {11u, 12u}) {
        SCOPED_TRACE(seed);
        SSamenessChart chart(seed, 150, 1.0, 0.0);
        chart.AddLines(40, true);
        chart.scene.Rebuild();
        std::vector<std::vector<CDPoint>> routed;
        for (CQVAuxLine* line : chart.scene.chart.GetAuxLines()) {
            routed.push_back(line->GetPoints());
        }

        CQVChart& scene = chart.scene.chart;
        scene.GetEdgeIndex().Build(&scene, true);
        size_t i = 0;
        for (CQVAuxLine* line : scene.GetAuxLines()) {
            const CRouteLine& model = *chart.scene.model->m_lines[i++];
            line->SetSides(model.m_edgeOne, model.m_edgeTwo);
            AuxLinePath scratch{};
            CPlainAroundBuilder(*line, scratch).SettleSides();
        }
        i = 0;
        for (CQVAuxLine* line : scene.GetAuxLines()) {
            AuxLinePath path{};
            const bool built = CPlainAroundBuilder(*line, path).Build();
            const std::vector<CDPoint>& points = routed[i++];
            ASSERT_EQ(points.size(), built ? path.size() : 0) << "line " << i;
            for (size_t k = 0; k < points.size(); ++k) {
                ASSERT_TRUE(SameBits(points[k], path[k])) << "line " << i << " point " << k;
            }
        }
        scene.GetEdgeIndex().Clear();
    }
}

}  // namespace

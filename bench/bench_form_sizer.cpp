/*
 * Measures how long CFormSizer takes to size the content of many boxes that share one design. The
 * design is built once; each pass then makes fresh CBenchBox objects with the clock stopped and
 * runs a sizer over each of them. The sizer reaches a box through the IBox interface: it asks for
 * item sizes and gaps and stores widths, heights and totals back. The boxes keep these in plain
 * members and arrays, so little besides the sizer's own work is timed.
 */
#include <benchmark/benchmark.h>

#include <array>
#include <iterator>
#include <utility>
#include <vector>

#include "BenchBoxDesign.h"
#include "BenchProject.h"
#include "boxes/BoxLayoutBuilding.h"
#include "boxes/CL6Root.h"
#include "boxes/content/CFormSizer.h"
#include "boxes/content/IBox.h"
#include "core/CProject.h"
#include "core/ModelStartup.h"
#include "definitions/XChFieldDef.h"
#include "styles/ILSCell.h"

using namespace ywx;

namespace {

// The grid size comes from the shared bench design, so the arrays in CBenchBox have a slot for
// each of its rows and columns.
constexpr int32_t kRows = qvbench::kDesignRows;
constexpr int32_t kColumns = qvbench::kDesignColumns;

// The sizes of one box's content, kept as the arranger keeps them; items are measured at a
// width that depends on their order of first use and on the box.
class CBenchBox final : public nsLayoutBox::IBox {
public:
    explicit CBenchBox(double scale) : m_scale(scale) {}

    void MeasureItem(double* w, double* h, nsLayoutBox::ITerm* item, bool*, double,
                     ywx::CLayoutInfo*) override
    {
        // The width grows with the item's order: the third item (order 2) in a box of scale 1.05
        // gets 1.2 * 1.05 = 1.26. The result is stored too, so GetItemWidth and GetItemHeight can
        // answer later without measuring again.
        SItem& s = Item(item);
        s.width = (1.0 + 0.1 * s.order) * m_scale;
        s.height = 0.2;
        *w = s.width;
        *h = s.height;
    }
    double GetItemWidth(nsLayoutBox::ITerm* item) override { return Item(item).width; }
    double GetItemHeight(nsLayoutBox::ITerm* item) override { return Item(item).height; }
    void PlaceItem(nsLayoutBox::ITerm* item, double w, double x, double, ywx::CLayoutInfo*) override
    {
        // The placed width replaces the measured one, so GetItemWidth returns the placed width
        // from here on.
        SItem& s = Item(item);
        s.width = w;
        s.x = x;
    }
    void SetItemHeight(nsLayoutBox::ITerm* item, double h) override { Item(item).height = h; }
    bool IsItemFixedWidth(nsLayoutBox::ITerm*) override { return false; }
    double GetWidth() override { return m_width; }
    void SetWidth(double w) override { m_width = w; }
    double GetHeight() override { return m_height; }
    void SetHeight(double h) override { m_height = h; }
    void SetChanged(bool c) override { m_changed = c; }
    bool IsChanged() override { return m_changed; }
    void SetColumnWidth(int32_t i, double w) override
    {
        // An index outside the grid is ignored here and read back as 0 by GetColumnWidth, so the
        // array is not overrun. The row methods follow the same rule.
        if (i >= 0 && i < kColumns) {
            m_columns[size_t(i)] = w;
        }
    }
    double GetColumnWidth(int32_t i) override
    {
        return i >= 0 && i < kColumns ? m_columns[size_t(i)] : 0.0;
    }
    void SetRowHeight(int32_t i, double h) override
    {
        if (i >= 0 && i < kRows) {
            m_rows[size_t(i)] = h;
        }
    }
    double GetRowHeight(int32_t i) override
    {
        return i >= 0 && i < kRows ? m_rows[size_t(i)] : 0.0;
    }
    void SetStripRowHeight(int32_t, bool strip1, double h) override
    {
        (strip1 ? m_strip1 : m_strip0) = h;
    }
    void SetStripExtents(double t1, double t0, const nsLayoutBox::SStripExtent&,
                         const nsLayoutBox::SStripExtent&) override
    {
        m_total1 = t1;
        m_total0 = t0;
    }
    double GetStripHalfGap(bool) override { return 5.0 / 72; }
    void SetVerticalOffset(double) override {}
    double GetStrip0Padding() override { return 4.0 / 72; }
    double GetStrip1Padding() override { return 1.0 / 72; }
    // n columns have n - 1 gaps between them. GetColumnGap agrees: it gives 0 for the last column,
    // so its values over the grid add up to this total. Rows work alike; keep each pair in step.
    double GetTotalColumnGaps() override { return (kColumns - 1) * kColumnGap; }
    double GetTotalRowGaps() override { return (kRows - 1) * kRowGap; }
    double GetColumnGap(int32_t i) override { return i >= 0 && i < kColumns - 1 ? kColumnGap : 0; }
    double GetRowGap(int32_t i) override { return i >= 0 && i < kRows - 1 ? kRowGap : 0; }
    void SetPresetWidthsMode(bool) override {}
    bool IsPresetWidthsMode() override { return false; }
    double GetPresetColumnWidth(int32_t) override { return -1; }
    bool IsScaleLocked() override { return false; }
    bool IsScaleForced() override { return false; }
    void GetDecorationSize(CDSize* size, double, double* extra) override
    {
        *size = {};
        *extra = 0;
    }
    bool IsDecorationHorizontal() override { return true; }
    void GetMinimumSize(CDSize* size) override { *size = {}; }
    int32_t GetVerticalAlignment() override { return 24; }
    bool IsJustified() override { return false; }
    int32_t GetItemAlignment(nsLayoutBox::ITerm*) override { return 0; }

    double Width() const { return m_width; }

private:
    static constexpr double kColumnGap = 4.0 / 72;
    static constexpr double kRowGap = 2.0 / 72;

    struct SItem {
        nsLayoutBox::ITerm* term = nullptr;
        int order = 0;
        double width = 0;
        double height = 0;
        double x = 0;
    };

    // A box holds a handful of items: a short list serves.
    SItem& Item(nsLayoutBox::ITerm* term)
    {
        // The returned reference lasts only until another new item is added, since push_back may
        // move the list. The callers above use it at once and do not keep it.
        for (SItem& s : m_items) {
            if (s.term == term) {
                return s;
            }
        }
        // The size is read before the item is added, so the first item gets order 0, the next 1.
        // An item asked for before it was measured is added as well, with width and height 0.
        m_items.push_back({term, static_cast<int>(m_items.size())});
        return m_items.back();
    }

    double m_scale;
    // Width and height read as -1 until they are set, which no sized box should show.
    double m_width = -1;
    double m_height = -1;
    bool m_changed = false;
    std::array<double, kColumns> m_columns{};
    std::array<double, kRows> m_rows{};
    double m_strip1 = 0;
    double m_strip0 = 0;
    double m_total1 = 0;
    double m_total0 = 0;
    std::vector<SItem> m_items;
};

// Sizes the content of every box of a chart: one sizer per box, a width pass and a height pass
// over the design's cells. Near-linear in the boxes.
void BM_FormSizerPerBox(benchmark::State& state)
{
    // The model and the box layer are started before the project and its design are made.
    StartModel();
    StartBoxLayer();
    qvbench::CBenchProjects projects;
    XPtr<CProject> project = projects.Make();
    XPtr<CL6Root> design = qvbench::MakeBoxDesign(*project);
    if (!design) {
        state.SkipWithError("no design");
        return;
    }
    const auto boxes = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        // Each pass needs new boxes, because sizing leaves items and widths behind in them; making
        // them is kept out of the time.
        state.PauseTiming();
        std::vector<CBenchBox> contents;
        contents.reserve(static_cast<size_t>(boxes));
        for (int32_t i = 0; i < boxes; ++i) {
            // Seven scales take turns, from 1.00 to 1.30: box 6 gets 1.0 + 6 * 0.05 = 1.30 and box
            // 7 starts again at 1.00. Neighbouring boxes thus differ in their item widths.
            contents.emplace_back(1.0 + (i % 7) * 0.05);
        }
        state.ResumeTiming();
        double total = 0;
        for (CBenchBox& box : contents) {
            nsLayoutBox::CFormSizer sizer(design.Get(), &box, nullptr);
            // The width pass comes before the height pass on the same sizer.
            sizer.SizeWidth(2.0);
            sizer.SizeHeight(0.5);
            // Summing the widths and handing the total to DoNotOptimize gives the sizing a result
            // that must be kept.
            total += box.Width();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetComplexityN(boxes);
    state.SetItemsProcessed(state.iterations() * boxes);
}
BENCHMARK(BM_FormSizerPerBox)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace

#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include <QStringView>

#include "boxes/content/CQVBoxElement.h"
#include "boxes/content/ContentPool.h"
#include "boxes/content/IBox.h"
#include "boxes/content/IContentArranger.h"
#include "core/XPtr.h"
#include "util/CDPoint.h"
#include "util/CDRect.h"
#include "util/CDSize.h"

namespace nsLayoutBox {
class IForm;
}

namespace ywxl6 {
class ILSBoxLayout;
class ILSItem;
}  // namespace ywxl6

namespace ywx {

class CQVBox;
class XObj;
class CQVSubBox;
class CTextStyle;

// The arrangement of a box's content: one element per item of the box's content layout, the
// grid metrics (column widths, row heights, the gaps between them, the rows of the two label
// strips) and where each element's cell begins. The form sizer decides the sizes through the
// IBox side; the box and the elements read the result through the IContentArranger side.
class CQVBoxLayoutInfo : public IContentArranger, public nsLayoutBox::IBox {
public:
    // A form decides its own counts; more lines than this is damage.
    static constexpr int32_t kMaxCount = 256;
    static constexpr double kDefaultColumnGap = 4.0 / 72;
    static constexpr double kDefaultRowGap = 2.0 / 72;
    static constexpr double kStripHalfGap = 5.0 / 72;
    static constexpr double kStrip0Padding = 4.0 / 72;
    static constexpr double kStrip1Padding = 1.0 / 72;
    // Vertical alignment without a layout: centred.
    static constexpr int32_t kCentreAlignment = 24;

    QV_CONTENT_POOLED

    CQVBoxLayoutInfo();
    ~CQVBoxLayoutInfo() override;
    CQVBoxLayoutInfo(const CQVBoxLayoutInfo&) = delete;
    CQVBoxLayoutInfo& operator=(const CQVBoxLayoutInfo&) = delete;

    // Arranges the layout's content for a box in the requested size; size receives the
    // requested size after the box's width rules. A different layout rebuilds the elements.
    void BuildArrangement(IElementLayoutContext* context, IContentBox* box,
                          ywxl6::ILSBoxLayout* layout, CDPoint& size);
    // Whether the last arrangement was built from what a build for these arguments would read,
    // with no change to the model since: then it stands for that build, and the box is given
    // again what the build set on it. The same box design laid out at the same size in the
    // next pass is not measured again.
    // A summary (see Summarise) answers as well: it then stands for the build until Rebuild
    // makes it again.
    bool ReuseBuild(IElementLayoutContext* context, IContentBox* box, ywxl6::ILSBoxLayout* layout,
                    const CDPoint& size);
    // Drops the elements and the metrics of a built arrangement that a build from its inputs
    // makes again as it is: what is left answers for the arrangement's size (its arranged size,
    // strip totals and what ReuseBuild gives the box), not for its content. A box keeps its
    // arrangement at its own width beside the one at its level's width this way. False (and
    // nothing dropped) for an arrangement that is not built or whose build read more than its
    // inputs, the model and pictures.
    bool Summarise();
    bool IsSummary() const { return m_summary; }
    // Makes a summary whole again: builds it from the inputs it was built from, with the model
    // as it is now.
    void Rebuild(IElementLayoutContext* context);
    // Widens gaps and sets insets and box margins for the cells' borders.
    void ApplyCellBorders();
    // Drops the cell looks and design values kept for the measure pass (see ApplyCellBorders,
    // ReadDesignMargins).
    static void ForgetCellLooks();
    // Notes, for the calling thread, where the elements' texts are in its measure memo: the
    // box's next build on this thread finds them there after this arrangement is gone, as a
    // second arrangement of the box finds those of the first.
    void KeepTextMeasuresForNextBuild() const;
    // The four margins a content design sets, into margins; false (and margins as they were)
    // when it sets none. Every box of a design asks the same, so in a measure pass the answer is
    // kept for the pass.
    static bool ReadDesignMargins(XObj* layout, CDRect& margins);
    // The size of a text in a cell, in inches on the screen: padded by 0.4 of a "0" across,
    // wrapping styles laid out at the widest word and the padding or at width when that is
    // wider, and at least a "0" high.
    static void MeasureCellText(CDSize& out, QStringView text, double width,
                                const CTextStyle& style);
    // The size of the element's cell (a strip half is half the box wide).
    void GetCellSize(CDPoint& out, const CQVBoxElement& element, const CDSize& boxSize) const;
    // The top-left corner of a grid element's cell inside the grid.
    void GetGridCellOrigin(CDPoint& out, const CQVBoxElement& element) const;
    // Null when no element shows the item.
    CQVBoxElement* FindElementByItem(const ywxl6::ILSItem* item) const;
    CQVSubBox* FindFirstSubBox() const;
    // The sub-box elements will arrange their nested layouts afresh.
    void ResetSubBoxes();
    // The content size the last arrangement reached.
    CDPoint GetArrangedSize() const { return CDPoint(m_contentWidth, m_contentHeight); }
    // Frees the metrics and, when asked, the elements; the arrangement is no longer built.
    void ReleaseArrays(bool elements);
    bool IsBuilt() const { return m_built; }
    int32_t GetLayoutOption() const { return m_layoutOption; }
    bool HasSpans() const { return m_spansPresent; }
    bool AreGapsWidened() const { return m_gapsWidened; }
    double GetStripRowHeight(int32_t row, bool strip1) const;
    int32_t GetStripRowCount(bool strip1) const { return strip1 ? m_strip1Rows : m_strip0Rows; }
    nsLayoutBox::SStripExtent GetStripExtents(bool strip1) const
    {
        if (!m_side) {
            return {};
        }
        return strip1 ? m_side->strip1Extent : m_side->strip0Extent;
    }
    double GetVerticalOffset() const { return m_verticalOffset; }
    // The arranger's own preset widths (-1 for a column without one).
    void SetPresetColumnWidths(const std::vector<double>& widths);
    const std::vector<double>& GetPresetColumnWidths() const;

    // ---- ILayoutManager ----
    int GetElementCount() const override;
    CQVBoxElement* GetElement(int index) const override;
    void GetElementOrigin(CDPoint& out, const CQVBoxElement* element, const CDPoint& boxOrigin,
                          const CDPoint& contentOffset, const CDSize& boxSize) const override;
    double GetStripTotal(bool strip1) const override
    {
        if (!m_side) {
            return 0;
        }
        return strip1 ? m_side->strip1Total : m_side->strip0Total;
    }
    XObj* GetLayoutObject() const override;

    // ---- IContentArranger ----
    int GetRowCount() const override { return m_rows; }
    int GetColumnCount() const override { return m_columns; }
    double GetRowGap(int row) const override;
    double GetColumnGap(int column) const override;
    bool IsSubBoxArranger() const override { return false; }
    bool AlignsCellEnds() const override { return m_layoutOption != 0; }
    int GetRecordColumns() const override { return 1; }
    bool SharesColumns() const override { return false; }
    CDPoint GetElementOffset(const CQVBoxElement& element) const override;
    std::vector<double> GetColumnWidths() const override;
    void SetColumnWidths(const std::vector<double>& widths) override
    {
        SetPresetColumnWidths(widths);
    }
    CDPoint GetMeasuredSize() const override { return GetArrangedSize(); }
    void Arrange(IElementLayoutContext* context, IContentBox* box, ywxl6::ILSBoxLayout* layout,
                 const CDPoint& available) override;
    void DrawElements(qvplatform::CGraphics& g, ChartDrawContext* context) override;
    std::vector<double>& SharedColumnWidths() override;
    void SetSyncPass(bool /*on*/) override {}

    // ---- nsLayoutBox::IBox ----
    void MeasureItem(double* width, double* height, nsLayoutBox::ITerm* item, bool* changed,
                     double availableWidth, ywx::CLayoutInfo* info) override;
    double GetItemWidth(nsLayoutBox::ITerm* item) override;
    double GetItemHeight(nsLayoutBox::ITerm* item) override;
    void PlaceItem(nsLayoutBox::ITerm* item, double width, double x, double y,
                   ywx::CLayoutInfo* info) override;
    void SetItemHeight(nsLayoutBox::ITerm* item, double height) override;
    bool IsItemFixedWidth(nsLayoutBox::ITerm* item) override;
    double GetWidth() override { return m_contentWidth; }
    void SetWidth(double width) override { m_contentWidth = width; }
    double GetHeight() override { return m_contentHeight; }
    void SetHeight(double height) override { m_contentHeight = height; }
    void SetChanged(bool changed) override { m_changed = changed; }
    bool IsChanged() override { return m_changed; }
    void SetColumnWidth(int32_t column, double width) override;
    double GetColumnWidth(int32_t column) override;
    void SetRowHeight(int32_t row, double height) override;
    double GetRowHeight(int32_t row) override;
    void SetStripRowHeight(int32_t row, bool strip1, double height) override;
    void SetStripExtents(double total1, double total0, const nsLayoutBox::SStripExtent& strip1,
                         const nsLayoutBox::SStripExtent& strip0) override;
    double GetStripHalfGap(bool /*strip1*/) override { return kStripHalfGap; }
    void SetVerticalOffset(double offset) override { m_verticalOffset = offset; }
    double GetStrip0Padding() override { return kStrip0Padding; }
    double GetStrip1Padding() override { return kStrip1Padding; }
    double GetTotalColumnGaps() override;
    double GetTotalRowGaps() override;
    double GetColumnGap(int32_t column) override;
    double GetRowGap(int32_t row) override;
    void SetPresetWidthsMode(bool on) override { m_presetWidthsMode = on; }
    bool IsPresetWidthsMode() override { return m_presetWidthsMode; }
    double GetPresetColumnWidth(int32_t column) override;
    bool IsScaleLocked() override { return false; }
    bool IsScaleForced() override { return false; }
    // The room the drill texts of a drill-down or drill-marked box take beside its mark: the
    // larger caption's size at the width, the mark's breadth as extra; it also raises the box's
    // drill-mark extent to the captions' reach out of the box. Nothing for other boxes.
    void GetDecorationSize(ywx::CDSize* size, double width, double* extra) override;
    // True without a chart, or for a chart drawn top down or bottom up.
    bool IsDecorationHorizontal() override;
    void GetMinimumSize(ywx::CDSize* size) override;
    int32_t GetVerticalAlignment() override;
    bool IsJustified() override { return false; }
    int32_t GetItemAlignment(nsLayoutBox::ITerm* item) override;

protected:
    // The box arranger numbers the labels of a box and its sub-boxes in one sequence; a nested
    // arranger goes on counting.
    virtual bool StartsLabelSequence() const { return true; }

    IContentBox* m_box = nullptr;

private:
    void CreateElements(nsLayoutBox::IForm& form);
    // In a measure pass, the new elements take the text measures kept for the elements of the
    // box's other arrangement of the same design.
    void ShareTextMeasures();
    // The element made for the item, null for none.
    CQVBoxElement* MakeElement(ywxl6::ILSItem* item, int32_t row, int32_t band, int32_t index,
                               int32_t count, bool spans);
    CQVBoxElement* ElementOf(nsLayoutBox::ITerm* term) const;
    CQVBox* Box() const;
    // Reads the counts and allocates the metrics.
    void ReadCounts(nsLayoutBox::IForm& form);
    enum EMetric : int {
        kMetricColumnWidths,
        kMetricRowHeights,
        kMetricStrip1Heights,
        kMetricStrip0Heights,
        kMetricColumnGaps,
        kMetricRowGaps,
        kMetricKinds
    };
    // Where the metrics of a kind begin and end in the block, from the counts.
    struct SMetricRange {
        size_t begin;
        size_t end;
    };
    SMetricRange MetricRange(EMetric which) const;
    size_t MetricOffset(EMetric which) const;
    std::span<const double> Metric(EMetric which) const;
    std::span<double> Metric(EMetric which);
    void ResetMetrics();

    // What a build reads besides the model, its elements' own state, its layout and its box
    // (a build for another layout or box is never reused). The screen resolution is one for
    // the whole run.
    struct SBuildInputs {
        CDPoint size;
        uint64_t modelStamp = 0;
        CDSize minimum;
        bool haveContext = false;
        bool flagA = false;
        bool flagB = false;
        bool showsFieldNames = false;
        bool operator==(const SBuildInputs&) const = default;
    };
    // The inputs of a build for these arguments; false when the build reads what they do not
    // hold (an edit in progress, a requester, preset or shared column widths).
    bool ReadBuildInputs(SBuildInputs& out, IElementLayoutContext* context, IContentBox* box,
                         ywxl6::ILSBoxLayout* layout, const CDPoint& size) const;
    // What the elements read besides the inputs and the model: nothing (labels and text
    // fields), pictures, or more (nested layouts and the rest).
    enum class EElementReads { kModelOnly, kPictures, kMore };
    EElementReads ReadsOfElements() const;

    // Every box arranges its content, many twice: what only few arrangements have is held
    // apart (see SSideParts), and the counts, the metrics block and the margins raised are
    // kept small.
    XPtr<ywxl6::ILSBoxLayout> m_root;
    // The width the last build was asked for after the box's width rules (its height is the
    // one asked for).
    double m_requestedWidth = 0;
    // The elements, owned, in layout order. Most boxes show one item: one element is held in
    // place, more in a block of their own, made once at their number.
    class CElementList {
    public:
        CElementList() = default;
        ~CElementList();
        CElementList(const CElementList&) = delete;
        CElementList& operator=(const CElementList&) = delete;

        CQVBoxElement* const* begin() const { return m_count > 1 ? m_many : &m_one; }
        CQVBoxElement* const* end() const { return begin() + m_count; }
        size_t size() const { return m_count; }
        bool empty() const { return m_count == 0; }
        CQVBoxElement* operator[](size_t index) const { return begin()[index]; }
        // Holds these elements in place of any before (which it does not delete).
        void Assign(std::span<CQVBoxElement* const> elements);
        // Gives up the elements, in order, to the caller.
        std::vector<CQVBoxElement*> TakeAll();
        // The element of the item, null when none shows it. The arrangement asks for its items
        // mostly in the order of its elements, so the search starts at the one found last.
        CQVBoxElement* FindByItem(const ywxl6::ILSItem* item) const;

    private:
        // Frees the block of many elements.
        void Reset();

        // m_one for a single element, m_many (owned) for more.
        union {
            CQVBoxElement* m_one = nullptr;
            CQVBoxElement** m_many;
        };
        uint32_t m_count = 0;
        // Where FindByItem starts; only a hint, so a drawing on another thread may move it.
        mutable std::atomic<uint32_t> m_next{0};
    };
    CElementList m_elements;
    // Counts are at most kMaxCount.
    int16_t m_rows = 0;
    int16_t m_columns = 0;
    int16_t m_strip1Rows = 0;
    int16_t m_strip0Rows = 0;
    int32_t m_layoutOption = 0;
    int32_t m_verticalAlignment = kCentreAlignment;
    // The grid and strip metrics in one block of MetricOffset(kMetricKinds) values, in the
    // order of the kinds: column widths, row heights, the rows of the two strips, column gaps
    // and row gaps. Null when released or when there are none.
    std::unique_ptr<double[]> m_metrics;
    double m_verticalOffset = 0;
    double m_contentWidth = 0;
    double m_contentHeight = 0;
    // The flags are bits: an arrangement's size decides the pool's size class it takes.
    bool m_built : 1 = false;
    bool m_changed : 1 = false;
    bool m_spansPresent : 1 = false;
    bool m_presetWidthsMode : 1 = false;
    bool m_gapsWidened : 1 = false;
    // The last build's inputs, when another build from the same may be skipped, and what it
    // left: the content's vertical offset, and on the box the cell borders and the margins it
    // raised, each as the frame type whose thickness it is (kNoFrame: none).
    bool m_reusable : 1 = false;
    // A build from the last one's inputs makes it again (it may read pictures, which a build
    // reused without measuring would not see again).
    bool m_rebuildable : 1 = false;
    // The elements and metrics are dropped, the rest kept (see Summarise).
    bool m_summary : 1 = false;
    bool m_setCellBorders : 1 = false;
    SBuildInputs m_lastInputs;
    double m_builtVerticalOffset = 0;
    static constexpr int32_t kNoFrame = std::numeric_limits<int32_t>::min();
    std::array<int32_t, 4> m_raisedFrames{kNoFrame, kNoFrame, kNoFrame, kNoFrame};
    // What few arrangements have: preset and shared column widths, an index of the elements by
    // item (past a few elements), and label strips. Made when first needed.
    struct SSideParts {
        std::vector<double> preset;
        std::vector<double> shared;
        // Sorted by item.
        std::vector<std::pair<const ywxl6::ILSItem*, CQVBoxElement*>> byItem;
        double strip1Total = 0;
        double strip0Total = 0;
        nsLayoutBox::SStripExtent strip0Extent;
        nsLayoutBox::SStripExtent strip1Extent;
    };
    std::unique_ptr<SSideParts> m_side;
    SSideParts& Side();
};

// The arranger of a sub-box's nested layout: it goes on counting the box's labels, keeps its
// scale, places its cells from the sub-box's origin and leaves the grid lines to the box.
class CQVSubBoxLayoutInfo final : public CQVBoxLayoutInfo {
public:
    explicit CQVSubBoxLayoutInfo(CQVSubBox& subBox) : m_subBox(&subBox) {}

    bool IsSubBoxArranger() const override { return true; }
    bool IsScaleLocked() override { return true; }
    bool IsScaleForced() override { return m_forceScale; }
    void SetForceScale(bool on) { m_forceScale = on; }
    void GetElementOrigin(CDPoint& out, const CQVBoxElement* element, const CDPoint& boxOrigin,
                          const CDPoint& contentOffset, const CDSize& boxSize) const override;
    CQVSubBox* GetSubBox() const { return m_subBox; }

protected:
    bool StartsLabelSequence() const override { return false; }

private:
    CQVSubBox* m_subBox;
    bool m_forceScale = false;
};

// Makes the content arrangers known to the box elements: the sub-box elements make theirs
// through it. Called once at start-up.
void RegisterContentArrangers();

}  // namespace ywx

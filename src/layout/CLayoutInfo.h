#pragma once

#include <cstdint>
#include <vector>

#include "layout/ILayoutInfo.h"
#include "util/CDRect.h"
#include "util/CDSize.h"

namespace ywx {

class CQVBox;
struct PageSettings;

// One request for a chart layout, from whoever asks for it to the layout driver and every box
// measured in the pass, and the scratch space in which the pass collects per-level box sizes.
// It lives for one pass and is never shared.
class CLayoutInfo final : public ILayoutInfo {
public:
    // Reason codes.
    static constexpr int32_t kReasonFull = 0;
    static constexpr int32_t kReasonPageSettings = 1;
    static constexpr int32_t kReasonViewPageSize = 4;
    static constexpr int32_t kReasonShiftOnly = 8;
    static constexpr int32_t kReasonRescale = 63;
    static constexpr int32_t kReasonModelChange = 64;
    static constexpr int32_t kReasonResetBoxes = 128;
    static constexpr int32_t kReasonSingleBox = 255;
    // Codes from 1 to 127 are partial changes.
    static constexpr int32_t kFirstPartialPurpose = 1;
    static constexpr int32_t kLastPartialPurpose = 127;
    // What the chart's change handling adds to the code.
    static constexpr uint32_t kFlagFreeObjectsOnly = kReasonModelChange;
    static constexpr uint32_t kFlagDrawingsRebuilt = kReasonShiftOnly;

    CLayoutInfo() = default;

    // ---- The reason code ----
    int32_t GetReason() const { return m_reason; }
    void SetReason(int32_t reason) { m_reason = reason; }
    // The chart's change handling reads and combines the code as flags; a request is present
    // when it is not zero.
    uint32_t GetFlags() const { return static_cast<uint32_t>(m_reason); }
    void SetFlags(uint32_t flags) { m_reason = static_cast<int32_t>(flags); }
    void AddFlags(uint32_t flags) { m_reason = static_cast<int32_t>(GetFlags() | flags); }
    bool IsRequest() const { return m_reason != 0; }
    int GetPurpose() const { return m_reason; }
    void SetPurpose(int purpose) { m_reason = purpose; }
    bool IsPartialPurpose() const { return IsPartialChange(); }

    // ---- ILayoutInfo ----
    bool IsSpareSuppressed() const override { return m_suppressSpare; }
    bool IsReservedFlag() const override { return m_reserved; }
    CQVElement* GetRequester() const override { return m_requester; }
    void SetRequester(CQVElement* requester) override { m_requester = requester; }
    CDRect& GetTargetRect(CDRect& out) const override
    {
        out = m_targetRect;
        return out;
    }
    void SetTargetRect(const CDRect& rect) override { m_targetRect = rect; }
    bool IsRebuildContent() const override { return m_rebuildContent; }
    void SetRebuildContent(bool on) override { m_rebuildContent = on; }
    ywxl6::ILSBoxLayout* GetRecordContext() const override { return m_recordContext; }
    void SetRecordContext(ywxl6::ILSBoxLayout* context) override { m_recordContext = context; }
    bool IsRescaleOnly() const override { return m_reason == kReasonRescale; }
    bool IsPartialChange() const override
    {
        return m_reason >= kFirstPartialPurpose && m_reason <= kLastPartialPurpose;
    }
    bool IsSecondMeasurePass() const override { return GetMeasurePass() == 1; }
    void SetSecondMeasurePass(bool on) override { SetMeasurePass(on ? 1 : 0); }
    int32_t GetMeasurePass() const override { return m_measurePass; }
    void SetMeasurePass(int32_t pass) override { m_measurePass = pass; }
    bool UsesExtendedFields() const override { return m_extendedFields; }

    // Older names of the rebuild-content switch and the second measure pass.
    bool IsPass() const { return IsRebuildContent(); }
    void SetPass(bool on) { SetRebuildContent(on); }
    bool IsSecondPass() const { return IsSecondMeasurePass(); }
    void SetSecondPass(bool on) { SetSecondMeasurePass(on); }

    // ---- Fields the driver and the requesters set directly ----
    bool IsResetBoxes() const { return m_resetBoxes; }
    void SetResetBoxes(bool on) { m_resetBoxes = on; }
    void SetSpareSuppressed(bool on) { m_suppressSpare = on; }
    bool HasMinimumSize() const { return m_hasMinimumSize; }
    const CDSize& GetMinimumSize() const { return m_minimumSize; }
    void SetMinimumSize(const CDSize& size)
    {
        m_minimumSize = size;
        m_hasMinimumSize = true;
    }
    bool IsPrinting() const { return m_printing; }
    void SetPrinting() { m_printing = true; }
    // Page settings the pass adopts instead of the chart's own. Not owned.
    const PageSettings* GetPageSettings() const { return m_pageSettings; }
    void SetPageSettings(const PageSettings* settings) { m_pageSettings = settings; }

    // ---- Per-level sizes of the pass ----
    // Sizes the level arrays for levelCount levels (one entry more), all unset, and unsets the
    // uniform size.
    void ResetLevels(int32_t levelCount);
    int32_t GetLevelCount() const { return m_levelCount; }
    // Entries of the level arrays.
    int GetLevelEntryCount() const { return static_cast<int>(m_levelHeights.size()); }
    // The widest automatic-width box at this level index or any deeper one; -1.0 when none
    // (and out of range).
    double GetLevelWidth(int index) const;
    std::vector<double> GetLevelWidths() const;
    // The tallest automatic-height box at this level index; -1.0 when none.
    double GetLevelHeight(int index) const;
    const std::vector<double>& GetLevelHeights() const { return m_levelHeights; }
    // Whether a box of this level index needs room below it.
    bool GetLevelFlag(int index) const;
    const CDSize& GetUniformSize() const { return m_uniformSize; }
    // Takes a measured box's size into its level (or the uniform size).
    void AccumulateBoxSize(CQVBox* box);
    // The same for a box of that size, which is left as it is.
    void AccumulateSize(const CQVBox& box, const CDSize& size);
    // Raise the uniform height and the height of a level (ignored out of range); levels are
    // given the height of their tallest box.
    void RaiseUniformHeight(double height);
    void RaiseLevelHeight(int index, double height);
    // Whether the level arrays were sized at all.
    bool HasLevelFlags() const { return !m_levelFlags.empty(); }

    // ---- Measuring ahead on other threads ----
    // A copy of the request that a thread measures boxes with ahead of the walk: each box takes
    // this width for the one its level (or the uniform size) would give it.
    void AssumeLevelWidth(double width)
    {
        m_assumesLevelWidth = true;
        m_assumedLevelWidth = width;
    }
    bool AssumesLevelWidth() const { return m_assumesLevelWidth; }
    double GetAssumedLevelWidth() const { return m_assumedLevelWidth; }

    // ---- Arrangements built after the level pass ----
    // While a list is given, a box that takes up a kept arrangement of which only the size was
    // kept notes itself here instead of building it at once; the driver builds those still
    // active after the level pass (CQVBox::CompleteArrangement). Not owned; null: at once.
    void SetDeferredArrangements(std::vector<CQVBox*>* boxes) { m_deferredArrangements = boxes; }
    std::vector<CQVBox*>* GetDeferredArrangements() const { return m_deferredArrangements; }

private:
    void RaiseLevelWidth(int index, double width);

    int32_t m_reason = kReasonFull;
    bool m_rebuildContent = true;
    bool m_resetBoxes = false;
    bool m_suppressSpare = false;
    bool m_reserved = false;
    bool m_hasMinimumSize = false;
    bool m_extendedFields = false;
    bool m_printing = false;
    bool m_assumesLevelWidth = false;
    double m_assumedLevelWidth = 0.0;
    CDSize m_minimumSize;
    int32_t m_measurePass = 0;
    CQVElement* m_requester = nullptr;
    CDRect m_targetRect;
    ywxl6::ILSBoxLayout* m_recordContext = nullptr;
    int32_t m_levelCount = -1;
    // The widest box of each level by itself, kept as a maximum tree over the levels in reverse
    // order: the width of a level, which no deeper level may exceed, is a prefix maximum of it.
    std::vector<double> m_levelWidthTree;
    std::vector<double> m_levelHeights;
    std::vector<bool> m_levelFlags;
    CDSize m_uniformSize;
    const PageSettings* m_pageSettings = nullptr;
    std::vector<CQVBox*>* m_deferredArrangements = nullptr;
};

}  // namespace ywx

/*
 * Measures a box and arranges its content, keeping up to two arrangements with the widths they
 * were made for, so that a later pass can take one up again. Measure works out the room,
 * ArrangeContent reuses or builds an arrangement, CapContentWidth limits the width and
 * UpdateMeasuredSize adds the frame; each step reads the m_contentSize the one before it left.
 * m_activeLayout and m_layoutManager are plain pointers that may point into the two owned slots,
 * so they must be changed together with them. The last part re-measures a single box around an
 * edit and places it from a remembered size and origin.
 */
#include <algorithm>
#include <cmath>

#include "boxes/BoxLayoutContext.h"
#include "boxes/CQVBox.h"
#include "boxes/CQVMRBInnerBox.h"
#include "boxes/IBoxRepaintView.h"
#include "boxes/content/CQVBoxLayoutInfo.h"
#include "boxes/content/CQVLabel.h"
#include "core/ExactCast.h"
#include "layout/CLayoutInfo.h"
#include "model/XChPosition.h"
#include "scene/CQVChart.h"
#include "scene/CQVLineLabel.h"
#include "styles/CL6PosStyle.h"
#include "styles/IL6BoxLayout.h"

namespace ywx {

namespace {

constexpr double kTolerance = 1e-6;
// Boxes are at least this many button units wide, so their buttons fit.
constexpr double kMinimumWidthInUnits = 2.5;
// An explicit width limit is never narrower than this.
constexpr double kMinimumLimit = 0.1;
constexpr int32_t kKindMask = 0x1f;

// Which dimension a line label widens: 0 the one along the flow of a horizontal chart (height),
// 1 the other one, -1 none.
int LineLabelRule(int32_t a)
{
    // The low five bits choose the case; kinds 21 and 22 also look at higher bits.
    const int32_t kind = a & kKindMask;
    switch (kind) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 7:
        case 9:
        case 16:
        case 20:
            return 0;
        case 6:
        case 8:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
        case 23:
        case 24:
            return 1;
        case 21: {
            // The mask keeps bits 5 to 7 beside those of the kind. 117 stays 117 and gives 0,
            // while 149 also has kind 21 but matches no variant and gives -1.
            const int32_t variant = a & 0xf5;
            if (variant == 117) {
                return 0;
            }
            if (variant == 21 || variant == 53 || variant == 85) {
                return 1;
            }
            return -1;
        }
        case 22: {
            // Bits 5 to 7 are dropped here and the second byte decides: 0x116 gives 278 and rule
            // 0, 0x36 gives 22 and rule 1, and 0x216 gives -1.
            const int32_t family = a & 0xff16;
            if (family == 278) {
                return 0;
            }
            if (family == 22) {
                return 1;
            }
            return -1;
        }
        default:
            return -1;
    }
}

bool SameWidth(double a, double b)
{
    return std::fabs(a - b) <= kTolerance;
}

// Where the layout notes the boxes whose arrangements it builds later; null when it does not.
std::vector<CQVBox*>* DeferredArrangements(ILayoutInfo* info)
{
    auto* request = ExactCast<CLayoutInfo>(info);
    return request != nullptr ? request->GetDeferredArrangements() : nullptr;
}

}  // namespace

// ---- Chart settings the measuring reads ----

bool CQVBox::UsesUniformChartSize() const
{
    return m_chart && m_chart->UsesUniformBoxSize();
}

bool CQVBox::HasChartWidthLimit() const
{
    return m_chart && m_chart->HasBoxWidthLimit();
}

double CQVBox::GetChartWidthLimit() const
{
    return m_chart ? m_chart->GetBoxWidthLimit() : -1.0;
}

// Relies on m_explicitSize, which Measure sets, so the answer is that of the last measure.
bool CQVBox::IsWidthLimited() const
{
    return m_explicitSize || (UsesUniformChartSize() && HasChartWidthLimit());
}

CQVBoxLayoutInfo* CQVBox::GetCachedLayout(int slot) const
{
    return slot == 0 || slot == 1 ? m_cachedLayouts[slot].get() : nullptr;
}

// ---- Measure ----

void CQVBox::Measure(ILayoutInfo* info)
{
    auto* request = ExactCast<CLayoutInfo>(info);
    // A rescale-only pass leaves before anything is reset, so the earlier measurement stays whole.
    if (info && info->IsRescaleOnly()) {
        return;
    }
    if (!info) {
        // Measured outside a layout pass: nothing kept from one may stand in.
        CQVLabel::CloseMeasureMemo();
    }
    m_widthCapped = false;
    // Clearing the flag makes ArrangeContent release both kept arrangements and start afresh.
    if (request && request->IsResetBoxes()) {
        m_contentArranged = false;
    }
    m_marginsComputed = false;
    MeasureAlsoReportsTo();

    m_drillDown = GetDrillDownTarget() != nullptr;
    UpdateDrillFlags();

    m_layoutRect = CDRect();
    const bool inherit = m_chart != nullptr;
    // An explicit size rules out automatic width. MeasureLevelWidth repeats this decision, so the
    // two must be changed together.
    m_explicitSize = IsExplicitSizeFromPosition(inherit);
    const bool autoW = m_explicitSize ? false : IsAutoWidth();
    const bool autoH = IsAutoHeight();
    const bool uniform = UsesUniformChartSize();

    CDSize s;
    // An automatic dimension goes on as 0. With uniform chart sizes the explicit size is not read
    // here at all.
    if (!uniform && (!autoW || !autoH || m_standalone)) {
        s = GetExplicitSize(inherit);
        if (autoW) {
            s.cx = 0;
        }
        if (autoH) {
            s.cy = 0;
        }
    }

    CQVGroupBox* parent = GetParent();
    if (m_chart && parent && m_chart->HasLineLabels()) {
        if (CQVLineLabel* label = m_chart->FindLineLabelForBox(this)) {
            CDRect l;
            label->GetRect(l);
            const int orientation = m_chart->GetOrientation();
            const bool horizontal = orientation == 1 || orientation == 2;
            const int rule = LineLabelRule(parent->GetAppliedArrangement());
            if (rule >= 0) {
                // Rule 0 widens the height in a horizontal chart and the width in a vertical one;
                // rule 1 does the opposite. The label only ever enlarges the room.
                const bool widenHeight = (rule == 0) == horizontal;
                if (widenHeight) {
                    s.cy = std::max(s.cy, l.Height());
                } else {
                    s.cx = std::max(s.cx, l.Width());
                }
            }
        }
    }

    // The first pass lets a box find its own width; later passes widen it to its level or to the
    // uniform size.
    if (info && info->GetMeasurePass() != 1 && (autoW || uniform)) {
        const double w = request != nullptr && request->AssumesLevelWidth()
                             ? request->GetAssumedLevelWidth()
                             : ReadLevelWidth(request);
        if (w >= kTolerance) {
            // The level width is that of the frame, so it is turned into a content width first.
            // Only the width of the resulting area is used, and a room already wider is kept.
            CDRect frame(0, 0, w, w);
            CDRect area;
            GetContentAreaRect(area, &frame);
            s.cx = std::max({s.cx, area.Width(), 0.0});
        }
    }

    // The call takes the room below off s.cy but leaves s.cx alone, so the cap below still sees
    // the width that was asked for.
    ArrangeContent(info, s, nullptr, nullptr);
    CapContentWidth(s.cx, inherit);
    UpdateMeasuredSize();
    m_size = m_measuredSize;
    // The request gets the box only after m_size is final.
    if (request) {
        request->AccumulateBoxSize(this);
    }
}

// Gives the frame width the request holds for this box, or 0 when there is none. Under uniform
// sizing every box gets the same width, whatever its level.
double CQVBox::ReadLevelWidth(const CLayoutInfo* request) const
{
    if (request == nullptr) {
        return 0;
    }
    if (UsesUniformChartSize()) {
        return request->GetUniformSize().cx;
    }
    const CQVGroupBox* parent = GetParent();
    // The level number counts from 1 and the stored widths from 0: level 2 under a parent with a
    // level count of 1 makes i 3 and reads entry 2.
    const int i = m_level + (parent ? parent->GetLevelCount() : 0);
    if (i >= 1 && i <= request->GetLevelEntryCount()) {
        return request->GetLevelWidth(i - 1);
    }
    return 0;
}

// Works out the level width without changing the box; 0 means that no level width applies. Unlike
// Measure, it does not consult the request's assumed level width.
double CQVBox::MeasureLevelWidth(ILayoutInfo* info) const
{
    if (!info || info->IsRescaleOnly() || info->GetMeasurePass() == 1) {
        return 0;
    }
    // As Measure decides it.
    const bool explicitSize = IsExplicitSizeFromPosition(m_chart != nullptr);
    const bool autoW = explicitSize ? false : IsAutoWidth();
    if (!autoW && !UsesUniformChartSize()) {
        return 0;
    }
    const double w = ReadLevelWidth(ExactCast<CLayoutInfo>(info));
    return w >= kTolerance ? w : 0;
}

// Holds only for a box without any arrangement. RestoreMeasureStart drops both slots and the
// layout manager, so only such a box gets back exactly what it had.
bool CQVBox::CanMeasureAhead() const
{
    return !m_contentArranged && m_activeLayout == nullptr && m_layoutManager == nullptr &&
           !m_cachedLayouts[0] && !m_cachedLayouts[1] && m_innerBoxes.empty() && !IsMultiRecord();
}

const void* CQVBox::ReadDesignForMeasure() const
{
    return KeptPositionDesign();
}

// Copies the values a measure may change, but not the arrangements. A new member that measuring
// alters has to be added both here and in RestoreMeasureStart.
CQVBox::SMeasureStart CQVBox::SaveMeasureStart() const
{
    SMeasureStart start;
    start.layoutRect = m_layoutRect;
    start.margins = m_margins;
    start.size = m_size;
    start.contentSize = m_contentSize;
    start.measuredSize = m_measuredSize;
    start.availableSize = m_availableSize;
    start.alsoReportsToSize = m_alsoReportsToSize;
    start.drillMarkExtent = m_drillMarkExtent;
    start.alsoReportsToHeading = m_alsoReportsToHeading;
    start.cachedWidths[0] = m_cachedWidths[0];
    start.cachedWidths[1] = m_cachedWidths[1];
    start.boxFlag = m_boxFlag;
    start.drillDown = m_drillDown;
    start.drillMarked = m_drillMarked;
    start.explicitSize = m_explicitSize;
    start.contentArranged = m_contentArranged;
    start.marginsComputed = m_marginsComputed;
    start.cellBorders = m_cellBorders;
    start.widthCapped = m_widthCapped;
    start.hasWrappedText = m_hasWrappedText;
    start.hasLinkFields = m_hasLinkFields;
    return start;
}

void CQVBox::RestoreMeasureStart(const SMeasureStart& start)
{
    // The text measures must be handed on before the release below destroys the arrangement that
    // holds them.
    if (m_activeLayout != nullptr) {
        m_activeLayout->KeepTextMeasuresForNextBuild();
    }
    // This sets both cached widths to -1, so it has to come before the saved widths are put back.
    ReleaseCachedLayouts();
    m_layoutManager = nullptr;
    m_layoutRect = start.layoutRect;
    m_margins = start.margins;
    m_size = start.size;
    m_contentSize = start.contentSize;
    m_measuredSize = start.measuredSize;
    m_availableSize = start.availableSize;
    m_alsoReportsToSize = start.alsoReportsToSize;
    m_drillMarkExtent = start.drillMarkExtent;
    m_alsoReportsToHeading = start.alsoReportsToHeading;
    m_cachedWidths[0] = start.cachedWidths[0];
    m_cachedWidths[1] = start.cachedWidths[1];
    m_boxFlag = start.boxFlag;
    m_drillDown = start.drillDown;
    m_drillMarked = start.drillMarked;
    m_explicitSize = start.explicitSize;
    m_contentArranged = start.contentArranged;
    m_marginsComputed = start.marginsComputed;
    m_cellBorders = start.cellBorders;
    m_widthCapped = start.widthCapped;
    m_hasWrappedText = start.hasWrappedText;
    m_hasLinkFields = start.hasLinkFields;
}

void CQVBox::UpdateMeasuredSize()
{
    CDRect content;
    content.SetOriginSize(0, 0, m_contentSize.cx, m_contentSize.cy);
    CDRect frame;
    GetFrameForContent(frame, content);
    m_measuredSize = CDSize(frame.Width(), frame.Height());
    // The strips lie outside the content, so both totals are added to the framed height: a frame
    // of 1.0 with strips of 0.2 and 0.1 measures 1.3.
    if (m_activeLayout) {
        m_measuredSize.cy +=
            m_activeLayout->GetStripTotal(true) + m_activeLayout->GetStripTotal(false);
    }
}

XPtr<XObj> CQVBox::GetDrillDownTarget() const
{
    XPtr<XObj> target;
    if (XChPosition* position = GetPosition()) {
        position->GetBranchSubChart(&target, nullptr);
    }
    return target;
}

// ---- Arranging the content ----

void CQVBox::SetActiveLayout(CQVBoxLayoutInfo* layout)
{
    // The layout manager follows the active layout only while the two are the same or no manager
    // is set; one set separately stays in place.
    if (m_layoutManager == m_activeLayout) {
        m_layoutManager = layout;
    }
    m_activeLayout = layout;
    if (!m_layoutManager) {
        m_layoutManager = layout;
    }
}

void CQVBox::ReleaseCachedLayouts()
{
    // The pointers are compared while the slots still own their objects; after the resets a
    // manager left on one of them would dangle.
    if (m_layoutManager == m_cachedLayouts[0].get() ||
        m_layoutManager == m_cachedLayouts[1].get()) {
        m_layoutManager = nullptr;
    }
    m_activeLayout = nullptr;
    m_cachedLayouts[0].reset();
    m_cachedLayouts[1].reset();
    // A width of -1 matches no room of zero or more, so SameWidth cannot find an empty slot by it.
    m_cachedWidths[0] = m_cachedWidths[1] = -1.0;
}

// Looks only at the width and not at the design, so it suits callers that know the design still
// holds.
bool CQVBox::ReuseCachedLayout(double width, ILayoutInfo* info)
{
    for (int slot = 0; slot < 2; ++slot) {
        if (m_cachedLayouts[slot] && SameWidth(m_cachedWidths[slot], width)) {
            TakeUpCachedLayout(m_cachedLayouts[slot].get(), info);
            return true;
        }
    }
    return false;
}

// Makes a kept arrangement the active one. A summary has to be rebuilt before it can serve in
// full: either at once, or later through CompleteArrangement when the layout collects deferred
// boxes.
void CQVBox::TakeUpCachedLayout(CQVBoxLayoutInfo* cached, ILayoutInfo* info)
{
    SetActiveLayout(cached);
    if (!cached->IsSummary()) {
        return;
    }
    // A box of a level wider than itself is arranged at the level's width right after its own
    // one: the layout builds only the arrangements still active after that.
    if (std::vector<CQVBox*>* deferred = DeferredArrangements(info)) {
        // A box may be listed more than once: CompleteArrangement does nothing when the active
        // arrangement is no longer a summary.
        deferred->push_back(this);
        return;
    }
    CBoxLayoutContext context(info);
    cached->Rebuild(info ? &context : nullptr);
}

void CQVBox::SummariseInactiveLayout()
{
    // Record boxes arrange records their owner picks, which no summary stands for.
    if (m_activeLayout == nullptr || m_activeLayout->IsSummary() || !m_innerBoxes.empty()) {
        return;
    }
    // Only an arrangement that is neither active nor the layout manager is reduced, so the one in
    // use keeps its full content.
    for (const auto& cached : m_cachedLayouts) {
        if (cached && cached.get() != m_activeLayout && cached.get() != m_layoutManager &&
            !cached->IsSummary()) {
            cached->Summarise();
        }
    }
}

// Does the rebuild that TakeUpCachedLayout put off. By then another arrangement may have become
// active, and only the active one is built.
void CQVBox::CompleteArrangement(ILayoutInfo* info)
{
    if (m_activeLayout == nullptr || !m_activeLayout->IsSummary()) {
        return;
    }
    CBoxLayoutContext context(info);
    m_activeLayout->Rebuild(info ? &context : nullptr);
    SummariseInactiveLayout();
}

// Arranges the content in the given room and leaves the result in m_contentSize. It first looks
// for a kept arrangement of the same width, then for one that accepts the design, and builds only
// when both fail. The room below is taken off the height first, which changes the caller's
// available size, and added to the content height at the end.
void CQVBox::ArrangeContent(ILayoutInfo* info, CDSize& available, ywxl6::ILSBoxLayout* record,
                            const std::vector<double>* defaultColumnWidths)
{
    const double r = GetRoomBelow(false);
    available.cy -= r;
    // Too little height becomes 0, and so does a NaN, which fails the comparison.
    if (!(available.cy > 0)) {
        available.cy = 0;
    }

    const bool multiRecord = IsMultiRecord();
    // A multi-record box is also started afresh when there is no request or the request rebuilds
    // content. Its inner boxes lose their flag too, so that they release their own arrangements
    // when next arranged.
    if (!m_contentArranged || (multiRecord && (!info || info->IsRebuildContent()))) {
        ReleaseCachedLayouts();
        if (multiRecord) {
            for (CQVBox* inner : m_innerBoxes) {
                inner->m_contentArranged = false;
            }
        }
    } else if (multiRecord) {
        for (auto& cached : m_cachedLayouts) {
            if (cached) {
                cached->ResetSubBoxes();
            }
        }
    }

    // In the later passes of a partial change the width alone identifies an arrangement, so the
    // design is not read. Every inner box must have one of that width too; otherwise the former
    // active layout is put back and the normal path follows.
    if (m_contentArranged && info && info->IsPartialChange() && !info->GetRequester() &&
        info->GetMeasurePass() != 1 && !info->IsRebuildContent()) {
        CQVBoxLayoutInfo* before = m_activeLayout;
        if (ReuseCachedLayout(available.cx, info)) {
            bool all = true;
            for (CQVBox* inner : m_innerBoxes) {
                if (!inner->ReuseCachedLayout(available.cx, info)) {
                    all = false;
                    break;
                }
            }
            if (all) {
                const CDPoint arranged = m_activeLayout->GetArrangedSize();
                m_contentSize = CDSize(arranged.x, arranged.y + r);
                SummariseInactiveLayout();
                return;
            }
            SetActiveLayout(before);
        }
    } else if (info && info->GetRequester()) {
        // With a requester only one arrangement is kept, and it ends up in slot 0. Moving the
        // owner from slot 1 does not move the object, so m_activeLayout stays valid.
        if (m_activeLayout && m_activeLayout == m_cachedLayouts[0].get()) {
            m_cachedLayouts[1].reset();
        } else {
            // The move below destroys what slot 0 held, so a manager pointing there is cleared
            // first.
            if (m_layoutManager == m_cachedLayouts[0].get()) {
                m_layoutManager = nullptr;
            }
            m_cachedLayouts[0] = std::move(m_cachedLayouts[1]);
            m_cachedWidths[0] = m_cachedWidths[1];
        }
        m_cachedWidths[1] = -1.0;
    }

    m_contentSize = CDSize();

    // The design comes from the caller's record, then from the request's record context, and last
    // from the position.
    ywxl6::ILSBoxLayout* design = record;
    XPtr<ywxl6::ILSBoxLayout> holder;
    if (!design && info) {
        design = info->GetRecordContext();
    }
    if (!design && multiRecord) {
        holder = ReadPositionDesign(true);
        design = holder.Get();
    } else if (!design) {
        // The arrangement takes the design counted when it is another than the one it has.
        design = KeptPositionDesign();
    }

    // Preset column widths call for a new build, so reuse is not tried with them.
    if (design && !defaultColumnWidths && ReuseArrangement(info, design, available)) {
        const CDPoint arranged = m_activeLayout->GetArrangedSize();
        m_contentSize = CDSize(arranged.x, arranged.y);
    } else if (design) {
        if (!m_activeLayout) {
            m_cachedLayouts[0] = std::make_unique<CQVBoxLayoutInfo>();
            SetActiveLayout(m_cachedLayouts[0].get());
        } else if (m_cachedLayouts[0] && !m_cachedLayouts[1] && info &&
                   !info->UsesExtendedFields() && !info->GetRequester() &&
                   info->GetMeasurePass() != 1 && !info->IsSpareSuppressed()) {
            // The arrangement made at the earlier width moves to slot 1 as the spare, and the new
            // one is built in slot 0. When these conditions fail, the active arrangement is built
            // over instead.
            m_cachedLayouts[1] = std::move(m_cachedLayouts[0]);
            m_cachedWidths[1] = m_cachedWidths[0];
            m_cachedLayouts[0] = std::make_unique<CQVBoxLayoutInfo>();
            const std::vector<double>& preset = m_cachedLayouts[1]->GetPresetColumnWidths();
            if (!preset.empty()) {
                m_cachedLayouts[0]->SetPresetColumnWidths(preset);
            }
            SetActiveLayout(m_cachedLayouts[0].get());
        }
        // Column widths the layout already has win over the defaults passed in.
        if (defaultColumnWidths && m_activeLayout->GetPresetColumnWidths().empty()) {
            m_activeLayout->SetPresetColumnWidths(*defaultColumnWidths);
        }
        CBoxLayoutContext context(info);
        CDPoint size(available.cx, available.cy);
        m_activeLayout->BuildArrangement(info ? &context : nullptr, this, design, size);
        const int slot = m_activeLayout == m_cachedLayouts[1].get() ? 1 : 0;
        // The slot remembers the room offered, not the width that resulted, because later lookups
        // compare the room.
        m_cachedWidths[slot] = available.cx;
        const CDPoint arranged = m_activeLayout->GetArrangedSize();
        m_contentSize = CDSize(arranged.x, arranged.y);
        m_layoutManager = m_activeLayout;
    }

    m_availableSize = available;
    m_contentSize.cy += r;
    // Applied after the build, so it widens only the reported size and not the arrangement: with a
    // button unit of 0.2 the content is at least 0.5 wide.
    m_contentSize.cx = std::max(m_contentSize.cx, kMinimumWidthInUnits * GetRoomBelow(true));
    m_contentSize.cx = std::max(m_contentSize.cx, m_alsoReportsToSize.cx);
    m_contentArranged = true;
    SummariseInactiveLayout();
}

bool CQVBox::ReuseArrangement(ILayoutInfo* info, ywxl6::ILSBoxLayout* design,
                              const CDSize& available)
{
    if (!m_activeLayout) {
        return false;
    }
    // The active arrangement first, then the other one kept: the level pass arranges boxes
    // again at their level's width, and the next layout starts from their own width.
    const int active = m_activeLayout == m_cachedLayouts[1].get() ? 1 : 0;
    CBoxLayoutContext context(info);
    const CDPoint size(available.cx, available.cy);
    for (const int slot : {active, 1 - active}) {
        CQVBoxLayoutInfo* cached = m_cachedLayouts[slot].get();
        if (cached && cached->ReuseBuild(info ? &context : nullptr, this, design, size)) {
            TakeUpCachedLayout(cached, info);
            // An accepted arrangement now stands for the new room, so its recorded width is
            // brought up to date for later lookups by width.
            m_cachedWidths[slot] = available.cx;
            m_layoutManager = m_activeLayout;
            return true;
        }
    }
    return false;
}

// Cuts m_contentSize.cx to the limit that applies and sets m_widthCapped when it does. The width
// passed in is the room the content was given.
void CQVBox::CapContentWidth(double width, bool inherit)
{
    double limit = 0;
    if (!IsWidthLimited()) {
        if (PositionAutoWidth(inherit)) {
            return;
        }
        limit = GetExplicitWidth(inherit);
        // Without a firm limit the explicit width caps only when it is usable and not below the
        // room given: an explicit 1.5 does not cap a box widened to a level of 2.
        if (!(limit > kTolerance) || limit < width) {
            return;
        }
    } else if (UsesUniformChartSize()) {
        const double l = GetChartWidthLimit();
        // The chart's limit is for the frame, so it is reduced to the content area before it is
        // compared.
        CDRect frame(0, 0, l, l);
        CDRect area;
        GetContentAreaRect(area, &frame);
        limit = area.Width();
    } else {
        limit = GetExplicitSize(inherit).cx;
        if (!(limit > kMinimumLimit)) {
            limit = kMinimumLimit;
        }
    }
    // Only content wider by at least the tolerance is cut: with a limit of 2, content of 2.5
    // becomes 2 and is flagged, while content of exactly 2 is left alone.
    if (limit + kTolerance <= m_contentSize.cx) {
        m_contentSize.cx = limit;
        m_widthCapped = true;
    }
}

// Arranges the content again in the box's present area. The width stays as it is and only the
// height follows the new content.
void CQVBox::RearrangeForSize(ILayoutInfo* info)
{
    CDRect area;
    GetContentAreaRect(area, nullptr);
    CDSize available(area.Width(), area.Height());
    ArrangeContent(info, available, nullptr, nullptr);
    UpdateMeasuredSize();
    m_size.cy = m_measuredSize.cy;
}

// ---- The box as a record box of a multi-record box ----

CDPoint CQVBox::ArrangeContentLayout(IElementLayoutContext* context, ywxl6::ILSBoxLayout* layout,
                                     const CDPoint& available)
{
    if (layout == nullptr) {
        return {};
    }
    if (!m_activeLayout) {
        m_cachedLayouts[0] = std::make_unique<CQVBoxLayoutInfo>();
        SetActiveLayout(m_cachedLayouts[0].get());
    }
    // Works in the active layout, with no search for a reusable arrangement and no spare kept,
    // then notes the room's width for its slot as ArrangeContent does.
    m_activeLayout->Arrange(context, this, layout, available);
    const int slot = m_activeLayout == m_cachedLayouts[1].get() ? 1 : 0;
    m_cachedWidths[slot] = available.x;
    m_layoutManager = m_activeLayout;
    return m_activeLayout->GetMeasuredSize();
}

CDPoint CQVBox::ArrangeContent(IElementLayoutContext* context, const CDPoint& available,
                               const std::vector<double>& columnWidths)
{
    // Another kind of context, or one without a request, leaves info null and leads to the branch
    // that arranges in place.
    auto* boxContext = dynamic_cast<CBoxLayoutContext*>(context);
    ILayoutInfo* info = boxContext ? boxContext->GetInfo() : nullptr;
    ywxl6::ILSBoxLayout* record = info ? info->GetRecordContext() : nullptr;
    if (!record && m_activeLayout) {
        // Without a record layout the layout last given is arranged again.
        record = dynamic_cast<ywxl6::ILSBoxLayout*>(m_activeLayout->GetLayoutObject());
    }
    if (!record) {
        return {};
    }
    if (!info) {
        // Without a request the arrangement is remade in place for the new room.
        if (!columnWidths.empty()) {
            // Without a request the record can only have come from m_activeLayout, so the pointer
            // is set here.
            m_activeLayout->SetPresetColumnWidths(columnWidths);
        }
        return ArrangeContentLayout(context, record, available);
    }
    CDSize room(available.x, available.y);
    // Empty column widths are passed as null, since any list given would rule out reuse.
    ArrangeContent(info, room, record, columnWidths.empty() ? nullptr : &columnWidths);
    return m_activeLayout ? m_activeLayout->GetMeasuredSize() : CDPoint();
}

}  // namespace ywx

// ---- Re-measuring one box around an edit ----

namespace ywx {

namespace {

// What the first re-measure of an edit found; the later ones return to it. Only the user
// interface thread edits boxes.
struct SRemembered {
    CDSize contentSize;
    CDPoint origin;
};

// One record is shared by all boxes, so an edit must begin with a first call for its own box
// before later calls read it.
SRemembered& Remembered()
{
    static SRemembered remembered;
    return remembered;
}

// What the edit remembers, taken from the box first.
const SRemembered& RememberedFor(const CQVBox& box, bool first)
{
    SRemembered& remembered = Remembered();
    if (first) {
        CDPoint origin;
        CDSize size;
        CDPoint contentOrigin;
        CDSize contentSize;
        // Only the content size is used from this call; the origin comes from GetOrigin.
        box.GetContentGeometry(origin, size, contentOrigin, contentSize);
        remembered = {contentSize, box.GetOrigin()};
    }
    return remembered;
}

// Repaints the box where it was before the re-measure and where it is now.
void RepaintMove(IBoxRepaintView* view, const CQVBox& box, const CDRect& before)
{
    if (view) {
        CDRect after;
        box.GetRect(after);
        view->InvalidateChartRect(before);
        view->InvalidateChartRect(after);
    }
}

}  // namespace

// Shifts m_origin by the difference, since GetOrigin need not return it unchanged: going from x 5
// to 4 moves it by -1. The layout rectangle takes m_size, which must therefore be up to date
// before the call.
void CQVBox::MoveOriginTo(const CDPoint& origin)
{
    const CDPoint now = GetOrigin();
    m_origin = m_origin.Add(origin.x - now.x, origin.y - now.y);
    const CDPoint placed = GetOrigin();
    m_layoutRect.SetOriginSize(placed.x, placed.y, m_size.cx, m_size.cy);
}

void CQVBox::RemeasureAndRepaint(IBoxRepaintView* view, bool first)
{
    CQVLabel::CloseMeasureMemo();
    CLayoutInfo info;
    info.SetReason(CLayoutInfo::kReasonSingleBox);
    info.SetRebuildContent(false);
    // The first re-measure builds over the active arrangement; later ones may keep the former one
    // as a spare.
    info.SetSpareSuppressed(first);
    // Must come before ArrangeContent, which overwrites the content size to be remembered.
    const SRemembered& remembered = RememberedFor(*this, first);
    CDRect before;
    GetRect(before);
    const double oldWidth = m_size.cx;
    CDSize available = remembered.contentSize;
    const double availableWidth = available.cx;
    ArrangeContent(&info, available, nullptr, nullptr);
    // The first re-measure may grow past the width limit; later ones are capped again.
    if (!first) {
        CapContentWidth(availableWidth, m_chart != nullptr);
    }
    UpdateMeasuredSize();
    m_size = m_measuredSize;
    if (first) {
        const CDPoint origin = GetOrigin();
        // Keeps the box centred on its old middle: growing from 2 to 2.6 wide moves x from 5 to
        // 4.7. Later calls return to the remembered origin instead.
        MoveOriginTo(CDPoint(origin.x - (m_size.cx - oldWidth) / 2, origin.y));
    } else {
        MoveOriginTo(remembered.origin);
    }
    RepaintMove(view, *this, before);
}

void CQVBox::RemeasureInView(IBoxRepaintView* view, CQVElement* requester, const CDRect& target,
                             bool first, ywxl6::ILSBoxLayout* record)
{
    CQVLabel::CloseMeasureMemo();
    CDRect requesterRect;
    // Read before the content is arranged, because the vertical shift below needs the requester's
    // old position.
    if (requester) {
        requester->GetRect(requesterRect);
    }
    CLayoutInfo info;
    info.SetRebuildContent(false);
    info.SetRequester(requester);
    info.SetTargetRect(target);
    if (!requester) {
        info.SetReason(CLayoutInfo::kReasonSingleBox);
    }
    const SRemembered& remembered = RememberedFor(*this, first);
    CDRect before;
    GetRect(before);
    const double oldWidth = m_size.cx;
    CDSize available = remembered.contentSize;
    ArrangeContent(&info, available, record, nullptr);
    UpdateMeasuredSize();
    m_size = m_measuredSize;
    const CDPoint origin = GetOrigin();
    if (requester) {
        // The box moves by the gap between the requester's old top and the target's: tops of 3.2
        // and 3.0 move it up by 0.2. Sideways it stays centred.
        MoveOriginTo(CDPoint(origin.x - (m_size.cx - oldWidth) / 2,
                             origin.y - (requesterRect.top - target.top)));
    } else if (!first) {
        MoveOriginTo(remembered.origin);
    }
    RepaintMove(view, *this, before);
}

}  // namespace ywx

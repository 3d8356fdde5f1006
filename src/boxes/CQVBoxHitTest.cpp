/*
 * Answers which part of a box a chart point falls on and which sizing handle it grabs. HitTest
 * tries the decorations first, then the inner boxes of a multi-record box, and last the content,
 * and returns a record holding the part and what goes with it. HitContent turns the label found at
 * the point into a part, with a narrower choice while a picture is being edited.
 * HitTestSizingHandle is a separate query: in picture editing mode it looks at the selected
 * pictures, otherwise at the selected box itself.
 */
#include <algorithm>
#include <cmath>

#include "boxes/BoxChartValues.h"
#include "boxes/BoxDrawing.h"
#include "boxes/BoxPaintSupport.h"
#include "boxes/CQVBox.h"
#include "boxes/CQVMRBInnerBox.h"
#include "boxes/content/CQVField.h"
#include "boxes/content/CQVLabel.h"
#include "boxes/content/CQVSubBox.h"
#include "boxes/content/ILayoutManager.h"
#include "definitions/XChFieldDef.h"
#include "scene/CQVChart.h"
#include "scene/CQVSelection.h"
#include "scene/ChartDrawContext.h"
#include "styles/CChartStyle.h"
#include "styles/FieldTypeWord.h"

namespace ywx {

namespace {

constexpr double kTolerance = 1e-6;
// Sizing handles are 3 pixels each way, never less than 1/36 inch.
constexpr int kHandlePixels = 3;
constexpr double kMinimumHandle = 1.0 / 36;
constexpr int kHandleCount = 8;

// Handles 1 to 8 clockwise from the top-left corner; 0 when none holds the point.
int HitHandles(const CDRect& r, const CDPoint& point, const CDPoint& size)
{
    const double midX = (r.left + r.right) / 2;
    const double midY = (r.top + r.bottom) / 2;
    const CDPoint points[kHandleCount] = {
        {r.left, r.top},     {midX, r.top},    {r.right, r.top},   {r.right, midY},
        {r.right, r.bottom}, {midX, r.bottom}, {r.left, r.bottom}, {r.left, midY},
    };
    // The first match wins, so where a small rectangle makes handles overlap, the lower number is
    // returned.
    for (int i = 0; i < kHandleCount; ++i) {
        // The size is a half extent: a size of 3 pixels gives a handle 6 pixels across, centred on
        // its point.
        const CDRect handle(points[i].x - size.x, points[i].y - size.y, points[i].x + size.x,
                            points[i].y + size.y);
        if (handle.PtInRect(point)) {
            return i + 1;
        }
    }
    return 0;
}

}  // namespace

// Splits the list into n rows of equal height and returns the zero-based row at pointY. With top
// 2, height 1 and n 4, a pointY of 2.6 gives trunc(2.4), row 2, while the bottom edge at 3 gives 4
// and is held to row 3.
int AlsoReportsToRow(double pointY, double top, double height, int n)
{
    // A list of no height would divide by nothing: its only row is the first.
    if (!(height > kTolerance) || n <= 0) {
        return 0;
    }
    const double row = std::trunc((pointY - top) * n / height);
    // The negated comparison sends a NaN to row 0 as well as a point above the list.
    if (!(row >= 0)) {
        return 0;
    }
    // The upper bound is checked before the cast, so a quotient too large for an int is never
    // converted.
    return row >= n - 1 ? n - 1 : static_cast<int>(row);
}

std::unique_ptr<CElHitTestInfo> CQVBox::HitTest(const CDPoint& point, int part,
                                                ChartDrawContext* context)
{
    CQVSelection* selection = context != nullptr ? context->selection : nullptr;
    const int mode = selection != nullptr ? selection->GetMode() : 0;
    auto record = std::make_unique<CBoxHitTestInfo>(nullptr);
    record->part = part;
    // A part the caller passes in is returned as it is, without looking at the point;
    // kBoxHitNothing asks for the real test.
    if (part != kBoxHitNothing) {
        return record;
    }
    // The order of these tests is the precedence: where decorations overlap each other or the
    // content, the one tested first is reported. A box being edited goes straight on to its
    // content.
    if (DecorationsOn(m_chart) && !IsEditing()) {
        CChartStyle chartStyle(0);
        ReadChartStyle(m_chart, chartStyle);
        CDRect r;
        if (GetChildCount() > 0 && boxchart::CollapseOption(chartStyle) &&
            IsDecorationShown(context, kShowExpandButton)) {
            GetDecorationRect(&r, context, kDecorationExpand);
            if (r.PtInRect(point)) {
                record->part = IsCollapsed() ? kBoxHitCollapsed : kBoxHitExpanded;
                return record;
            }
        }
        if (HasAlsoReportsTo() && IsSelected(selection) &&
            IsDecorationShown(context, kShowAlsoReportsTo)) {
            GetDecorationRect(&r, context, kDecorationAlsoReportsTo);
            if (r.PtInRect(point)) {
                record->part = kBoxHitAlsoReportsTo;
                // Rows only when the list is shown as a block.
                record->subValue =
                    GetAlsoReportsToSize().cy > kTolerance
                        ? AlsoReportsToRow(point.y, r.top, r.Height(), CountAlsoReportsTo())
                        : 0;
                return record;
            }
        }
        const bool texts = boxchart::DrillTextMode(chartStyle) != boxchart::kNoDrillTexts;
        // Side 0 is the drill-down mark and side 1 the drill-marked one; a box with both reports
        // side 0 where they overlap.
        if (IsDrillDown() && HitsDrillSide(point, 0, context, chartStyle, texts)) {
            record->part = kBoxHitDrillDown;
            return record;
        }
        if (IsDrillMarked() && HitsDrillSide(point, 1, context, chartStyle, texts)) {
            record->part = kBoxHitDrillMarked;
            return record;
        }
        if (HasComment()) {
            GetCommentMarkRect(r);
            if (r.PtInRect(point)) {
                record->part = kBoxHitComment;
                return record;
            }
        }
    }
    if (IsMultiRecord()) {
        // The outer record names the inner box that was hit, and a second record nested in it
        // holds the content hit. The content part is stored twice, in innerPart and in the nested
        // record.
        const auto innerResult = [&](CQVBox* inner) {
            auto child = std::make_unique<CMRBChildHitTestInfo>(inner);
            child->part = kBoxHitInnerBox;
            auto content = std::make_unique<CBoxHitTestInfo>(nullptr);
            child->innerPart = HitContent(*content, mode, point);
            content->part = child->innerPart;
            child->inner = std::move(content);
            return child;
        };
        CDRect r;
        // The sub-box area stands for this box itself and is tried before the inner boxes.
        if (!IsInnerBox()) {
            GetSubBoxRect(r);
            if (r.PtInRect(point)) {
                return innerResult(this);
            }
        }
        for (CQVBox* inner : GetInnerBoxes()) {
            // The cast is unchecked, so GetInnerBoxes must hold nothing but CQVMRBInnerBox
            // objects.
            GetInnerBoxRect(r, static_cast<const CQVMRBInnerBox&>(*inner));
            if (r.PtInRect(point)) {
                return innerResult(inner);
            }
        }
    }
    // A multi-record box also ends up here when the point misses all the record areas.
    record->part = HitContent(*record, mode, point);
    return record;
}

// Fills the record and returns the part. The return value decides whether there is a hit: a label
// of another kind leaves rect, element and index filled in although kBoxHitNothing is returned.
int CQVBox::HitContent(CBoxHitTestInfo& record, int selectionMode, const CDPoint& point) const
{
    CDRect rect;
    CQVLabel* label = HitTestContent(point, &rect, false, GetLayoutManager());
    record.rect = rect;
    record.element = label;
    if (label == nullptr) {
        return kBoxHitNothing;
    }
    record.index = label->sequence;
    if (auto* field = dynamic_cast<CQVField*>(label)) {
        XPtr<XChFieldDef> def;
        XChField* format = field->GetFieldDef();
        if (format != nullptr) {
            format->GetFieldDef(def);
        }
        const bool picture = field->IsPicture();
        // While a picture is edited, other fields do not count as hits. Their element is cleared,
        // but rect and index stay as set above.
        if (selectionMode == CQVSelection::kModeEditingPicture) {
            if (picture) {
                return kBoxHitPicture;
            }
            record.element = nullptr;
            return kBoxHitNothing;
        }
        // Tested before the picture case, so a link field shown as a picture is reported as a
        // link. The field definition stays empty for a field without a format, hence the check.
        if (HasContentHit() && def && def->IsLinkField()) {
            return kBoxHitLinkField;
        }
        return picture ? kBoxHitPicture : kBoxHitLabel;
    }
    return label->GetKind() == ekLabel ? kBoxHitLabel : kBoxHitNothing;
}

// Converts the pixel size to chart units through the view; subtracting the converted origin leaves
// a pure length, free of any offset. At 96 pixels per unit, 3 pixels give 0.03125, which is used;
// at 144 they give about 0.0208, so the minimum of 1/36 takes over.
CDPoint CQVBox::SizingHandleSize(ChartDrawContext* context)
{
    if (context == nullptr || context->view == nullptr) {
        return {kMinimumHandle, kMinimumHandle};
    }
    const CDPoint o = context->DeviceToChart(0, 0);
    const CDPoint p = context->DeviceToChart(kHandlePixels, kHandlePixels);
    return {std::max(std::fabs(p.x - o.x), kMinimumHandle),
            std::max(std::fabs(p.y - o.y), kMinimumHandle)};
}

// A hit on the mark is enough. With drill texts shown, either of the side's two text rectangles
// counts the same.
bool CQVBox::HitsDrillSide(const CDPoint& point, int side, const ChartDrawContext* context,
                           const CChartStyle& style, bool texts) const
{
    CDRect r;
    if (GetDrillMarkRect(r, side, context).PtInRect(point)) {
        return true;
    }
    if (!texts) {
        return false;
    }
    return GetDrillTextRect(r, side, context, style, false).PtInRect(point) ||
           GetDrillTextRect(r, side, context, style, true).PtInRect(point);
}

// Returns the handle number, or 0 for none. The element is written only when a picture's handle is
// hit, so a caller must set it beforehand to tell a picture from the box itself.
int CQVBox::HitTestSizingHandle(const CDPoint& point, ChartDrawContext* context,
                                CQVElement** element) const
{
    if (context == nullptr || context->view == nullptr) {
        return 0;
    }
    const CDPoint size = SizingHandleSize(context);
    CQVSelection* selection = context->selection;
    if (selection != nullptr && selection->GetMode() == CQVSelection::kModeEditingPicture) {
        // Only the selected sizable fields have handles, those of sub-boxes included.
        const auto testField = [&](CQVBoxElement* e) -> int {
            auto* field = dynamic_cast<CQVField*>(e);
            if (field == nullptr || !field->IsPicture() || !selection->Contains(field)) {
                return 0;
            }
            CDRect r;
            field->GetRect(r);
            const int handle = HitHandles(r, point, size);
            if (handle != 0 && element != nullptr) {
                *element = field;
            }
            return handle;
        };
        const auto testList = [&](ILayoutManager* manager) -> int {
            const int count = manager != nullptr ? manager->GetElementCount() : 0;
            for (int i = 0; i < count; ++i) {
                CQVBoxElement* e = manager->GetElement(i);
                int handle = 0;
                // The search goes one level down: the entries of a sub-box's arranger are tested
                // as fields and not opened further.
                if (auto* subBox = dynamic_cast<CQVSubBox*>(e)) {
                    auto* nested = dynamic_cast<ILayoutManager*>(subBox->GetSubArranger());
                    const int nestedCount = nested != nullptr ? nested->GetElementCount() : 0;
                    for (int k = 0; k < nestedCount && handle == 0; ++k) {
                        handle = testField(nested->GetElement(k));
                    }
                } else {
                    handle = testField(e);
                }
                if (handle != 0) {
                    return handle;
                }
            }
            return 0;
        };
        // In picture editing mode the box's own handles are not tried, even when no picture handle
        // is hit.
        return testList(GetLayoutManager());
    }
    if (!IsSelected(nullptr)) {
        return 0;
    }
    CDRect r;
    GetRect(r, false);
    return HitHandles(r, point, size);
}

}  // namespace ywx

/*
 * Measures, places and draws the seven texts around a chart: the title at position 0 and the
 * headers and footers at 1 to 6. Measure looks up the model's sub-title, which the drawing methods
 * then rely on, and passes widths on through the two extents and the chart's title area, so side
 * texts must be measured before the centre text between them. Pass 0 reads the text in value mode
 * 2 and pass 1 in value mode 1, both when measuring and when drawing. The end of the file holds
 * the header variants and two lookups on the model.
 */
#include "scene/CQVTitle.h"

#include <QTransform>
#include <algorithm>
#include <cmath>
#include <optional>

#include "boxes/content/IFieldEditorFactory.h"
#include "core/CDataUnknown.h"
#include "core/CProject.h"
#include "core/XProjectMode.h"
#include "core/XVariant.h"
#include "entities/XChSubChart.h"
#include "model/ChartHelpers.h"
#include "platform/graphics/CGraphics.h"
#include "scene/CQVChart.h"
#include "scene/CQVConnectorSegment.h"
#include "scene/CQVHeader.h"
#include "scene/ChartDrawContext.h"
#include "scene/TextDrawing.h"
#include "styles/CShadowStyle.h"
#include "styles/CSubTitleStyle.h"
#include "styles/CTextStyle.h"
#include "text/RichTextDrawing.h"
#include "text/ThreadAuxRichEdit.h"
#include "util/ScreenDpi.h"

namespace ywx {

using qvplatform::CGraphics;

namespace {

// An override rectangle closer to all zero than this is not set.
constexpr double kEmptyRectSum = 1e-6;
// Scales this close to 0 or to 1 are treated as no scaling.
constexpr double kScaleEpsilon = 1e-6;
// Side texts are never measured narrower than this (inches).
constexpr double kMinSideWidth = 0.5;
// A rectangle without height gets this much.
constexpr double kEmptyHeightGrowth = 0.1;
constexpr double kTitleTopWithoutHeight = 0.1;
constexpr double kTitleBottomWithoutHeight = 0.2;
// A header rectangle without width gets this much.
constexpr double kEmptyWidthGrowth = 0.2;
// Widening a narrow text pixel by pixel stops after this many steps whatever its height.
constexpr int kMaxWideningSteps = 4096;
// Minimum widths keep two pixels of room.
constexpr int kMinWidthRoom = 2;
// Measured in place of an empty text to give it the height of a line.
const QString kBar = QStringLiteral("|");

// The values are compared with GetIndex, and GetTextRect tests the three bottom positions as a
// range, so their order matters.
enum EPosition : int {
    kPosTitle = 0,
    kPosTopLeft = 1,
    kPosTopCentre = 2,
    kPosTopRight = 3,
    kPosBottomLeft = 4,
    kPosBottomCentre = 5,
    kPosBottomRight = 6,
};

constexpr int32_t kValueMode1 = 1;
constexpr int32_t kValueMode2 = 2;

XProjectMode* ChartProjectMode(const CQVChart* chart)
{
    return chart != nullptr ? static_cast<XProjectMode*>(chart->GetChartData()) : nullptr;
}

// Adds up absolute values, so that coordinates of opposite sign cannot cancel out to zero.
bool IsNullRect(const CDRect& r)
{
    return std::fabs(r.left) + std::fabs(r.top) + std::fabs(r.right) + std::fabs(r.bottom) <
           kEmptyRectSum;
}

// Inches in whole pixels, rounded; a width that is not a usable number gives 0.
int ToPixels(double inches, double dpi)
{
    // Adding 0.5 before the cast rounds to the nearest pixel: 0.26 inch at 96 dpi is 24.96, which
    // becomes 25.46 and then 25.
    const double pixels = inches * dpi + 0.5;
    if (!std::isfinite(pixels) || pixels <= 0) {
        return 0;
    }
    // The cap at half the int range keeps the cast defined for huge widths.
    return static_cast<int>(std::min(pixels, static_cast<double>(INT32_MAX / 2)));
}

// A failed measurement gives an empty size and negative sides become 0, so callers can compare
// sizes without checking for errors.
QSize MeasureAt(const CTextStyle& style, const QString& text, int width)
{
    QSize size(0, 0);
    if (!MeasureRichText(style, text, width, 0, size)) {
        return {0, 0};
    }
    return {std::max(0, size.width()), std::max(0, size.height())};
}

bool IsUsableScale(double s)
{
    // A value that is not a number fails the first comparison, and infinity fails the last, so
    // callers may divide by any scale accepted here.
    return s > kScaleEpsilon && std::fabs(s - 1.0) > kScaleEpsilon && std::isfinite(s);
}

}  // namespace

CQVTitle::CQVTitle(CQVChart* chart) : CQVElement(chart) {}

CQVTitle::~CQVTitle() = default;

XObj* CQVTitle::GetData() const
{
    return m_subTitle.Get();
}

bool CQVTitle::ContainsPoint(const CDPoint& point, ChartDrawContext* /*context*/)
{
    // The right and bottom edges are left out, so a point on the border of two adjoining
    // rectangles belongs to only one, and an empty rectangle contains nothing.
    return point.x >= m_hitRect.left && point.x < m_hitRect.right && point.y >= m_hitRect.top &&
           point.y < m_hitRect.bottom;
}

std::unique_ptr<CElHitTestInfo> CQVTitle::HitTest(const CDPoint& /*point*/, int /*mode*/,
                                                  ChartDrawContext* /*context*/)
{
    // The point is not looked at; deciding whether it lies on the title is the job of
    // ContainsPoint.
    return std::make_unique<CElHitTestInfo>(kHitPartBody);
}

CQVEditor* CQVTitle::CreateEditor(CQVView* view)
{
    IFieldEditorFactory* factory = GetFieldEditorFactory();
    return factory != nullptr ? factory->CreateTitleEditor(view, *this) : nullptr;
}

CQVElement* CQVTitle::GetPrevious() const
{
    if (m_chart == nullptr) {
        return nullptr;
    }
    const int index = GetIndex() - 1;
    // Going back from position 0 wraps to kLastIndex, and GetNext wraps the other way.
    return m_chart->GetTitleElement(index < 0 ? kLastIndex : index);
}

CQVElement* CQVTitle::GetNext() const
{
    if (m_chart == nullptr) {
        return nullptr;
    }
    const int index = GetIndex() + 1;
    return m_chart->GetTitleElement(index > kLastIndex ? 0 : index);
}

void CQVTitle::GetTextRect(CDRect& rect) const
{
    rect = IsNullRect(m_overrideRect) ? m_layoutRect : m_overrideRect;
}

void CQVTitle::GetTextRect(CDRect& rect, bool useRect) const
{
    if (useRect) {
        GetTextRect(rect);
    } else {
        rect = m_layoutRect;
    }
    // Without height there would be nothing to draw in, so the rectangle grows away from its page
    // edge: a footer at 10 becomes 9.9 to 10, a header at 1 becomes 1 to 1.1. A title at 0 is also
    // moved down, to 0.1 to 0.2.
    if (rect.top == rect.bottom) {
        const int position = GetIndex();
        if (position == kPosTitle) {
            if (rect.top == 0) {
                rect.top = kTitleTopWithoutHeight;
                rect.bottom = kTitleBottomWithoutHeight;
            } else {
                rect.bottom += kEmptyHeightGrowth;
            }
        } else if (position >= kPosBottomLeft && position <= kPosBottomRight) {
            rect.top -= kEmptyHeightGrowth;
        } else {
            rect.bottom += kEmptyHeightGrowth;
        }
    }
    // Measuring added a line allowance to the height: the text keeps to its lines.
    const double inset = m_height * (1.0 - 1.0 / kLineAllowance) / 2;
    // Half of the allowance comes off each side. With an allowance of 1.25 and a height of 1.25
    // inches the inset is 1.25 * 0.2 / 2 = 0.125, which leaves the 1 inch that was measured.
    rect.top += inset;
    rect.bottom -= inset;
}

// Without a sub-title the caller's string stays as it was, while a value that cannot be turned
// into text clears it.
void CQVTitle::GetText(QString& out, bool valueMode2, bool expand) const
{
    if (!m_subTitle) {
        return;
    }
    XVariant value;
    {
        ProjectModeScope mode(m_subTitle->AsDataObject(), valueMode2 ? kValueMode2 : kValueMode1);
        m_subTitle->GetText(value, expand);
    }
    QString text;
    if (value.ToCString(text)) {
        out = text;
    } else {
        out.clear();
    }
}

bool CQVTitle::IsHiddenByChart() const
{
    // No chart counts as hidden, so Measure and Draw may use the chart freely once this has
    // returned false.
    if (m_chart == nullptr) {
        return true;
    }
    return GetIndex() == kPosTitle ? m_chart->IsTitleHidden() : m_chart->AreHeadersHidden();
}

// Finds the sub-title for the position anew, chooses the width its text may take, measures the
// text and stores the size. Side texts write leftExtent or rightExtent and centre texts read them,
// so the caller has to measure left and right first and hand the same variables on. Pass 0 must
// come before pass 1, which keeps the larger of the two heights.
void CQVTitle::Measure(CQVChart* chart, double& leftExtent, double& rightExtent, bool simple,
                       int pass)
{
    m_chart = chart;
    const int position = GetIndex();
    m_subTitle = nullptr;
    if (chart != nullptr) {
        XPtr<XChSubChart> subChart;
        if (chart->GetSubChart(subChart) && subChart) {
            XPtr<XChSubTitle> found;
            if (subChart->FindSubTitle(position, found)) {
                m_subTitle = found;
            }
        }
    }
    // Clearing before the hidden test leaves a hidden or missing text without a size from an
    // earlier layout. Pass 1 skips this because it still needs the height from pass 0.
    if (pass == 0) {
        SetHeight(0, 0);
        m_overrideRect = CDRect();
    }
    if (IsHiddenByChart() || !m_subTitle) {
        return;
    }
    QString text;
    GetText(text, pass == 0, true);

    CTextStyle style(0);
    double measureWidth = 0.0;
    {
        // Being optional, the scope switches the mode only for the first full pass, and it ends
        // with this block, before any measuring starts.
        std::optional<ProjectModeScope> mode;
        if (pass == 0 && !simple) {
            mode.emplace(ChartProjectMode(chart), kValueMode2);
        }
        m_subTitle->GetTextStyle(style);
        CDSize available = chart->GetTitleAreaSize();
        if (pass == 0 && !simple && chart->ScalesTitles() &&
            IsUsableScale(chart->GetTitleScale())) {
            // Draw enlarges the text of pass 0 by this scale, so it has to wrap in a width that
            // much smaller: 8 inches at scale 2 are measured as 4 and fill 8 again when drawn.
            available.cx /= chart->GetTitleScale();
            available.cy /= chart->GetTitleScale();
        }
        const auto sideWidth = [this]() {
            CSubTitleStyle sideStyle(CSubTitleStyle::kMaskTitleValue);
            m_subTitle->GetSubTitleStyle(sideStyle);
            const double width = sideStyle.titleValue;
            // The finite test comes first because a value that is not a number would make the
            // result of std::max depend on the argument order.
            return std::isfinite(width) ? std::max(width, kMinSideWidth) : kMinSideWidth;
        };
        switch (position) {
            case kPosTitle:
                measureWidth = available.cx;
                break;
            case kPosTopLeft:
            case kPosBottomLeft:
                measureWidth = sideWidth();
                leftExtent = measureWidth;
                break;
            case kPosTopRight:
            case kPosBottomRight:
                measureWidth = sideWidth();
                rightExtent = measureWidth;
                break;
            case kPosTopCentre:
            case kPosBottomCentre:
                // What the side texts leave over goes to the centre. With an area of 6 and extents
                // of 4 and 3 the rest is -1, so the area is widened to 7 and the centre starts
                // from a width of 0.
                measureWidth = available.cx - leftExtent - rightExtent;
                if (measureWidth <= 0) {
                    CDSize area = chart->GetTitleAreaSize();
                    area.cx -= measureWidth;
                    chart->SetTitleAreaSize(area);
                    measureWidth = 0;
                }
                break;
            default:
                break;
        }
    }

    const SScreenDpi dpi = GetScreenDpi();
    const int widthPixels = ToPixels(measureWidth, dpi.x);
    QSize measured(0, 0);
    if (!text.isEmpty()) {
        measured = MeasureAt(style, text, widthPixels);
    } else if (simple || pass == 1) {
        measured = MeasureTextSize(nullptr, 0, kBar, style);
    }

    // A one-word title or centre text narrower than it is tall is widened until it is not.
    const bool centred =
        position == kPosTitle || position == kPosTopCentre || position == kPosBottomCentre;
    if (!text.isEmpty() && centred && measured.width() < measured.height()) {
        int added = 0;
        int width = measured.width();
        // Each step allows one more pixel and measures again. A text of 10 by 30 pixels that fills
        // the width it is given and keeps its height stops after 20 steps, at 30 by 30. The limit
        // on added pixels ends the loop for a text whose width does not follow.
        while (measured.height() > measured.width() && added < measured.height() &&
               added < kMaxWideningSteps) {
            ++width;
            ++added;
            measured = MeasureAt(style, text, width);
        }
        CDSize area = chart->GetTitleAreaSize();
        area.cx += added / dpi.x;
        chart->SetTitleAreaSize(area);
    }

    // A text can come out wider than it was allowed, for instance when a long word does not break.
    // 72 pixels in a width of 48 at 96 dpi give an excess of 0.25 inch, which goes to the side's
    // extent or, for the title and the centre texts, to the chart's title area.
    if (measured.width() > widthPixels) {
        const double excess = (measured.width() - widthPixels) / dpi.x;
        switch (position) {
            case kPosTopLeft:
            case kPosBottomLeft:
                leftExtent += excess;
                break;
            case kPosTopRight:
            case kPosBottomRight:
                rightExtent += excess;
                break;
            case kPosTitle:
            case kPosTopCentre:
            case kPosBottomCentre: {
                CDSize area = chart->GetTitleAreaSize();
                area.cx += excess;
                chart->SetTitleAreaSize(area);
                break;
            }
            default:
                break;
        }
    }
    // The stored width is never below the allowed one, so a short text still takes its full share.
    const QSize size(std::max(widthPixels, measured.width()), measured.height());

    if (chart->WantsMinimumWidths()) {
        QSize narrow(0, 0);
        if (!text.isEmpty()) {
            narrow = MeasureAt(style, text, 0);
        }
        // Measuring at width 0 gives the starting lower bound. The search is needed only when
        // wrapping there makes the text taller than it is at its full width.
        if (style.wordWrap != 0 && narrow.height() > size.height()) {
            int low = narrow.width();
            int high = size.width();
            // Bisects for the narrowest width that keeps the height: low is too narrow and high is
            // wide enough throughout. This relies on the height not growing as the width grows.
            while (high - low > 1) {
                const int sum = low + high;
                // Halves and rounds up: 10 and 15 give 13. As the bounds are at least 2 apart, the
                // middle lies strictly between them and every round makes progress.
                const int middle = sum / 2 + sum % 2;
                narrow = MeasureAt(style, text, middle);
                if (narrow.height() > size.height()) {
                    low = middle;
                } else {
                    high = middle;
                }
            }
        }
        double minWidth = (narrow.width() + kMinWidthRoom) / dpi.x;
        if (pass == 1) {
            // The minimum has to suit the texts of both passes, so the larger one stays.
            minWidth = std::max(minWidth, m_minWidth);
        }
        m_minWidth = minWidth;
    }

    const double width = size.width() / dpi.x;
    // The allowance added here is what GetTextRect takes off again, so the two must use the same
    // factor.
    double height = size.height() / dpi.y * kLineAllowance;
    if (pass == 0) {
        m_naturalWidth = width;
        m_naturalHeight = height;
    } else {
        // The row has to hold the text of either pass, so pass 1 can raise the height but not
        // lower it.
        height = std::max(height, m_height);
    }
    SetHeight(width, height);
}

// Uses the sub-title without a check, so callers must have made sure that there is one. The style
// and shadow are read inside the mode scope, and the drawing happens after it has ended.
void CQVTitle::DrawText(CGraphics& g, ChartDrawContext* context, const QString& text,
                        const CDRect& rect, bool exact, bool readInMode2)
{
    CTextStyle style(0);
    CShadowStyle shadow(0);
    bool hasShadow = false;
    {
        std::optional<ProjectModeScope> mode;
        if (readInMode2) {
            mode.emplace(ChartProjectMode(m_chart), kValueMode2);
        }
        m_subTitle->GetTextStyle(style);
        hasShadow = m_subTitle->GetTextShadowStyle(shadow);
    }
    const double textScale = context != nullptr ? context->scale : 1.0;
    DrawRichTextScaled(&g, style, text, rect, textScale, exact, hasShadow ? &shadow : nullptr,
                       false);
}

// Draws the text of pass 0 in the override rectangle, if set, and with the title scale, then the
// text of pass 1 in the layout rectangle at the page's own scale. With singlePass only the first
// is drawn. A title being edited is left out.
void CQVTitle::Draw(CGraphics& g, ChartDrawContext* context)
{
    if (IsEditing() || IsHiddenByChart() || !m_subTitle) {
        return;
    }
    const bool singlePass = context != nullptr && context->singlePass;
    const int passes = singlePass ? 1 : 2;
    for (int pass = 0; pass < passes; ++pass) {
        // One scope for each pass keeps the scaling of pass 0 from reaching pass 1.
        std::optional<qvplatform::CGraphicsStateScope> scaled;
        if (pass == 0 && m_chart->ScalesTitles() && IsUsableScale(m_chart->GetTitleScale())) {
            // The text is drawn s times larger with the transform's origin where it was.
            const double s = m_chart->GetTitleScale();
            scaled.emplace(g);
            const double pageScale = g.GetPageScale();
            const QTransform world = g.GetTransform();
            // For a transform that only shifts by 100, with s at 2, the correction is 50 - 100 =
            // -50. The 50 that remain are doubled by the page scale and land on 100 again.
            g.TranslateTransform(world.dx() / s - world.dx(), world.dy() / s - world.dy());
            g.SetPageScale(s * pageScale);
            if (context != nullptr) {
                context->transformChanged = true;
            }
        }
        QString text;
        GetText(text, pass == 0, true);
        if (!text.isEmpty()) {
            CDRect rect;
            GetTextRect(rect, pass == 0);
            const bool exact =
                scaled.has_value() || (context != nullptr && context->WantsExactText());
            // In a single pass the text is still read in mode 2, but its style is read without
            // switching the mode.
            const bool readInMode2 = pass == 0 && !singlePass && m_chart->GetChartData() != nullptr;
            DrawText(g, context, text, rect, exact, readInMode2);
        }
        if (scaled) {
            // The graphics state is restored before the flag is raised, so whoever reacts to the
            // flag finds the transform that is really in force.
            scaled.reset();
            if (context != nullptr) {
                context->transformChanged = true;
            }
        }
    }
}

// Draws only the mode 2 text and does not ask whether the title is hidden or being edited. The
// scale is used to shift the rectangle and is not applied to the surface here.
void CQVTitle::DrawScaled(CGraphics& g, double scale, ChartDrawContext* context)
{
    if (!m_subTitle) {
        return;
    }
    QString text;
    GetText(text, true, true);
    if (text.isEmpty()) {
        return;
    }
    CDRect rect;
    GetTextRect(rect, true);
    // A scale of 0 or one that is not a number leaves the rectangle where it is.
    if (scale != 1.0 && scale > kScaleEpsilon && std::isfinite(scale)) {
        double ax = 0;
        double ay = 0;
        bool anchored = true;
        // The anchor is the point that must not move: the top edge for the title and headers, the
        // bottom edge for footers, at the left, centre or right to match the position.
        switch (GetIndex()) {
            case kPosTitle:
            case kPosTopCentre:
                ax = (rect.left + rect.right) / 2;
                ay = rect.top;
                break;
            case kPosTopLeft:
                ax = rect.left;
                ay = rect.top;
                break;
            case kPosTopRight:
                ax = rect.right;
                ay = rect.top;
                break;
            case kPosBottomLeft:
                ax = rect.left;
                ay = rect.bottom;
                break;
            case kPosBottomCentre:
                ax = (rect.left + rect.right) / 2;
                ay = rect.bottom;
                break;
            case kPosBottomRight:
                ax = rect.right;
                ay = rect.bottom;
                break;
            default:
                anchored = false;
                break;
        }
        if (anchored) {
            // With the anchor at 4 and a scale of 2 the shift is 2 - 4 = -2. The anchor moves to
            // 2, which a surface enlarged twice shows at 4 again. The rectangle keeps its size.
            const double dx = ax / scale - ax;
            const double dy = ay / scale - ay;
            rect = CDRect(rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy);
        }
    }
    const bool exact = context != nullptr && context->WantsExactText();
    DrawText(g, context, text, rect, exact,
             m_chart != nullptr && m_chart->GetChartData() != nullptr);
}

// ---- Headers and footers ----

std::unique_ptr<CElHitTestInfo> CQVHeader::HitTest(const CDPoint& point, int /*mode*/,
                                                   ChartDrawContext* context)
{
    const CDRect& r = GetLayoutRect();
    const int position = GetIndex();
    // Only the edge facing the centre text is a boundary: the right one for left texts, the left
    // one for right texts. Centre texts have none and always report the body.
    if (position == kPosTopLeft || position == kPosBottomLeft) {
        CQVConnectorSegment edge(m_chart, {r.right, r.bottom}, {r.right, r.top});
        if (edge.ContainsPoint(point, context)) {
            return std::make_unique<CElHitTestInfo>(kHitRightBoundary);
        }
    } else if (position == kPosTopRight || position == kPosBottomRight) {
        CQVConnectorSegment edge(m_chart, {r.left, r.bottom}, {r.left, r.top});
        if (edge.ContainsPoint(point, context)) {
            return std::make_unique<CElHitTestInfo>(kHitLeftBoundary);
        }
    }
    return std::make_unique<CElHitTestInfo>(kHitPartBody);
}

void CQVHeader::GetTextRect(CDRect& rect, bool useRect) const
{
    // The base call settles the height first; only the width is mended here.
    CQVTitle::GetTextRect(rect, useRect);
    if (std::fabs(rect.left - rect.right) < kEmptyRectSum) {
        // At the left page edge the rectangle can only grow to the right, to 0.2. Elsewhere it
        // grows to the left, so one at 8 becomes 7.8 to 8.
        if (rect.left == 0) {
            rect.right = kEmptyWidthGrowth;
        } else {
            rect.left -= kEmptyWidthGrowth;
        }
    }
}

// ---- The chart's side ----

bool CQVChart::GetSubChart(XPtr<XChSubChart>& out) const
{
    out = nullptr;
    XChart* model = GetModelChart();
    if (model == nullptr) {
        return false;
    }
    // Both the return value and the pointer are tested, so true guarantees a sub-chart in out. The
    // main sub-chart is asked for only when no shown one is found.
    if (model->GetFirstShownSubChart(out) && out) {
        return true;
    }
    out = nullptr;
    return model->GetMainSubChart(out) && out;
}

// Returns false and leaves out alone when there is no object or it offers no data object. The mode
// applies only while the value is read; turning it into text happens after the scope has ended.
bool GetValueTextInMode(XObj* object, int mode, QString& out)
{
    CDataUnknown* data = object != nullptr ? object->AsDataObject() : nullptr;
    if (data == nullptr) {
        return false;
    }
    XVariant value;
    {
        ProjectModeScope scope(data, mode);
        data->GetValue(value);
    }
    return value.ToCString(out);
}

}  // namespace ywx

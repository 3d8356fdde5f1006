// The chart view's painting: the grey around the paper, the scene clipped to the paint
// rectangle, and the synchronous repaint from the off-screen copy.

#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>

#include "boxes/CQVBox.h"
#include "boxes/CQVMRBInnerBox.h"
#include "boxes/content/CQVLabel.h"
#include "platform/graphics/CGraphics.h"
#include "scene/CQVChart.h"
#include "scene/ChartDrawContext.h"
#include "view/COffscreenDC.h"
#include "view/CQVView.h"
#include "view/CViewDC.h"

namespace ywx {

namespace {

// The visible chart area reaches this far beyond the paint rectangle, in logical units.
constexpr int kVisibleInflation = 2;
// The editor's area reaches this far beyond the edited element, inches.
constexpr double kEditorInflation = 1.0 / 72;
// The grey stops this far inside the page's edge, in device pixels.
constexpr int kPaperInset = 3;

}  // namespace

void CQVView::OnDraw(CViewDC& dc)
{
    if (GetZoomMode() != kZoomOverview) {
        // What the overview draws is not this window's update.
        m_pendingUpdate -= dc.GetDeviceClip().isEmpty() ? viewport()->rect() : dc.GetDeviceClip();
    }
    if (GetPrintElement(-1) == nullptr) {
        m_fastRepaint = false;
        EraseBackground(dc);
        return;
    }
    DrawChart(dc, 0);
}

void CQVView::DrawChart(CViewDC& dc, int page)
{
    CQVPrintElem* element = GetPrintElement(-1);
    QPainter* painter = dc.GetPainter();
    if (element == nullptr || painter == nullptr) {
        return;
    }
    ChartDrawContext context;
    context.InitFromView(this);
    CQVChart* scene = GetChart();
    CDRect visible;
    CDRect editorRect;
    const bool overview = GetZoomMode() == kZoomOverview;
    if (dc.IsPrinting()) {
        context.scale = 1.0;
        (void)page;
    } else if (scene != nullptr && !overview) {
        QRect area = dc.GetDeviceClip().isEmpty() ? viewport()->rect() : dc.GetDeviceClip();
        area = dc.DPtoLP(area).normalized().adjusted(-kVisibleInflation, -kVisibleInflation,
                                                     kVisibleInflation, kVisibleInflation);
        visible =
            CDRect(area.left(), area.top(), area.left() + area.width(), area.top() + area.height());
        scene->ToChartRect(visible);
        context.clipRect = &visible;
        if (m_editedElement != nullptr) {
            m_editedElement->GetRect(editorRect);
            editorRect.Inflate(kEditorInflation, kEditorInflation);
            context.clipRect2 = &editorRect;
        }
    }
    if (m_fastRepaint && !dc.IsPrinting() && scene != nullptr && !overview) {
        const QRect paintRect =
            dc.GetDeviceClip().isEmpty() ? viewport()->rect() : dc.GetDeviceClip();
        // The copy starts as the window would be before painting: the paper in the viewport's
        // own background, which the chart draws on, and the grey around it.
        const QColor paper = viewport()->palette().color(viewport()->backgroundRole());
        const bool done = COffscreenDC::Shared().RenderClient(
            *painter, viewport()->size(), paintRect, paper, [&](QPainter& offscreen) {
                FillAroundPaper(offscreen, paintRect, false);
                PaintScene(offscreen, dc, element, context);
            });
        if (done) {
            return;
        }
    }
    m_fastRepaint = false;
    EraseBackground(dc);
    PaintScene(*painter, dc, element, context);
}

void CQVView::PaintScene(QPainter& painter, const CViewDC& dc, CQVPrintElem* element,
                         ChartDrawContext& context)
{
    const QTransform mapping = dc.GetTransform();
    painter.save();
    const CDPoint perInch = SceneScale();
    const double dpiX = perInch.x * mapping.m11();
    const double dpiY = perInch.y * mapping.m22();
    if (dpiX > 0 && dpiY > 0 && std::isfinite(dpiX) && std::isfinite(dpiY)) {
        qvplatform::CGraphics g(painter, dpiX, dpiY);
        if (CQVChart* scene = GetChart(); scene != nullptr && element == scene) {
            scene->PrepareGraphics(g, nullptr, nullptr);
        } else {
            g.SetPageUnit(qvplatform::kUnitInch);
        }
        // The view's scroll position and centring, in the inches of this surface.
        g.TranslateTransform(mapping.dx() / dpiX, mapping.dy() / dpiY);
        {
            // The background pass sets up the surface its own way; the scene draws on the
            // mapping above.
            const qvplatform::CGraphics::State state = g.Save();
            element->DrawBackground(g, &context);
            g.Restore(state);
        }
        element->Draw(g, &context);
        if (m_editedElement != nullptr && context.clipRect2 != nullptr) {
            // The edited element is drawn again on top of the chart; a label is drawn with the
            // whole box that holds it, in the pass of the box's kind of layout.
            context.clipRect = nullptr;
            if (CQVBox* holder = GetEditedLabelBox(); holder != nullptr) {
                const int pass = context.pass;
                context.pass = holder->IsInFreeFormBranch() ? kPassFreeFormBoxes : kPassTreeBoxes;
                holder->Draw(g, &context);
                context.pass = pass;
            } else {
                m_editedElement->Draw(g, &context);
            }
        }
    }
    painter.restore();
}

CQVBox* CQVView::GetEditedLabelBox() const
{
    auto* label = m_editedKind == kEditorLabel ? dynamic_cast<CQVLabel*>(m_editedElement) : nullptr;
    IContentBox* content = label != nullptr ? label->GetBox() : nullptr;
    auto* box = content != nullptr ? dynamic_cast<CQVBox*>(content->AsElement()) : nullptr;
    // A record of a multi-record box is drawn by the box that owns it.
    if (auto* inner = dynamic_cast<CQVMRBInnerBox*>(box); inner != nullptr) {
        box = inner->GetOwnerBox();
    }
    return box;
}

QRect CQVView::GetPaperDeviceRect()
{
    const CQVChart* scene = GetChart();
    if (scene == nullptr) {
        return {};
    }
    const CDPoint offset = scene->GetPageOffset();
    const CDPoint perInch = scene->GetZoom();
    const QSize total = GetTotalSize();
    const double ox = offset.x * perInch.x;
    const double oy = offset.y * perInch.y;
    QRect logical(RoundToDevice(ox), RoundToDevice(oy), RoundToDevice(total.width() - 2 * ox),
                  RoundToDevice(total.height() - 2 * oy));
    LogicalToDeviceRect(logical);
    return logical.normalized().adjusted(kPaperInset, kPaperInset, -kPaperInset, -kPaperInset);
}

void CQVView::EraseBackground(CViewDC& dc)
{
    if (m_fastRepaint && !IsPageMode()) {
        return;
    }
    QPainter* painter = dc.GetPainter();
    if (painter == nullptr) {
        return;
    }
    const QRect area = dc.GetDeviceClip().isEmpty() ? viewport()->rect() : dc.GetDeviceClip();
    FillAroundPaper(*painter, area, dc.IsPrinting());
}

void CQVView::FillAroundPaper(QPainter& painter, const QRect& area, bool printing)
{
    QRegion grey(area.adjusted(-kVisibleInflation, -kVisibleInflation, kVisibleInflation,
                               kVisibleInflation));
    if (!printing && !IsPageMode() && GetChart() != nullptr && GetZoomMode() != kZoomOverview) {
        const QRect paper = GetPaperDeviceRect();
        if (paper.isValid()) {
            grey -= paper;
        }
    }
    painter.save();
    painter.resetTransform();
    painter.setClipRegion(grey, Qt::IntersectClip);
    painter.fillRect(grey.boundingRect(), QColor::fromRgb(kBackgroundColour));
    painter.restore();
}

void CQVView::DrawSceneToDC(CViewDC& dc, CQVPrintElem* element)
{
    QPainter* painter = dc.GetPainter();
    if (painter == nullptr || element == nullptr) {
        return;
    }
    ChartDrawContext context;
    const QSize window = dc.GetWindowExt();
    const double zoom =
        window.width() != 0 ? double(dc.GetViewportExt().width()) / window.width() : 1.0;
    context.InitFromScale(zoom, nullptr);
    PaintScene(*painter, dc, element, context);
}

void CQVView::UpdateNow()
{
    if (m_pendingUpdate.isEmpty()) {
        return;
    }
    const QRegion region = m_pendingUpdate;
    m_fastRepaint = true;
    viewport()->repaint(region);
    m_fastRepaint = false;
    m_pendingUpdate = QRegion();
}

}  // namespace ywx

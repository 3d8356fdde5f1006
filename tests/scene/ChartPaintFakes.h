#pragma once

// A chart scene that paints without a project, boxes and lines that note the passes they are
// drawn in, and free objects that note their drawing order.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "SceneFakes.h"
#include "boxes/CQVBox.h"
#include "layout/LayoutOptions.h"
#include "platform/graphics/CGraphics.h"
#include "scene/CQVAuxLine.h"
#include "scene/CQVChart.h"
#include "scene/CQVFreeObj.h"
#include "scene/CQVLineLabel.h"
#include "scene/ChartDrawContext.h"
#include "scene/IChartDrawView.h"

namespace painttest {

using namespace ywx;

// A chart that counts as drawable, with the page rectangles and layout options a test gives it.
class CPaintChart final : public CQVChart {
public:
    explicit CPaintChart(XChart* model = nullptr, const CQVChartAttr* attr = nullptr)
        : CQVChart(model, attr)
    {
    }
    bool IsReadyToDraw() const override { return true; }
    // The tests place boxes and the page themselves; no layout moves them.
    void Layout(const CLayoutInfo& /*info*/) override {}
    void GetPageRect(CDRect& rect, int /*flag*/) const override { rect = page; }
    CDRect GetPageAreaRect(int /*flag*/) const override { return pageArea; }
    LayoutOptions* GetLayoutOptions(bool /*recompute*/) override
    {
        return options ? &*options : nullptr;
    }

    CDRect page;
    CDRect pageArea;
    std::optional<LayoutOptions> options;
};

// A box that notes each pass it is drawn in instead of drawing.
class CPassBox final : public CQVBox {
public:
    CPassBox(CQVChart* chart, CQVGroupBox* parent, XChPosition* position, const CDRect& rect)
        : CQVBox(chart, parent, position, 2)
    {
        SetRect(rect.left, rect.top, rect.right, rect.bottom);
    }
    void DrawOwnPart(qvplatform::CGraphics& /*g*/, ChartDrawContext* context,
                     const QRectF& /*visible*/, bool /*inFreeForm*/) override
    {
        passes.push_back(context != nullptr ? context->pass : -1);
    }

    std::vector<int> passes;
};

// An auxiliary line that notes each pass it is drawn in; labelled on request.
class CPassAuxLine final : public CQVAuxLine {
public:
    CPassAuxLine(CQVChart* chart, CQVElement* label) : CQVAuxLine(nullptr, chart), m_label(label) {}
    void Draw(qvplatform::CGraphics& /*g*/, ChartDrawContext* context) override
    {
        passes.push_back(context != nullptr ? context->pass : -1);
    }
    CQVElement* GetLabel() const override { return m_label; }
    CDRect& GetRect(CDRect& rect) const override
    {
        rect = area;
        return rect;
    }

    std::vector<int> passes;
    CDRect area;

private:
    CQVElement* m_label;
};

// A free object (a comment with that kind) that appends its name to a log when drawn; one
// may throw instead.
class CLogFreeObj final : public CQVFreeObj {
public:
    CLogFreeObj(CQVChart* chart, std::string name, std::vector<std::string>* log,
                int kind = ekFreeObject)
        : CQVFreeObj(chart), m_name(std::move(name)), m_log(log), m_kind(kind)
    {
    }
    int GetKind() const override { return m_kind; }
    // Stands for the model object; only its presence is read.
    XObj* GetData() const override { return data; }
    CDRect& GetRect(CDRect& rect) const override
    {
        rect = area;
        return rect;
    }
    CQVElement* GetAttachedLabel() const override { return label; }
    void Draw(qvplatform::CGraphics& g, ChartDrawContext* /*context*/) override
    {
        if (throws) {
            throw std::runtime_error("damaged");
        }
        m_log->push_back(m_name);
        clippedWhenDrawn.push_back(g.IsClipped());
    }

    XObj* data = nullptr;
    CDRect area{0, 0, 1, 1};
    bool throws = false;
    CQVElement* label = nullptr;
    std::vector<bool> clippedWhenDrawn;

private:
    std::string m_name;
    std::vector<std::string>* m_log;
    int m_kind;
};

// A line label with a rectangle; hidden on request.
class CRectLineLabel final : public CQVLineLabel {
public:
    CRectLineLabel(CQVChart* chart, const CDRect& rect, bool hidden)
        : CQVLineLabel(chart), m_rect(rect), m_hidden(hidden)
    {
    }
    CDRect& GetRect(CDRect& rect) const override
    {
        rect = m_rect;
        return rect;
    }
    bool IsHidden() const override { return m_hidden; }

private:
    CDRect m_rect;
    bool m_hidden;
};

// A view at 100% with an editing flag, a page index and a unit system.
class CPaintView final : public IChartDrawView {
public:
    CQVSelection* GetSelection() override { return nullptr; }
    int GetZoomMode() const override { return 0; }
    double GetZoomFactor() const override { return 1.0; }
    QSize GetClientSize() const override { return {800, 600}; }
    CDSize GetPageSize() const override { return {8.5, 11}; }
    bool ShowsPageFrameOnly() const override { return false; }
    CDPoint DevicePointToChart(QPoint device) override
    {
        return {device.x() / 100.0, device.y() / 100.0};
    }
    int GetInPlaceEditingFlag() const override { return editingFlag; }
    int GetCurrentPageIndex() const override { return pageIndex; }
    bool MeasuresInInches() const override { return inches; }

    int editingFlag = 0;
    int pageIndex = 0;
    bool inches = true;
};

}  // namespace painttest

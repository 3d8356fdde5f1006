#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QWindow>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "../ListIterators.h"
#include "ViewTestApp.h"
#include "boxes/CQVBox.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "platform/graphics/CGraphics.h"
#include "scene/CQVChart.h"
#include "scene/ChartDrawContext.h"
#include "view/CQVView.h"

namespace viewtest {

using namespace ywx;

class CViewPosition final : public CObj, public XChPosition {
public:
    int32_t GetLinkKind() override { return 2; }
    void GetChildren(XPtr<XIterator>& out) override
    {
        out = qvtest::ListOf<XChPosition>(m_children);
    }
    bool GetChart(XPtr<XChart>* out) override
    {
        *out = XPtr<XChart>(m_chart);
        return m_chart != nullptr;
    }
    uint32_t GetState(bool /*effective*/) override { return m_state; }
    std::vector<XPtr<CViewPosition>> m_children;
    XChart* m_chart = nullptr;
    uint32_t m_state = 0;
};

// A model chart of a root with count - 1 children, whose page is the size a test gives.
class CViewModel final : public CObj, public XChart {
public:
    explicit CViewModel(int count = 4, CDSize page = {8.0, 4.0}) : m_page(page)
    {
        m_root = XPtr<CViewPosition>(new CViewPosition);
        for (int i = 1; i < count; ++i) {
            m_root->m_children.emplace_back(new CViewPosition);
        }
    }
    XChPosition* GetRootPosition() override { return m_root.Get(); }
    bool TakePendingFlag() override { return std::exchange(m_pending, false); }
    // The stored object that places the chart in a project; none by default.
    CDataUnknown* AsDataObject() override { return m_data; }

    XPtr<CViewPosition> m_root;
    CDataUnknown* m_data = nullptr;
    CDSize m_page;
    bool m_pending = false;
};

// A scene drawable without a project: its boxes in a row of one-inch boxes, its page the
// model's page with no margins. It remembers the visible area of its last paint.
class CViewScene final : public CQVChart {
public:
    using CQVChart::CQVChart;

    bool IsReadyToDraw() const override { return true; }
    void Layout(const CLayoutInfo& /*info*/) override
    {
        CQVBoxList boxes;
        CollectBoxes(boxes, false);
        double x = 0.25;
        for (CQVBox* box : boxes) {
            box->SetRect(x, 0.25, x + 1.0, 1.0);
            x += 1.25;
        }
        SetExtent(CDRect(0, 0, 0, 0));
        SetContentSize(static_cast<CViewModel*>(GetModelChart())->m_page);
        RebuildIndex();
    }
    void Draw(qvplatform::CGraphics& g, ChartDrawContext* context) override
    {
        ++m_draws;
        m_lastVisible = context != nullptr && context->clipRect != nullptr
                            ? std::optional<CDRect>(*context->clipRect)
                            : std::nullopt;
        CQVChart::Draw(g, context);
    }

    int m_draws = 0;
    std::optional<CDRect> m_lastVisible;
};

// Makes the application before any widget base is built.
struct CAppFirst {
    CAppFirst() { qvtest::EnsureViewTestApp(); }
};

// A chart view that makes the scene above and counts its paints.
class CTestView : private CAppFirst, public CQVView {
public:
    CTestView() { resize(400, 300); }

    void OnDraw(CViewDC& dc) override
    {
        ++m_paints;
        m_lastPaintFast = IsFastRepaint();
        m_lastPaintRect = dc.GetDeviceClip();
        if (m_capture) {
            // The same paint once more into an image the test can read.
            m_captured = QImage(viewport()->size(), QImage::Format_RGB32);
            m_captured.fill(Qt::black);
            QPainter painter(&m_captured);
            CViewDC copy(&painter);
            OnPrepareDC(copy);
            copy.SetDeviceClip(dc.GetDeviceClip());
            copy.Apply();
            CQVView::OnDraw(copy);
        }
        CQVView::OnDraw(dc);
    }
    // Shows the view and waits until its window can be painted.
    void ShowExposed()
    {
        show();
        for (int i = 0; i < 100 && (windowHandle() == nullptr || !windowHandle()->isExposed());
             ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        QCoreApplication::processEvents();
    }
    CViewScene* Scene() const { return static_cast<CViewScene*>(GetChart()); }

    int m_paints = 0;
    bool m_lastPaintFast = false;
    QRect m_lastPaintRect;
    bool m_capture = false;
    QImage m_captured;

protected:
    CQVChart* CreateScene(XChart* chart, const CQVChartAttr* options) override
    {
        return new CViewScene(chart, options, nullptr);
    }
};

}  // namespace viewtest

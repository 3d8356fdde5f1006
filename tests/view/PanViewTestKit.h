#pragma once

// A pan view that draws something known, and helpers that send it real Qt events.

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <vector>

#include "view/QVSECPanView.h"

namespace qvtest {

// Widgets need a widget application; made on first use and kept.
inline void EnsurePanViewApp()
{
    if (QApplication::instance()) {
        return;
    }
    static int argc = 1;
    static char name[] = "qv-view-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

inline const QColor kChartColour(0, 0, 255);
inline const QColor kMarkColour(0, 200, 0);
inline const QColor kPaperColour(255, 255, 255);

// Draws its whole logical area blue and a green square of 100 logical units at the origin; it
// records what the bases tell it.
class CTestPanView : public ywx::QVSECPanView {
public:
    CTestPanView() = default;

    void OnDraw(ywx::CViewDC& dc) override
    {
        ++draws;
        clips.push_back(dc.GetDeviceClip());
        if (GetZoomMode() == ywx::kZoomOverview) {
            ++overviewDraws;
        }
        QPainter* p = dc.GetPainter();
        if (!p) {
            return;
        }
        p->fillRect(QRect(QPoint(0, 0), GetTotalSize()), kChartColour);
        p->fillRect(QRect(0, 0, 100, 100), kMarkColour);
    }
    void OnZoomOutOfRange(bool underflow, float factor) override
    {
        outOfRange.push_back({underflow, factor});
    }
    void OnScrolledBy(int dx, int dy) override { scrolledBy.push_back(QPoint(dx, dy)); }
    QString GetDocumentTitle() const override { return title; }
    ywx::XChartApp* GetChartApp() const override { return app; }
    bool ZoomWithWheel(Qt::KeyboardModifiers flags, int delta, QPoint screenPoint) override
    {
        wheelZooms.push_back({flags, delta, screenPoint});
        return true;
    }

    // Shows the view with a viewport of the given size (the bars stay visible).
    void ShowWithViewport(QSize client)
    {
        const int barW = verticalScrollBar()->sizeHint().width();
        const int barH = horizontalScrollBar()->sizeHint().height();
        resize(client.width() + barW, client.height() + barH);
        show();
        QApplication::processEvents();
        const QSize now = viewport()->size();
        resize(width() + client.width() - now.width(), height() + client.height() - now.height());
        QApplication::processEvents();
    }
    // The viewport as drawn now.
    QImage Grab() { return viewport()->grab().toImage(); }

    struct SOutOfRange {
        bool underflow;
        float factor;
    };
    struct SWheelZoom {
        Qt::KeyboardModifiers flags;
        int delta;
        QPoint screen;
    };
    int draws = 0;
    // The device clip of every draw.
    std::vector<QRect> clips;
    int overviewDraws = 0;
    std::vector<SOutOfRange> outOfRange;
    std::vector<QPoint> scrolledBy;
    std::vector<SWheelZoom> wheelZooms;
    QString title;
    ywx::XChartApp* app = nullptr;
};

inline void SendMouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), target->mapToGlobal(QPointF(pos)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

inline void SendKey(QWidget* target, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Sends a wheel event; answers whether a handler accepted it.
inline bool SendWheel(QWidget* target, QPoint pos, int delta,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWheelEvent event(QPointF(pos), target->mapToGlobal(QPointF(pos)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

}  // namespace qvtest

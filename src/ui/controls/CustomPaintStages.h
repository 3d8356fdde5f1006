#pragma once

#include <QPainter>
#include <QRect>
#include <QWidget>

namespace nmQVUI {

// The paint stages that the custom-drawn list, header and tree offer their subclasses: one
// before the control paints, which may take the whole paint over, and one after it.
class CCustomPaintStages {
public:
    virtual ~CCustomPaintStages() = default;

    virtual bool WantsPaint() { return false; }
    // True skips the default drawing.
    virtual bool OnCustomPaint(QPainter& /*dc*/, const QRect& /*rect*/) { return false; }
    virtual bool WantsItemNotifications() { return false; }
    virtual bool WantsPostPaint() { return false; }
    virtual bool WantsPostPaintDrawing() { return false; }
    virtual void OnPostPaint(QPainter& /*dc*/, const QRect& /*rect*/) {}

protected:
    // One paint of the surface: the hook before, the control's own paint unless the hook took
    // it over, the hook after.
    template <class OwnPaint>
    void RunPaintStages(QWidget* surface, const QRect& rect, OwnPaint ownPaint)
    {
        bool skip = false;
        if (WantsPaint()) {
            QPainter painter(surface);
            skip = OnCustomPaint(painter, rect);
        }
        if (!skip) {
            ownPaint();
        }
        if (WantsPostPaint() && WantsPostPaintDrawing()) {
            QPainter painter(surface);
            OnPostPaint(painter, rect);
        }
    }
};

}  // namespace nmQVUI

#pragma once

#include <QScrollBar>
#include <Qt>

namespace ywx {

// The scroll bars and the two deferred jobs of a grid view: bringing the scroll bars (and the
// view's idea of its rows and columns) up to date, and repainting. The view's own scroll bars
// serve the grid; the redraw lock above this level puts both jobs off.
template <class TView>
class CProfUIScrollBars : public TView {
public:
    using TView::TView;

    // The bar that serves the grid in the given direction.
    QScrollBar* GetScrollBarCtrl(Qt::Orientation orientation) const
    {
        return orientation == Qt::Vertical ? this->verticalScrollBar()
                                           : this->horizontalScrollBar();
    }

    // Tells the view about the grid's current rows and columns and sizes the scroll bars.
    virtual void OnSwUpdateScrollBars()
    {
        OnSwPublishLayout();
        this->updateGeometries();
    }
    // Repaints what the view shows.
    virtual void OnSwDoRedraw() { this->viewport()->update(); }

protected:
    // Hands the grid's structure (row and column counts, extents) to the view.
    virtual void OnSwPublishLayout() {}
};

}  // namespace ywx

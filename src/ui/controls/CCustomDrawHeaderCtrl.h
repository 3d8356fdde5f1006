#pragma once

#include <QFont>
#include <QHeaderView>
#include <cstdint>

#include "ui/controls/CustomDrawColors.h"
#include "ui/controls/CustomPaintStages.h"

namespace nmQVUI {

// A header that asks its hooks, while it paints, how each column title is drawn.
class CCustomDrawHeaderCtrl : public QHeaderView, public CCustomPaintStages {
public:
    explicit CCustomDrawHeaderCtrl(QWidget* parent = nullptr);

    virtual const QFont* ItemFont(int /*item*/, uint32_t /*param*/) { return nullptr; }
    virtual uint32_t ItemTextColor(int /*item*/, uint32_t /*param*/) { return kDefaultColor; }
    virtual uint32_t ItemBkColor(int /*item*/, uint32_t /*param*/) { return kDefaultColor; }
    virtual bool WantsItemPostPaint(int /*item*/, uint32_t /*param*/) { return false; }
    virtual bool WantsItemDrawing(int /*item*/, uint32_t /*param*/) { return false; }
    virtual bool OnItemDraw(QPainter& /*dc*/, int /*item*/, uint32_t /*param*/) { return false; }
    virtual bool WantsItemPostPaintDrawing() { return false; }
    virtual void OnItemPostPaint(QPainter& /*dc*/, int /*item*/, uint32_t /*param*/) {}

    // The number of columns the header shows.
    int GetItemCount() const { return count(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    void PaintItem(QPainter* painter, const QRect& rect, int logicalIndex);
};

}  // namespace nmQVUI

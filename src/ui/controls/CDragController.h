#pragma once

#include <QPointer>
#include <QString>

#include "ui/controls/IDragController.h"

namespace nmQVUI {

class CXOleDragListCtrl;
class ListDragInfo;

// The default controller of a drag list: it accepts its own items (as a move) and those of other
// lists of this program (as a copy), and leaves what a drop does to a derived controller.
class CDragController : public IDragController {
public:
    CDragController(CXOleDragListCtrl* list, bool refuseDrops);

    // The registered name of the list format and the MIME type it travels under.
    static const QString& FormatName();
    static QString MimeType();

    uint32_t DragEnter(const SDragData& data, Qt::KeyboardModifiers keys, QPoint point) override;
    uint32_t DragOver(const SDragData& data, Qt::KeyboardModifiers keys, QPoint point) override;
    int Drop(const SDragData& data, uint32_t effect, QPoint point) override;
    int DropEx(const SDragData& data, uint32_t defaultEffect, uint32_t allowedEffects,
               QPoint point) override;
    void DragLeave() override;
    // The list never scrolls by itself.
    uint32_t DragScroll(Qt::KeyboardModifiers /*keys*/, QPoint /*point*/) override { return 1; }
    void Release() override { delete this; }
    bool CanAccept(const SDragData& data, uint32_t& effect) override;
    void DragEndedWithoutDrop() override {}
    bool Scroll(uint32_t /*direction*/, int /*reserved*/, bool /*perform*/) override
    {
        return false;
    }

    // What a drop does; each answers whether something was taken.
    virtual int MoveItemsTo(ListDragInfo& /*info*/, QPoint /*point*/) { return 0; }
    virtual int DropItems(ListDragInfo& /*info*/, QPoint /*point*/) { return 0; }
    virtual int DropForeignData(const SDragData& /*data*/, uint32_t /*effect*/, QPoint /*point*/)
    {
        return 0;
    }

    CXOleDragListCtrl* GetList() const { return m_list; }

protected:
    QPointer<CXOleDragListCtrl> m_list;
    bool m_refuseDrops;
};

}  // namespace nmQVUI

#pragma once

#include <QListView>
#include <QPixmap>
#include <QPoint>
#include <cstdint>
#include <vector>

#include "ui/controls/IDragController.h"

class QMimeData;
class QStandardItemModel;

namespace nmQVUI {

class CXDropSource;
class CXDropTarget;
class ListDragInfo;

// A list whose selected items the user drags to other lists of the program, or within itself.
// Each item carries a 32-bit item data. What a drop does is up to the drag controller; without
// one the list neither starts drags nor takes drops.
class CXOleDragListCtrl : public QListView, public IDragHolder {
public:
    // The colour that stands for transparency in composed drag pictures.
    static constexpr uint32_t kDefaultMaskColor = 0x00FF00;
    static constexpr int kItemImageWidth = 32;

    explicit CXOleDragListCtrl(QWidget* parent = nullptr);
    ~CXOleDragListCtrl() override;

    // IDragHolder
    IDragController* GetDragController() const override { return m_controller; }
    void SetDragController(IDragController* controller) override;

    // ---- Items ----
    int InsertItem(int index, const QString& text, uint32_t data, const QIcon& icon = {});
    int GetItemCount() const;
    QString GetItemText(int index) const;
    uint32_t GetItemData(int index) const;
    bool DeleteItem(int index);
    // The item under the point (viewport coordinates); -1 for none.
    int ItemAt(QPoint point) const;
    std::vector<int> GetSelectedItems() const;
    // Selects and focuses the item; false for an index outside the items.
    bool SelectItem(int index);
    // -1 when none is selected.
    int GetFirstSelectedItem() const;
    // Deletes, from the last to the first, every item whose data is 0; how many went.
    int DeleteItemsWithoutData();
    // Deletes, for each item data of the active drag's selection, the first item that carries
    // it; how many went (0 without an active drag).
    int DeleteDraggedItems();
    // A 32-pixel picture of the item: its icon when it has one, else the list's item picture.
    QPixmap CreateItemDragImage(int index) const;

    // ---- Drag state ----
    ListDragInfo* GetActiveDrag() const { return m_activeDrag; }
    void SetActiveDrag(ListDragInfo* info) { m_activeDrag = info; }
    bool IsDragSource() const { return m_activeDrag != nullptr; }
    // Gives the item the drop highlight and takes the selection off; -1 only removes it.
    void SetDropHighlight(int index);
    int GetDropHighlight() const { return m_dropHighlight; }
    uint32_t m_dragMaskColor = kDefaultMaskColor;
    CXDropTarget* GetDropTarget() const { return m_dropTarget; }

    // The picture of the selected items, the mask colour transparent, and where the cursor sits
    // in it; a null picture without a selection.
    QPixmap ComposeDragImage(QPoint& offset) const;
    // The data of a drag of the payload's bytes.
    static QMimeData* CreateDragData(const ListDragInfo& info);

    // Starts a drag of the selection from the point (viewport coordinates); the action the
    // drop took.
    Qt::DropAction BeginDrag(QPoint point);

    // The list whose drag carries the data, while the drag runs; null for data of any other
    // drag, other programs' drags included.
    static CXOleDragListCtrl* SourceOfDragData(const QMimeData* data);

    // Whether a drag may start; true in the base.
    virtual bool CanStartDrag() { return true; }

protected:
    // Runs the drag loop, which takes the data; a derived list may run it otherwise.
    virtual Qt::DropAction RunDragLoop(CXDropSource& source, QMimeData* data,
                                       Qt::DropActions allowed);
    void startDrag(Qt::DropActions supportedActions) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPixmap ItemPicture(int row) const;

    QStandardItemModel* m_model;
    CXDropTarget* m_dropTarget;
    bool m_registered = false;
    ListDragInfo* m_activeDrag = nullptr;
    IDragController* m_controller = nullptr;
    int m_dropHighlight = -1;
    bool m_inBeginDrag = false;
    QPoint m_pressPoint;
};

}  // namespace nmQVUI

/*
 * Reorders the top-level rows of a list with the mouse, without Qt's drag and drop. A press
 * records the row and point, a move beyond the start distance begins the drag, further moves
 * select the row under the pointer, and the release moves the item. While m_dragging is set, mouse
 * moves and releases bypass the base class and change notices are held back. The drag picture is
 * hidden before the selection changes and shown again by a queued call.
 */
#include "ui/controls/CDragList.h"

#include <QApplication>
#include <QHeaderView>
#include <QMetaObject>
#include <QMouseEvent>
#include <QStyleOptionViewItem>

namespace nmQVUI {

CDragList::CDragList(bool dragEnabled, QWidget* parent)
    : QTreeWidget(parent), m_dragEnabled(dragEnabled)
{
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(false);  // the list runs its own drag
    QObject::connect(this, &QTreeWidget::itemChanged, this, [this] { ItemChanged(); });
    QObject::connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { ItemChanged(); });
}

void CDragList::ItemChanged()
{
    if (!m_dragging && m_onItemChanged) {
        m_onItemChanged();
    }
}

// Asks the style where it draws the check box in column 0; the style needs the cell's rectangle
// and the HasCheckIndicator feature to answer.
bool CDragList::OnCheckBox(const QPoint& point) const
{
    QTreeWidgetItem* item = itemAt(point);
    if (item == nullptr || !(item->flags() & Qt::ItemIsUserCheckable)) {
        return false;
    }
    const QModelIndex index = indexFromItem(item, 0);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
    return box.contains(point);
}

void CDragList::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    m_pressOnCheck = event->button() == Qt::LeftButton && OnCheckBox(point);
    m_pressPoint = point;
    QTreeWidgetItem* item = itemAt(point);
    m_pressRow =
        item != nullptr && event->button() == Qt::LeftButton ? indexOfTopLevelItem(item) : -1;
    QTreeWidget::mousePressEvent(event);
}

void CDragList::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    m_lastPoint = point;
    if (m_dragging) {
        if (event->buttons() & Qt::LeftButton) {
            DragTo(point);
        } else {
            // The button is already up although no release was handled, so the drag ends here.
            EndDrag(point);
        }
        return;
    }
    if (m_dragEnabled && m_pressRow >= 0 && (event->buttons() & Qt::LeftButton) &&
        (point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        BeginDrag(m_pressPoint);
        return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

void CDragList::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging) {
        EndDrag(event->position().toPoint());
        return;
    }
    const bool check = m_pressOnCheck && OnCheckBox(event->position().toPoint());
    m_pressOnCheck = false;
    m_pressRow = -1;
    // The base class toggles the check state on release, so the handler is called after it and
    // reads the new state.
    QTreeWidget::mouseReleaseEvent(event);
    if (check && m_onStateClick) {
        m_onStateClick(m_controlId);
    }
}

void CDragList::BeginDrag(const QPoint& point)
{
    QTreeWidgetItem* item = topLevelItem(m_pressRow);
    if (item == nullptr) {
        return;
    }
    setFocus();
    m_dragging = true;
    grabMouse();
    QRect row = visualItemRect(item);
    row.setLeft(0);
    row.setRight(viewport()->width() - 1);
    // The offset is the press point within the row: a press at y 45 on a row starting at 40 gives
    // 5.
    m_dragImage.Begin(viewport()->grab(row), point - row.topLeft(), m_pressRow);
    QMetaObject::invokeMethod(
        this, [this] { ShowDragImage(); }, Qt::QueuedConnection);
}

void CDragList::ShowDragImage()
{
    // A queued call can arrive after EndDrag; without this test it would bring the picture back.
    if (!m_dragging) {
        return;
    }
    viewport()->repaint();
    m_dragImage.Show(viewport(), m_lastPoint);
}

void CDragList::DragTo(const QPoint& point)
{
    m_dragImage.Hide(viewport());
    QTreeWidgetItem* item = itemAt(point);
    clearSelection();
    if (item != nullptr) {
        setCurrentItem(item);
        item->setSelected(true);
    } else {
        setCurrentItem(nullptr);
    }
    viewport()->update();
    m_lastPoint = point;
    QMetaObject::invokeMethod(
        this, [this] { ShowDragImage(); }, Qt::QueuedConnection);
}

void CDragList::EndDrag(const QPoint& point)
{
    m_dragImage.Hide(viewport());
    QTreeWidgetItem* item = itemAt(point);
    const int target = item != nullptr ? indexOfTopLevelItem(item) : topLevelItemCount();
    m_dragImage.End();
    // Cleared before MoveItem, so the selection changes made there reach the change handler.
    m_dragging = false;
    m_pressRow = -1;
    releaseMouse();
    MoveItem(target, m_dragImage.GetItem());
}

void CDragList::MoveItem(int target, int source)
{
    if (target == source || source < 0 || source >= topLevelItemCount()) {
        return;
    }
    // The source row leaves first: dropped on a row below it, it lands after that row.
    QTreeWidgetItem* item = takeTopLevelItem(source);
    // With four rows, row 0 dropped on row 2 ends at index 2; a drop on empty space gives target
    // 4, which is cut to 3 once the row is out.
    insertTopLevelItem(std::min(target, topLevelItemCount()), item);
    clearSelection();
    setCurrentItem(item);
    item->setSelected(true);
}

}  // namespace nmQVUI

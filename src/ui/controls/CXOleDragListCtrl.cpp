/*
 * Keeps a list of items, each with a text, an icon and a number, and lets the selected ones be
 * dragged out and dropped on. Qt's startDrag leads to BeginDrag, which packs the selection as
 * data, composes a picture of it and runs the drag until it ends. Incoming drags go through the
 * drop target to the controller, which the list holds until it is replaced or the list is
 * destroyed. Data under way is registered with its list, so a drop target can tell which list a
 * drag came from.
 */
#include "ui/controls/CXOleDragListCtrl.h"

#include <QCursor>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <algorithm>
#include <map>

#include "ui/controls/CDragController.h"
#include "ui/controls/COleDataSourceEx.h"
#include "ui/controls/CXDropSource.h"
#include "ui/controls/CXDropTarget.h"
#include "ui/controls/ListDragInfo.h"

namespace nmQVUI {

namespace {

constexpr int kItemDataRole = Qt::UserRole + 1;

// Draws the drop-highlighted item as a selected one.
class CDropHighlightDelegate : public QStyledItemDelegate {
public:
    explicit CDropHighlightDelegate(const CXOleDragListCtrl* list)
        : QStyledItemDelegate(const_cast<CXOleDragListCtrl*>(list)), m_list(list)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        // The highlight is added to a copy of the option, so the row looks selected while the
        // selection model stays untouched.
        QStyleOptionViewItem opt(option);
        if (index.row() == m_list->GetDropHighlight()) {
            opt.state |= QStyle::State_Selected;
        }
        QStyledItemDelegate::paint(painter, opt, index);
    }

private:
    const CXOleDragListCtrl* m_list;
};

// The data of the list drags under way, each with its list.
std::map<const QMimeData*, QPointer<CXOleDragListCtrl>>& DragsUnderWay()
{
    static std::map<const QMimeData*, QPointer<CXOleDragListCtrl>> drags;
    return drags;
}

QColor ColorOfRef(uint32_t color)
{
    // Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

}  // namespace

CXOleDragListCtrl::CXOleDragListCtrl(QWidget* parent)
    : QListView(parent), m_model(new QStandardItemModel(this)), m_dropTarget(new CXDropTarget())
{
    setModel(m_model);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setItemDelegate(new CDropHighlightDelegate(this));
    m_registered = m_dropTarget->Register(this);
}

CXOleDragListCtrl::~CXOleDragListCtrl()
{
    // The target is detached before the controller is released, so no drag event can reach a
    // released controller. The target has no parent and is deleted by hand.
    m_dropTarget->Revoke();
    delete m_dropTarget;
    if (m_controller) {
        m_controller->Release();
    }
}

void CXOleDragListCtrl::SetDragController(IDragController* controller)
{
    // The list takes over the caller's reference without adding one. Setting the same controller
    // again changes nothing and must not release it.
    if (controller == m_controller) {
        return;
    }
    IDragController* old = m_controller;
    m_controller = controller;
    if (old) {
        old->Release();
    }
}

int CXOleDragListCtrl::InsertItem(int index, const QString& text, uint32_t data, const QIcon& icon)
{
    // An index out of range is moved to the nearest end: with 3 items, -1 inserts at 0 and 99 at
    // 3.
    const int row = std::clamp(index, 0, m_model->rowCount());
    auto* item = new QStandardItem(icon, text);
    item->setData(data, kItemDataRole);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    m_model->insertRow(row, item);
    return row;
}

int CXOleDragListCtrl::GetItemCount() const
{
    return m_model->rowCount();
}

QString CXOleDragListCtrl::GetItemText(int index) const
{
    const QStandardItem* item = m_model->item(index);
    return item ? item->text() : QString();
}

uint32_t CXOleDragListCtrl::GetItemData(int index) const
{
    const QStandardItem* item = m_model->item(index);
    return item ? item->data(kItemDataRole).toUInt() : 0;
}

bool CXOleDragListCtrl::DeleteItem(int index)
{
    if (index < 0 || index >= m_model->rowCount()) {
        return false;
    }
    // The highlight follows its item: when row 2 goes, a highlight on 4 becomes 3, and one on 2 is
    // dropped.
    if (m_dropHighlight == index) {
        m_dropHighlight = -1;
    } else if (m_dropHighlight > index) {
        --m_dropHighlight;
    }
    return m_model->removeRow(index);
}

int CXOleDragListCtrl::ItemAt(QPoint point) const
{
    const QModelIndex index = indexAt(point);
    return index.isValid() ? index.row() : -1;
}

std::vector<int> CXOleDragListCtrl::GetSelectedItems() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        rows.push_back(index.row());
    }
    // The selection model lists indexes in the order they were selected; callers get ascending
    // rows without duplicates.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool CXOleDragListCtrl::SelectItem(int index)
{
    if (index < 0 || index >= m_model->rowCount()) {
        return false;
    }
    const QModelIndex item = m_model->index(index, 0);
    selectionModel()->select(item, QItemSelectionModel::Select);
    // NoUpdate moves the current item without touching the selection, so items selected earlier
    // stay selected.
    selectionModel()->setCurrentIndex(item, QItemSelectionModel::NoUpdate);
    return true;
}

int CXOleDragListCtrl::GetFirstSelectedItem() const
{
    const std::vector<int> rows = GetSelectedItems();
    return rows.empty() ? -1 : rows.front();
}

int CXOleDragListCtrl::DeleteItemsWithoutData()
{
    int deleted = 0;
    // Going from the last row up, a deletion shifts only rows that were already checked.
    for (int row = m_model->rowCount() - 1; row >= 0; --row) {
        if (GetItemData(row) == 0 && DeleteItem(row)) {
            ++deleted;
        }
    }
    return deleted;
}

int CXOleDragListCtrl::DeleteDraggedItems()
{
    if (!m_activeDrag) {
        return 0;
    }
    int deleted = 0;
    // Dragged items are found again by their number, not by row, because rows may have moved since
    // the drag began. For each number the topmost match goes and the search stops, as the deletion
    // has shifted the rows below.
    for (const uint32_t data : m_activeDrag->m_selection) {
        for (int row = 0; row < m_model->rowCount(); ++row) {
            if (GetItemData(row) == data) {
                if (DeleteItem(row)) {
                    ++deleted;
                }
                break;
            }
        }
    }
    return deleted;
}

QPixmap CXOleDragListCtrl::CreateItemDragImage(int index) const
{
    const QStandardItem* item = m_model->item(index);
    if (!item) {
        return {};
    }
    const QSize size(kItemImageWidth, kItemImageWidth);
    if (!item->icon().isNull()) {
        return item->icon().pixmap(size);
    }
    // The list's own item picture: a sheet with a folded corner, white as transparency.
    QPixmap picture(size);
    // A new pixmap has undefined content, so it is cleared before anything is drawn.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QColor(64, 64, 64));
    painter.setBrush(QColor(240, 240, 200));
    const QPolygon sheet(
        {QPoint(6, 2), QPoint(20, 2), QPoint(26, 8), QPoint(26, 29), QPoint(6, 29)});
    painter.drawPolygon(sheet);
    painter.drawPolyline(QPolygon({QPoint(20, 2), QPoint(20, 8), QPoint(26, 8)}));
    return picture;
}

void CXOleDragListCtrl::SetDropHighlight(int index)
{
    // The selection is cleared even if the highlight stays the same, so the target is the one row
    // that looks selected. An index past the end removes the highlight.
    if (index >= 0) {
        selectionModel()->clearSelection();
    }
    if (m_dropHighlight == index) {
        return;
    }
    m_dropHighlight = index < m_model->rowCount() ? index : -1;
    viewport()->update();
}

QPixmap CXOleDragListCtrl::ItemPicture(int row) const
{
    const QModelIndex index = m_model->index(row, 0);
    const QRect rect = visualRect(index);
    QImage image(rect.size(), QImage::Format_ARGB32);
    // Pixels the delegate leaves alone keep the mask colour, which ComposeDragImage later turns
    // transparent.
    image.fill(ColorOfRef(m_dragMaskColor));
    {
        QPainter painter(&image);
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = QRect(QPoint(0, 0), rect.size());
        option.state |= QStyle::State_Selected;
        option.showDecorationSelected = true;
        itemDelegate()->paint(&painter, option, index);
    }
    return QPixmap::fromImage(image);
}

QPixmap CXOleDragListCtrl::ComposeDragImage(QPoint& offset) const
{
    const std::vector<int> rows = GetSelectedItems();
    if (rows.empty()) {
        offset = {};
        return {};
    }
    QRect bounds;
    // The picture covers the union of the selected rectangles. Two items of 80 by 20 at y 0 and y
    // 40 give 80 by 60, with the 20 rows between them left in the mask colour.
    for (const int row : rows) {
        bounds |= visualRect(m_model->index(row, 0));
    }
    if (bounds.isEmpty()) {
        offset = {};
        return {};
    }
    const QColor mask = ColorOfRef(m_dragMaskColor);
    QImage image(bounds.size(), QImage::Format_ARGB32);
    image.fill(mask);
    {
        QPainter painter(&image);
        for (const int row : rows) {
            const QRect rect = visualRect(m_model->index(row, 0));
            painter.drawPixmap(rect.topLeft() - bounds.topLeft(), ItemPicture(row));
        }
    }
    QPixmap picture = QPixmap::fromImage(image);
    // Every pixel of exactly the mask colour becomes transparent, painted ones included, so the
    // colour should be one the items do not use.
    picture.setMask(picture.createMaskFromColor(mask, Qt::MaskInColor));
    const QPoint start =
        m_activeDrag ? m_activeDrag->m_startPoint : viewport()->mapFromGlobal(QCursor::pos());
    // The offset is the start point within the picture: a start at (30, 45) with bounds from (10,
    // 40) gives (20, 5).
    offset = start - bounds.topLeft();
    return picture;
}

QMimeData* CXOleDragListCtrl::CreateDragData(const ListDragInfo& info)
{
    auto* data = new ywx::COleDataSourceEx();
    data->CacheData(CDragController::FormatName(), info.Serialize());
    return data;
}

Qt::DropAction CXOleDragListCtrl::BeginDrag(QPoint point)
{
    // A begin-drag that arrives while one is handled is ignored.
    if (m_inBeginDrag || !m_controller || IsDragSource() || !CanStartDrag()) {
        return Qt::IgnoreAction;
    }
    // The drag runs its own event loop, so another begin-drag can arrive before this one returns.
    // The flag stays set until the drag info has gone out of scope.
    m_inBeginDrag = true;
    Qt::DropAction result = Qt::IgnoreAction;
    {
        ListDragInfo info(this, ItemAt(point), point);
        QMimeData* data = CreateDragData(info);
        QPoint offset;
        const QPixmap image = ComposeDragImage(offset);
        info.m_imageOffset = offset;
        CXDropSource source(image);
        // The selection may be cleared only now, since the picture above is composed from it.
        selectionModel()->clearSelection();
        // The entry must exist before the loop starts, because drop targets look it up during the
        // drag. Afterwards the data may already be deleted; erasing uses just its address.
        DragsUnderWay()[data] = this;
        result = RunDragLoop(source, data, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
        DragsUnderWay().erase(data);
        // The controller is checked again because code that ran during the drag may have replaced
        // or removed it.
        if (result == Qt::IgnoreAction && m_controller && !source.m_cancelled) {
            m_controller->DragEndedWithoutDrop();
        }
    }
    m_inBeginDrag = false;
    return result;
}

CXOleDragListCtrl* CXOleDragListCtrl::SourceOfDragData(const QMimeData* data)
{
    // The result is null for data that no list is dragging, and also when the list has been
    // destroyed in the meantime.
    const auto it = DragsUnderWay().find(data);
    return it == DragsUnderWay().end() ? nullptr : it->second.data();
}

Qt::DropAction CXOleDragListCtrl::RunDragLoop(CXDropSource& source, QMimeData* data,
                                              Qt::DropActions allowed)
{
    return source.DoDragDrop(data, this, allowed);
}

void CXOleDragListCtrl::mousePressEvent(QMouseEvent* event)
{
    // Qt starts a drag only after the mouse has moved some way, so the press point is kept to find
    // the item that was grabbed rather than the one now under the cursor.
    m_pressPoint = event->position().toPoint();
    QListView::mousePressEvent(event);
}

void CXOleDragListCtrl::startDrag(Qt::DropActions /*supportedActions*/)
{
    // The base class is not called, as it would run a drag of its own. The actions passed in are
    // not used; BeginDrag offers copy, move and link.
    BeginDrag(m_pressPoint);
}

}  // namespace nmQVUI

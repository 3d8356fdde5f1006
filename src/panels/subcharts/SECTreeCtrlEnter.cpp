/*
 * Handles presses and keys ahead of QTreeView. A left press is tested against the check box first,
 * then against the rest of the item; a check box press ends here, while other presses go on to the
 * base class for selection and folding. Checks are toggled straight in the model, so SetTreeModel
 * must have been called for either handler to run.
 */
#include "panels/subcharts/SECTreeCtrlEnter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>

#include "panels/subcharts/CSubChartTreeModel.h"

namespace ywx {

SECTreeCtrlEnter::SECTreeCtrlEnter(QWidget* parent) : QTreeView(parent)
{
    setObjectName(QStringLiteral("subChartTree"));
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setExpandsOnDoubleClick(false);
    setUniformRowHeights(true);
    setDragDropMode(QAbstractItemView::NoDragDrop);
}

void SECTreeCtrlEnter::SetTreeModel(CSubChartTreeModel* model)
{
    // A typed pointer is kept beside Qt's own, so the model must be set here; a bare setModel
    // would leave the two apart.
    m_model = model;
    setModel(model);
}

QRect SECTreeCtrlEnter::CheckBoxRect(const QModelIndex& index) const
{
    if (!m_checkBoxes || !index.isValid()) {
        return {};
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.index = index;
    // The style gives room to a check box only when the option says the item has one, and the text
    // is filled in so that the layout matches the drawn item.
    option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = index.data(Qt::DisplayRole).toString();
    option.checkState = static_cast<Qt::CheckState>(index.data(Qt::CheckStateRole).toInt());
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

bool SECTreeCtrlEnter::IsOnCheckBox(const QModelIndex& index, const QPoint& point) const
{
    return CheckBoxRect(index).contains(point);
}

bool SECTreeCtrlEnter::IsOnItemPart(const QModelIndex& index, const QPoint& point) const
{
    if (!index.isValid()) {
        return false;
    }
    const QRect item = visualRect(index);
    // The expand button sits in the last indentation step before the item.
    const bool hasButton = model() && model()->rowCount(index) > 0;
    // With an indentation of 20 and an item starting at 40, x from 20 to 39 is the button, while
    // 10 still counts as the item.
    if (hasButton && point.x() < item.left() && point.x() >= item.left() - indentation()) {
        return false;
    }
    return point.y() >= item.top() && point.y() <= item.bottom();
}

void SECTreeCtrlEnter::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    if (event->button() == Qt::LeftButton && index.isValid() && m_model) {
        if (IsOnCheckBox(index, point)) {
            m_model->ToggleCheck(m_model->ItemOf(index));
            if (m_onCheckToggled) {
                m_onCheckToggled();
            }
            event->accept();
            return;
        }
        // Runs before the base class moves the selection, so the handler still finds the old
        // current item.
        if (IsOnItemPart(index, point) && m_onItemPressed) {
            m_onItemPressed(index);
        }
    }
    QTreeView::mousePressEvent(event);
}

void SECTreeCtrlEnter::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Labels are never edited here, and a double click must not fold the tree.
    event->accept();
}

void SECTreeCtrlEnter::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            setFocus(Qt::OtherFocusReason);
            // Accepting the key keeps it from travelling on to the parent widget.
            event->accept();
            return;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_End:
        case Qt::Key_Home:
            event->accept();
            return;
        default:
            QTreeView::keyPressEvent(event);
    }
}

}  // namespace ywx

/*
 * Turns a combo box into a button whose popup is supplied by a derived class. A click or the Down
 * key leads to showPopup, which marks the button pressed and calls ShowPickerPopup; the popup
 * reports back through OnPopupAnswer, which releases the button and passes notices to the
 * callback. The combo box's own list is not opened on this path. CDsplModePicker uses the same
 * path but answers itself as soon as its menu call returns.
 */
#include "ui/panels/CXBasePicker.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>

#include "ui/panels/ISubjectMenuPicker.h"
#include "ui/panels/PanelPictures.h"

namespace nmQVUI {

CXBasePicker::CXBasePicker(int controlId, QWidget* parent)
    : QComboBox(parent), m_controlId(controlId)
{
    setObjectName(QString::number(controlId));
    setFocusPolicy(Qt::StrongFocus);
}

QRect CXBasePicker::DropButtonRect() const
{
    const int width = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // QRect::right() is the last pixel inside, hence the +1: a picker 100 wide with a 17 pixel
    // button gives 99 - 17 + 1 = 83, covering 83 to 99.
    return QRect(rect().right() - width + 1, rect().top(), width, rect().height());
}

void CXBasePicker::showPopup()
{
    // A pressed picker already has its popup open, so a second request is dropped until an answer
    // releases it.
    if (!isEnabled() || m_pressed) {
        return;
    }
    // Set before the popup is shown, because an answer may arrive inside that call, as in
    // CDsplModePicker; setting it afterwards would leave the button pressed.
    m_pressed = true;
    update();
    ShowPickerPopup(QRect(mapToGlobal(QPoint(0, 0)), size()));
}

// Without an override nothing opens, and the button stays pressed until OnPopupAnswer is called.
void CXBasePicker::ShowPickerPopup(const QRect& /*screenRect*/) {}

void CXBasePicker::Send(int message, int value) const
{
    if (m_notify) {
        m_notify(message, value, m_controlId);
    }
}

void CXBasePicker::OnPopupAnswer(int message, int value)
{
    // The button is released before any notice goes out, so a handler already sees IsPressed as
    // false. Accepting with 3 sends closed, accepted and changed, each with 3. A changed answer
    // alone skips this block and leaves the button pressed, and other messages send nothing.
    if (message == kMsgAccepted || message == kMsgCancelled) {
        m_pressed = false;
        update();
        Send(kMsgClosed, value);
    }
    switch (message) {
        case kMsgAccepted:
            Send(kMsgAccepted, value);
            Send(kMsgChanged, value);
            break;
        case kMsgCancelled:
            Send(kMsgCancelled, value);
            break;
        case kMsgChanged:
            Send(kMsgChanged, value);
            break;
        default:
            break;
    }
}

void CXBasePicker::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // The base handler is not called for the left button, since showPopup takes over the whole
        // click.
        showPopup();
        event->accept();
        return;
    }
    QComboBox::mousePressEvent(event);
}

void CXBasePicker::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Down) {
        showPopup();
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void CXBasePicker::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    QStyleOptionButton button;
    button.initFrom(this);
    button.rect = rect();
    if (m_pressed) {
        button.state |= QStyle::State_Sunken;
    } else {
        button.state |= QStyle::State_Raised;
    }
    style()->drawControl(QStyle::CE_PushButtonBevel, &button, &painter, this);
    const QRect drop = DropButtonRect();
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = drop.adjusted(3, 3, -3, -3);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
    // The face ends where the drop button begins: at 100 wide with a 17 pixel button its last
    // column is 82.
    QRect face = rect().adjusted(2, 2, -drop.width(), -2);
    if (m_pressed) {
        face.translate(1, 1);
    }
    DrawItem(painter, face);
    // Drawn after the item, because an override of DrawItem may fill the whole face.
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = face;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void CXBasePicker::DrawItem(QPainter& painter, const QRect& face)
{
    QRect text = face;
    const QIcon icon = GetItemIcon();
    if (!icon.isNull()) {
        const QSize size = iconSize();
        const QRect place(face.left() + 2, face.center().y() - size.height() / 2, size.width(),
                          size.height());
        icon.paint(&painter, place, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        // With a face starting at 2 and a 16 pixel icon, the icon covers 4 to 19 and the text
        // starts at 23; the right edge stays put.
        text.setLeft(place.right() + 4);
    }
    const QString label = GetItemText();
    if (label.isEmpty()) {
        return;
    }
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    if (!isEnabled()) {
        // Embossed: a light copy one pixel down and right under the grey text.
        painter.setPen(palette().color(QPalette::Light));
        painter.drawText(text.translated(1, 1), flags, label);
        painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
    } else {
        painter.setPen(palette().color(QPalette::WindowText));
    }
    painter.drawText(text, flags, label);
}

void CDsplModePicker::ShowPickerPopup(const QRect& /*screenRect*/)
{
    // The nearest ancestor that offers the menu wins, and the search stops there.
    for (QWidget* parent = parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
        if (auto* picker = dynamic_cast<ISubjectMenuPicker*>(parent)) {
            picker->ShowSubjectMenu();
            break;
        }
    }
    // Runs even when no ancestor offered a menu, so that the button is released either way.
    OnPopupAnswer(kMsgAccepted, 0);
}

void CDsplModePicker::DrawItem(QPainter& painter, const QRect& face)
{
    painter.fillRect(face, palette().color(QPalette::Base));
    const QPixmap icon = PanelPicture(kPictureDisplayModeIcon);
    const QPoint at(face.left() + 2, face.center().y() - icon.height() / 2);
    painter.drawPixmap(at, icon);
}

}  // namespace nmQVUI

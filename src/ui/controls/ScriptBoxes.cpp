/*
 * Draws the entries of a combo box and a list box, each in a font that suits its text. Both boxes
 * hand themselves to a shared item delegate as the source of fonts, and the delegate asks for the
 * font by row each time it measures or paints. An entry without a font of its own falls back to
 * the font of the control. The closed combo box is not painted by the delegate, so it picks its
 * font in its own paint event.
 */
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <algorithm>

#include "ui/controls/CUnicodeComboBox.h"
#include "ui/controls/CUnicodeListBox.h"
#include "ui/controls/ScriptItemDelegate.h"

namespace nmQVUI {

namespace {
constexpr int kTextIndent = 2;
}

CScriptItemDelegate::CScriptItemDelegate(CBoxStringDataSaver* saver, bool focusOnSelected,
                                         QObject* parent)
    : QStyledItemDelegate(parent), m_saver(saver), m_focusOnSelected(focusOnSelected)
{
}

void CScriptItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    if (!index.isValid()) {
        return;
    }
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    // Only enabled and disabled are told apart, so a selected entry keeps its normal highlight
    // when the window is inactive.
    const QPalette::ColorGroup group =
        option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    painter->fillRect(option.rect,
                      option.palette.color(group, selected ? QPalette::Highlight : QPalette::Base));
    painter->setPen(
        option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    const QFont* font = m_saver ? m_saver->GetItemFont(index.row()) : nullptr;
    painter->setFont(font ? *font : option.font);
    const QRect textRect = option.rect.adjusted(kTextIndent, 0, 0, 0);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      index.data().toString());
    // A combo box ties the rectangle to the selection; a list box can have its focus on an entry
    // that is not selected.
    const bool focus = m_focusOnSelected ? selected : (option.state & QStyle::State_HasFocus);
    if (focus) {
        QStyleOptionFocusRect focusOption;
        focusOption.rect = option.rect;
        focusOption.state = option.state;
        focusOption.backgroundColor = option.palette.color(group, QPalette::Highlight);
        // A view may leave the widget unset in the option; the application's style then draws the
        // rectangle.
        const QWidget* widget = option.widget;
        (widget ? widget->style() : QApplication::style())
            ->drawPrimitive(QStyle::PE_FrameFocusRect, &focusOption, painter, widget);
    }
    painter->restore();
}

QSize CScriptItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (const QFont* font = m_saver ? m_saver->GetItemFont(index.row()) : nullptr) {
        // The base size can come from a smaller font than the one paint uses. An entry font 20
        // pixels high makes the row at least 22, while a taller base height is kept.
        size.setHeight(std::max(size.height(), QFontMetrics(*font).height() + 2));
    }
    return size;
}

CUnicodeComboBox::CUnicodeComboBox(QWidget* parent) : QComboBox(parent)
{
    FollowModel(this, model());
    // The box is both the font source and the parent, so it owns the delegate that points back at
    // it.
    setItemDelegate(new CScriptItemDelegate(this, true, this));
}

CUnicodeComboBox::~CUnicodeComboBox()
{
    // The model goes with the box's children, after the keys: it must not reach them.
    QObject::disconnect(model(), nullptr, this, nullptr);
}

QFont CUnicodeComboBox::DrawFontOf(int index)
{
    const QFont* font = GetItemFont(index);
    return font ? *font : this->font();
}

void CUnicodeComboBox::paintEvent(QPaintEvent* /*event*/)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() >= 0) {
        // The label below is drawn with the painter's font, so this must come before it. With no
        // current entry the control's own font stays.
        painter.setFont(DrawFontOf(currentIndex()));
    }
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

CUnicodeListBox::CUnicodeListBox(QWidget* parent) : QListWidget(parent)
{
    FollowModel(this, model());
    setItemDelegate(new CScriptItemDelegate(this, false, this));
}

CUnicodeListBox::~CUnicodeListBox()
{
    // The model goes with the box's children, after the keys: it must not reach them.
    QObject::disconnect(model(), nullptr, this, nullptr);
}

QFont CUnicodeListBox::DrawFontOf(int index)
{
    const QFont* font = GetItemFont(index);
    return font ? *font : this->font();
}

int CUnicodeListBox::CompareItem(const QString& first, const QString& second)
{
    // This is a "comes after" test, not a three-way comparison: "b" against "a" gives 1, while "a"
    // against "b" and equal texts both give 0.
    return QString::compare(first, second, Qt::CaseSensitive) > 0 ? 1 : 0;
}

}  // namespace nmQVUI

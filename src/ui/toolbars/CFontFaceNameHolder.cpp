#include "ui/toolbars/CFontFaceNameHolder.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QWidget>
#include <algorithm>

#include "ui/toolbars/IToolbarSink.h"

namespace nmQVUI::ToolBar {

CFontFaceNameHolder::CFontFaceNameHolder(IComboRedrawSite* site, int commandId)
    : CToolbarDataHolder(site, commandId), m_catalogue(QFontDatabase::families())
{
}

void CFontFaceNameHolder::FillList(QComboBox& listBox)
{
    listBox.clear();
    for (int i = 0; i < m_catalogue.size(); ++i) {
        listBox.addItem(m_catalogue[i], i);
    }
    SelectByPrefix(listBox, m_faceName);
}

void CFontFaceNameHolder::Update(const QVariantList& values)
{
    if (!values.isEmpty()) {
        UpdateFace(values[0].toString());
    }
}

void CFontFaceNameHolder::UpdateFace(const QString& faceName)
{
    if (faceName == m_faceName) {
        return;
    }
    m_faceName = faceName;
    Redraw();
}

bool CFontFaceNameHolder::ApplyListChoice(IToolbarSink* sink, const QComboBox& listBox)
{
    const int row = listBox.currentIndex();
    if (row >= 0) {
        Send(sink, listBox.itemData(row, kItemDataRole).toInt(), m_commandId);
    }
    return true;
}

QFont CFontFaceNameHolder::RowFont(const QWidget& button, const QString& face) const
{
    QFont font = button.font();
    // A symbol face shows its name in the box's own font: its glyphs would not read as one.
    if (!QFontDatabase::writingSystems(face).contains(QFontDatabase::Symbol)) {
        font.setFamily(face);
    }
    return font;
}

bool CFontFaceNameHolder::MeasureListItem(const QWidget& button, const QComboBox& listBox,
                                          int index, QSize& size)
{
    if (index < 0 || index >= listBox.count()) {
        return false;
    }
    const QString name = listBox.itemText(index);
    const QFontMetrics base(button.font());
    const QFontMetrics own(RowFont(button, name));
    size.setWidth(std::max(base.horizontalAdvance(name), own.horizontalAdvance(name)) + kIconRoom);
    size.setHeight(std::max({base.height(), own.height(), kMinRowHeight}));
    return true;
}

bool CFontFaceNameHolder::DrawListItem(const QWidget& button, const QComboBox& listBox,
                                       QPainter& painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index)
{
    const int row = index.row();
    if (row < 0 || row >= listBox.count()) {
        return false;
    }
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QPalette& palette = option.palette;
    painter.save();
    painter.fillRect(option.rect, selected ? palette.highlight() : palette.base());
    painter.setPen(selected ? palette.highlightedText().color() : palette.text().color());
    const QString name = listBox.itemText(row);
    painter.setFont(RowFont(button, name));
    QRect text = option.rect;
    text.setLeft(text.left() + kIconRoom);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    painter.restore();
    return true;
}

bool CFontFaceNameHolder::AdjustListStyles(uint32_t& styles)
{
    styles |= kListSort;
    return true;
}

}  // namespace nmQVUI::ToolBar

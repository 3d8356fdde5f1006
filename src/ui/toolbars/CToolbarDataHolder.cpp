#include "ui/toolbars/CToolbarDataHolder.h"

#include <QComboBox>

#include "ui/toolbars/IToolbarSink.h"

namespace nmQVUI::ToolBar {

bool CToolbarDataHolder::ApplyTypedText(IToolbarSink* /*sink*/, const QString& /*text*/)
{
    return false;
}

bool CToolbarDataHolder::GetListSize(const QWidget& /*button*/, QSize& /*size*/)
{
    return false;
}

bool CToolbarDataHolder::ApplyListChoice(IToolbarSink* /*sink*/, const QComboBox& /*listBox*/)
{
    return false;
}

bool CToolbarDataHolder::MeasureListItem(const QWidget& /*button*/, const QComboBox& /*listBox*/,
                                         int /*index*/, QSize& /*size*/)
{
    return false;
}

bool CToolbarDataHolder::DrawListItem(const QWidget& /*button*/, const QComboBox& /*listBox*/,
                                      QPainter& /*painter*/, const QStyleOptionViewItem& /*option*/,
                                      const QModelIndex& /*index*/)
{
    return false;
}

bool CToolbarDataHolder::AdjustListStyles(uint32_t& /*styles*/)
{
    return false;
}

void CToolbarDataHolder::Redraw() const
{
    if (m_site != nullptr) {
        m_site->RedrawCommandButtons(m_commandId);
    }
}

void CToolbarDataHolder::SelectByPrefix(QComboBox& listBox, const QString& text)
{
    // An empty text stands for no value: nothing is selected rather than the first row.
    listBox.setCurrentIndex(text.isEmpty() ? -1 : listBox.findText(text, Qt::MatchStartsWith));
}

void CToolbarDataHolder::Send(IToolbarSink* sink, int value, int commandId)
{
    if (sink != nullptr) {
        sink->OnToolbarComboCommand(value, commandId);
    }
}

}  // namespace nmQVUI::ToolBar

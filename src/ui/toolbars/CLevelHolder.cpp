#include "ui/toolbars/CLevelHolder.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QWidget>
#include <algorithm>

#include "ui/toolbars/IToolbarSink.h"

namespace nmQVUI::ToolBar {

namespace {

// A list far longer than any chart's levels is a damaged count, not a list to build.
constexpr int kMaxListedLevels = 10000;

}  // namespace

QString CLevelHolder::FormatLevel(int level) const
{
    return QString::number(level);
}

void CLevelHolder::FillList(QComboBox& listBox)
{
    listBox.clear();
    const int count = std::clamp(m_levelCount, 0, kMaxListedLevels);
    for (int level = 1; level <= count; ++level) {
        listBox.addItem(FormatLevel(level));
    }
    listBox.setCurrentIndex(m_level >= 1 && m_level <= count ? m_level - 1 : -1);
}

QString CLevelHolder::GetText() const
{
    return QString::number(m_level);
}

void CLevelHolder::Update(const QVariantList& values)
{
    if (values.size() < 2) {
        return;
    }
    UpdateLevels(values[0].toInt(), values[1].toInt());
}

void CLevelHolder::UpdateLevels(int level, int levelCount)
{
    m_levelCount = levelCount;
    if (level == m_level) {
        return;
    }
    m_level = level;
    Redraw();
}

bool CLevelHolder::GetListSize(const QWidget& button, QSize& size)
{
    static const QSize row = [this, &button] {
        const QFontMetrics metrics(button.font());
        return QSize(metrics.horizontalAdvance(FormatLevel(1)) + 4, metrics.height() + 2);
    }();
    const int listHeight = row.height() * std::clamp(m_levelCount, 0, kMaxListedLevels);
    size.setWidth(std::max(size.width(), row.width()));
    size.setHeight(std::min(size.height(), listHeight));
    return true;
}

bool CLevelHolder::ApplyListChoice(IToolbarSink* sink, const QComboBox& listBox)
{
    const int row = listBox.currentIndex();
    if (row >= 0) {
        Send(sink, row + 1, m_commandId);
    }
    return true;
}

}  // namespace nmQVUI::ToolBar

#include "ui/toolbars/CFontSizeHolderEx.h"

#include <QComboBox>
#include <algorithm>

#include "ui/toolbars/HolderMessages.h"

namespace nmQVUI::ToolBar {

namespace {

constexpr int kListedSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

}  // namespace

void CFontSizeHolderEx::FillList(QComboBox& listBox)
{
    listBox.clear();
    for (const int size : kListedSizes) {
        listBox.addItem(QString::number(size), size);
    }
    SelectByPrefix(listBox, GetText());
}

QString CFontSizeHolderEx::GetText() const
{
    return m_size == kNoSize ? QString() : QString::number(m_size);
}

bool CFontSizeHolderEx::ApplyTypedText(IToolbarSink* sink, const QString& text)
{
    bool ok = false;
    const qlonglong size = text.trimmed().toLongLong(&ok, 10);
    if (!ok) {
        // Digits beyond 64 bits are a number too, only out of range.
        const QString digits = text.trimmed();
        const bool allDigits =
            !digits.isEmpty() &&
            std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); });
        ShowHolderMessage(
            nullptr, allDigits ? NumberRangeText(kMinSize, kMaxSize) : NotValidMeasurementText());
        return false;
    }
    if (size < kMinSize || size > kMaxSize) {
        ShowHolderMessage(nullptr, NumberRangeText(kMinSize, kMaxSize));
        return false;
    }
    Send(sink, int(size), m_commandId);
    return true;
}

void CFontSizeHolderEx::Update(const QVariantList& values)
{
    if (!values.isEmpty()) {
        UpdateSize(values[0].toInt());
    }
}

void CFontSizeHolderEx::UpdateSize(int size)
{
    const int shown = size < kMinSize || size > kMaxSize ? kNoSize : size;
    if (shown == m_size) {
        return;
    }
    m_size = shown;
    Redraw();
}

}  // namespace nmQVUI::ToolBar

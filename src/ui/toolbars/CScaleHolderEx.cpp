/*
 * Keeps the zoom as whole percentages and carries it between the view and a combo box. The view's
 * scales come in through Update, which sets the limits and the shown percentage; the user's choice
 * goes out through Send, either as a row's data or as typed text that has passed CheckTyped.
 * Neither way out sets m_current itself: the box changes when the view reports its zoom through
 * Update or UpdateScales.
 */
#include "ui/toolbars/CScaleHolderEx.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QWidget>
#include <cmath>
#include <limits>

#include "ui/toolbars/HolderMessages.h"
#include "ui/toolbars/ToolbarStrings.h"

namespace nmQVUI::ToolBar {

namespace {

constexpr int kPercentages[] = {400, 200, 150, 100, 75, 50, 25, 10};
// The 8 percentages, the two fits and the custom row; a change to the list must change this too,
// or GetListSize gives the wrong height.
constexpr int kListRows = 11;

}  // namespace

// Rounds to the nearest whole, halves upwards: 0.667 becomes 66.7 and then 67. The int limits are
// tested before the cast because converting a double outside them is undefined.
int CScaleHolderEx::ScaleToPercent(double scale)
{
    const double percent = std::floor(scale * 100.0 + 0.5);
    // Written as a negated test so that NaN, for which the comparison is false, also ends here and
    // does not reach the cast.
    if (!(percent > double(std::numeric_limits<int>::min()))) {
        return std::numeric_limits<int>::min();
    }
    if (percent > double(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    return int(percent);
}

QString CScaleHolderEx::FormatPercent(int percent)
{
    return QStringLiteral("%1 %").arg(percent);
}

CScaleHolderEx::EParse CScaleHolderEx::ParsePercentage(const QString& text, int& value)
{
    QString rest = text.trimmed();
    if (rest.isEmpty()) {
        return EParse::kInvalid;
    }
    const qsizetype percent = rest.indexOf(QLatin1Char('%'));
    if (percent >= 0) {
        // The first "%" must be the last character with something before it, so "50 %" passes
        // while "%", "%50" and "50%%" do not.
        if (percent == 0 || percent != rest.size() - 1) {
            return EParse::kInvalid;
        }
        rest = rest.left(percent).trimmed();
    }
    qsizetype start = 0;
    bool negative = false;
    if (!rest.isEmpty() && (rest[0] == QLatin1Char('+') || rest[0] == QLatin1Char('-'))) {
        negative = rest[0] == QLatin1Char('-');
        start = 1;
    }
    if (start >= rest.size()) {
        return EParse::kInvalid;
    }
    // Digits only, counted without converting so that a long run is out of range, not
    // undefined.
    long long number = 0;
    bool tooLarge = false;
    for (qsizetype i = start; i < rest.size(); ++i) {
        const QChar c = rest[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return EParse::kInvalid;
        }
        // Adding stops once the int limit is passed, so number cannot overflow, but the loop runs
        // on so that "99999999999x" is invalid and not merely out of range.
        if (!tooLarge) {
            number = number * 10 + (c.unicode() - u'0');
            tooLarge = number > std::numeric_limits<int>::max();
        }
    }
    // The sign is judged before the size: "-99999999999" is invalid, just as "-5" and "0" are.
    if (negative || (!tooLarge && number <= 0)) {
        return EParse::kInvalid;
    }
    if (tooLarge) {
        return EParse::kOutOfRange;
    }
    value = int(number);
    return EParse::kValid;
}

bool CScaleHolderEx::CheckTyped(const QString& text, int& value, bool messages,
                                QWidget* parent) const
{
    int parsed = 0;
    const EParse result = ParsePercentage(text, parsed);
    if (result == EParse::kInvalid) {
        if (messages) {
            ShowHolderMessage(parent, NotValidMeasurementText());
        }
        return false;
    }
    // Both limits are themselves allowed, and value is left untouched on either refusal.
    if (result == EParse::kOutOfRange || parsed < m_min || parsed > m_max) {
        if (messages) {
            ShowHolderMessage(parent, NumberRangeText(m_min, m_max));
        }
        return false;
    }
    value = parsed;
    return true;
}

void CScaleHolderEx::FillList(QComboBox& listBox)
{
    listBox.clear();
    for (const int percent : kPercentages) {
        listBox.addItem(FormatPercent(percent), percent);
    }
    listBox.addItem(ToolbarText(kStrFitToWidth), kFitToWidth);
    listBox.addItem(ToolbarText(kStrFitToWindow), kFitToWindow);
    listBox.addItem(ToolbarText(kStrCustom), kCustom);
    SelectByPrefix(listBox, GetText());
}

QString CScaleHolderEx::GetText() const
{
    // Nothing is shown before the view has told its zoom.
    return m_current == kNoZoom ? QString() : FormatPercent(m_current);
}

bool CScaleHolderEx::ApplyTypedText(IToolbarSink* sink, const QString& text)
{
    int value = 0;
    if (!CheckTyped(text, value, true, nullptr)) {
        return false;
    }
    Send(sink, value, m_commandId);
    return true;
}

void CScaleHolderEx::Update(const QVariantList& values)
{
    if (values.size() < 3) {
        return;
    }
    UpdateScales(values[0].toDouble(), values[1].toDouble(), values[2].toDouble());
}

void CScaleHolderEx::UpdateScales(double minimum, double maximum, double current)
{
    m_min = ScaleToPercent(minimum);
    m_max = ScaleToPercent(maximum);
    const int percent = ScaleToPercent(current);
    if (percent < m_min || percent > m_max || percent == m_current) {
        return;
    }
    m_current = percent;
    Redraw();
}

bool CScaleHolderEx::GetListSize(const QWidget& button, QSize& size)
{
    // Measured once: the fit texts are the widest rows of the list.
    static const QSize measured = [&button] {
        const QFontMetrics metrics(button.font());
        const int width = std::max(metrics.horizontalAdvance(ToolbarText(kStrFitToWidth)),
                                   metrics.horizontalAdvance(ToolbarText(kStrFitToWindow))) +
                          4;
        return QSize(width, (metrics.height() + 2) * kListRows);
    }();
    // The height replaces the caller's, while the width can only grow. A font height of 16 gives
    // (16 + 2) * 11 = 198.
    size = QSize(std::max(measured.width(), size.width()), measured.height());
    return true;
}

bool CScaleHolderEx::ApplyListChoice(IToolbarSink* sink, const QComboBox& listBox)
{
    const int row = listBox.currentIndex();
    // Without a selected row nothing is sent, yet the choice still counts as handled.
    if (row >= 0) {
        Send(sink, listBox.itemData(row, kItemDataRole).toInt(), m_commandId);
    }
    return true;
}

}  // namespace nmQVUI::ToolBar

/*
 * Reads, checks and steps a whole number kept within a range. Validate is the centre: it parses
 * the text and updates m_value, and GetValue and the spin methods go through it without messages.
 * The text and m_value can differ while the user types, until Validate reads the text.
 */
#include "print/CDigitalEdit.h"

#include <cstdint>

#include "print/PageSetupFeedback.h"

namespace ywx {

namespace {

const char kRangeMessage[] =
    "The number must be between %d and %d. Try again by entering a number in this range.";
const char kNotInteger[] = "Integer is not valid.";

enum class ENumberRead { kNumber, kTooLarge, kInvalid };

// A whole, non-negative base-10 number with an optional sign; a value past any int reads as
// too large rather than wrapping.
ENumberRead ReadWholeNumber(const QString& text, int64_t& out)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i == text.size()) {
        return ENumberRead::kInvalid;
    }
    constexpr int64_t kCap = int64_t{1} << 40;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return ENumberRead::kInvalid;
        }
        // Digits stop accumulating at 2 to the power 40, so the product cannot overflow, but later
        // characters are still checked. Thirteen nines already pass the cap and read as too large.
        if (value < kCap) {
            value = value * 10 + (c.unicode() - '0');
        }
    }
    // -0 counts as 0, while -5 is invalid and so gets the integer message rather than the range
    // one.
    if (negative && value != 0) {
        return ENumberRead::kInvalid;
    }
    out = value;
    return value >= kCap ? ENumberRead::kTooLarge : ENumberRead::kNumber;
}

}  // namespace

CDigitalEdit::CDigitalEdit(int value, int minimum, int maximum, QWidget* parent)
    : CSpinEdit(parent), m_value(value), m_minimum(minimum), m_maximum(maximum)
{
}

void CDigitalEdit::SetValue(int n)
{
    if (n < m_minimum || n > m_maximum) {
        return;
    }
    m_value = n;
    setText(QString::number(n));
}

void CDigitalEdit::ShowRangeMessage()
{
    const QString format =
        m_rangeMessage.isEmpty() ? QString::fromLatin1(kRangeMessage) : m_rangeMessage;
    // The texts name the bounds with "%d", the minimum first; the text is never used as a format.
    QString text = format;
    const int bounds[] = {m_minimum, m_maximum};
    qsizetype from = 0;
    for (int bound : bounds) {
        const qsizetype at = text.indexOf(QLatin1String("%d"), from);
        if (at < 0) {
            break;
        }
        const QString number = QString::number(bound);
        text.replace(at, 2, number);
        // The search goes on behind the inserted number. With bounds 10 and 400, "between %d and
        // %d" becomes "between 10 and 400".
        from = at + number.size();
    }
    ShowPageSetupMessage(window(), text);
}

bool CDigitalEdit::Validate(bool showMessages)
{
    const QString text = this->text().trimmed();
    if (text.isEmpty()) {
        if (showMessages) {
            ShowRangeMessage();
        }
        return false;
    }
    int64_t number = 0;
    const ENumberRead read = ReadWholeNumber(text, number);
    if (read == ENumberRead::kInvalid) {
        if (showMessages) {
            ShowPageSetupMessage(window(), QString::fromLatin1(kNotInteger));
        }
        return false;
    }
    if (read == ENumberRead::kNumber && number >= m_minimum && number <= m_maximum) {
        m_value = static_cast<int>(number);
        return true;
    }
    if (showMessages) {
        ShowRangeMessage();
    } else {
        // In a range of 10 to 400, 500 gives 400 and 5 gives 10.
        m_value = number < m_minimum ? m_minimum : m_maximum;
    }
    return false;
}

bool CDigitalEdit::GetValue(int& n)
{
    // On a failure n stays untouched, though m_value may have moved to a bound.
    if (!Validate(false)) {
        return false;
    }
    n = m_value;
    return true;
}

void CDigitalEdit::SpinUp(int step)
{
    // In a range of 10 to 400, a text of 500 becomes 400 without a step, and 398 plus 5 is refused
    // by SetValue, so 398 stays. Empty or invalid text is replaced by the last value.
    SetValue(Validate(false) ? m_value + step : m_value);
}

void CDigitalEdit::SpinDown(int step)
{
    SetValue(Validate(false) ? m_value - step : m_value);
}

}  // namespace ywx

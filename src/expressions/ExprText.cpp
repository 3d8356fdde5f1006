// The text form of expression trees and values.
#include <QDate>
#include <QTime>
#include <cmath>
#include <cstdlib>

#include "core/XDataUnknown.h"
#include "definitions/XChConstant.h"
#include "definitions/XChFieldDef.h"
#include "expressions/ExprFunctions.h"
#include "expressions/ExprNodes.h"
#include "expressions/ExprSupport.h"
#include "platform/locale/SystemLocale.h"
#include "util/XLocaleInfo.h"

namespace expression {

namespace {
const char kInvalidName[] = "--invalid name--";
const char kInvalidDate[] = "Invalid DateTime";
constexpr int kNumberDigits = 15;
constexpr uint64_t kUnitsPerCurrency = 10000;
constexpr uint64_t kCentUnits = 100;
constexpr int64_t kSecondsPerDay = 86400;
// The dates that the date class of the text form can show: 1 January 100 to 31 December 9999.
constexpr double kFirstDate = -657434.0;
// Exclusive: it is the day after 31 December 9999, so that every time of day on the last date
// still passes.
constexpr double kLastDate = 2958466.0;

void AppendNode(IExprNode* node, QString& text, ywx::XLocaleInfo* locale, int32_t outerLevel)
{
    WriteNodeText(node, text, locale, outerLevel);
}

QString TwoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}
}  // namespace

// A larger precedence number binds more loosely. A node gets parentheses when its number exceeds
// the limit given by its parent, so a parent controls grouping through outerLevel alone. A missing
// node adds no text.
void WriteNodeText(IExprNode* node, QString& text, ywx::XLocaleInfo* locale, int32_t outerLevel)
{
    if (!node) {
        return;
    }
    if (node->GetPrecedence() > outerLevel) {
        text += QLatin1Char('(');
        node->ToText(text, locale);
        text += QLatin1Char(')');
        return;
    }
    node->ToText(text, locale);
}

// The count is in units of 1/10000: 12300 gives "1.23", 12345 gives "1.2345" and -5 gives
// "-0.0005". The decimal point does not depend on the locale.
QString AmountToText(int64_t count)
{
    const bool negative = count < 0;
    // Through unsigned arithmetic so that the smallest count has a magnitude too.
    const uint64_t magnitude =
        negative ? ~static_cast<uint64_t>(count) + 1 : static_cast<uint64_t>(count);
    const uint64_t whole = magnitude / kUnitsPerCurrency;
    const uint64_t fraction = magnitude % kUnitsPerCurrency;
    QString text = negative ? QStringLiteral("-") : QString();
    text += QString::number(whole);
    text += QLatin1Char('.');
    // Four decimals when the last two are not zero, so that the text reads back to the value.
    if (fraction % kCentUnits != 0) {
        text += QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
    } else {
        text += QStringLiteral("%1").arg(fraction / kCentUnits, 2, 10, QLatin1Char('0'));
    }
    return text;
}

QString DateToText(double date, bool monthFirst)
{
    // Written as a negated range so that NaN is caught too, since comparisons with NaN are false.
    if (!(date >= kFirstDate && date < kLastDate)) {
        return QLatin1String(kInvalidDate);
    }
    // The whole days count from 30 December 1899 (backwards for negative dates); the fraction
    // is always the time of day.
    double wholeDays = std::trunc(date);
    // The fraction counts forward even before the epoch: -1.25 splits into the day -1, 29 December
    // 1899, and 0.25 of a day, 21600 seconds or 06:00.
    int64_t seconds = std::llround(std::fabs(date - wholeDays) * kSecondsPerDay);
    // Rounding can reach a full day: 1.999999 gives 86399.9 seconds, rounded to 86400, which
    // becomes day 2 at midnight. Without the carry the hour would be 24.
    if (seconds >= kSecondsPerDay) {
        seconds -= kSecondsPerDay;
        wholeDays += 1;
    }
    static const QDate kEpoch(1899, 12, 30);
    const QDate day = kEpoch.addDays(static_cast<qint64>(wholeDays));
    const int hour = static_cast<int>(seconds / 3600);
    const int minute = static_cast<int>(seconds / 60 % 60);
    const int second = static_cast<int>(seconds % 60);
    QString text = monthFirst ? TwoDigits(day.month()) + QLatin1Char('/') + TwoDigits(day.day()) +
                                    QLatin1Char('/') + QString::number(day.year())
                              : TwoDigits(day.day()) + QLatin1Char('.') + TwoDigits(day.month()) +
                                    QLatin1Char('.') + QString::number(day.year());
    // Midnight shows the date alone, and zero seconds are left out: 0.5 gives "30.12.1899 12:00",
    // or "12/30/1899 12:00" with the month first.
    if (hour != 0 || minute != 0 || second != 0) {
        text += QLatin1Char(' ') + TwoDigits(hour) + QLatin1Char(':') + TwoDigits(minute);
        if (second != 0) {
            text += QLatin1Char(':') + TwoDigits(second);
        }
    }
    return text;
}

bool IsMonthFirstLocale()
{
    // Short-date order "1" is day, month, year.
    return qvplatform::SystemLocaleString(ywx::kLocaleIDate) != QLatin1String("1");
}

// With quoted set, the result is the form used inside an expression, otherwise the form for
// display. False means that the value has no proper text, even where out has been filled with a
// placeholder; CExprConstNode::ToText turns that into an error.
bool ValueToText(const ywx::XVariant& value, QString& out, ywx::XLocaleInfo* locale, bool quoted)
{
    switch (value.Kind()) {
        case ywx::kVarEmpty:
            out = QStringLiteral("{Nothing}");
            return true;
        case ywx::kVarObject:
            out = QStringLiteral("{Object}");
            return false;
        case ywx::kVarPair:
            out = QString::number(static_cast<int32_t>(value.Low()));
            return false;
        case ywx::kVarText:
            if (!quoted) {
                out = value.Text();
                return true;
            }
            out = QStringLiteral("\"");
            for (const QChar c : value.Text()) {
                // Quotes and backslashes get a backslash in front, so that a quote inside the text
                // cannot be taken for its end: a"b becomes "a\"b".
                if (c == QLatin1Char('\\') || c == QLatin1Char('"')) {
                    out += QLatin1Char('\\');
                }
                out += c;
            }
            out += QLatin1Char('"');
            return true;
        case ywx::kVarBool:
            out = value.GetBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            return true;
        case ywx::kVarInt:
            out = QString::number(value.GetInt());
            return true;
        case ywx::kVarAmount:
            // The quoted form is the same under every locale, for example "$ 1.25" for the count
            // 12500; only the display form follows the locale.
            if (quoted) {
                out = QStringLiteral("$ ") + AmountToText(value.GetAmount());
            } else if (locale) {
                locale->FormatMoney(out, value.GetAmount(), nullptr);
            } else {
                out = qvplatform::FormatCurrencyCount(QLocale::system(), value.GetAmount());
            }
            return true;
        case ywx::kVarNumber:
            // Fifteen significant digits hide binary rounding: the sum of 0.1 and 0.2 shows as
            // 0.3.
            out = QString::number(value.GetDouble(), 'g', kNumberDigits);
            return true;
        case ywx::kVarDate:
            // The order of day and month comes from the system settings, not from the locale
            // argument.
            out = DateToText(value.GetDouble(), IsMonthFirstLocale());
            return true;
        default:
            return false;
    }
}

// Node texts.

void CExprFieldHolderNode::AppendFieldName(QString& text) const
{
    // The bracket is left open on purpose: each caller closes it together with its own ending, as
    // in "[Cost] IS HIDDEN".
    text += QLatin1Char('[');
    QString name;
    if (ywx::XChFieldDef* field = m_field ? m_field->AsFieldDef() : nullptr) {
        field->GetDisplayName(name);
    } else if (auto* object = dynamic_cast<ywx::XObject*>(m_field.Get())) {
        // Reached when m_field is not a field definition. A null pointer fails this cast as well
        // and ends at the invalid-name text.
        object->GetDisplayName(name);
    } else {
        name = QLatin1String(kInvalidName);
    }
    text += name;
}

void CExprLogNode::ToText(QString& text, ywx::XLocaleInfo* locale)
{
    const CDepthScope depth;
    depth.ThrowIfExceeded();
    const int32_t level = GetPrecedence();
    AppendNode(m_left.Get(), text, locale, level);
    text += IsAnd() ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
    // The right side gets a limit one lower than the left. Thus a AND (b AND c) keeps its
    // parentheses, while (a AND b) AND c is written without them, and the text still shows how the
    // tree is grouped.
    AppendNode(m_right.Get(), text, locale, level - 1);
}

void CExprNotNode::ToText(QString& text, ywx::XLocaleInfo* locale)
{
    const CDepthScope depth;
    depth.ThrowIfExceeded();
    text += QStringLiteral("NOT ");
    // An operand that binds more loosely than NOT is put in parentheses, so that NOT visibly
    // covers all of it.
    AppendNode(m_operand.Get(), text, locale, kPrecNot);
}

void CExprBinaryNode::ToText(QString& text, ywx::XLocaleInfo* locale)
{
    const CDepthScope depth;
    depth.ThrowIfExceeded();
    const int32_t level = GetPrecedence();
    AppendNode(m_left.Get(), text, locale, level);
    text += QLatin1Char(' ') + QLatin1String(SpellingOf(m_code)) + QLatin1Char(' ');
    // As for AND and OR, an operator of the same level on the right keeps its parentheses; for
    // subtraction the result depends on it.
    AppendNode(m_right.Get(), text, locale, level - 1);
}

void CExprValueNode::ToText(QString& text, ywx::XLocaleInfo*)
{
    AppendFieldName(text);
    text += QLatin1Char(']');
}

void CExprConstNode::ToText(QString& text, ywx::XLocaleInfo* locale)
{
    QString value;
    if (!ValueToText(m_value, value, locale, true)) {
        // Raised for objects, pairs and unknown kinds, which have no form that could stand in an
        // expression.
        throw CExprGeneralError();
    }
    text += value;
}

void CExprIsHiddenNode::ToText(QString& text, ywx::XLocaleInfo*)
{
    // Indexed by the test code, so the order must follow the codes from kIsHidden to kIsTestLast.
    // Each entry begins with the bracket that AppendFieldName leaves open.
    static const char* const kTests[] = {"] IS HIDDEN", "] IS NOT HIDDEN", "] IS EMPTY",
                                         "] IS NOT EMPTY"};
    AppendFieldName(text);
    text += m_test >= kIsHidden && m_test <= kIsTestLast ? QLatin1String(kTests[m_test])
                                                         : QLatin1String("]");
}

void CExprVarNode::ToText(QString& text, ywx::XLocaleInfo*)
{
    // The two level variables have fixed names and no constant, so they are written bare; any
    // other variable is written as "[$name]".
    if (m_id == kVarAbsLevel || m_id == kVarRelLevel) {
        text += GetName();
        return;
    }
    QString name;
    if (m_constant) {
        m_constant->GetName(name);
    }
    text += QStringLiteral("[$") + name + QLatin1Char(']');
}

void CExprDotNode::ToText(QString& text, ywx::XLocaleInfo* locale)
{
    const CDepthScope depth;
    depth.ThrowIfExceeded();
    AppendNode(m_left.Get(), text, locale, kPrecMember);
    text += QLatin1Char('.');
    AppendNode(m_right.Get(), text, locale, kPrecOperand);
}

void CExprAnyFieldNode::ToText(QString& text, ywx::XLocaleInfo*)
{
    text += QStringLiteral("ANYFIELD");
}

void CExprLevelNode::ToText(QString& text, ywx::XLocaleInfo*)
{
    text += QStringLiteral("LEVEL");
}

void CExprToTextNode::ToText(QString& text, ywx::XLocaleInfo* locale)
{
    const CDepthScope depth;
    depth.ThrowIfExceeded();
    text += QStringLiteral("TEXT");
    // No blank follows TEXT. The operand brings its own opening sign or gets parentheses when its
    // precedence exceeds kPrecToText.
    AppendNode(m_operand.Get(), text, locale, kPrecToText);
}

void CExprIsCountExcludedNode::ToText(QString& text, ywx::XLocaleInfo*)
{
    AppendFieldName(text);
    text += QStringLiteral("] IS EXCLUDED_FROM_COUNT");
}

void CExprIsCalculateExcludedNode::ToText(QString& text, ywx::XLocaleInfo*)
{
    AppendFieldName(text);
    text += QStringLiteral("] IS EXCLUDED_FROM_CALCULATE");
}

}  // namespace expression

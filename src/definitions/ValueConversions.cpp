#include "definitions/ValueConversions.h"

#include <QDate>
#include <QLocale>
#include <cmath>

#include "core/CDataUnknown.h"
#include "core/XVariant.h"
#include "definitions/XChFieldDef.h"

namespace ywx {

namespace {

constexpr double kHalfSecondInDays = 0.5 / 86400.0;
constexpr double kMoneyScale = 10000.0;
// Day 0 of dates.
const QDate kDayZero(1899, 12, 30);

enum EBaseType : int32_t {
    kBaseText = 1,
    kBaseMoney = 3,
    kBaseNumber = 4,
    kBasePicture = 5,
    kBaseDate = 6,
};

bool Fail(XVariant& value)
{
    value.Clear();
    return false;
}

// Money from a number the way a currency conversion rounds: to the nearest ten-thousandth,
// halves to even.
bool NumberToMoney(double number, XVariant& value)
{
    if (!std::isfinite(number) || std::fabs(number) > kMaxMoneyNumber) {
        return Fail(value);
    }
    const double scaled = std::nearbyint(number * kMoneyScale);
    constexpr double kCountLimit = 9.2233720368547758e18;  // 2^63
    if (std::fabs(scaled) >= kCountLimit) {
        return Fail(value);
    }
    value = XVariant::InitAmount(static_cast<int64_t>(scaled));
    return true;
}

// The days of a date less one: the number that the date stands for.
double DateToNumber(double date)
{
    return static_cast<double>(WholeDaysOf(date) - 1);
}

bool ParseNumber(const QString& text, double& out)
{
    bool ok = false;
    out = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(out);
}

// Dates as the expression language writes them: day.month.year or month/day/year, and the ISO
// form.
bool ParseDate(const QString& text, double& out)
{
    const QString trimmed = text.trimmed();
    for (const char* pattern : {"yyyy-MM-dd", "d.M.yyyy", "M/d/yyyy"}) {
        const QDate date = QDate::fromString(trimmed, QLatin1String(pattern));
        if (date.isValid()) {
            out = static_cast<double>(kDayZero.daysTo(date));
            return true;
        }
    }
    return false;
}

QString PlainText(const XVariant& value)
{
    switch (value.Kind()) {
        case kVarText:
            return value.Text();
        case kVarAmount:
            return QLocale::c().toString(static_cast<double>(value.GetAmount()) / kMoneyScale, 'f',
                                         4);
        case kVarNumber:
            return QLocale::c().toString(value.GetDouble(), 'g', 17);
        case kVarDate: {
            const QDate date = kDayZero.addDays(WholeDaysOf(value.GetDouble()));
            return date.toString(QStringLiteral("yyyy-MM-dd"));
        }
        default:
            return QString();
    }
}

}  // namespace

int64_t WholeDaysOf(double date)
{
    if (!std::isfinite(date)) {
        return 0;
    }
    const double moved = date < 0 ? date - kHalfSecondInDays : date + kHalfSecondInDays;
    // Dates beyond any calendar are held at the range a 64-bit count keeps.
    constexpr double kLimit = 9.0e15;
    return static_cast<int64_t>(std::trunc(std::fmax(-kLimit, std::fmin(kLimit, moved))));
}

bool ValueToText(XVariant& value, XChFieldDef* format)
{
    const int32_t kind = value.Kind();
    if (kind == kVarObject || kind == kVarObjectWord) {
        XObj* object = value.GetObject();
        CDataUnknown* data = object ? object->AsDataObject() : nullptr;
        QString name;
        if (data) {
            data->GetDisplayName(name);
        }
        value.SetString(name);
        return true;
    }
    if (kind != kVarText && kind != kVarAmount && kind != kVarNumber && kind != kVarDate) {
        return Fail(value);
    }
    XVariant formatted = value;
    if (format && format->FormatValueAsText(formatted) && formatted.Kind() == kVarText) {
        value = formatted;
        return true;
    }
    value.SetString(PlainText(value));
    return true;
}

bool ToMoney(XVariant& value, XChFieldDef* format)
{
    switch (value.Kind()) {
        case kVarAmount:
            return true;
        case kVarNumber:
            return NumberToMoney(value.GetDouble(), value);
        case kVarDate:
            return NumberToMoney(DateToNumber(value.GetDouble()), value);
        default: {
            if (!ValueToText(value, format)) {
                return false;
            }
            double number = 0;
            return ParseNumber(value.Text(), number) ? NumberToMoney(number, value) : Fail(value);
        }
    }
}

bool ToNumber(XVariant& value, XChFieldDef* format)
{
    switch (value.Kind()) {
        case kVarAmount:
            value.SetTypedDouble(static_cast<double>(value.GetAmount()) / kMoneyScale, kVarNumber);
            return true;
        case kVarNumber:
            return true;
        case kVarDate:
            value.SetTypedDouble(DateToNumber(value.GetDouble()), kVarNumber);
            return true;
        default: {
            if (!ValueToText(value, format)) {
                return false;
            }
            double number = 0;
            if (!ParseNumber(value.Text(), number)) {
                return Fail(value);
            }
            value.SetTypedDouble(number, kVarNumber);
            return true;
        }
    }
}

bool ToObject(XVariant& value, XChFieldDef* /*format*/)
{
    if (value.Kind() == kVarObject && value.GetObject()) {
        return true;
    }
    return Fail(value);
}

bool ToDate(XVariant& value, XChFieldDef* format)
{
    switch (value.Kind()) {
        case kVarAmount:
            value.SetTypedDouble(static_cast<double>(value.GetAmount()) / kMoneyScale + 1,
                                 kVarDate);
            return true;
        case kVarNumber:
            value.SetTypedDouble(value.GetDouble() + 1, kVarDate);
            return true;
        case kVarDate:
            return true;
        default: {
            if (!ValueToText(value, format)) {
                return false;
            }
            double date = 0;
            if (!ParseDate(value.Text(), date)) {
                return Fail(value);
            }
            value.SetTypedDouble(date, kVarDate);
            return true;
        }
    }
}

ValueConverter ConverterForBaseType(int32_t baseType)
{
    switch (baseType) {
        case kBaseText:
            return &ValueToText;
        case kBaseMoney:
            return &ToMoney;
        case kBaseNumber:
            return &ToNumber;
        case kBasePicture:
            return &ToObject;
        case kBaseDate:
            return &ToDate;
        default:
            return nullptr;
    }
}

}  // namespace ywx

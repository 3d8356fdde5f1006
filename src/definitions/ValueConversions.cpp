/*
 * Converts a variant in place to text, money, a number, a picture object or a date, with
 * ConverterForBaseType choosing the function for a base type code. Amounts, numbers and dates turn
 * into one another by arithmetic; other inputs, and picture requests for a value that is not yet
 * an object, go through ValueToText and are then parsed. Parsing uses the locale service reached
 * through the owner or the format, and falls back to fixed plain forms when there is none. A
 * failed conversion clears the value and returns false, so a caller that needs the old value must
 * keep a copy.
 */
#include "definitions/ValueConversions.h"

#include <QDate>
#include <QLocale>
#include <cmath>

#include "core/CDataFactory.h"
#include "core/CDataUnknown.h"
#include "core/XProject.h"
#include "core/XVariant.h"
#include "definitions/XChFieldDef.h"
#include "styles/CPictureUrl.h"
#include "util/IQvImage.h"
#include "util/IQvImgMgr.h"
#include "util/XLocaleInfo.h"

namespace ywx {

namespace {

constexpr double kHalfSecondInDays = 0.5 / 86400.0;
// An amount is a count of ten-thousandths, so 1.5 is held as 15000.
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

// Clearing and answering false in one call lets a converter end with it, so a failed conversion
// leaves no half-converted value behind.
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
    // The cast to int64_t is undefined from 2^63 upwards, so the rounded count is tested after
    // scaling, not before.
    if (std::fabs(scaled) >= kCountLimit) {
        return Fail(value);
    }
    value = XVariant::InitAmount(static_cast<int64_t>(scaled));
    return true;
}

// The days of a date less one: the number that the date stands for.
double DateToNumber(double date)
{
    // Dates count from 30 December 1899 and numbers run one lower: 1 January 1900 is date 2 and
    // number 1. The time of day is dropped.
    return static_cast<double>(WholeDaysOf(date) - 1);
}

// The project an owner or a format holder belongs to.
CDataUnknown* ProjectObjectOf(XChFieldDef* format, CDataUnknown* owner)
{
    // The owner decides; the format's own object is asked only when there is no owner. A null at
    // any step ends as a null project, which LocaleOf passes on as no locale service.
    CDataUnknown* object = owner;
    if (!object && format) {
        object = format->AsDataObject();
    }
    CDataFactory* factory = object ? object->GetDataFactory() : nullptr;
    return factory ? factory->GetRootObject() : nullptr;
}

XLocaleInfo* LocaleOf(CDataUnknown* project)
{
    auto* projectIf = dynamic_cast<XProject*>(project);
    XIFHolder* host = projectIf ? projectIf->GetApplicationServices() : nullptr;
    return host ? host->GetLocaleInfoIf() : nullptr;
}

// Without a locale service, texts are read in the plain forms this code writes them in.
bool PlainNumber(const QString& text, double& out)
{
    bool ok = false;
    out = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(out);
}

// Plain dates: the ISO form, and day.month.year or month/day/year as the expression language
// writes them.
bool PlainDate(const QString& text, double& out)
{
    const QString trimmed = text.trimmed();
    // The separators differ, so no text fits two patterns and their order does not matter:
    // 1.2.1900 is 1 February, while 1/2/1900 is 2 January.
    for (const char* pattern : {"yyyy-MM-dd", "d.M.yyyy", "M/d/yyyy"}) {
        const QDate date = QDate::fromString(trimmed, QLatin1String(pattern));
        if (date.isValid()) {
            out = static_cast<double>(kDayZero.daysTo(date));
            return true;
        }
    }
    return false;
}

bool ParseNumber(const QString& text, double& out, XLocaleInfo* locale)
{
    if (!locale) {
        return PlainNumber(text, out);
    }
    return locale->ParseAmount(text, out, nullptr) && std::isfinite(out);
}

bool ParseDate(const QString& text, double& out, XLocaleInfo* locale)
{
    if (!locale) {
        return PlainDate(text, out);
    }
    return locale->ParseDate(text, out) && std::isfinite(out);
}

// Money typed in the user's currency format; without a locale service, a plain number.
bool ParseMoney(const QString& text, XVariant& value, XLocaleInfo* locale)
{
    if (!locale) {
        double number = 0;
        return PlainNumber(text, number) && NumberToMoney(number, value);
    }
    int64_t amount = 0;
    if (!locale->ParseMoneyWithStyle(text, amount, nullptr)) {
        return false;
    }
    value = XVariant::InitAmount(amount);
    return true;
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
            // Seventeen significant digits are enough for the text to read back as the same
            // double.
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
    // The margin moves the date away from zero before the fraction is cut off towards zero:
    // 2.999999 becomes about 3.000005 and yields 3, while 2.5 yields 2 and -1.25 yields -1.
    const double moved = date < 0 ? date - kHalfSecondInDays : date + kHalfSecondInDays;
    // Dates beyond any calendar are held at the range a 64-bit count keeps.
    constexpr double kLimit = 9.0e15;
    // Clamping comes before the cast, since converting a double outside the int64_t range is
    // undefined.
    return static_cast<int64_t>(std::trunc(std::fmax(-kLimit, std::fmin(kLimit, moved))));
}

bool ValueToText(XVariant& value, XChFieldDef* format, CDataUnknown* /*owner*/)
{
    const int32_t kind = value.Kind();
    // An object is replaced by its display name; a null object, or one with no data object, gives
    // empty text and still succeeds.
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
    // The format works on a copy, so if it fails or leaves something other than text, the original
    // value is still there for PlainText.
    XVariant formatted = value;
    if (format && format->FormatValueAsText(formatted) && formatted.Kind() == kVarText) {
        value = formatted;
        return true;
    }
    value.SetString(PlainText(value));
    return true;
}

bool ToMoney(XVariant& value, XChFieldDef* format, CDataUnknown* owner)
{
    switch (value.Kind()) {
        case kVarAmount:
            return true;
        case kVarNumber:
            return NumberToMoney(value.GetDouble(), value);
        case kVarDate:
            return NumberToMoney(DateToNumber(value.GetDouble()), value);
        default: {
            if (!ValueToText(value, format, owner)) {
                return false;
            }
            const QString text = value.Text();
            return ParseMoney(text, value, LocaleOf(ProjectObjectOf(format, owner))) ? true
                                                                                     : Fail(value);
        }
    }
}

bool ToNumber(XVariant& value, XChFieldDef* format, CDataUnknown* owner)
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
            if (!ValueToText(value, format, owner)) {
                return false;
            }
            double number = 0;
            if (!ParseNumber(value.Text(), number, LocaleOf(ProjectObjectOf(format, owner)))) {
                return Fail(value);
            }
            value.SetTypedDouble(number, kVarNumber);
            return true;
        }
    }
}

bool ToObject(XVariant& value, XChFieldDef* format, CDataUnknown* owner)
{
    if (value.Kind() == kVarObject) {
        return value.GetObject() ? true : Fail(value);
    }
    if (!ValueToText(value, format, owner)) {
        return false;
    }
    // A picture is interned in a project, so having none fails the conversion here, whereas number
    // and date parsing can do without one.
    CDataUnknown* project = ProjectObjectOf(format, owner);
    CDataFactory* factory = project ? project->GetDataFactory() : nullptr;
    if (!factory) {
        return Fail(value);
    }
    // The user's locale service says what a text names, as it does for typed-in field values;
    // without one the picture manager judges the text alone. Only paths and URLs become
    // pictures.
    QString text;
    int32_t kind = 0;
    if (XLocaleInfo* locale = LocaleOf(project)) {
        kind = locale->ResolveLinkTarget(value.Text(), text);
    } else {
        text = value.Text().trimmed();
        IQvImgMgr* manager = factory->GetPictureManager();
        kind = manager ? manager->ClassifyAddress(text) : ClassifyPictureAddress(text);
    }
    if (kind != IQvImage::kImagePath && kind != IQvImage::kImageUrl) {
        return Fail(value);
    }
    XPtr<CPictureUrl> picture;
    // Success with an empty pointer counts as failure too, so the value is never given a null
    // picture.
    if (!CPictureUrl::InternAddress(project, &picture, text, kind) || !picture) {
        return Fail(value);
    }
    value.SetObject(static_cast<CDataCached*>(picture.Get()));
    return true;
}

bool ToDate(XVariant& value, XChFieldDef* format, CDataUnknown* owner)
{
    switch (value.Kind()) {
        case kVarAmount:
            // Adding one undoes the step in DateToNumber: amount 15000 is 1.5 and becomes date
            // 2.5, midday on 1 January 1900. Going back through ToNumber gives 1, as the time is
            // dropped.
            value.SetTypedDouble(static_cast<double>(value.GetAmount()) / kMoneyScale + 1,
                                 kVarDate);
            return true;
        case kVarNumber:
            value.SetTypedDouble(value.GetDouble() + 1, kVarDate);
            return true;
        case kVarDate:
            return true;
        default: {
            if (!ValueToText(value, format, owner)) {
                return false;
            }
            double date = 0;
            if (!ParseDate(value.Text(), date, LocaleOf(ProjectObjectOf(format, owner)))) {
                return Fail(value);
            }
            // A parsed date already counts from day 0, so it gets no one-day shift as numbers do.
            value.SetTypedDouble(date, kVarDate);
            return true;
        }
    }
}

// Codes without a converter, such as 0 or 2, give null, so the result must be tested before it is
// called.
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

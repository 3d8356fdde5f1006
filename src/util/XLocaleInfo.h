#pragma once

#include <QString>
#include <cstdint>
#include <limits>

#include "core/XObj.h"
#include "storage/filters/IDecryptor.h"

namespace ywx {

class CAmountStyle;
class CMoneyStyle;
class XBacking;
class XChartApp;
class XNotify;
class XRichText;

// Regional setting items that model code asks of the locale service. The numbers are those of
// the Windows locale queries, which stored settings and callers use as keys.
enum ELocaleItem : int {
    kLocaleIMeasure = 0x0D,  // "0" metric, "1" US measures
    kLocaleSDecimal = 0x0E,
    kLocaleSThousand = 0x0F,
    kLocaleSGrouping = 0x10,
    kLocaleIDigits = 0x11,
    kLocaleILZero = 0x12,
    kLocaleSNativeDigits = 0x13,
    kLocaleSCurrency = 0x14,
    kLocaleSMonDecimalSep = 0x16,
    kLocaleSMonThousandSep = 0x17,
    kLocaleSMonGrouping = 0x18,
    kLocaleICurrDigits = 0x19,
    kLocaleICurrency = 0x1B,
    kLocaleINegCurr = 0x1C,
    kLocaleSShortDate = 0x1F,
    kLocaleSLongDate = 0x20,
    kLocaleIDate = 0x21,
    kLocaleINegNumber = 0x1010,
};

// Kinds of identification numbers that FormatSpecialNumber lays out; they are the sub-kinds of
// the text field type words. Any other kind leaves the text as it is.
enum ESpecialNumberKind : uint32_t {
    kSpecialZipCode = 2,         // 12345
    kSpecialZipCode4 = 3,        // 12345-6789
    kSpecialPhone = 4,           // (555)123-4567
    kSpecialSocialSecurity = 5,  // 123-45-6789
    kSpecialDigitsOnly = 13,     // the digits with blanks removed
};

// What ResolveLinkTarget found a link text to name.
enum ELinkTargetKind : int32_t {
    kLinkTargetNone = 0,
    kLinkTargetFile = 1,
    kLinkTargetWeb = 2,
};

// Money is a signed count of ten-thousandths; the smallest count is no valid amount.
constexpr int64_t kInvalidMoney = std::numeric_limits<int64_t>::min();

// Colour of web links and of visited ones until the services read the user's own.
constexpr uint32_t kDefaultLinkColor = 0x00FF0000;
constexpr uint32_t kDefaultVisitedLinkColor = 0x00800080;

// The application's locale service: values to text and text to values the way the user's
// regional settings want them. Dates are days since 1899-12-30 with the time as the fraction;
// money is a count of ten-thousandths. A null style means the user's own format.
class XLocaleInfo : public virtual XObj {
public:
    virtual uint32_t GetLinkColor() = 0;
    virtual uint32_t GetVisitedLinkColor() = 0;
    // The user's setting of the item; true when it is not empty.
    virtual bool GetLocaleString(QString& out, int item) = 0;
    // A date in a date picture ("dd/MM/yy", a line feed before a time picture); an empty
    // pattern or "%x" is the user's short date.
    virtual void FormatDate(QString& out, double date, const QString& pattern) = 0;
    virtual void FormatSpecialNumber(QString& out, const QString& text, uint32_t kind) = 0;
    // A person's name rebuilt in one of the name formats 1 to 62; any other format gives the
    // text unchanged.
    virtual void FormatPersonName(QString& out, const QString& name, int32_t format) = 0;
    virtual void FormatMoney(QString& out, int64_t value, const CMoneyStyle* style) = 0;
    virtual void FormatAmount(QString& out, double value, const CAmountStyle* style) = 0;
    // Orders two names by their "last, first" form: negative, 0 or positive.
    virtual int ComparePersonNames(const QString& a, const QString& b) = 0;
    // Money with the user's decimal separator and no digit grouping.
    virtual void FormatMoneyPlain(QString& out, int64_t value, const CMoneyStyle* style) = 0;
    // Whether a link text names a file or a web address (ELinkTargetKind); the path or address
    // goes to out.
    virtual int32_t ResolveLinkTarget(const QString& text, QString& out) = 0;
    // Parsing of typed-in values; each answers false when the text is no such value. Money too
    // large for the count fails.
    virtual bool ParseMoney(const QString& text, int64_t& out) = 0;
    virtual bool ParseAmount(const QString& text, double& out, const CAmountStyle* style) = 0;
    virtual bool ParseMoneyWithStyle(const QString& text, int64_t& out,
                                     const CMoneyStyle* style) = 0;
    virtual bool ParseDate(const QString& text, double& out) = 0;
    // The current local date and time.
    virtual double GetNow() = 0;
    // Kept for a text query that the reader never asks.
    virtual void GetReservedText(QString& out) { out.clear(); }
    // The process's shared services, counted: the first start starts them, the last end stops
    // them. False when one of them did not start.
    virtual bool StartServices(bool newerRichText) = 0;
    virtual void EndServices() = 0;

    // The setting as a text, empty when there is none.
    QString GetLocaleText(int item)
    {
        QString text;
        GetLocaleString(text, item);
        return text;
    }
};

class XUserInfo : public virtual XObj {
public:
    virtual void GetUserName(QString& out) = 0;
    // The user's mail address; empty when none is set.
    virtual void GetUserMailAddress(QString& out) { out.clear(); }
    // The name the user wants to be known by from now on.
    virtual void SetUserName(const QString& /*name*/) {}
};

// The application's service holder, which every project is made with; each service may be
// missing.
class XIFHolder : public virtual XObj {
public:
    // The checker a password prompt hands each entry to.
    using IDecryptor = ywx::IDecryptor;

    // Kept for a service the reader never asks.
    virtual XObj* GetReservedIf() { return nullptr; }
    virtual XLocaleInfo* GetLocaleInfoIf() = 0;
    virtual XUserInfo* GetUserInfoIf() = 0;
    virtual XRichText* GetRichTextIf() { return nullptr; }
    virtual XBacking* GetBackingIf() { return nullptr; }
    virtual XNotify* GetNotifyIf() { return nullptr; }
    // Every holder answers an empty text.
    virtual void GetExtraText(QString& out) { out.clear(); }
    // The application itself; null for a holder that is not the application.
    virtual XChartApp* GetChartApp() { return nullptr; }
    // Asks the user for a password (form 0) or a user name and a password (any other form)
    // until the checker accepts one (true) or the user cancels (false).
    virtual bool AskPassword(IDecryptor* /*checker*/, uint32_t /*form*/) { return false; }
};

// Whether a locale service measures in metric units; without a service, not metric.
inline bool IsMetricLocale(XLocaleInfo* locale)
{
    return locale && locale->GetLocaleText(kLocaleIMeasure).trimmed() == QLatin1String("0");
}

}  // namespace ywx

#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>

#include "core/XObj.h"
#include "platform/locale/SystemLocale.h"

namespace ywx {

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

// The application's locale service: the user's regional settings as texts, and today.
class XLocaleInfo : public virtual XObj {
public:
    virtual QString GetLocaleString(int item) = 0;
    // The current date and time, to the second, as days since 1899-12-30.
    virtual double GetToday() = 0;
    // A currency amount, a signed 64-bit count of 1/10000 given as its low and high words, in the
    // user's currency format; the smallest 64-bit value gives "#Overflow".
    virtual void FormatCurrency(QString& out, uint32_t low, uint32_t high)
    {
        const int64_t count =
            static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | static_cast<uint64_t>(low));
        out = qvplatform::FormatCurrencyCount(QLocale::system(), count);
    }
    // A person's name rebuilt in one of the name formats 1 to 62; any other format gives the text
    // unchanged. Without a name formatter the text stays as it is.
    virtual void FormatPersonName(QString& out, const QString& text, int /*format*/)
    {
        out = text;
    }
    // Parsing of typed-in field values; each answers false when the text is no such value.
    // Without a regional parser numbers are read in the C locale and the rest fail.
    virtual bool ParseNumber(const QString& text, double& out)
    {
        bool ok = false;
        out = QLocale::c().toDouble(text.trimmed(), &ok);
        return ok;
    }
    // A currency as a signed 64-bit count of 1/10000, in its low and high words.
    virtual bool ParseMoney(const QString& /*text*/, uint32_t& /*low*/, uint32_t& /*high*/)
    {
        return false;
    }
    virtual bool ParsePercentage(const QString& /*text*/, uint32_t& /*low*/, uint32_t& /*high*/)
    {
        return false;
    }
    // A date as days since 1899-12-30.
    virtual bool ParseDate(const QString& /*text*/, double& /*out*/) { return false; }

    // Classifies a text as naming a picture: 1 a file path, 2 an address, 0 neither; the
    // normalised text goes to out.
    virtual int32_t ClassifyPictureText(const QString& /*text*/, QString& out)
    {
        out.clear();
        return 0;
    }
};

class XUserInfo : public virtual XObj {
public:
    virtual void GetUserName(QString& out) = 0;
    // The user's mail address; empty when none is set.
    virtual void GetUserMailAddress(QString& out) { out.clear(); }
};

// The application's service holder; each service may be missing.
class XIFHolder : public virtual XObj {
public:
    virtual XLocaleInfo* GetLocaleInfoIf() = 0;
    virtual XUserInfo* GetUserInfoIf() = 0;
};

// Whether a locale service measures in metric units; without a service, not metric.
inline bool IsMetricLocale(XLocaleInfo* locale)
{
    return locale && locale->GetLocaleString(kLocaleIMeasure).trimmed() == QLatin1String("0");
}

}  // namespace ywx

#pragma once

#include <QString>
#include <cstdint>

#include "core/XObj.h"

namespace ywx {

class CAmountStyle;
class CMoneyStyle;

// The value formatting of the locale service that field definitions use to show values. The
// object that gives the project its XLocaleInfo implements it too.
class XLocaleFormats : public virtual XObj {
public:
    // Groups of the masked text forms.
    enum EMaskedGroup : int32_t {
        kMaskedZipCode = 2,
        kMaskedZipCode4 = 3,
        kMaskedPhone = 4,
        kMaskedSocialSecurity = 5,
    };

    // A date (days since 1899-12-30) in the pattern; an empty pattern is the short date form.
    virtual void FormatDate(QString& out, double date, const QString& pattern) = 0;
    // The text in the masked form of one of the groups above.
    virtual void FormatMaskedText(QString& out, const QString& text, int32_t group) = 0;
    // A currency amount (a signed count of 1/10000) in the money format.
    virtual void FormatMoney(QString& out, int64_t amount, const CMoneyStyle& style) = 0;
    virtual void FormatNumber(QString& out, double number, const CAmountStyle& style) = 0;

protected:
    ~XLocaleFormats() override = default;
};

}  // namespace ywx

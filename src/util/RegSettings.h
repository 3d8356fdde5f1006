#pragma once

#include <QString>
#include <cstdint>
#include <memory>

namespace ywx {

class CArchive;

// One international setting by its Windows name ("sDecimal", "iMeasure", …), from the user's
// locale; a name the locale cannot answer gives its built-in default (an empty text when it has
// none).
QString ReadIntlSetting(const QString& name);
QString GetIntlDefault(const QString& name);

// A snapshot of the user's regional settings, filled from the locale when made.
class CRegSettings {
public:
    static constexpr const char* kClassName = "CRegSettings";
    static constexpr uint16_t kSchema = 0;

    CRegSettings();
    CRegSettings(const CRegSettings& other) = default;
    CRegSettings& operator=(const CRegSettings& other) = default;
    virtual ~CRegSettings() = default;

    void CopyFrom(const CRegSettings& other) { *this = other; }
    void Reload();
    bool Equals(const CRegSettings& other) const;
    // Writes or reads the 22 members; false when a loading archive runs short.
    bool Serialize(CArchive& archive);
    // The object form: the class record, then the members.
    void WriteObject(CArchive& archive);
    static std::unique_ptr<CRegSettings> ReadObject(CArchive& archive);

    QString decimalSeparator;
    QString thousandSeparator;
    int32_t digits = 0;
    int32_t leadingZero = 0;
    QString currencySymbol;
    int32_t currencyDigits = 0;
    int32_t currencyMode = 0;
    int32_t negativeCurrencyMode = 0;
    QString dateSeparator;
    QString timeSeparator;
    QString shortDateFormat;
    QString longDateFormat;
    int32_t dateOrder = 0;
    int32_t timeFormat = 0;
    int32_t timeLeadingZero = 0;
    QString amDesignator;
    QString pmDesignator;
    QString timeFormatPicture;
    int32_t designatorPosition = 0;
    QString moneyDecimalSeparator;
    QString moneyThousandSeparator;
    QString listSeparator;
};

// The process-wide snapshot; reload it when the system settings change.
class CRSSingleton : public CRegSettings {};
CRSSingleton& GetRegSettings();

// Replaces the last "." by the first character of the decimal separator (toLocale), or the last
// decimal separator by "."; answers the position replaced, -1 for none.
int ConvertDecimalPoint(QString& text, bool toLocale);

// The value as fixed-point text with at most decimals fraction digits and, when maxDigits > 0,
// at most maxDigits digits in all (integer digits are never cut); trailing zeros dropped.
QString FormatFixed(double value, int decimals, int maxDigits);
// Digits before the decimal point of |value|; 0 below 1.
int CountIntegerDigits(double value);
// When the text holds a ".", drops its trailing "0"s and then a trailing ".".
void TrimTrailingZeros(QString& text);

}  // namespace ywx

#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>

#include "util/XAmountParser.h"

namespace ywx {

class CAmountStyle;
class CMoneyStyle;

// Statuses and bits of a number parse beside those of EAmountParseStatus. A status is a success
// when any bit of kAmountParsedMask is set (IsParseSuccess).
enum ENumberParseStatus : uint32_t {
    kParseNotReady = 0,    // the parser has not been set up
    kParseNotNumber = 1,   // no number of an accepted form
    kParseOutOfRange = 2,  // beyond what a currency amount holds
    kParseSymbolFirst = 0x08,
    kParseGrouped = 0x10,     // a digit-group separator was met
    kParseNoFraction = 0x20,  // no non-zero digit after the decimal separator
};

// The largest magnitude a 64-bit count of ten-thousandths holds, as a double.
constexpr double kMaxCurrencyMagnitude = 922337203685477.625;

// Reads a number from text with the given separators (an empty one never matches); with the
// exponent switch a number may end in "e+N" or "e-N" after its decimal separator. Answers the
// status; the value is written only on success.
uint32_t ScanNumberText(QStringView text, const QString& decimal, const QString& group,
                        bool exponent, double& out);

// One written form of a value: the prefix and suffix around the number, and where one optional
// space may stand.
struct SAffixForm {
    enum ESpaceMode : int32_t {
        kNoSpace = 0,
        kSpaceAfterPrefix = 1,
        kSpaceBeforeSuffix = 2,
    };
    QString prefix;
    QString suffix;
    int32_t spaceMode = kNoSpace;

    // Takes the form off the span; false, with the span unchanged, when it has not this form.
    bool Strip(QStringView& span) const;
};

// A parser of typed numbers, set up once for a locale or a format and then used for any number
// of texts. Every parse before a set-up answers kParseNotReady.
class CQVParser {
public:
    virtual ~CQVParser() = default;

    virtual void InitFromLocale(const QLocale& locale) = 0;
    // The value is written only on success (and, for money out of range, with kParseOutOfRange).
    virtual uint32_t Parse(const QString& text, double& out) = 0;
    // Accepts every negative and positive form the parser knows.
    virtual uint32_t ParseLenient(const QString& text, double& out) = 0;

    // The value as a count of ten-thousandths, truncated toward zero. A value that is not finite
    // or beyond kMaxCurrencyMagnitude answers kParseOutOfRange and writes nothing.
    uint32_t ParseToCurrency(const QString& text, int64_t& out);
    uint32_t ParseLenientToCurrency(const QString& text, int64_t& out);

    uint32_t ScanNumber(QStringView text, double& out) const;

    // Keep at most three characters; a separator holding "e" or "E" turns the exponent off.
    void SetDecimalSeparator(const QString& text);
    // An empty text means that no digit grouping is accepted.
    void SetGroupSeparator(const QString& text);

    const QString& GetDecimalSeparator() const { return m_decimal; }
    const QString& GetGroupSeparator() const { return m_group; }
    bool IsExponentOn() const { return m_exponent; }

protected:
    CQVParser() = default;
    CQVParser(const CQVParser&) = default;
    CQVParser& operator=(const CQVParser&) = default;

private:
    uint32_t ToCurrency(uint32_t status, double value, int64_t& out) const;

    QString m_decimal;
    QString m_group;
    bool m_exponent = true;
};

// Plain amounts: "1,234.5", "(12)", "-12", "12-".
class CQVAmountParser : public CQVParser, public XAmountParser {
public:
    static constexpr int kFormCount = 3;

    CQVAmountParser() = default;
    CQVAmountParser(const CQVAmountParser&) = default;
    CQVAmountParser& operator=(const CQVAmountParser&) = default;
    ~CQVAmountParser() override = default;

    void InitFromLocale(const QLocale& locale) override;
    void InitFromLocaleWithSign(const QString& sign, const QLocale& locale);
    // The style's separators and negative-number mode where its mask gives them, else the
    // user's default locale's; the sign is "-".
    void InitNumberFormat(const CAmountStyle& style);
    // Negative-number modes 1 and 2 write "-n", 3 and 4 "n-", anything else "(n)".
    void SetNegativeForms(int32_t mode, const QString& sign);

    uint32_t Parse(const QString& text, double& out) override;
    uint32_t ParseLenient(const QString& text, double& out) override;

    bool IsReady() const { return m_ready; }
    int32_t GetChosenForm() const { return m_chosen; }

private:
    uint32_t ParseForms(const QString& text, double& out, int first, int last);

    QString m_sign;
    std::array<SAffixForm, kFormCount> m_forms;
    int32_t m_chosen = 0;
    bool m_ready = false;
};

// Money and percentages: a number with a symbol in one of twelve written forms, ten negative
// and two positive.
class CQVBaseMoneyParser : public CQVParser {
public:
    static constexpr int kFormCount = 12;
    static constexpr int kFirstPositiveForm = 10;
    static constexpr int kSymbolAfterForm = 10;
    static constexpr int kSymbolBeforeForm = 11;

    void InitFromLocaleWithSymbol(const QString& symbol, const QLocale& locale);
    // The style's parts where its mask gives them, else the user's default locale's money
    // settings; the sign is "-". The kept symbol is not changed.
    void InitMoneyFormat(const CMoneyStyle& style);
    void SetMoneyForms(const QString& sign, const QString& symbol, int32_t negativeMode,
                       int32_t positiveMode);

    uint32_t Parse(const QString& text, double& out) override;
    uint32_t ParseLenient(const QString& text, double& out) override;

    bool IsReady() const { return m_ready; }
    int32_t GetChosenNegativeForm() const { return m_negative; }
    int32_t GetChosenPositiveForm() const { return m_positive; }
    const SAffixForm& GetForm(int index) const { return m_forms.at(static_cast<size_t>(index)); }

protected:
    CQVBaseMoneyParser() = default;
    CQVBaseMoneyParser(const CQVBaseMoneyParser&) = default;
    CQVBaseMoneyParser& operator=(const CQVBaseMoneyParser&) = default;

    const QString& KeptSymbol() const { return m_symbol; }

private:
    uint32_t ParseWith(const QString& text, double& out, const int* forms, int count);

    std::array<SAffixForm, kFormCount> m_forms;
    int32_t m_negative = 0;
    int32_t m_positive = 1;
    bool m_ready = false;
    QString m_symbol;
};

class CQVMoneyParser final : public CQVBaseMoneyParser {
public:
    CQVMoneyParser() = default;

    void InitFromLocale(const QLocale& locale) override;
    // Beside the base's parse: a value beyond kMaxCurrencyMagnitude answers kParseOutOfRange.
    uint32_t Parse(const QString& text, double& out) override;
    uint32_t ParseLenient(const QString& text, double& out) override;

    const QString& GetCurrencySymbol() const { return KeptSymbol(); }
};

// Percentages: the number separators of the locale with "%" in the places of the currency
// symbol; the value is the percentage as written.
class CQVPercentParser final : public CQVBaseMoneyParser {
public:
    CQVPercentParser() = default;

    void InitFromLocale(const QLocale& locale) override;
};

// Makes the amount parser of the user's default locale the one that expressions read constants
// with. Called once by the model's start-up.
void RegisterDefaultAmountParser();

}  // namespace ywx

#pragma once

#include <QCollator>
#include <QLocale>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/XObj.h"
#include "core/XProjectHost.h"
#include "platform/locale/LocaleNumbers.h"
#include "util/XLocaleInfo.h"

namespace ywx {

class CQVParser;

// The application's locale and formatting service and its conversion services for data
// objects. The application's interface holder derives from it; tests make one for a chosen
// locale and program folder.
class CLocaleServices : public CObj, public XLocaleInfo, public XBacking {
public:
    // Years written with two digits show as such only within the hundred years ending here.
    static constexpr int kTwoDigitYearMax = 2029;
    static constexpr int32_t kIdTableCount = 40;

    // The user's locale and the folder that relative link targets start from (with a trailing
    // separator or without).
    explicit CLocaleServices(const QLocale& userLocale = QLocale(),
                             const QString& programFolder = QString());
    ~CLocaleServices() override;

    // XLocaleInfo
    uint32_t GetLinkColor() override;
    uint32_t GetVisitedLinkColor() override;
    bool GetLocaleString(QString& out, int item) override;
    void FormatDate(QString& out, double date, const QString& pattern) override;
    void FormatSpecialNumber(QString& out, const QString& text, uint32_t kind) override;
    void FormatPersonName(QString& out, const QString& name, int32_t format) override;
    void FormatMoney(QString& out, int64_t value, const CMoneyStyle* style) override;
    void FormatAmount(QString& out, double value, const CAmountStyle* style) override;
    int ComparePersonNames(const QString& a, const QString& b) override;
    void FormatMoneyPlain(QString& out, int64_t value, const CMoneyStyle* style) override;
    int32_t ResolveLinkTarget(const QString& text, QString& out) override;
    bool ParseMoney(const QString& text, int64_t& out) override;
    bool ParseAmount(const QString& text, double& out, const CAmountStyle* style) override;
    bool ParseMoneyWithStyle(const QString& text, int64_t& out, const CMoneyStyle* style) override;
    bool ParseDate(const QString& text, double& out) override;
    double GetNow() override;
    bool StartServices(bool newerRichText) override;
    void EndServices() override;

    // XBacking
    int32_t GetIdTable(int32_t kind, const SOptionKey** keys) override;
    bool UnpackReports(XObj* project, const QByteArray& packed) override;
    bool PackReports(XObj* project, QByteArray& packed, expression::IFieldMap* fieldMap) override;
    bool ConvertBoxLayout(ywxls::ILSBoxLayout* older, ywxl6::ILSBoxLayout* grid,
                          bool toGrid) override;

    // The key that orders a name as ComparePersonNames does; a sort makes one per name.
    QCollatorSortKey PersonNameSortKey(const QString& name) const;
    // Compares two texts the way names are compared: locale-aware and case-sensitive.
    int CompareTexts(const QString& a, const QString& b) const;

    const QLocale& UserLocale() const { return m_locale; }

protected:
    // Any text in the money, percent or plain number form of the user's or the system's locale.
    bool ParseAmountText(const QString& text, double& out);

private:
    void BuildGeneralParsers();

    QLocale m_locale;
    QString m_programFolder;
    QCollator m_collator;
    // The user's own formats, read once: asking the locale for them costs more than a format.
    qvplatform::SNumberFormat m_numberFormat;
    qvplatform::SCurrencyFormat m_currencyFormat;
    std::vector<std::unique_ptr<CQVParser>> m_parsers;
};

}  // namespace ywx

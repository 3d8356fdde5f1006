#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>

#include "storage/xml/infos/ChCqv.h"

namespace ywx {
class CAmountStyle;
class CMoneyStyle;
class XChFieldDef;
}  // namespace ywx

namespace QV4_WRITE {

// The number format of an amount or money field.
class ChCqvAmountInfo final : public ChCqv {
public:
    // Bits of the format word. The display flag (whether a leading zero is shown) is carried as
    // "given" and, when set, its value.
    enum EFormat : uint32_t {
        kMoney = 0x1,
        kSeparators = 0x2,
        kLeadingZeroGiven = 0x4,
        kLeadingZeroShown = 0x8,
        kDigits = 0x10,
    };
    // From the money or amount style of the field definition, by its value type.
    explicit ChCqvAmountInfo(ywx::XChFieldDef* fieldDef);
    explicit ChCqvAmountInfo(const ywx::CMoneyStyle& money);
    explicit ChCqvAmountInfo(const ywx::CAmountStyle& amount);

    bool IsSameAs(const ChCqv& other) const override;
    bool Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent) override;
    QString GetIdPrefix() const override { return QStringLiteral("AmountInfo_"); }
    bool SameValues(const ChCqvAmountInfo& other) const;
    size_t ExactHash() const;
    bool IsCurrency() const { return (format & kMoney) != 0; }

    uint32_t format = 0;
    int32_t digits = 2;
    QString decimalSeparator = QStringLiteral(".");
    QString thousandSeparator = QStringLiteral(",");
    QString currency = QStringLiteral("$");
    bool currencyBefore = true;

private:
    template <class Style>
    void TakeNumberFields(const Style& style);
};

}  // namespace QV4_WRITE

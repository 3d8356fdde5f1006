/*
 * Ties a document node to two separately typed style properties, one for money and one for plain
 * amounts, with a flag beside them.
 */
#pragma once

#include "core/XObj.h"
#include "core/XPtr.h"
#include "storage/xml/CXml.h"
#include "styles/CAmountStyle.h"
#include "styles/CMoneyStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace QV4 {

// An amount info: how numbers, or money, are shown.
class CAmt final : public CXml, public ywx::CObj {
public:
    using MoneyProp = ywx::CPropT<ywx::CMoneyStyle, ywx::kPropMoneyFormat>;
    using AmountProp = ywx::CPropT<ywx::CAmountStyle, ywx::kPropAmountFormat>;

    explicit CAmt(Node node);
    void ReadInfo(QVML::CXmlReadContext& context) override;

    bool money = false;
    // Held as members, not inherited as CBck does with its single property, because the two kinds
    // have different types.
    ywx::XPtr<MoneyProp> moneyStyle;
    ywx::XPtr<AmountProp> amountStyle;
};

}  // namespace QV4

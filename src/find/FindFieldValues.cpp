/*
 * Converts text to an XVariant that suits a field's base type. ValueFromText picks the parser by
 * base type and, for money and numbers, uses the field's style and the locale that LocaleOfField
 * reaches through the project. The helpers pass null along at each step, so an object without a
 * project simply has no locale.
 */
#include "find/FindFieldValues.h"

#include <QLocale>

#include "core/CDataUnknown.h"
#include "core/CProject.h"
#include "core/XVariant.h"
#include "definitions/XChFieldDef.h"
#include "entities/CFieldVal.h"
#include "entities/XChField.h"
#include "platform/locale/LocaleNumbers.h"
#include "styles/CAmountStyle.h"
#include "styles/CMoneyStyle.h"
#include "util/XLocaleInfo.h"
#include "view/AmountText.h"

namespace nsFind {

using namespace ywx;

CProject* ProjectOfObject(XObj* object)
{
    CDataUnknown* data = object != nullptr ? object->AsDataObject() : nullptr;
    return data != nullptr ? dynamic_cast<CProject*>(data->GetDataFactory()) : nullptr;
}

XLocaleInfo* LocaleOfField(XChField* field)
{
    CProject* project = ProjectOfObject(field);
    XIFHolder* services = project != nullptr ? project->GetApplicationServices() : nullptr;
    return services != nullptr ? services->GetLocaleInfoIf() : nullptr;
}

// False means that the text does not fit the field; out is then empty, as it is cleared first and
// set only on success.
bool ValueFromText(XChField* field, const QString& text, XVariant& out)
{
    out.Clear();
    if (field == nullptr) {
        return false;
    }
    const int32_t baseType = field->GetBaseType();
    if (baseType == kBaseTypePicture) {
        return false;
    }
    if (baseType != kBaseTypeMoney && baseType != kBaseTypeNumber && baseType != kBaseTypeDate) {
        out.SetString(text);
        return true;
    }
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        // Blank text succeeds with an empty value here, whereas a text field above keeps blanks as
        // a string.
        return true;
    }
    XPtr<XChFieldDef> definition;
    field->GetFieldDef(definition);
    if (baseType == kBaseTypeMoney) {
        CMoneyStyle style(CMoneyStyle::kAllFieldsMask);
        if (!definition || !definition->GetMoneyStyle(style)) {
            // Without a style from the definition, no style field is marked as set.
            style.mask = 0;
        }
        int64_t money = 0;
        if (!ParseMoneyText(trimmed, style, money, LocaleOfField(field))) {
            return false;
        }
        out = XVariant::InitAmount(money);
        return true;
    }
    if (baseType == kBaseTypeNumber) {
        CAmountStyle style(CAmountStyle::kAllFieldsMask);
        if (!definition || !definition->GetAmountStyle(style)) {
            style.mask = 0;
        }
        double number = 0;
        if (!ParseAmountText(trimmed, style, number, LocaleOfField(field))) {
            return false;
        }
        out.SetTypedDouble(number, kVarNumber);
        return true;
    }
    double date = 0;
    // Dates go by Qt's default locale, not by the project's.
    if (qvplatform::VarDateFromStr(trimmed, QLocale(), true, date) != qvplatform::kConversionOk) {
        return false;
    }
    out.SetTypedDouble(date, kVarDate);
    return true;
}

}  // namespace nsFind

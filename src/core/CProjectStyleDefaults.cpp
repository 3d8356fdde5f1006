// What new style properties take from the project: its default number formats and the user's
// regional settings.

#include "core/CProject.h"
#include "core/XVariant.h"
#include "styles/IL6BoxLayout.h"
#include "styles/ILSBoxLayout.h"
#include "styles/XProperty.h"
#include "util/XLocaleInfo.h"

namespace ywx {

namespace {

// The index of the default record of a cached type; -1 when the type has none.
int DefaultRecordIndex(int32_t typeCode)
{
    for (int i = 0; i < CDataCacher::kDefaultRecordCount; ++i) {
        if (CDataCacher::kDefaultRecordTypes[i] == typeCode) {
            return i;
        }
    }
    return -1;
}

}  // namespace

bool CProject::FillFromDefaultTable(EValueTable table, XProperty* property)
{
    int32_t typeCode = 0;
    switch (table) {
        case kTableAmountFormat:
            typeCode = kTypeAmountFmt;
            break;
        case kTableMoneyFormat:
            typeCode = kTypeMoneyFmt;
            break;
        case kTableBoxLayout:
            typeCode = kTypeSubChartFmt;
            break;
        default:
            return false;
    }
    const int index = DefaultRecordIndex(typeCode);
    CDataCached* record = index >= 0 ? DefaultRecord(index).Get() : nullptr;
    if (!record || !property) {
        return false;
    }
    // The record writes the fields the property asks for.
    XVariant target = XVariant::InitObject(property);
    return record->GetName(target);
}

XPtr<XObj> CProject::GetDefaultPicture()
{
    return nullptr;
}

XPtr<ywxls::ILSBoxLayout> CProject::GetDefaultLegacyBoxLayout()
{
    // The older layout of id 0, which the box layer's start-up lets the value cache make.
    CDataCached* record = FindCachedRecord(kTypeBoxLayout, 0);
    return XPtr<ywxls::ILSBoxLayout>(dynamic_cast<ywxls::ILSBoxLayout*>(record));
}

XPtr<ywxl6::ILSBoxLayout> CProject::MakeDefaultPositionLayout()
{
    return nullptr;
}

XLocaleInfo* CProject::GetLocaleInfo()
{
    return m_host ? m_host->GetLocaleInfoIf() : nullptr;
}

}  // namespace ywx

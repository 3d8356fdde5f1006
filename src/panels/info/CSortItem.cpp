/*
 * Answers for the field and direction of one sort key, either by asking the chart's sort item on
 * each call or from the values given to the second constructor, depending on whether m_item is
 * set.
 */
#include "panels/info/CSortItem.h"

#include <utility>

#include "definitions/XChFieldDef.h"

namespace Report {

CSortItem::CSortItem(ywx::XChRepSortItem* item) : m_item(item) {}

CSortItem::CSortItem(bool descending, std::shared_ptr<CFieldDef> field)
    : m_descending(descending), m_field(std::move(field))
{
}

int32_t CSortItem::GetField(std::shared_ptr<CFieldDef>* out)
{
    if (!m_item) {
        // A predefined key without a field sets out to null.
        if (out) {
            *out = m_field;
        }
        return m_field ? m_field->GetFieldId() : CFieldDef::kReportGroupId;
    }
    ywx::XPtr<ywx::XChFieldDef> definition;
    const int32_t id = m_item->GetFieldDef(definition);
    if (definition && out) {
        *out = std::make_shared<CFieldDef>(definition.Get());
    }
    return id;
}

bool CSortItem::IsDescending()
{
    return m_item ? m_item->IsDescending() : m_descending;
}

}  // namespace Report

/*
 * Answers for the field, text style and caption of one report column from one of two sources. An
 * object built over a chart's selected item asks that item on each call; otherwise the values
 * given to the second constructor are returned. Whether m_item is set decides the source.
 */
#include "panels/info/CSelectedItem.h"

#include <utility>

#include "definitions/XChFieldDef.h"
#include "util/ObjectNames.h"

namespace Report {

CSelectedItem::CSelectedItem(ywx::XChRepSelItem* item) : m_item(item) {}

CSelectedItem::CSelectedItem(std::shared_ptr<CFieldDef> field, const QString& caption,
                             const ywx::CTextStyle& textStyle)
    : m_caption(caption), m_textStyle(textStyle), m_field(std::move(field))
{
}

int32_t CSelectedItem::GetField(std::shared_ptr<CFieldDef>* out)
{
    if (!m_item) {
        // A predefined column without a field reports kReportGroupId as its id.
        const int32_t id = m_field ? m_field->GetFieldId() : CFieldDef::kReportGroupId;
        if (out && id != CFieldDef::kRelationshipId) {
            *out = m_field;
        }
        return id;
    }
    ywx::XPtr<ywx::XChFieldDef> definition;
    const int32_t id = m_item->GetFieldDef(definition);
    if (definition) {
        // A new CFieldDef is made on each call here, so callers must not compare these pointers
        // between calls.
        if (out) {
            *out = std::make_shared<CFieldDef>(definition.Get());
        }
        return id;
    }
    // One reference per column, made on first need, so that the column's field compares alike
    // from call to call.
    if (!m_field || m_field->GetFieldId() != id) {
        // The kept field is replaced once the item reports another id, so m_field matches the
        // returned id.
        m_field = std::make_shared<CFieldDef>(id);
    }
    if (out) {
        *out = m_field;
    }
    return id;
}

bool CSelectedItem::GetTextStyle(ywx::CTextStyle& style)
{
    if (m_item) {
        return m_item->GetTextStyle(style);
    }
    style = m_textStyle;
    return true;
}

void CSelectedItem::GetCaption(QString& out) const
{
    out = m_item ? ywx::GetInterfaceObjectName(m_item.Get()) : m_caption;
}

}  // namespace Report

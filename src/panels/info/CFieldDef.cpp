/*
 * Answers questions about a report's field from its definition if it has one, and otherwise from
 * the stored id and fixed fallbacks.
 */
#include "panels/info/CFieldDef.h"

#include "core/XVariant.h"
#include "definitions/XChFieldDef.h"
#include "util/ObjectNames.h"

namespace Report {

// A null definition makes this the report group's reference.
CFieldDef::CFieldDef(ywx::XChFieldDef* definition)
    : m_definition(definition), m_fieldId(definition ? definition->GetId() : kReportGroupId)
{
}

CFieldDef::CFieldDef(int32_t fieldId) : m_fieldId(fieldId) {}

int32_t CFieldDef::GetFieldId() const
{
    // The definition's current id takes precedence over the one stored at construction.
    return m_definition ? m_definition->GetId() : m_fieldId;
}

int32_t CFieldDef::GetFieldType() const
{
    return m_definition ? m_definition->GetDataType() : kTextFieldType;
}

bool CFieldDef::FormatValue(ywx::XVariant& value) const
{
    return m_definition && m_definition->FormatValue(value);
}

bool CFieldDef::GetName(QString& out) const
{
    if (!m_definition) {
        out.clear();
        return false;
    }
    out = ywx::GetInterfaceObjectName(m_definition.Get());
    return true;
}

bool CFieldDef::IsSameField(const CFieldDef& other) const
{
    if (m_definition && other.m_definition) {
        return m_definition.Get() == other.m_definition.Get();
    }
    // Reached when at least one side lacks a definition, so a bare id can match a defined field.
    return GetFieldId() == other.GetFieldId();
}

}  // namespace Report

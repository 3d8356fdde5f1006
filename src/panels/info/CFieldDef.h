#pragma once

#include <QString>
#include <cstdint>

#include "core/XPtr.h"
#include "definitions/XChFieldDef.h"

namespace ywx {
class XVariant;
}

namespace Report {

// A report's reference to a field: a field definition of the project, or only a field id where
// there is none (-1 the report group, -2 the Relationship column, -4 and below a field that a
// predefined report names but the project lacks).
class CFieldDef {
public:
    enum : int32_t {
        kReportGroupId = -1,
        kRelationshipId = -2,
        kNeverUsedId = -3,
        kFirstPlaceholderId = -4,
    };
    // The value type a reference without a definition answers: text.
    static constexpr int32_t kTextFieldType = 1;

    explicit CFieldDef(ywx::XChFieldDef* definition);
    explicit CFieldDef(int32_t fieldId);

    int32_t GetFieldId() const;
    int32_t GetFieldType() const;
    // The value in the field's display form; false, the value unchanged, without a definition.
    bool FormatValue(ywx::XVariant& value) const;
    // The field's display name; false and empty without a definition.
    bool GetName(QString& out) const;
    // The same definition object; where either has none, the same field id.
    bool IsSameField(const CFieldDef& other) const;

    ywx::XChFieldDef* GetDefinition() const { return m_definition.Get(); }

private:
    ywx::XPtr<ywx::XChFieldDef> m_definition;
    int32_t m_fieldId;
};

}  // namespace Report

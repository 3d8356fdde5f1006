#pragma once

#include <QString>
#include <unordered_map>

#include "core/XVariant.h"
#include "view/FieldValueCompare.h"

namespace Report {

class CReportRowAccess;

// Caches, for one sort, each field object's value and texts, so that the comparison reads
// every value once however often the sort compares it.
class CReportCompareChacher final : public ywx::IFieldValueSource {
public:
    explicit CReportCompareChacher(CReportRowAccess& access) : m_access(access) {}

    bool GetNameText(ywx::XChField* object, QString& out) override;
    bool GetValue(ywx::XChField* object, ywx::XVariant& out) override;
    bool GetDisplayText(ywx::XChField* object, QString& out) override;

private:
    struct SEntry {
        bool hasValue = false;
        ywx::XVariant value;
        bool hasText = false;
        QString text;
    };
    SEntry& EntryOf(ywx::XChField* object);

    CReportRowAccess& m_access;
    std::unordered_map<ywx::XChField*, SEntry> m_entries;
};

}  // namespace Report

#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>

#include "panels/info/IStandardFields.h"

namespace qvtest {

// Field identification as a test gives it: the standard names in order from 1, and a fixed
// standard index -> field id map for every project. Registered while it lives.
class CFakeStandardFields final : public Report::IStandardFields {
public:
    CFakeStandardFields()
        : m_names{QStringLiteral("Name"),
                  QStringLiteral("Job Title"),
                  QStringLiteral("Employee ID"),
                  QStringLiteral("Hire Date"),
                  QStringLiteral("Worker Category"),
                  QStringLiteral("Email Address")}
    {
        Report::RegisterStandardFields(this);
    }
    ~CFakeStandardFields() override { Report::RegisterStandardFields(nullptr); }
    CFakeStandardFields(const CFakeStandardFields&) = delete;
    CFakeStandardFields& operator=(const CFakeStandardFields&) = delete;

    QString GetStandardFieldName(int32_t index) override
    {
        return index >= 1 && index <= m_names.size() ? m_names.at(index - 1) : QString();
    }
    void IdentifyFields(ywx::XChProject* /*project*/, std::map<int32_t, int32_t>& result) override
    {
        ++m_identifyCalls;
        result = m_identified;
    }

    QStringList m_names;
    std::map<int32_t, int32_t> m_identified;
    int m_identifyCalls = 0;
};

}  // namespace qvtest

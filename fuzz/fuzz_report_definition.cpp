// Fuzzes the reader of predefined report definitions: the input is the definition's text
// (UTF-8). Whatever it holds, the read ends, and every group it keeps has its four summaries.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "panels/info/CPreReport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kMaxInput = 1 << 18;
    if (size > kMaxInput) {
        return 0;
    }
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Report::CPreReport report(nullptr, nullptr, text);
    std::vector<std::shared_ptr<Report::CGroup>> groups;
    report.GetGroups(groups);
    for (const auto& group : groups) {
        std::vector<std::shared_ptr<Report::CSummary>> summaries;
        group->GetSummaries(summaries);
        if (summaries.size() != 4) {
            std::abort();
        }
    }
    ywx::XPtr<ywx::CExpression> criteria;
    report.GetCriteria(criteria);
    return 0;
}

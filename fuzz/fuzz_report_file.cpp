// Fuzzes the reader of predefined report files: the input is read as the bytes of one file. It
// must never load anything from outside, and a name found is never longer than the input.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "util/PredefinedReportCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kMaxInput = 1 << 18;
    if (size > kMaxInput) {
        return 0;
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString xml;
    QString name;
    Report::ParsePredefinedReport(bytes, QByteArrayLiteral("file:///fuzz/report.qvxr"), xml, name);
    if (name.size() > bytes.size()) {
        std::abort();
    }
    return 0;
}

// Fuzzes the reader of the program's sample list: the input is the list's bytes. Whatever it
// holds, every entry taken must be a plain name or pattern, never a path.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/SampleCharts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kMaxInput = 1 << 18;
    if (size > kMaxInput) {
        return 0;
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const QString& entry : ywx::ParseSampleList(bytes)) {
        if (!ywx::IsPlainSampleEntry(entry)) {
            std::abort();
        }
    }
    return 0;
}

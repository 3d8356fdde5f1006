// Fuzzes the header checks of metafile pictures put on the clipboard: every input is refused or
// gives a prefix of itself that its header accounts for.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "app/ClipboardCopy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        return 0;
    }
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const QByteArray& checked :
         {ywx::CheckedWindowsMetafile(input), ywx::CheckedEnhancedMetafile(input)}) {
        if (checked.size() > input.size() || !input.startsWith(checked)) {
            std::abort();
        }
    }
    return 0;
}

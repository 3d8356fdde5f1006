// Fuzzes the wrapping of a clipboard bitmap into a bitmap file: every input is refused or gives a
// file whose bits offset lies within it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "core/DibFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        return 0;
    }
    std::vector<uint8_t> file;
    if (!ywx::WrapDibAsBitmapFile(data, static_cast<int32_t>(size), file)) {
        if (!file.empty()) {
            std::abort();
        }
        return 0;
    }
    const uint32_t offset =
        file[10] | (file[11] << 8) | (file[12] << 16) | (static_cast<uint32_t>(file[13]) << 24);
    if (file.size() != size + 14 || offset > file.size() || file[0] != 'B' || file[1] != 'M') {
        std::abort();
    }
    return 0;
}

// Fuzzes the reader of packed value mappings. A mapping that reads must write back to the same
// number of bytes it measures, read back undamaged and keep its pair counts; a damaged one must be
// empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "entities/ValueMapping.h"

namespace {
void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const nsField::Score score(data, size);
    if (score.IsDamaged()) {
        Check(score.GetCount() == 0 && score.Removed().empty());
        return 0;
    }
    for (const bool withHistory : {false, true}) {
        const int measured = score.Write(nullptr, withHistory);
        std::vector<uint8_t> bytes(static_cast<size_t>(measured));
        Check(score.Write(bytes.data(), withHistory) == measured);
        const nsField::Score back(bytes.data(), bytes.size());
        Check(!back.IsDamaged());
        Check(back.GetCount() == score.GetCount());
        Check(back.Removed().size() == (withHistory ? score.Removed().size() : 0));
    }
    return 0;
}

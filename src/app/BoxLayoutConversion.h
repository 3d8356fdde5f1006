#pragma once

#include <cstdint>

namespace ywxls {
class ILSBoxLayout;
}
namespace ywxl6 {
class ILSBoxLayout;
}

namespace ywx {

// Converts a box content layout between the older model (cells holding rows of items) and the
// grid model (cells holding items, with spans). toGrid true fills the grid layout from the older
// one, false the older layout from the grid one. Both layouts must be editable; the target takes
// what the source holds, as far as the models allow. A source whose grid would pass the grid's
// bounds converts nothing.
void ConvertBoxLayout(ywxls::ILSBoxLayout* older, ywxl6::ILSBoxLayout* grid, bool toGrid);

}  // namespace ywx

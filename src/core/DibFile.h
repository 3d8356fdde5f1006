#pragma once

#include <cstdint>
#include <vector>

namespace ywx {

// Makes a bitmap file of a device-independent bitmap (its info header, colour table and bits,
// size bytes in all, as the clipboard hands it): the 14-byte file header, then the bytes. The
// header says how long it is; its bit count must be one a bitmap has (1, 4, 8, 16, 24 or 32),
// its colour count at most 256, and header and colour table must lie within the bytes. False,
// with file emptied, for anything else.
bool WrapDibAsBitmapFile(const void* dib, int32_t size, std::vector<uint8_t>& file);

}  // namespace ywx

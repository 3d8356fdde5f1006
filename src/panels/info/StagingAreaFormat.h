#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace ywx {

// The drag format of the staging area's rows, "CXStagingArea format": the count of node keys
// as a 16-bit word (0xFFFF and then a 32-bit count when it does not fit below 0xFFFF), then each
// key as a signed 32-bit number, all little-endian. The block may be longer than its data. The
// keys mean something only to the views of the running program that wrote them.
inline constexpr const char* kStagingAreaFormatName = "CXStagingArea format";

// The MIME type the format travels under; the same on every call.
QString RegisterStagingAreaFormat();
QByteArray EncodeStagingAreaKeys(const std::vector<int32_t>& keys);
// Reads the keys of a block; false, with no keys, when the block is shorter than its count
// says.
bool DecodeStagingAreaKeys(const QByteArray& bytes, std::vector<int32_t>& keys);

}  // namespace ywx

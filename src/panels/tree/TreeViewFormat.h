#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace ywx {

// The drag format of the Tree panel's rows, "CXOrgTreeView format": the count of position ids as
// a 16-bit word (0xFFFF and then a 32-bit count when it does not fit below 0xFFFF), then each id
// as 32 bits, all little-endian.
inline constexpr const char* kTreeViewFormatName = "CXOrgTreeView format";

// The MIME type the format travels under; the same on every call.
QString RegisterTreeViewFormat();
QByteArray EncodeTreeViewFormat(const std::vector<int32_t>& positionIds);

}  // namespace ywx

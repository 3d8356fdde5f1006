#pragma once

#include <QUuid>
#include <array>
#include <cstdint>

namespace ywx {

// The 16 bytes of a GUID as files of this family store it: the first three groups
// little-endian, the last eight bytes as they stand.
using GuidBytes = std::array<uint8_t, 16>;

GuidBytes GuidToStoredBytes(const QUuid& guid);
QUuid GuidFromStoredBytes(const GuidBytes& bytes);

}  // namespace ywx

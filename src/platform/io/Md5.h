#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qvplatform {

using Md5Digest = std::array<uint8_t, 16>;

// MD5 of a byte string. Used only to read files that old versions protected with it.
Md5Digest Md5(const void* data, size_t size);

}  // namespace qvplatform

#pragma once

#include <cstdint>

namespace ywx {

class CDataUnknown;

// Structure operations set through set-property-by-id besides the placements -20 and -36 and
// the membership -52 (EStructureCode): -68 links an object (extra: its type code), -4 gives an
// object a new owner.
constexpr int32_t kStructureLinkObject = -68;
constexpr int32_t kStructureOwner = -4;

// The value of the placements -20 and -36 in ordered child lists: the object placed and the
// object it is placed before or after (none: the end or the front).
struct SObjectPair {
    CDataUnknown* object = nullptr;
    CDataUnknown* reference = nullptr;
};

}  // namespace ywx

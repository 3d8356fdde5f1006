#pragma once

#include <cstdint>
#include <vector>

#include "core/XPtr.h"

namespace ywx {

class XChPosition;

// Comparison aids of the report grid.

// Bit 16 of the value: 0 or 1.
int IsBit16Set(uint32_t value);

// The number a sort code stands for, with the packed value for codes 3 and 4: 1 the smallest
// number after the least (-2147483647), 2 zero, 3 minus the high 16 bits read as a signed
// number, 4 the low 16 bits read as a signed number, 5 the largest number. Without an out
// pointer true and nothing else; any other code gives 0 and false.
bool CompareCodeToInt(int code, uint32_t packed, int32_t* out);

// The members of the group a group box (position type 1) stands for, appended in the group's
// order. False, leaving the vector as it was, without a position or vector, for any other
// type of position and for a position without a group.
bool CollectGroupMembers(XChPosition* position, std::vector<XPtr<XChPosition>>* out);

}  // namespace ywx

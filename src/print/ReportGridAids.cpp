/*
 * Decodes the report grid's packed sort values and lists the members behind a group box. The
 * functions share no state and report unusable input through their return value.
 */
#include "print/ReportGridAids.h"

#include <limits>

#include "model/XChPosition.h"

namespace ywx {

namespace {

enum ECompareCode : int {
    kCodeNearLeast = 1,
    kCodeZero = 2,
    kCodeMinusHigh = 3,
    kCodeLow = 4,
    kCodeMost = 5,
};

constexpr uint32_t kBit16 = 0x10000;
// A group larger than this is no group a chart can hold: the walk stops there.
constexpr int32_t kMostGroupMembers = 1 << 24;

}  // namespace

int IsBit16Set(uint32_t value)
{
    return (value & kBit16) != 0 ? 1 : 0;
}

bool CompareCodeToInt(int code, uint32_t packed, int32_t* out)
{
    if (out == nullptr) {
        return true;
    }
    switch (code) {
        case kCodeNearLeast:
            *out = -std::numeric_limits<int32_t>::max();
            return true;
        case kCodeZero:
            *out = 0;
            return true;
        // The high half is widened before it is negated, so -32768 becomes 32768 without overflow.
        // For packed 0xFFFE0003 the high half reads as -2 and gives 2, while code 4 would give 3.
        case kCodeMinusHigh:
            *out = -static_cast<int32_t>(static_cast<int16_t>(packed >> 16));
            return true;
        case kCodeLow:
            *out = static_cast<int16_t>(packed & 0xFFFF);
            return true;
        case kCodeMost:
            *out = std::numeric_limits<int32_t>::max();
            return true;
        default:
            *out = 0;
            return false;
    }
}

// Goes from the box to its parent group and asks that for its members. Earlier contents of the
// vector stay, since members are only appended.
bool CollectGroupMembers(XChPosition* position, std::vector<XPtr<XChPosition>>* out)
{
    if (position == nullptr || out == nullptr || position->GetKind() != kPositionKindGroupRecord) {
        return false;
    }
    XPtr<XChPosition> group;
    if (position->GetParent(&group) < 0 || !group) {
        return false;
    }
    for (int32_t i = 0; i < kMostGroupMembers; ++i) {
        XChPosition* member = group->GetGroupMember(i);
        // The first null member marks the end of the group, so no count is needed.
        if (member == nullptr) {
            break;
        }
        out->emplace_back(member);
    }
    return true;
}

}  // namespace ywx

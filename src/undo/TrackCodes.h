#pragma once

#include <cstdint>

namespace ywx {

// Change codes: the low three bits are the change kind, the bits above it what was changed.
// The same code is an action's code, a doing group's tag, an item's flags and a doing's state.
enum EChangeKind : int32_t {
    kChangeEdit = 1,
    kChangeAdd = 2,
    kChangeMove = 3,
    kChangeDelete = 4,
    kChangeAssign = 5,
};
constexpr int32_t kChangeKindMask = 0x7;
constexpr int32_t kChangeOnBoxes = 0x100;
constexpr int32_t kChangeOnData = 0x200;
constexpr int32_t kChangeOnRecords = 0x400;

constexpr int32_t ChangeKindOf(int32_t code)
{
    return code & kChangeKindMask;
}

// Property ids of the tracking object (type -6).
enum ETrackingProperty : int32_t {
    kTrackingPropEnabled = 20,
    kTrackingPropOption36 = 36,
    kTrackingPropOption52 = 52,
    kTrackingPropOption68 = 68,
    kTrackingPropValue = 100,
    kTrackingPropIgnored = 81,
};

// Property ids of a track item (type 4006).
enum ETrackItemProperty : int32_t {
    kItemPropFlags = 2,
    kItemPropText = 19,
    kItemPropTime = 40,
};

// Property ids of a track doing (type 4007).
enum ETrackDoingProperty : int32_t {
    kDoingPropState = 4,
    kDoingPropSnapshot = 17,  // in memory only: never written, never read from a file
    kDoingPropRecords = 33,   // records held in memory; never read from a file
    kDoingPropStoredData = 49,
    kDoingPropItem = 74,
    kDoingPropSouls = 81,
    kDoingPropStamp = 100,
    kDoingPropKeptObjects = 113,
};

// The first format version that stores a doing's kept objects.
constexpr int32_t kFirstVersionWithKeptObjects = 0xA00F2;

// The "changed" flag with which the tracking objects report their own changes.
constexpr uint32_t kTrackChangedFlag = 4;

}  // namespace ywx

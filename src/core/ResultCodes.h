#pragma once

#include <cstdint>

namespace ywx {

// Status codes of the data layer. A code is a failure when it lies outside 0 to 9.
enum EResultCode : int32_t {
    kResultOk = 0,
    kErrValueRejected = -2,  // a value that cannot be applied
    kErrRefused = -4,        // an operation refused
    kErrNotHere = -6,        // an object cannot be created, adopted or deleted here
    // An owner refused an object because it already holds one with that id (or in that place).
    kErrIdTaken = -8,
    // A change was recorded outside any undo step.
    kErrNoCurrentDoing = -10,
    // A change record could not be written into its step.
    kErrRecordNotWritten = -12,
    kErrOwnAttach = 10,      // the factory's own attach failed
    kErrNoDataSource = 200,  // the factory has no data source (or an access was refused)
};

constexpr int32_t kFirstSuccessCode = 0;
constexpr int32_t kLastSuccessCode = 9;

constexpr bool IsFailureCode(int32_t code)
{
    return code < kFirstSuccessCode || code > kLastSuccessCode;
}

}  // namespace ywx

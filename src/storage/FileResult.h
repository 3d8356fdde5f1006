#pragma once

namespace ywx {

// File result codes of loads, saves and stream filters. Codes 0 to 9 are successes.
enum EFileResult : int {
    kFileOk = 0,
    kFileStopped = 11,
    kFileEmptyPath = 100,
    kFileBadStreamSize = 103,
    kFileNoData = 104,
    kFileWriteFailed = 105,
    kFileNoReaderOrWriter = 106,
    kFileTooShort = 135,
    kFileBadFraming = 136,
    kFileObjectStreamDamaged = 180,
    kFileProtected = 200,
};

inline bool IsFileSuccess(int result)
{
    return result >= kFileOk && result <= 9;
}

}  // namespace ywx

#pragma once

namespace ywx {

// Error word of the file byte sources and sinks.
enum EFileBytesError : int {
    kBytesNoError = 0,
    kBytesOpenFailed = 2,    // a plain file could not be opened for reading
    kBytesCreateFailed = 5,  // a plain file could not be created for writing
    kBytesShortWrite = 29,   // fewer bytes were written than asked
    kBytesReadFailed = 30,   // a read or a rewind failed
    kBytesEndOfFile = 38,    // the end of the file was reached during a read
    kBytesNotOpened = 4306,  // nothing opened yet
    kBytesFlushFailed = 0x30205,
    // No compound-file layer is registered, so a compound file cannot be opened or created.
    kBytesNoCompoundSupport = 0x30001,
};

}  // namespace ywx

#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

namespace nsField {

// Write primitives of packed buffers. With a cursor they copy the value there (little-endian,
// unaligned) and advance it; with a null cursor they only measure. Each answers the bytes the
// value takes.
int BufPutInt32(uint8_t** cursor, int32_t value);
int BufPutByte(uint8_t** cursor, uint8_t value);
int BufPutQword(uint8_t** cursor, uint64_t value);
int BufPutDouble(uint8_t** cursor, double value);
// A 32-bit count of UTF-16 code units, then the code units without a terminator.
int BufPutText(uint8_t** cursor, const QString& text);

// A read position inside a buffer that ends at end. Every read checks what remains: a read
// that would pass the end takes nothing, marks the cursor damaged and answers false.
struct CBufCursor {
    const uint8_t* pos = nullptr;
    const uint8_t* end = nullptr;
    bool damaged = false;

    CBufCursor() = default;
    CBufCursor(const uint8_t* data, size_t size) : pos(data), end(data ? data + size : data) {}
    size_t Remaining() const { return pos && end > pos ? static_cast<size_t>(end - pos) : 0; }
    // Takes count bytes; false (and damaged) when fewer remain.
    bool Take(void* out, size_t count);
};

bool BufGetInt32(CBufCursor& cursor, int32_t& out);
bool BufGetByte(CBufCursor& cursor, uint8_t& out);
bool BufGetQword(CBufCursor& cursor, uint64_t& out);
bool BufGetDouble(CBufCursor& cursor, double& out);
// A negative stored count gives the empty text and consumes only the count word; the answer is
// then false without damage. A count larger than what remains damages the cursor.
bool BufGetText(CBufCursor& cursor, QString& out);

}  // namespace nsField

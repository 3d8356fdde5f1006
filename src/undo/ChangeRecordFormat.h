#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ywx {

// The binary change records of a recorded step. Every field is a 32-bit little-endian word
// except value bytes:
//   code (kind | side flags), object reference, property id / structure code / argument,
//   payload, record length (of the whole record, both words included).
// The trailing length lets a reader walk from the end of a buffer to its start.
enum ERecordKind : uint32_t {
    kRecordProperty = 0x100,
    kRecordReference = 0x200,
    kRecordStructure = 0x300,
    kRecordCallback = 0x400,
};
constexpr uint32_t kRecordKindMask = 0xFF00;
constexpr uint32_t kRecordSideMask = 0x00FF;

// Side flags of a record: which of the old and new values it holds.
constexpr uint32_t kSideOld = 0x01;
constexpr uint32_t kSideNew = 0x02;
constexpr uint32_t kSidesBoth = kSideOld | kSideNew;

// Operation codes with which a registered callback is called.
enum ECallbackOperation : int32_t {
    kCallbackRelease = 0,
    kCallbackUndo = 1,
    kCallbackRedo = 2,
    kCallbackRecord = 0x400,
};

constexpr size_t kRecordWordSize = 4;
// The size of an object reference in a step held in memory (a record handle).
constexpr size_t kMemoryReferenceSize = 4;
// Code, object and the word at offset 8.
constexpr size_t kRecordHeadWords = 3;

// The low four bits of a property id say how its value is held.
constexpr int32_t kValueKindMask = 0xF;
enum EValueKind : int32_t {
    kValueByte = 0,
    kValueBytes = 1,
    kValueShort = 2,
    kValueShorts = 3,  // wide text
    kValueLong = 4,
    kValueLongs = 5,
    kValueQword = 6,
    kValueQwords = 7,
    kValueDouble = 8,
    kValueDoubles = 9,
    kValueObjectId = 10,
    kValueNoneFirst = 11,  // 11 to 15 carry no value
};

constexpr int32_t ValueKindOf(int32_t propertyId)
{
    return propertyId & kValueKindMask;
}

// Bytes of one element of the property's value; 0 for the kinds without a value.
constexpr size_t ValueElementSize(int32_t propertyId)
{
    switch (ValueKindOf(propertyId)) {
        case kValueByte:
        case kValueBytes:
            return 1;
        case kValueShort:
        case kValueShorts:
            return 2;
        case kValueQword:
        case kValueQwords:
        case kValueDouble:
        case kValueDoubles:
            return 8;
        case kValueLong:
        case kValueLongs:
        case kValueObjectId:
            return 4;
        default:
            return 0;
    }
}

// Whether a count word precedes the value: the array kinds 1, 3, 5, 7 and 9.
constexpr bool ValueStoresCount(int32_t propertyId)
{
    switch (ValueKindOf(propertyId)) {
        case kValueBytes:
        case kValueShorts:
        case kValueLongs:
        case kValueQwords:
        case kValueDoubles:
            return true;
        default:
            return false;
    }
}

// Word access over record bytes, which are not aligned.
inline uint32_t ReadRecordWord(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
           (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

inline void AppendRecordWord(std::vector<uint8_t>& out, uint32_t word)
{
    out.push_back(static_cast<uint8_t>(word));
    out.push_back(static_cast<uint8_t>(word >> 8));
    out.push_back(static_cast<uint8_t>(word >> 16));
    out.push_back(static_cast<uint8_t>(word >> 24));
}

inline void WriteRecordWord(uint8_t* at, uint32_t word)
{
    at[0] = static_cast<uint8_t>(word);
    at[1] = static_cast<uint8_t>(word >> 8);
    at[2] = static_cast<uint8_t>(word >> 16);
    at[3] = static_cast<uint8_t>(word >> 24);
}

// One side of a property record as it lies in a buffer.
struct SRecordValue {
    const uint8_t* bytes = nullptr;
    int32_t count = 0;
    size_t size = 0;  // bytes of the value, count word not included
};

// One record of a buffer, checked against the buffer's bounds. References are the raw
// reference fields; their size is the reference size the record was decoded with.
struct SRecordView {
    const uint8_t* start = nullptr;
    size_t length = 0;
    uint32_t kind = 0;
    uint32_t sides = 0;
    const uint8_t* object = nullptr;
    int32_t word8 = 0;  // property id, structure code or callback argument
    // Property records.
    SRecordValue oldValue;
    SRecordValue newValue;
    // Reference records (old and new) and -52 structure records (old: the second object).
    const uint8_t* oldReference = nullptr;
    const uint8_t* newReference = nullptr;
    int32_t flag = 0;  // -52 structure records
    // Callback records.
    uint32_t callback = 0;
    uint32_t data = 0;
    // A kind this reader does not know: the record is passed over.
    bool unknown = false;
};

// Decodes the record at [start, start + length) with references of referenceSize bytes.
// False when the record does not fit its own length.
bool DecodeRecord(const uint8_t* start, size_t length, size_t referenceSize, SRecordView& out);

// The records of a buffer from last to first, checked against the buffer. False when the
// buffer is null or damaged (a length word that leads outside it or below the smallest
// record); the records before the damage are not listed then.
bool ListRecordsBackward(const uint8_t* bytes, size_t length, size_t referenceSize,
                         std::vector<SRecordView>& out);

}  // namespace ywx

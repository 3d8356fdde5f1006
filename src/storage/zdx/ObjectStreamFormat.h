#pragma once

#include <cstddef>
#include <cstdint>

namespace ywx {
struct CChartFileInfo;
}

namespace ZD5 {

// The two forms of an object stream: the plain form is the signature and the records; the
// packed form a header and the records as its payload, compressed and perhaps enciphered.
inline constexpr uint8_t kPlainSignature[4] = {'z', 'd', '5', 0};
inline constexpr uint8_t kPackedSignature[4] = {'z', 'd', 'x', 0};
inline constexpr size_t kSignatureSize = 4;
// The fixed part of the packed header: signature, kind, stored version, hierarchy id and type
// code, sixth word, the view record, and the extension of version word and flag word.
inline constexpr size_t kPackedHeaderSize = 56;
// Kind, stored version, hierarchy id and type code, sixth word and view record.
inline constexpr size_t kHeaderFieldsSize = 44;

// Version words.
inline constexpr int32_t kVersionOldest = 0x111F2;
inline constexpr int32_t kVersionNewest = 0xB00F2;
// Streams of this version or below have no extension after the view record.
inline constexpr int32_t kLastVersionWithoutExtension = 0x700F1;
// A writer between the two stores kVersionStoredForOld7 at offset 8 and its own word in the
// extension.
inline constexpr int32_t kVersionStoredForOld7 = 0x700F2;
inline constexpr int32_t kLastVersionStoredAs7 = 0x710F2;
// The version that a plain stream's information names.
inline constexpr int32_t kPlainInfoVersion = 0x100F2;
inline constexpr int32_t kPlainInfoKind = 7;
inline constexpr int32_t kVersionLowByte = 0xF2;
inline constexpr int32_t kVersionLowByteMask = 0xFF;
inline constexpr int32_t kFutureVersionFirst = 0xB0000;
inline constexpr int32_t kFutureVersionLast = 0xBFFFF;
// Profile items of streams older than this carry their link as a plain text property.
inline constexpr int32_t kFirstVersionWithLinkStyle = 0x710F2;
// Office records were written up to this version.
inline constexpr int32_t kLastVersionWithOffices = 0x710F2;

// Bits 4 to 7 of the extension's flag word.
inline constexpr uint32_t kProtectionMask = 0xF0;

// The writer's version word for an object-stream format id; 0 for any other id.
int32_t VersionForFormat(int32_t formatId);
// Whether a reader or writer factory takes the requested id.
bool IsReadableStreamRequest(int32_t requestedId);

// Packed integers: one byte for -64..-1, two for 0..16383, four (big-endian, less 0x4000) for
// 16384..0x40003FFF. The top bits 01 are never written.
inline constexpr int32_t kPackedMin = -64;
inline constexpr int32_t kPackedMax = 0x40003FFF;
inline constexpr int32_t kPackedTwoByteLimit = 0x4000;
inline constexpr uint8_t kPackedFormMask = 0xC0;
inline constexpr uint8_t kPackedOneByte = 0xC0;
inline constexpr uint8_t kPackedTwoBytes = 0x80;
inline constexpr uint8_t kPackedFourBytes = 0x00;
inline constexpr uint8_t kPackedValueMask = 0x3F;
inline constexpr size_t kPackedMaxSize = 4;

// Writes v into out (at least kPackedMaxSize bytes); the count, 0 when v has no packed form.
size_t EncodePackedInt(int32_t value, uint8_t* out);
// The number of bytes a packed integer takes by its first byte; 0 for the form never written.
size_t PackedIntSize(uint8_t first);
// Decodes a packed integer of PackedIntSize(bytes[0]) bytes.
int32_t DecodePackedInt(const uint8_t* bytes);

// Property ids travel less 63, so that the end of properties (-1) is the single byte 0xFF.
inline constexpr int32_t kPropertyIdBias = 63;
// Array lengths travel less 64.
inline constexpr int32_t kLengthBias = 64;

// Value kinds: the low four bits of a property id.
enum EValueKind : int32_t {
    kKindByte = 0,
    kKindBytes = 1,
    kKindShort = 2,
    kKindText = 3,
    kKindInt = 4,
    kKindInts = 5,
    kKindLong = 6,
    kKindLongs = 7,
    kKindDouble = 8,
    kKindDoubles = 9,
    kKindPackedInt = 10,
    kKindNarrowText = 11,
    kKindFirstEmpty = 12,
};
inline constexpr int32_t kKindMask = 0xF;

// The element size of a value kind below kKindPackedInt as a shift: 1, 2, 4 or 8 bytes.
int ElementShift(int32_t kind);
inline bool IsArrayKind(int32_t kind)
{
    return kind < kKindPackedInt && (kind & 1) != 0;
}

// The information a packed header gives; false when the bytes are no packed header that a reader
// takes. count is the number of bytes at header.
bool ReadPackedHeaderInfo(const uint8_t* header, size_t count, ywx::CChartFileInfo& info);
// Recognises either form from the first bytes of a source.
bool SniffObjectStream(const uint8_t* header, size_t count);

}  // namespace ZD5

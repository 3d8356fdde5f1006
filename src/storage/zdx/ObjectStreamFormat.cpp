/*
 * Holds the byte-level rules of the object stream: which version word belongs to a format id, how
 * packed integers are laid out, and which headers are accepted. The integer functions agree on the
 * top two bits of the first byte, which select a length of one, two or four bytes.
 * SniffObjectStream accepts the plain signature alone and otherwise relies on
 * ReadPackedHeaderInfo, which both fills the information and judges it. The functions keep no
 * state between calls.
 */
#include "storage/zdx/ObjectStreamFormat.h"

#include <cstring>

#include "storage/ChartFileInfo.h"

namespace ZD5 {

namespace {

struct SFormatVersion {
    int32_t formatId;
    int32_t version;
};

// Each version ends in the byte F2, which ReadPackedHeaderInfo demands; a new row must keep to
// that. An id without a row gets version 0 and cannot be written.
constexpr SFormatVersion kFormatVersions[] = {
    {7, 0x111F2},  {11, 0x603F2}, {15, 0x710F2}, {19, 0x820F2},
    {23, 0x900F2}, {27, 0xA00F2}, {31, 0xB00F2},
};

// Requests that a reader or writer factory answers beside the ids of the table.
constexpr int32_t kRequestAny = -1;
constexpr int32_t kRequestByExtension = 0;

constexpr int kFourByteShift = 24;
constexpr uint32_t kByteMask = 0xFF;

int32_t ReadInt32(const uint8_t* bytes)
{
    // The bytes are widened to unsigned before the shift, so a top byte of 0x80 or more does not
    // overflow a signed int.
    return static_cast<int32_t>(
        static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
        (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
}

// Offsets of the packed header.
constexpr size_t kOffsetKind = 4;
constexpr size_t kOffsetVersion = 8;
constexpr size_t kOffsetHierarchyId = 12;
constexpr size_t kOffsetHierarchyType = 16;
constexpr size_t kOffsetSixthWord = 20;
constexpr size_t kOffsetViewRecord = 24;
// The last two offsets hold only for versions above kLastVersionWithoutExtension; in older streams
// other data starts at byte 48.
constexpr size_t kOffsetTrueVersion = 48;
constexpr size_t kOffsetFlagWord = 52;

}  // namespace

int32_t VersionForFormat(int32_t formatId)
{
    for (const SFormatVersion& row : kFormatVersions) {
        if (row.formatId == formatId) {
            return row.version;
        }
    }
    return 0;
}

bool IsReadableStreamRequest(int32_t requestedId)
{
    return requestedId == kRequestAny || requestedId == kRequestByExtension ||
           VersionForFormat(requestedId) != 0;
}

size_t EncodePackedInt(int32_t value, uint8_t* out)
{
    if (value < kPackedMin || value > kPackedMax) {
        return 0;
    }
    if (value < 0) {
        // -1 becomes 0xC0 and -64 becomes 0xFF.
        out[0] = static_cast<uint8_t>(((-value - 1) & kPackedValueMask) | kPackedOneByte);
        return 1;
    }
    if (value < kPackedTwoByteLimit) {
        // 300 is 0x12C and becomes 81 2C; the limit of 0x3FFF keeps the high part within six bits.
        out[0] = static_cast<uint8_t>(kPackedTwoBytes | (value >> 8));
        out[1] = static_cast<uint8_t>(value & kByteMask);
        return 2;
    }
    // 16384 becomes four zero bytes, and kPackedMax becomes 3F FF FF FF. The top two bits thus
    // stay 00, the mark of this form.
    const auto w = static_cast<uint32_t>(value - kPackedTwoByteLimit);
    out[0] = static_cast<uint8_t>(w >> kFourByteShift);
    out[1] = static_cast<uint8_t>((w >> 16) & kByteMask);
    out[2] = static_cast<uint8_t>((w >> 8) & kByteMask);
    out[3] = static_cast<uint8_t>(w & kByteMask);
    return 4;
}

size_t PackedIntSize(uint8_t first)
{
    switch (first & kPackedFormMask) {
        case kPackedOneByte:
            return 1;
        case kPackedTwoBytes:
            return 2;
        case kPackedFourBytes:
            return 4;
        default:
            // Callers must check for this 0 first, because DecodePackedInt would take the form 01
            // as four bytes.
            return 0;
    }
}

int32_t DecodePackedInt(const uint8_t* bytes)
{
    const uint8_t first = bytes[0];
    switch (first & kPackedFormMask) {
        case kPackedOneByte:
            return -static_cast<int32_t>(first & kPackedValueMask) - 1;
        case kPackedTwoBytes:
            return (static_cast<int32_t>(first & kPackedValueMask) << 8) | bytes[1];
        default:
            // The form bits are 00 here, so the first byte needs no mask: 00 00 00 01 gives 1 +
            // 0x4000 = 16385.
            return static_cast<int32_t>((static_cast<uint32_t>(first) << kFourByteShift) |
                                        (static_cast<uint32_t>(bytes[1]) << 16) |
                                        (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3]) +
                   kPackedTwoByteLimit;
    }
}

int ElementShift(int32_t kind)
{
    switch (kind) {
        case kKindByte:
        case kKindBytes:
            return 0;
        case kKindShort:
        case kKindText:
            return 1;
        case kKindInt:
        case kKindInts:
            return 2;
        // Meant for the long and double kinds, but kinds from kKindPackedInt on land here too, so
        // callers must rule those out.
        default:
            return 3;
    }
}

bool ReadPackedHeaderInfo(const uint8_t* header, size_t count, ywx::CChartFileInfo& info)
{
    // The full 56 bytes are required even for a version without an extension.
    if (!header || count < kPackedHeaderSize ||
        std::memcmp(header, kPackedSignature, kSignatureSize) != 0) {
        return false;
    }
    info.flags = ywx::CChartFileInfo::kFlagReadable;
    info.kind = ReadInt32(header + kOffsetKind);
    info.version = static_cast<uint32_t>(ReadInt32(header + kOffsetVersion));
    info.hierarchyId = ReadInt32(header + kOffsetHierarchyId);
    info.hierarchyTypeCode = ReadInt32(header + kOffsetHierarchyType);
    info.sixthWord = ReadInt32(header + kOffsetSixthWord);
    std::memcpy(info.viewRecord.data(), header + kOffsetViewRecord, info.viewRecord.size());
    // Compared unsigned, so a word with its top bit set counts as large, not negative. A stored
    // 0x700F2 is just above the limit and gives way to the true version.
    if (info.version > static_cast<uint32_t>(kLastVersionWithoutExtension)) {
        info.version = static_cast<uint32_t>(ReadInt32(header + kOffsetTrueVersion));
        info.flags |= static_cast<uint32_t>(ReadInt32(header + kOffsetFlagWord));
    }
    const uint32_t version = info.version;
    // 0xB10F2 passes through the future range, while 0xC00F2 fails.
    const bool knownVersion = version <= static_cast<uint32_t>(kVersionNewest) ||
                              (version >= static_cast<uint32_t>(kFutureVersionFirst) &&
                               version <= static_cast<uint32_t>(kFutureVersionLast));
    // On false, info may already be filled, so its content counts only when this returns true.
    return (info.flags & ywx::CChartFileInfo::kFlagReadable) != 0 &&
           static_cast<int16_t>(info.kind & 0xFFFF) > 0 &&
           (version & static_cast<uint32_t>(kVersionLowByteMask)) ==
               static_cast<uint32_t>(kVersionLowByte) &&
           knownVersion;
}

bool SniffObjectStream(const uint8_t* header, size_t count)
{
    if (!header || count < kSignatureSize) {
        return false;
    }
    if (std::memcmp(header, kPlainSignature, kSignatureSize) == 0) {
        return true;
    }
    ywx::CChartFileInfo info;
    return ReadPackedHeaderInfo(header, count, info);
}

}  // namespace ZD5

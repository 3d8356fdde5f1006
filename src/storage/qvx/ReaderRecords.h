#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "storage/ChartFileInfo.h"

namespace QVX {

// Results of the project-file reader besides the file result codes.
inline constexpr int kReadFailed = 137;     // an unexpected failure while the records were read
inline constexpr int kPictureFailed = 138;  // a picture that cannot be completed
inline constexpr int kPassCount = 3;

// The version word and name of files without file information.
inline constexpr uint32_t kOldestVersionCode = 0x100F2;
// From this version on, files without the reference word read it as 1 and 2.
inline constexpr uint32_t kLastVersionWithoutReferenceWord = 0x111F1;
inline constexpr uint32_t kDefaultReferenceWord = 0x3;
// Files of this version and later carry the project as an embedded object stream.
inline constexpr uint32_t kFirstEmbeddedStreamVersion = 0x111F2;
inline constexpr uint32_t kOldestInfoFlags = ywx::CChartFileInfo::kFlagReadable;
inline constexpr int32_t kOldestInfoKind = 1;

// Header records outside every group.
inline constexpr uint16_t kRecordCheck = 0x0001;
inline constexpr uint16_t kRecordFileKind = 0x0002;
inline constexpr uint16_t kRecordVersion = 0x0003;
inline constexpr uint16_t kRecordFileInfo = 0x0004;
inline constexpr uint16_t kCheckRecordKind = 0;
inline constexpr uint16_t kFileKindProject = 2;
inline constexpr uint16_t kFileKindOther = 4;

// Groups of the oldest generation that have readers of their own.
inline constexpr uint16_t kGroupOlderChart = 0x4003;
inline constexpr uint16_t kGroupOlderFieldDefs = 0x4005;
inline constexpr uint16_t kGroupOlderPositionTree = 0x4006;
inline constexpr uint16_t kGroupOlderTitles = 0x4009;
inline constexpr uint16_t kGroupOlderBoxLayouts = 0x400A;
inline constexpr uint16_t kGroupOlderFonts = 0x400B;
inline constexpr uint16_t kGroupOlderFreeObjects = 0x400E;
inline constexpr uint16_t kGroupOlderAuxLines = 0x4012;
// Fonts past the thirtieth, which the oldest writer puts in a group of their own.
inline constexpr uint16_t kGroupOlderMoreFonts = 0x4019;

// The file information record.
inline constexpr size_t kInfoFixedSize = 24;
inline constexpr uint32_t kInfoRecordFlags = ywx::CChartFileInfo::kFlagProtected |
                                             ywx::CChartFileInfo::kFlagCompressed |
                                             ywx::CChartFileInfo::kFlagPreviewFollows;

// The picture record.
inline constexpr uint16_t kRecordPicture = 0x0085;
inline constexpr size_t kPictureHeaderSize = 16;
inline constexpr size_t kPictureCountAt = 2;
inline constexpr size_t kPiecesAt = 4;
inline constexpr size_t kPictureKindAt = 6;
inline constexpr size_t kPictureWidthAt = 12;
inline constexpr size_t kPictureHeightAt = 14;
inline constexpr uint16_t kStoredKindBitmap = 0;
inline constexpr uint16_t kStoredKindOther = 1;

// Kinds of pictures and previews.
inline constexpr int kPictureNone = 0;
inline constexpr int kPictureBitmapFile = 1;
inline constexpr int kPictureAsStored = 4;
inline constexpr int kPictureJpeg = 4;
inline constexpr int kPictureOtherKind = 7;

// The bitmap headers.
inline constexpr size_t kBitmapFileHeaderSize = 14;
inline constexpr uint32_t kBitmapInfoHeaderSize = 40;
inline constexpr size_t kBitCountAt = 14;
inline constexpr size_t kCompressionAt = 16;
inline constexpr size_t kUsedColoursAt = 32;
inline constexpr uint32_t kCompressionBitFields = 3;
inline constexpr uint32_t kBitFieldMasks = 3;
inline constexpr size_t kColourEntrySize = 4;
inline constexpr uint8_t kJpegFirstByte = 0xFF;

// A header record: a stated size within the record and, when kinds are given, one of them as its
// second word.
bool CheckHeaderRecord(const uint8_t* data, size_t length, std::initializer_list<uint16_t> kinds,
                       bool checkKind);
// The file information of a file of the oldest generation.
void ResetToOldestInfo(ywx::CChartFileInfo& info);

// The colour-table entries of a bitmap information header (the first 40 bytes of bits).
uint64_t ColourTableEntries(const uint8_t* header);

// What the preview query finds: the file information record and the picture that follows it.
struct SInfoScan {
    const uint8_t* info = nullptr;
    size_t infoLength = 0;
    const uint8_t* picture = nullptr;
};
// Walks the records for the preview; 0, or 136 when a record is cut short.
int ScanForFileInfo(const uint8_t* data, size_t size, SInfoScan& scan);

}  // namespace QVX

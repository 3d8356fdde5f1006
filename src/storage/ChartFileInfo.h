#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "storage/FormatIds.h"
#include "storage/Thumbnail.h"

namespace ywx {

// What previews and the list of recent charts read of a chart file without loading it.
struct CChartFileInfo {
    // Access flags of the caller and the reader's flags.
    enum EFlag : uint32_t {
        kFlagMissing = 0x1,
        kFlagWritable = 0x2,
        kFlagReadable = 0x4,
        kFlagProtected = 0x10,
        kFlagCompressed = 0x4000,
        kFlagPreviewFollows = 0x8000,
    };
    // The groups of fields a caller asks to have copied.
    enum EFieldMask : uint32_t {
        kMaskVersion = 0x1,
        kMaskHierarchy = 0x2,
        kMaskSixthWord = 0x4,
        kMaskThumbnail = 0x8,
        kMaskTexts = 0x20,
    };
    static constexpr int kViewRecordSize = 24;
    static constexpr int kTextCount = 5;

    // Gives the numeric fields their defaults back and empties the thumbnail.
    void ResetNumbers()
    {
        kind = -1;
        version = kDefaultInfoVersion;
        hierarchyId = -1;
        hierarchyTypeCode = -1;
        sixthWord = -1;
        thumbnail.Clear();
    }

    uint32_t flags = kFlagMissing;
    // The file's format id; its low half is the status word of the reader.
    int32_t kind = -1;
    uint32_t version = kDefaultInfoVersion;
    int32_t hierarchyId = -1;
    int32_t hierarchyTypeCode = -1;
    int32_t sixthWord = -1;
    CThumbnail thumbnail;
    // Two 32-bit words and two 64-bit words, copied unchanged.
    std::array<uint8_t, kViewRecordSize> viewRecord{};
    QString textA;
    QString textB;
    uint32_t secondFlags = 0;
    std::array<QString, kTextCount> texts;
    QString producerName;
    QString extraText;
};

}  // namespace ywx

#pragma once

#include <cstdint>

#include "core/CDataCached.h"
#include "styles/StyleValues.h"

namespace ywx {

class CQvImageStyle;

// The shared placement of a picture: its sizing mode with scale and area, its two switches and
// its alignment.
class CPictureFmt : public CDataCached {
public:
    enum EPropertyId : int32_t {
        kIdFlags = 0x12,
        kIdScale = 0x29,  // the scale pair; in older formats the size pair
        kIdFrame = 0x39,
    };
    // Bits of pictureFlags.
    enum : uint16_t {
        kFlagAlignMask = 0xFF,
        kFlagSwitch1Off = 0x100,  // the image's first switch is 0
        kFlagMode1 = 0x200,
        kFlagMode0 = 0x400,
        kFlagModeBits = 0x600,  // both: mode 2
        kFlagSwitch2Off = 0x800,
        kFlagsOlderFormats = 0x7FF,
    };
    enum ESizeMode : int32_t {
        kSizeMode0 = 0,
        kSizeMode1 = 1,
        kSizeMode2 = 2,
    };
    static constexpr uint32_t kRecordBits = 0x10E;
    static constexpr uint32_t kKeptBits = 0xF0;
    static constexpr double kFullScale = 100.0;
    // The area of mode 1, which sizes by scale: the standard picture of 20 x 25 points.
    static constexpr double kStandardWidth = 20.0 / 72;
    static constexpr double kStandardHeight = 25.0 / 72;

    CPictureFmt(CDataUnknown* owner, int32_t id);

    int32_t GetTypeCode() override { return kTypePictureFmt; }
    bool GetName(XVariant& out) override;
    void SetName(const XVariant& value) override;
    bool IsEqualTo(XProperty* property) override;
    void WriteProperties(XAction& action) override;
    void ReadProperty(int32_t propertyId, const void* value, int32_t extra) override;

    static CDataCached* Create(CDataUnknown* owner, int32_t id);
    static uint64_t HashProperty(XProperty& property);
    static uint64_t HashRecord(CDataCached& record);

    // Whether the record holds the placement of the image style.
    bool MatchesImage(const CQvImageStyle& image) const;

    uint16_t pictureFlags = 0;
    CPairD scale;
    CQuadD frame;
};

}  // namespace ywx

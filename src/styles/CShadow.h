#pragma once

#include <cstdint>

#include "core/CDataCached.h"
#include "styles/Win32Values.h"

namespace ywx {

// The shared value of a shadow (any shadow kind). A shadow of kind "none" is one record
// whatever the style held besides.
class CShadow : public CDataCached {
public:
    // Stored property ids.
    enum EPropertyId : int32_t {
        kIdKind = 0x10,
        kIdDirection = 0x20,
        kIdShadowColor = 0x34,
        kIdHiliteColor = 0x44,
        kIdOffsetX = 0x58,
        kIdOffsetY = 0x68,
    };
    static constexpr uint32_t kRecordBits = 0x3F;
    // The offsets of a record without shadow: 4 points.
    static constexpr double kNoShadowOffset = 4.0 / 72;

    CShadow(CDataUnknown* owner, int32_t id);

    int32_t GetTypeCode() override { return kTypeShadow; }
    bool GetName(XVariant& out) override;
    void SetName(const XVariant& value) override;
    bool IsEqualTo(XProperty* property) override;
    void WriteProperties(XAction& action) override;
    void ReadProperty(int32_t propertyId, const void* value, int32_t extra) override;

    static CDataCached* Create(CDataUnknown* owner, int32_t id);
    static uint64_t HashProperty(XProperty& property);
    static uint64_t HashRecord(CDataCached& record);

    int8_t kind = 0;
    int8_t direction = 0;
    COLORREF shadowColor = 0;
    COLORREF hiliteColor = 0xFFFFFF;
    double offsetX = kNoShadowOffset;
    double offsetY = kNoShadowOffset;

private:
    void ResetToNone();
};

}  // namespace ywx

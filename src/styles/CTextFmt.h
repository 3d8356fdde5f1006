#pragma once

#include <cstdint>

#include "core/CDataCached.h"
#include "styles/Win32Values.h"

namespace ywx {

// The shared rest of a text style besides the face: height, weight, colour, effects,
// alignment and word wrap. The height is held negative (a character height), so 12 and -12
// are one record.
class CTextFmt : public CDataCached {
public:
    enum EPropertyId : int32_t {
        kIdHeight = 0x14,
        kIdWeight = 0x24,
        kIdColor = 0x34,
        kIdEffects = 0x42,
        kIdWrap = 0x50,
    };
    // Bits of the effects word; its low byte is the alignment code.
    enum : uint16_t {
        kEffectAlignMask = 0xFF,
        kEffectItalic = 0x100,
        kEffectUnderline = 0x200,
        kEffectStrikeOut = 0x400,
        kEffectWordWrap = 0x800,
    };
    static constexpr uint32_t kRecordBits = 0x3BE;
    static constexpr uint32_t kKeptBits = 0x41;

    CTextFmt(CDataUnknown* owner, int32_t id);

    int32_t GetTypeCode() override { return kTypeTextFmt; }
    bool GetName(XVariant& out) override;
    void SetName(const XVariant& value) override;
    bool IsEqualTo(XProperty* property) override;
    void WriteProperties(XAction& action) override;
    void ReadProperty(int32_t propertyId, const void* value, int32_t extra) override;

    static CDataCached* Create(CDataUnknown* owner, int32_t id);
    static uint64_t HashProperty(XProperty& property);
    static uint64_t HashRecord(CDataCached& record);

    int32_t height = 0;
    int32_t weight = 0;
    COLORREF color = 0;
    uint16_t effects = 0;
    uint8_t wrap = 0;
};

}  // namespace ywx

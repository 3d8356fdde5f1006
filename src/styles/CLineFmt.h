#pragma once

#include <cstdint>

#include "core/CDataCached.h"
#include "styles/Win32Values.h"

namespace ywx {

// The shared pen of a line: pen style without end caps, colour, width and direction. A line
// of no pen is one record whatever colour and width the style held.
class CLineFmt : public CDataCached {
public:
    enum EPropertyId : int32_t {
        kIdStyle = 0x14,
        kIdColor = 0x24,
        kIdWidth = 0x38,
        kIdDirection = 0x40,
    };
    static constexpr uint32_t kRecordBits = 0x0F;
    static constexpr uint32_t kKeptBits = 0x70;
    static constexpr uint32_t kKeptMarked = 0x30;
    // End-cap bits of a pen style word, which the record never keeps.
    static constexpr uint32_t kEndCapBits = 0xF00;
    // The width a record of no pen holds: one point.
    static constexpr double kNoPenWidth = 1.0 / 72;

    CLineFmt(CDataUnknown* owner, int32_t id);

    int32_t GetTypeCode() override { return kTypeLineFmt; }
    bool GetName(XVariant& out) override;
    void SetName(const XVariant& value) override;
    bool IsEqualTo(XProperty* property) override;
    void WriteProperties(XAction& action) override;
    void ReadProperty(int32_t propertyId, const void* value, int32_t extra) override;

    static CDataCached* Create(CDataUnknown* owner, int32_t id);
    static uint64_t HashProperty(XProperty& property);
    static uint64_t HashRecord(CDataCached& record);

    uint32_t style = kPenSolid;
    COLORREF color = 0;
    double width = 0.0;
    int8_t direction = 0;

private:
    void ApplyNoPen();
};

}  // namespace ywx

/*
 * Declares the shared outline record, which serves two style kinds through one set of fields; the
 * mask constants say which bits of each kind belong to it and which it must leave alone.
 */
#pragma once

#include <cstdint>

#include "core/CDataCached.h"
#include "styles/Win32Values.h"

namespace ywx {

// The shared outline of a box, or the frame of a picture: shape, frame lines, frame colour,
// frame pen and the one-pixel flag.
class CBoxFmt : public CDataCached {
public:
    enum EPropertyId : int32_t {
        kIdFrameStyle = 0x14,
        kIdLineColor = 0x24,
        kIdLineStyle = 0x34,
        kIdShape = 0x40,
        kIdBoxFlags = 0x50,
    };
    enum : uint8_t {
        kBoxFlagPixelFrame = 0x01,
    };
    // The frame bits and the kept bits do not overlap; GetName drops a bit that is in neither.
    static constexpr uint32_t kImageBits = 0x70;
    static constexpr uint32_t kImageKeptBits = 0x18E;
    // Together with the kept background bit, 0x3D | 0x02 gives 0x3F, the full mask of CBoxStyle.
    static constexpr uint32_t kBoxBits = 0x3D;
    static constexpr uint32_t kBoxKeptBits = 0x02;

    CBoxFmt(CDataUnknown* owner, int32_t id);

    int32_t GetTypeCode() override { return kTypeBoxFmt; }
    bool GetName(XVariant& out) override;
    void SetName(const XVariant& value) override;
    bool IsEqualTo(XProperty* property) override;
    void WriteProperties(XAction& action) override;
    void ReadProperty(int32_t propertyId, const void* value, int32_t extra) override;

    static CDataCached* Create(CDataUnknown* owner, int32_t id);
    static uint64_t HashProperty(XProperty& property);
    static uint64_t HashRecord(CDataCached& record);

    // Starts as CBoxStyle::kShapeRect, the value StoredShape gives for a missing shape.
    int8_t shape = 1;
    int32_t frameStyle = 0;
    COLORREF lineColor = 0;
    uint32_t lineStyle = 0;
    uint8_t boxFlags = 0;
};

}  // namespace ywx

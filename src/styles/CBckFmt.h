#pragma once

#include <cstdint>

#include "core/CDataCached.h"
#include "core/XVariant.h"
#include "styles/Win32Values.h"

namespace ywx {

class CBackgroundValue;
class CQvImageStyle;

// The shared fill of a box or picture: none, a colour, a gradient, or a texture or picture
// given by a shared picture and a shared placement.
class CBckFmt : public CDataCached {
public:
    enum EPropertyId : int32_t {
        kIdKindFlags = 0x10,
        kIdColor = 0x24,
        kIdFirstValue = 0x34,
        kIdSecondValue = 0x44,
        kIdRectFlags = 0x52,
        kIdRect = 0x65,
    };
    enum : uint8_t {
        kKindMask = 0x3F,
        kFlagsMask = 0xC0,
    };
    static constexpr uint32_t kImageBit = 0x80;
    static constexpr uint32_t kImageKeptBits = 0x17E;
    static constexpr uint32_t kBoxBit = 0x02;
    static constexpr uint32_t kBoxKeptBits = 0x3D;
    static constexpr int kRectWords = 4;
    // The placements of a fill read without one: a texture and a centred picture, 20 x 25 points.
    static constexpr uint32_t kTexturePlacement = 0x21E;
    static constexpr uint32_t kPicturePlacement = 30;
    static constexpr double kDefaultWidth = 20.0 / 72;
    static constexpr double kDefaultHeight = 25.0 / 72;

    CBckFmt(CDataUnknown* owner, int32_t id);

    int32_t GetTypeCode() override { return kTypeBckFmt; }
    bool GetName(XVariant& out) override;
    void SetName(const XVariant& value) override;
    bool IsEqualTo(XProperty* property) override;
    void WriteProperties(XAction& action) override;
    void ReadProperty(int32_t propertyId, const void* value, int32_t extra) override;
    // The picture and the placement are visited before the fill itself.
    void AcceptAction(XAction& action) override;
    // A texture or picture fill takes the target project's picture and placement.
    void RemapReferences(XRefMapper& mapper) override;

    static CDataCached* Create(CDataUnknown* owner, int32_t id);
    static uint64_t HashProperty(XProperty& property);
    static uint64_t HashRecord(CDataCached& record);

    // The image style (field mask 0x10E) whose placement a texture or picture fill keeps.
    static void PlacementImage(uint32_t placement, double width, double height,
                               CQvImageStyle& image);

    uint32_t Kind() const { return kindFlags & kKindMask; }
    // Whether the fill refers to a picture and its placement.
    bool HoldsPicture() const;

    uint8_t kindFlags = 0;
    COLORREF color = kNoColor;
    XVariant firstValue;
    XVariant secondValue;
    uint16_t rectFlags = 0;
    RECT rect{};

private:
    CDataCached* DefaultPicture() const;
    XPtr<CDataCached> InternPlacement(uint32_t placement, double width, double height);
    void ResetForKind();
};

}  // namespace ywx

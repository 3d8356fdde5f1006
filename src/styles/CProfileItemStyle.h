#pragma once

#include <cstdint>

#include "core/XPtr.h"
#include "core/XVariant.h"
#include "styles/CBackgroundValue.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CStyle.h"
#include "styles/XPropT.h"

namespace ywx {

// The look of one profile line (kind 29): two parts, each with a background, a text, a picture
// and the picture's placement and shadow. Placement and shadow are whole properties of their own
// kinds, owned by the record: copies of the record get copies of them.
class CProfileItemStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskItemSwitch = 0x01,
        kMaskItemValue = 0x02,
        kMaskFirstBackground = 0x04,
        kMaskSecondBackground = 0x08,
        kMaskFirstText = 0x10,
        kMaskFirstPicture = 0x20,
        kMaskSecondPicture = 0x40,
        kMaskItemFlag = 0x80,
        kMaskFirstImageStyle = 0x100,
        kMaskFirstShadow = 0x200,
        kMaskSecondImageStyle = 0x400,
        kMaskSecondShadow = 0x800,
        kMaskSecondText = 0x1000,
    };
    static constexpr uint32_t kAllFieldsMask = 0x1FFF;

    using CImageStyleProp = CPropT<CQvImageStyle, kPropImageStyle>;
    using CShadowProp = CPropT<CShadowStyle, kPropPictureShadow>;

    explicit CProfileItemStyle(uint32_t initialMask);
    CProfileItemStyle(const CProfileItemStyle& other);
    CProfileItemStyle& operator=(const CProfileItemStyle& other);
    ~CProfileItemStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CProfileItemStyle& CopyFrom(const CProfileItemStyle& src);
    // The nested properties are merged and intersected whatever the mask says.
    CProfileItemStyle& FillFrom(const CProfileItemStyle& src);
    CProfileItemStyle& IntersectWith(const CProfileItemStyle& src);
    bool IsEqual(const CProfileItemStyle& src) const;

    uint32_t mask;
    uint8_t itemSwitch = 0;
    int32_t itemValue = 0;
    CBackgroundValue firstBackground;
    CBackgroundValue secondBackground;
    XVariant firstText;
    XVariant secondText;
    // Pictures are shared values, held by their roots and compared by identity.
    XPtr<XObj> firstPicture;
    XPtr<CImageStyleProp> firstImageStyle;
    XPtr<CShadowProp> firstShadow;
    XPtr<XObj> secondPicture;
    XPtr<CImageStyleProp> secondImageStyle;
    XPtr<CShadowProp> secondShadow;
    uint8_t itemFlag = 0;
};

// Registers the property of the profile item kind.
void RegisterProfileItemStyleKinds();

}  // namespace ywx

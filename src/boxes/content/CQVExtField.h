#pragma once

#include <array>

#include "boxes/content/CQVField.h"
#include "core/XPtr.h"
#include "styles/CBoxStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/IPUPicture.h"

namespace ywx {

// A field whose styles the arranger can override with two sets of records; the alternate set,
// when selected, comes first, then the override set, then the field's own styles.
class CQVExtField : public CQVField {
public:
    struct SStyleSet {
        std::array<CBoxStyle, 4> sides{CBoxStyle(0), CBoxStyle(0), CBoxStyle(0), CBoxStyle(0)};
        CTextStyle text{0};
        CShadowStyle textShadow{0};
        CQvImageStyle image{0};
        CShadowStyle pictureShadow{0};
    };

    CQVExtField(IContentBox* box, ywxl6::ILSItem* item, IContentArranger* arranger);

    void GetTextStyle(CTextStyle& style) override;
    void GetShadowStyle(CShadowStyle& style) override;
    bool GetImageStyle(CQvImageStyle& style) override;
    void GetPictureShadowStyle(CShadowStyle& style) override;
    ywxpu::IPUPicture* GetPicture() override;

    SStyleSet overrides;
    SStyleSet alternates;
    XPtr<ywxpu::IPUPicture> picture;
    bool useAlternates = false;
};

}  // namespace ywx

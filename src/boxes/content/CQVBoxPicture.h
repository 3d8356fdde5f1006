#pragma once

#include "boxes/content/CQVField.h"

namespace ywx {

// A picture that the content layout item itself carries (placed in the box design).
class CQVBoxPicture : public CQVLabel {
public:
    CQVBoxPicture(IContentBox* box, ywxl6::ILSItem* item, IContentArranger* arranger);

    int GetKind() const override { return ekBoxPicture; }
    bool IsPicture() override { return true; }
    CDPoint& Measure(CDPoint& out, bool& wraps, double width,
                     IElementLayoutContext* context) override;
    void Place(const CDRect& rect) override;
    void Draw(qvplatform::CGraphics& g, ChartDrawContext* context) override;

    // The picture held by the item's style; no reference is given.
    ywxpu::IPUPicture* GetPicture() const;

private:
    void GetImageStyle(CQvImageStyle& style) const;
    void GetPictureShadow(CShadowStyle& style) const;
};

}  // namespace ywx

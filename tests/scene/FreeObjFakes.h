#pragma once

#include <QString>
#include <vector>

#include "core/XVariant.h"
#include "entities/XChDrawing.h"
#include "styles/CDrawingStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/Win32Values.h"
#include "util/CDRect.h"

namespace freetest {

using namespace ywx;

// A model drawing whose style, text and rectangle a test sets; it notes the sizes and
// rectangles written to it.
class CFreeDrawing final : public CObj, public XChDrawing {
public:
    explicit CFreeDrawing(int32_t type, const CDRect& rect = {}) : m_type(type), m_rect(rect)
    {
        m_textStyle.SetFaceName(u"Arial");
        m_textStyle.logFont.lfHeight = -13;
        m_textStyle.logFont.lfWeight = kFontWeightNormal;
        m_textStyle.align = kTextAlignLeft;
    }

    int32_t GetDrawingType() override { return m_type; }
    bool GetDrawingStyle(CDrawingStyle& style) override
    {
        style.drawingKind = m_type;
        style.flagsLow = m_horizontal;
        style.flagsHigh = m_vertical;
        style.anchorKind = m_anchorKind;
        style.anchor = XPtr<XObj>(m_anchor);
        style.left = m_rect.left;
        style.top = m_rect.top;
        style.right = m_rect.right;
        style.bottom = m_rect.bottom;
        style.flag10 = m_hidden;
        style.flag11 = m_noWrap;
        return true;
    }
    void SetSize(const CDPoint& size) override
    {
        m_sizes.push_back(size);
        m_rect.right = m_rect.left + size.x;
        m_rect.bottom = m_rect.top + size.y;
    }
    void SetBounds(const CDRect& bounds) override
    {
        m_bounds.push_back(bounds);
        m_rect = bounds;
    }
    bool GetTextStyle(CTextStyle& style) override
    {
        style = m_textStyle;
        return true;
    }
    bool GetTextShadowStyle(CShadowStyle& style) override
    {
        style.mask = 0;
        return false;
    }
    bool GetRichText(XVariant& out, int32_t /*option*/) override
    {
        out.SetString(m_text);
        return true;
    }
    bool GetPlainText(XVariant& out, int32_t /*option*/) override
    {
        out.SetString(m_text);
        return true;
    }

    // Binds the drawing to the box of a position.
    void BindTo(XObj* position)
    {
        m_anchorKind = CDrawingStyle::kAnchorPosition;
        m_anchor = position;
    }

    int32_t m_type;
    CDRect m_rect;
    int32_t m_horizontal = 0;
    int32_t m_vertical = 0;
    int32_t m_anchorKind = CDrawingStyle::kAnchorNone;
    XObj* m_anchor = nullptr;
    uint8_t m_hidden = 0;
    uint8_t m_noWrap = 0;
    QString m_text;
    CTextStyle m_textStyle{CTextStyle::kAllFieldsMask};
    std::vector<CDPoint> m_sizes;
    std::vector<CDRect> m_bounds;
};

}  // namespace freetest

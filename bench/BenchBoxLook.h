#pragma once

#include "styles/CBoxStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/Win32Values.h"

namespace qvbench {

// The look every box of the painting benchmarks shares: a filled, framed rectangle...
inline void FillBoxStyle(ywx::CBoxStyle& out)
{
    out.mask = ywx::CBoxStyle::kAllFieldsMask;
    out.shape = ywx::CBoxStyle::kShapeRect;
    out.background.kind = ywx::CBackgroundValue::kSimpleColor;
    out.background.color = 0xE0F0FF;
    out.frameStyle = ywx::CBoxStyle::kFrameSingle;
    out.lineColor = 0x402000;
    out.lineStyle = ywx::kPenSolid;
}

// ...with a drop shadow.
inline void FillBoxShadow(ywx::CShadowStyle& out)
{
    out.mask = ywx::CShadowStyle::kAllFieldsMask;
    out.style = ywx::CShadowStyle::kShadowDrop;
    out.offsetX = out.offsetY = 0.05;
    out.shadowColor = 0x808080;
}

}  // namespace qvbench

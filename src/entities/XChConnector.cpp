/*
 * Default answers of the connector interface: each getter here returns false and resets its
 * pointer or clears the style's mask, so a caller finds no field marked as filled.
 */
#include "entities/XChConnector.h"

#include "model/XChPosition.h"
#include "styles/CLineLabelStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CShadowStyle.h"

namespace ywx {

bool XChConnector::GetPosition(XPtr<XChPosition>& out)
{
    out.ResetObjectPtr();
    return false;
}

bool XChConnector::GetLineStyle(CLineStyle& style, uint8_t /*flag*/)
{
    style.mask = 0;
    return false;
}

bool XChConnector::GetLineShadowStyle(CShadowStyle& style, uint8_t /*flag*/)
{
    style.mask = 0;
    return false;
}

bool XChConnector::GetLineLabelStyle(CLineLabelStyle& style)
{
    style.mask = 0;
    return false;
}

}  // namespace ywx

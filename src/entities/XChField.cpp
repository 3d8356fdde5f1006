/*
 * Supplies the answers of a field format that has nothing to show: pointer getters reset the
 * caller's reference, style getters zero the mask, and both return false.
 */
#include "entities/XChField.h"

#include "definitions/XChFieldDef.h"
#include "model/XChPosition.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"

namespace ywx {

bool XChField::GetFieldDef(XPtr<XChFieldDef>& out)
{
    out.ResetObjectPtr();
    return false;
}

bool XChField::GetOwnerPosition(XPtr<XChPosition>& out)
{
    out.ResetObjectPtr();
    return false;
}

// Only the mask is written; the record's other fields keep the caller's contents and mean nothing
// after false.
bool XChField::GetPictureShadowStyle(CShadowStyle& style, uint8_t /*flag*/)
{
    style.mask = 0;
    return false;
}

bool XChField::GetPictureStyle(CQvImageStyle& style, uint8_t /*flag*/)
{
    style.mask = 0;
    return false;
}

bool XChField::GetTextShadowStyle(CShadowStyle& style, uint8_t /*flag*/)
{
    style.mask = 0;
    return false;
}

bool XChField::GetTextStyle(CTextStyle& style, uint8_t /*flag*/)
{
    style.mask = 0;
    return false;
}

}  // namespace ywx

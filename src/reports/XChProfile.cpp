/*
 * Answers for a profile that has nothing to give. Style queries set the record's mask to 0, object
 * queries empty their out pointers, and both return false. The bodies stand here because the
 * header only forward-declares the style records, whose mask can be written only with the full
 * type.
 */
#include "reports/XChProfile.h"

#include "core/CDataUnknown.h"
#include "definitions/XChBoxDesign.h"
#include "definitions/XChClamping.h"
#include "styles/CBoxStyle.h"
#include "styles/CProfileStyle.h"
#include "styles/CShadowStyle.h"

namespace ywx {

bool XChProfile::GetProfileStyle(CProfileStyle& style)
{
    style.mask = 0;
    return false;
}

bool XChProfile::CreateDesignRule(XPtr<CDataUnknown>& holder, XPtr<XChBoxDesign>& out,
                                  bool /*newId*/)
{
    // Both out pointers are emptied, so a caller reusing them cannot mistake an earlier rule for a
    // new one.
    holder.ResetObjectPtr();
    out.ResetObjectPtr();
    return false;
}

bool XChProfile::GetLabelRules(XPtr<XChClamping>& out)
{
    out.ResetObjectPtr();
    return false;
}

bool XChProfile::GetValueRules(XPtr<XChClamping>& out)
{
    out.ResetObjectPtr();
    return false;
}

bool XChProfile::GetShadowStyle(CShadowStyle& style, XChPosition* /*target*/)
{
    style.mask = 0;
    return false;
}

bool XChProfile::GetBoxStyle(CBoxStyle& style, XChPosition* /*target*/)
{
    style.mask = 0;
    return false;
}

bool XChProfile::GetSpecialItem(XPtr<XChClampingItem>& out)
{
    out.ResetObjectPtr();
    return false;
}

}  // namespace ywx

#include "styles/ObjectProperty.h"

#include "core/XDataUnknown.h"
#include "styles/XProperty.h"

namespace ywx {

namespace {

// The style getter's flag for an ordinary read.
constexpr uint8_t kPlainStyleRead = 0;

}  // namespace

bool GetObjectProperty(XObj* object, XProperty* property)
{
    const XPtr<XProped> proped = XPtr<XProped>::Cast(object);
    if (!proped) {
        // A caller that goes on to read the property must not take stale fields for answers.
        if (property) {
            property->SetMask(0);
        }
        return false;
    }
    return property && proped->GetObjectStyle(kPlainStyleRead, *property);
}

bool CreateTextStyleProperty(XPtr<CTextStyleProperty>& out)
{
    out.ResetObjectPtr();
    XPtr<XProperty> created;
    if (!CreateProperty(&created, kPropTextStyle)) {
        return false;
    }
    return CastAssign<CTextStyleProperty>(created.Get(), &out);
}

}  // namespace ywx

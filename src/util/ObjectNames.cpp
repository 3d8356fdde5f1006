/*
 * Gives a display name for a model object, with a fixed placeholder when the cast yields null.
 */
#include "util/ObjectNames.h"

#include "core/XDataUnknown.h"

namespace ywx {

QString GetInterfaceObjectName(XObj* object)
{
    const XPtr<XObject> named = XPtr<XObject>::Cast(object);
    if (!named) {
        return QStringLiteral("--invalid name--");
    }
    QString name;
    named->GetDisplayName(name);
    return name;
}

}  // namespace ywx

#pragma once

#include <QString>

namespace ywx {

class XObj;

// The display name of the object behind a model interface; "--invalid name--" for null and for
// an object that is no stored object.
QString GetInterfaceObjectName(XObj* object);

}  // namespace ywx

#pragma once

#include <QString>

#include "core/XPtr.h"
#include "util/CDPoint.h"

namespace ywx {

class XObj;

// The element a view keeps at its place on the screen across a relayout: its model object and
// the device position of its centre before the change.
struct ViewAnchorRecord {
    XPtr<XObj> object;
    CDPoint centre;
    int flag = 0;
    QString text1;
    QString text2;
};

}  // namespace ywx

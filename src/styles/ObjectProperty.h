#pragma once

#include "core/XObj.h"
#include "core/XPtr.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace ywx {

class XProperty;

// The text style property of the data cells (kind 4).
using CTextStyleProperty = CPropT<CTextStyle, kPropTextStyle>;

// Reads the object's style of the property's kind into the property, limited to the property's
// field mask, through the object's property interface. An object without one answers false and
// leaves the property with no fields; no property answers false.
bool GetObjectProperty(XObj* object, XProperty* property);

// A new, empty text style property of kind 4. False, with out emptied, when the kind's creator
// fails or makes a property over another record class.
bool CreateTextStyleProperty(XPtr<CTextStyleProperty>& out);

}  // namespace ywx

#pragma once

namespace ywx {

class XChField;
class XVariant;

// Whether the value's field is a link field: its values carry a link besides their text.
bool HasKind32Value(XChField* value);
// The link address the value object carries; false, with the empty text, when it carries none.
bool GetValueLinkAddress(XChField* value, XVariant& out);

}  // namespace ywx

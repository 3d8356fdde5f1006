#pragma once

#include <QString>

namespace ywx {

class XChField;
class XVariant;

// Whether the value's field is a link field: its values carry a link besides their text.
bool HasKind32Value(XChField* value);
// The link address the value object carries; false, with the empty text, when it carries none.
bool GetValueLinkAddress(XChField* value, XVariant& out);
// The link text of a value of a link field; false, with the empty text, for a value of any
// other field and for a link that is no text.
bool GetKind32ValueText(XChField* value, QString& out);
// Whether a link text may name a document: not empty, not a web, ftp or mail address (by its
// "http:", "https:", "ftp:" or "mailto:" start) and not an e-mail address (exactly one "@",
// neither first nor last).
bool IsPrintableLinkTarget(const QString& text);

}  // namespace ywx

#pragma once

#include <QString>

namespace ywx {
class CProject;
class XChField;
class XLocaleInfo;
class XObj;
class XVariant;
}  // namespace ywx

namespace nsFind {

// The project that owns a data object; null for none.
ywx::CProject* ProjectOfObject(ywx::XObj* object);
// The number formats of the project that owns the field; null without one.
ywx::XLocaleInfo* LocaleOfField(ywx::XChField* field);
// The value a field of the field's type takes for the text: the text itself for text and name
// fields, the parsed number, money or date for those; false for a text that is none, and for a
// picture field. An empty text gives the empty value.
bool ValueFromText(ywx::XChField* field, const QString& text, ywx::XVariant& out);

}  // namespace nsFind

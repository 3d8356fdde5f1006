/*
 * Tests whether a field value or a link text leads to a document. For a value, the field's
 * definition is checked first, then the address is read from the style its data object carries,
 * and an address that is not text is dropped. The final test on the text looks at its form alone
 * and opens nothing.
 */
#include "print/LinkTests.h"

#include "core/CDataUnknown.h"
#include "core/XVariant.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChField.h"
#include "panels/common/ModelAccess.h"
#include "styles/CFieldValStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace ywx {

bool HasKind32Value(XChField* value)
{
    XPtr<XChFieldDef> definition;
    return value && value->GetFieldDef(definition) && definition &&
           IsLinkFieldDef(definition.Get());
}

bool GetValueLinkAddress(XChField* value, XVariant& out)
{
    XPtr<XObj> valueObject;
    CDataUnknown* data = nullptr;
    if (value && value->GetValue(valueObject) && valueObject) {
        data = valueObject->AsDataObject();
    }
    if (data) {
        // The mask names the wanted part on the way in and is tested again afterwards, so a style
        // that comes back without a value counts as no link.
        XPropAuto<CPropT<CFieldValStyle, kPropFieldValStyle>> style(CFieldValStyle::kMaskValue);
        if (data->GetStyle(style, 0) && (style.mask & CFieldValStyle::kMaskValue) != 0) {
            out = style.value;
            return true;
        }
    }
    out.SetString(QString());
    return false;
}

bool GetKind32ValueText(XChField* value, QString& out)
{
    out.clear();
    if (!HasKind32Value(value)) {
        return false;
    }
    XVariant address;
    if (!GetValueLinkAddress(value, address) || address.Kind() != kVarText) {
        return false;
    }
    out = address.Text();
    return true;
}

bool IsPrintableLinkTarget(const QString& text)
{
    if (text.isEmpty()) {
        return false;
    }
    for (const char* scheme : {"http:", "https:", "ftp:", "mailto:"}) {
        if (text.startsWith(QLatin1String(scheme), Qt::CaseSensitive)) {
            return false;
        }
    }
    const QChar at(QLatin1Char('@'));
    // One "@" with text on both sides reads as a mail address: "a@b" is refused, while "@b", "a@"
    // and "a@b@c" may still be file names.
    if (text.count(at) == 1) {
        const qsizetype place = text.indexOf(at);
        if (place > 0 && place < text.size() - 1) {
            return false;
        }
    }
    return true;
}

}  // namespace ywx

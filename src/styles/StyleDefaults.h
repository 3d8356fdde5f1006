#pragma once

#include <cstdint>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "styles/CBackgroundValue.h"
#include "styles/FieldTypeWord.h"

namespace ywx {

class XProperty;
class CTextStyle;

// What the defaults of a new property need of the field definition it is made for.
struct CFieldDefaultsInfo {
    uint32_t typeWord = kTypeWordNoField;
    // The field is a link-type field (its field-definition style marks it so).
    bool isLinkField = false;
    // The picture that the field definition's project keeps as its default (its picture 0).
    XPtr<XObj> defaultPicture;
};

// Fills a new property of a kind with the kind's defaults. The property's marked mask first
// becomes its record's all-fields mask. False for a kind without defaults, and for a property
// that does not hold the record of its kind. The field definition may be null.
bool SetDefaultPropertyValues(XProperty* property, int kind, const CFieldDefaultsInfo* field);

// The text defaults of report objects: Verdana, sized and weighted by the text kind and the
// type code of the owning report object.
bool SetDefaultTextStyle(CTextStyle& record, int kind, int ownerTypeCode);

// Resets a background to the defaults of a fill kind; an unknown kind becomes a simple colour.
void InitBackground(CBackgroundValue& background, uint32_t kind);

// Replaces the low byte (the option code) of the background's placement word.
void SetBackgroundOptionByte(CBackgroundValue& background, uint8_t optionByte);

}  // namespace ywx

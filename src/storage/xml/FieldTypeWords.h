#pragma once

#include <QStringView>
#include <cstdint>

namespace QVML {

// What a chart document's field "type" word makes of a field definition.
struct SFieldTypeWord {
    int32_t typeCode;
    // Link fields carry a link address beside their text.
    bool link;
};

// The type a field definition's "@type" word gives; money decides between an amount and a
// money field. An unknown or missing word is a text field.
SFieldTypeWord FieldTypeOfWord(QStringView word, bool money);
// The word written for a field definition's type code; link fields are written as "link".
const char16_t* WordOfFieldType(int32_t typeCode, bool link);

}  // namespace QVML

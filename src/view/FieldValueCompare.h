#pragma once

#include <QString>

namespace ywx {

class XChField;
class XChPosition;
class XObj;
class XVariant;

// Answers in place of the field objects themselves, for grids that keep values of their own.
// Each answers whether it could.
class IFieldValueSource {
public:
    virtual ~IFieldValueSource() = default;
    virtual bool GetNameText(XChField* object, QString& out) = 0;
    virtual bool GetValue(XChField* object, XVariant& out) = 0;
    virtual bool GetDisplayText(XChField* object, QString& out) = 0;
};

// Orders two values of one field: negative, 0 or positive; 0 also when they cannot be compared
// (different field types or type words, no project). Empty values come first; numbers, money
// and dates compare by value, names by their sort form, telephone-like texts digit by digit.
int CompareFieldValues(XChField* a, XChField* b, IFieldValueSource* source);
// Compares the field value objects two items stand for (an item that is a field value object
// stands for itself); 0 when an item is missing or stands for none.
int CompareItemValues(XObj* a, XObj* b);
// Compares the fields of two records whose definition has exactly this name
// (case-sensitive); 0 when a record is missing, the name is empty or a field is not found.
int CompareByFieldName(XChPosition* a, XChPosition* b, const QString& name);
// The plain text a value is sorted or matched by; true when it is not empty.
bool FieldValueSortText(QString& out, XChField* object);
// Whether the field has no value object or an empty value.
bool IsPictureEmpty(XChField* object);

// The value a field object shows: its value object's value; false when it has none.
bool ReadFieldValue(XChField* object, XVariant& out);
// The value as the field's definition shows it.
QString FieldDisplayText(XChField* object, const XVariant& value);

}  // namespace ywx

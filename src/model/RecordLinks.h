#pragma once

#include <QString>

#include "core/XPtr.h"

namespace ywx {

class XChPerson;
class XChPosition;
class XObj;
class XVariant;

// The object (person) that the box's record shows; false, with out empty, when the box has no
// record or the record no person.
bool GetRecordLinkedObject(XChPosition* element, XPtr<XChPerson>& out);
// The current value of the data object behind the interface; always true (empty for none).
bool GetValueOfInterface(XObj* object, XVariant& out);
// The value of a field value as its field definition validates it, when that is text; the
// text is emptied otherwise.
void GetValidatedValueText(XObj* fieldValue, QString& out);

}  // namespace ywx

#pragma once

#include <QString>

#include "styles/ILSItem.h"

namespace ywxl6 {

// A layout item that can show a field's label in front of the value.
class ILSField : public ILSItem {
public:
    // With the label shown: the label and one space, and true; otherwise the empty text and
    // false.
    virtual bool GetLabelText(ywx::XVariant& out) = 0;
    // The label a field item shows: its own one, or the field's caption and ":".
    virtual void GetCustomLabel(ywx::XVariant& out) = 0;
    // Null clears the item's own label; a text equal to the default label leaves it cleared.
    virtual void SetCustomLabel(const QString* label) = 0;

protected:
    ~ILSField() override = default;
};

}  // namespace ywxl6

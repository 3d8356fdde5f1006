#pragma once

#include <QString>

#include "core/XObj.h"

namespace expression {

// Looks up field names for the parser in place of the project's list of field definitions.
class IFieldFinder {
public:
    // The field definition with that name, borrowed; null when there is none.
    virtual ywx::XObj* FindField(const QString& name) = 0;

protected:
    ~IFieldFinder() = default;
};

}  // namespace expression

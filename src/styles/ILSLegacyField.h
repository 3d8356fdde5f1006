#pragma once

#include <cstdint>

#include "core/XPtr.h"
#include "styles/ILSLegacyItem.h"

namespace ywx {
class XChFieldDef;
}

namespace ywxls {

// An item of the older box layout that shows the value of a field definition.
class ILSField : public virtual ILSItem {
public:
    // The field definition in out and its id; -1 with out empty when there is none.
    virtual int32_t GetFieldDef(ywx::XPtr<ywx::XChFieldDef>* out) = 0;
    // With the caption shown and a field name: the name and ": ", true; otherwise the empty
    // value and false.
    virtual bool GetCaption(ywx::XVariant& out) = 0;

protected:
    ~ILSField() override = default;
};

}  // namespace ywxls

#pragma once

#include <cstdint>

#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywx {

class XChFieldDef;
class XVariant;
class XChOffice;
class XChPerson;

// The value of one field for one person or position.
class XChFieldVal : public virtual XObj {
public:
    virtual int32_t GetId() = 0;
    virtual bool GetFieldDef(XPtr<XChFieldDef>& out) = 0;
    virtual int32_t GetFieldType() = 0;
    virtual int32_t GetBaseType() = 0;
    virtual int32_t GetValueKind() = 0;
    virtual int32_t GetPersonId(XPtr<XChPerson>& out) = 0;
    // The owning office and its id; -1 and an empty out pointer when the owner is none.
    virtual int32_t GetOfficeId(XPtr<XChOffice>& out) = 0;
    // Sets the value of a box-level value; false when the owner is no position.
    virtual bool SetValueAtPosition(const XVariant& value, bool resetLayout) = 0;

protected:
    ~XChFieldVal() override = default;
};

}  // namespace ywx

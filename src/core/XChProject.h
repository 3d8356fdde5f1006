#pragma once

#include <QString>
#include <cstdint>

#include "core/XPtr.h"

namespace ywx {

class XChConstant;
class XChFieldDef;
class XVariant;

// The project lookups that copying content between projects needs.
class XChProject : public virtual XObj {
public:
    // The field definition with that data-object id; the out reference stays empty without one.
    virtual void FindFieldDef(int32_t id, XPtr<XChFieldDef>& out) = 0;
    // The constant with that data-object id; the out reference stays empty without one.
    virtual void FindConstant(int32_t id, XPtr<XChConstant>& out) = 0;
    // The constant whose name equals the given one exactly (letter case counting) and its
    // value; false for an empty or unknown name.
    virtual bool FindConstantByName(const QString& name, XVariant& value,
                                    XPtr<XChConstant>& constant) = 0;

protected:
    ~XChProject() override = default;
};

}  // namespace ywx

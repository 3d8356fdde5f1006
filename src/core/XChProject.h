#pragma once

#include <QString>
#include <cstdint>

#include "core/XIterator.h"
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
    // The project's field definitions and constants in their order; the out reference stays
    // empty for a project that keeps none.
    virtual void GetFieldDefs(XPtr<XIterator>& out) { out = nullptr; }
    virtual void GetConstants(XPtr<XIterator>& out) { out = nullptr; }

protected:
    ~XChProject() override = default;
};

}  // namespace ywx

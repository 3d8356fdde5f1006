#pragma once

#include <QString>
#include <cstdint>

#include "core/XObj.h"

namespace ywx {

class CConstantStyle;
class XVariant;

// The interface of a named constant of the project (type code -33) as expressions use it.
class XChConstant : public virtual XObj {
public:
    // The constant's data-object id; expressions keep it to find the constant again.
    virtual int32_t GetId() = 0;
    virtual void GetName(QString& out) = 0;
    // The type word of the constant's description record; its low four bits are the variant
    // kind of the value (3 text, 7 number, 8 date), the bits above its option byte.
    virtual uint32_t GetTypeWord() = 0;
    // The current value: a text, a number or a date (a percentage gives the fraction). Named
    // apart from the data objects' GetValue, which a stored constant answers as well.
    virtual void GetConstantValue(XVariant& out) = 0;
    // Fills the fields of the record that its mask asks for (all when the mask is 0): the name
    // and the type word; the mask then names the fields filled.
    virtual bool GetConstantStyle(CConstantStyle& record) = 0;

protected:
    ~XChConstant() override = default;
};

}  // namespace ywx

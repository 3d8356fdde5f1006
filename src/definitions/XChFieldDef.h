#pragma once

#include <QString>
#include <cstdint>

#include "core/XObj.h"

namespace ywx {

class CFormula6;
class XVariant;

// Field kinds of a definition.
enum EFieldDefKind : int32_t {
    kFieldDefKindPerson = 1,
    kFieldDefKindPersonOther = 2,
    kFieldDefKindFormula = 3,  // the value is computed and held by the position
};

// The interface of a field definition (type code -18) as expressions and field values use it.
// The names HasName, GetDisplayName and GetId match the data-object interfaces, so one override
// in the definition answers both.
class XChFieldDef : public virtual XObj {
public:
    XChFieldDef* AsFieldDef() override { return this; }

    // The definition's data-object id.
    virtual int32_t GetId() = 0;
    // The 32-bit type word; its low byte is the base type.
    virtual uint32_t GetTypeWord() = 0;
    // The low byte of the type word: 1 text, 2 person's name, 3 money, 4 number, 5 picture,
    // 6 date.
    virtual int32_t GetBaseType() = 0;
    virtual int32_t GetKind() = 0;
    virtual bool HasName() = 0;
    virtual void GetDisplayName(QString& out) = 0;
    // The formula record of the definition; false when it has none (the record is left as it
    // was).
    virtual bool GetFormula(CFormula6&) { return false; }
    // Turns the value into its display text under the definition's formats; false when the
    // definition gives no formatting, and the value is left as it was.
    virtual bool FormatValueAsText(XVariant& /*value*/) { return false; }
    // Whether the definition's values carry a link text of their own.
    virtual bool IsLinkField() { return false; }
    // Whether other definitions depend on this one's values.
    virtual bool HasDependents() { return false; }

protected:
    ~XChFieldDef() override = default;
};

}  // namespace ywx

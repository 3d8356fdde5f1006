#pragma once

#include <QString>
#include <cstdint>

#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywx {

class CAmountStyle;
class CDateTimeStyle;
class CFieldDefStyle;
class CFormula6;
class CFormulaStyle;
class CMoneyStyle;
class CNameStyle;
class CQvImageStyle;
class CShadowStyle;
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

    // The type-code word and its data type under the names the field definition uses.
    virtual uint32_t GetFlags() { return GetTypeWord(); }
    virtual int32_t GetDataType() { return GetBaseType(); }
    // The empty value of the field's data type; true.
    virtual bool GetEmptyValue(XVariant&) { return false; }
    // Replaces a value of the field by its display text; true.
    virtual bool FormatValue(XVariant&) { return false; }
    // The style getters fill the record's fields named by its mask and answer true; a field
    // definition that does not carry the kind clears the mask and answers false. These defaults
    // leave the record as it was.
    virtual bool GetFieldDefStyle(CFieldDefStyle&) { return false; }
    virtual bool GetNameStyle(CNameStyle&) { return false; }
    virtual bool GetMoneyStyle(CMoneyStyle&) { return false; }
    virtual bool GetAmountStyle(CAmountStyle&) { return false; }
    virtual bool GetFormulaStyle(CFormulaStyle&) { return false; }
    virtual bool GetPictureShadow(CShadowStyle&) { return false; }
    virtual bool GetImageStyle(CQvImageStyle&) { return false; }
    virtual bool GetDateTimeStyle(CDateTimeStyle&) { return false; }
    // The restriction set that carries the field definition's id, when the project holds one.
    virtual bool GetRestriction(XPtr<XObj>& out)
    {
        out.ResetObjectPtr();
        return false;
    }

    // Whether charts that show a changed value of the field refresh as a whole (flag 0x200000).
    virtual bool IsChartRefreshField() { return false; }

protected:
    ~XChFieldDef() override = default;
};

}  // namespace ywx

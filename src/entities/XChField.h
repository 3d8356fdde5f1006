#pragma once

#include <cstdint>

#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywx {

class CQvImageStyle;
class CShadowStyle;
class CTextStyle;
class XChFieldDef;
class XChPosition;

// How one field is shown in a box: a position's field format (type -37), or a design list
// standing in for one. Failures clear the out argument (the record's field mask for styles).
class XChField : public virtual XObj {
public:
    // Drops the two layout objects the format keeps for the box.
    virtual void ResetCachedLayouts() {}

    virtual bool GetFieldDef(XPtr<XChFieldDef>& out);
    // The field definition's type word, base type and value kind.
    virtual uint32_t GetTypeWord() { return 0; }
    virtual int32_t GetBaseType() { return 0; }
    virtual int32_t GetValueKind() { return 0; }
    // The value the box shows for the field.
    virtual bool GetValue(XPtr<XObj>& out)
    {
        out.ResetObjectPtr();
        return false;
    }
    virtual int32_t GetId() { return -1; }
    // Styles of the kinds 55, 6, 5 and 4; the record's mask names the fields wanted (0: all).
    virtual bool GetPictureShadowStyle(CShadowStyle& style, uint8_t flag);
    virtual bool GetPictureStyle(CQvImageStyle& style, uint8_t flag);
    virtual bool GetTextShadowStyle(CShadowStyle& style, uint8_t flag);
    virtual bool GetTextStyle(CTextStyle& style, uint8_t flag);
    // The position (or the design standing in for one) that shows the field.
    virtual bool GetOwnerPosition(XPtr<XChPosition>& out);

protected:
    ~XChField() override = default;
};

}  // namespace ywx

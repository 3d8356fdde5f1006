#pragma once

#include <cstdint>

#include "core/XPtr.h"
#include "styles/ILSInfo.h"

namespace ywx {
class CBackgroundValue;
class CBoxStyle;
class CQvImageStyle;
class CShadowStyle;
class XChFieldDef;
class XVariant;
}  // namespace ywx

namespace ywxl6 {

class ILSCell;

// One thing a box content layout places in a cell: a field item, a static item (a text, a
// field's caption or a picture) or a nested layout.
class ILSItem : public ILSInfo {
public:
    // 0 field item, -1 static item, -2 nested layout, -4 a layout held by the project.
    virtual int32_t GetItemKind() = 0;
    // The field definition the item shows and its id; an empty out pointer and -1 for none.
    virtual int32_t GetFieldDef(ywx::XPtr<ywx::XChFieldDef>* out) = 0;
    // The profile the item links to and its id; an empty out pointer and -1 for none.
    virtual int32_t GetProfile(ywx::XPtr<ywx::XObj>* out) = 0;
    virtual void GetPictureShadow(ywx::CShadowStyle& style) = 0;
    virtual void SetPictureShadow(const ywx::CShadowStyle& style) = 0;
    virtual void GetImageStyle(ywx::CQvImageStyle& style) = 0;
    virtual void SetImageStyle(const ywx::CQvImageStyle& style) = 0;
    // The frame of one side (1 to 4: left, top, right, bottom, as boxes draw them); a side outside
    // them leaves the record's mask empty.
    virtual void GetBorder(int32_t side, ywx::CBoxStyle& style) = 0;
    virtual void SetBorder(int32_t side, const ywx::CBoxStyle& style) = 0;
    virtual bool GetBackground(ywx::CBackgroundValue& background) = 0;
    virtual void SetBackground(const ywx::CBackgroundValue& background) = 0;
    virtual void GetBoxShadow(ywx::CShadowStyle& style) = 0;
    virtual void SetBoxShadow(const ywx::CShadowStyle& style) = 0;
    // The item's position in its cell; -1 when it stands in no cell.
    virtual int32_t GetIndexInCell() = 0;
    virtual bool RemoveFromCell() = 0;
    // What the item shows as its name: a text, a field's name or a picture's name.
    virtual void GetDisplayText(ywx::XVariant& out) = 0;

    // Older model queries walk an item's sub-items; the items of box content layouts hold none.
    virtual int32_t GetSubItemCount() { return 0; }
    // The sub-item at the index; false with an empty out pointer past the end.
    virtual bool GetSubItem(int32_t /*index*/, ywx::XPtr<ywx::XObj>* out)
    {
        if (out) {
            out->ResetObjectPtr();
        }
        return false;
    }

    // The cell that holds the item; false (and an empty out pointer) for an item of a layout's
    // catalogue and for a layout held by the project.
    bool GetParentCell(ywx::XPtr<ILSCell>* out = nullptr);

protected:
    ~ILSItem() override = default;
};

}  // namespace ywxl6

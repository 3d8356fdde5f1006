#pragma once

#include <cstdint>

#include "core/XPtr.h"
#include "styles/ILSLegacyInfo.h"

namespace ywx {
class CLSItemStyle;
class CLineStyle;
class XVariant;
}  // namespace ywx

namespace ywxls {

class ILSItemsRow;

// A leaf of the older box layout: a label or a field, standing in an items row.
class ILSItem : public ILSInfo {
public:
    enum EItemKind : int32_t {
        kItemField = 0,
        kItemLabel = 1,
    };

    virtual int32_t GetItemKind() = 0;
    // The line under the item (kind 20) and the line at its right edge (kind 21), and the
    // item's settings (kind 22): the record's mask names the fields wanted; false with an
    // empty mask when the item cannot answer.
    virtual bool GetLine1Style(ywx::CLineStyle& style) = 0;
    virtual bool GetLine2Style(ywx::CLineStyle& style) = 0;
    virtual bool GetItemStyle(ywx::CLSItemStyle& style) = 0;
    // A label's text, a field's field name; the empty text for a field without one.
    virtual void GetText(ywx::XVariant& out) = 0;
    virtual bool GetParentRow(ywx::XPtr<ILSItemsRow>* out) = 0;

protected:
    ~ILSItem() override = default;
};

}  // namespace ywxls

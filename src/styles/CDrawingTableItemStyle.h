#pragma once

#include <cstdint>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "core/XVariant.h"
#include "styles/CBackgroundValue.h"
#include "styles/CStyle.h"

namespace ywx {

// The content of one cell of a drawing table (kind 46): what it shows, its text, the field
// definition whose value it shows and its background.
class CDrawingTableItemStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskContentKind = 0x01,
        kMaskText = 0x02,
        kMaskFieldDef = 0x04,
        kMaskBackground = 0x08,
    };
    static constexpr uint32_t kAllFieldsMask = 0x0F;

    // A text cell shows its text with the placeholders filled in.
    static constexpr int32_t kContentText = 0;

    explicit CDrawingTableItemStyle(uint32_t initialMask);
    CDrawingTableItemStyle(const CDrawingTableItemStyle&) = default;
    CDrawingTableItemStyle& operator=(const CDrawingTableItemStyle&) = default;
    ~CDrawingTableItemStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    // Takes the other mask as it is, so that a widened mask travels through Assign.
    CDrawingTableItemStyle& CopyFrom(const CDrawingTableItemStyle& src);
    CDrawingTableItemStyle& FillFrom(const CDrawingTableItemStyle& src);
    CDrawingTableItemStyle& IntersectWith(const CDrawingTableItemStyle& src);
    bool IsEqual(const CDrawingTableItemStyle& src) const;

    uint32_t mask;
    int32_t contentKind = kContentText;
    XVariant text;  // a string
    // The field definition shown, held by its root; compared as the same object.
    XPtr<XObj> fieldDef;
    CBackgroundValue background;
};

// Registers the property of the drawing table cell kind.
void RegisterDrawingTableItemStyleKinds();

}  // namespace ywx

#pragma once

#include <cstdint>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "core/XVariant.h"
#include "styles/CStyle.h"

namespace ywx {

// The rule by which a chart is split (kind 52): what it is split by, the value that goes with
// that, a field definition of the split and a further option.
class CSplitStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskSplitKind = 0x1,
        kMaskSplitValue = 0x2,
        kMaskSplitFieldDef = 0x4,
        kMaskSplitOption = 0x8,
    };
    static constexpr uint32_t kAllFieldsMask = 0xF;

    // What the chart is split by, and so what splitValue holds.
    enum ESplitKind : int32_t {
        kSplitNone = -1,
        kSplitByInteger = 0,     // a 32-bit integer
        kSplitByFieldDef = 1,    // an object holding a field definition
        kSplitByText = 2,        // a string
        kSplitByExpression = 3,  // an object holding an expression
    };

    explicit CSplitStyle(uint32_t initialMask);
    CSplitStyle(const CSplitStyle&) = default;
    CSplitStyle& operator=(const CSplitStyle&) = default;
    ~CSplitStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CSplitStyle& CopyFrom(const CSplitStyle& src);
    CSplitStyle& FillFrom(const CSplitStyle& src);
    CSplitStyle& IntersectWith(const CSplitStyle& src);
    bool IsEqual(const CSplitStyle& src) const;

    uint32_t mask;
    int32_t splitKind = kSplitNone;
    // Copies share an object it holds; only the chart copies an expression.
    XVariant splitValue;
    // Held by its root; compared as the same object.
    XPtr<XObj> splitFieldDef;
    int32_t splitOption = 0;
};

// Registers the property of the split kind.
void RegisterSplitStyleKinds();

}  // namespace ywx

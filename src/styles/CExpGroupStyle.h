#pragma once

#include <cstdint>

#include "core/XPtr.h"
#include "expressions/CExpression.h"
#include "styles/CStyle.h"

namespace ywx {

// The criteria and options of a group definition (kind 31). The record owns its criteria: every
// copy of the record takes a clone.
class CExpGroupStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskCriteria = 0x01,
        kMaskGroupOptions = 0x02,
        kMaskGroupFlag = 0x04,
    };
    static constexpr uint32_t kAllFieldsMask = 0x7;

    // The bit of the group's option word that groupFlag reads back.
    static constexpr int32_t kOptionGroupFlag = 0x100;

    explicit CExpGroupStyle(uint32_t initialMask);
    CExpGroupStyle(const CExpGroupStyle& other);
    CExpGroupStyle& operator=(const CExpGroupStyle& other);
    ~CExpGroupStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CExpGroupStyle& CopyFrom(const CExpGroupStyle& src);
    // Only an empty record takes anything: it becomes a copy.
    CExpGroupStyle& FillFrom(const CExpGroupStyle& src);
    // No field survives an intersection of two group styles.
    CExpGroupStyle& IntersectWith(const CExpGroupStyle& src);
    // Criteria compare by identity.
    bool IsEqual(const CExpGroupStyle& src) const;

    // The group flag is present and set.
    bool HasGroupFlag() const { return (mask & kMaskGroupFlag) != 0 && groupFlag != 0; }

    uint32_t mask;
    XPtr<CExpression> criteria;
    int32_t groupOptions = 0;
    uint8_t groupFlag = 0;
};

// Registers the property of the expression group kind.
void RegisterExpGroupStyleKinds();

}  // namespace ywx

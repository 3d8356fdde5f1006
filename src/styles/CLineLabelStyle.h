#pragma once

#include <QString>
#include <cstdint>

#include "styles/CStyle.h"

namespace ywx {

// The label on a line (kind 60): whether the line shows one and its text.
class CLineLabelStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskHasLabel = 0x1,
        kMaskLabelText = 0x2,
    };
    static constexpr uint32_t kAllFieldsMask = 0x3;

    explicit CLineLabelStyle(uint32_t initialMask);
    CLineLabelStyle(const CLineLabelStyle&) = default;
    CLineLabelStyle& operator=(const CLineLabelStyle&) = default;
    ~CLineLabelStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CLineLabelStyle& CopyFrom(const CLineLabelStyle& src);
    CLineLabelStyle& FillFrom(const CLineLabelStyle& src);
    CLineLabelStyle& IntersectWith(const CLineLabelStyle& src);
    // Texts compare character by character, letter case included.
    bool IsEqual(const CLineLabelStyle& src) const;

    uint32_t mask;
    int32_t hasLabel = 0;  // 0 or 1
    QString labelText;
};

// Registers the property of the line label kind.
void RegisterLineLabelStyleKinds();

}  // namespace ywx

#pragma once

#include <cstdint>

#include "styles/CStyle.h"

namespace ywx {

// The Track Changes settings of a project (kind 59).
class CTrackingStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskTrackingOn = 0x01,
        kMaskFirstIdentifyingField = 0x10,
        kMaskSecondIdentifyingField = 0x20,
        kMaskThirdIdentifyingField = 0x40,
        kMaskTrackingValue = 0x80,
    };
    static constexpr uint32_t kAllFieldsMask = 0xF1;
    // The fields that name the identifying field definitions.
    static constexpr uint32_t kIdentifyingFieldsMask =
        kMaskFirstIdentifyingField | kMaskSecondIdentifyingField | kMaskThirdIdentifyingField;

    // Identifying field ids: -2 lets the field identification choose, -1 names none.
    static constexpr int32_t kFieldChosenAutomatically = -2;
    static constexpr int32_t kNoField = -1;
    // The tracking value of Track Changes switched off.
    static constexpr int32_t kTrackingSwitchedOff = -1;

    explicit CTrackingStyle(uint32_t initialMask);
    CTrackingStyle(const CTrackingStyle&) = default;
    CTrackingStyle& operator=(const CTrackingStyle&) = default;
    ~CTrackingStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CTrackingStyle& CopyFrom(const CTrackingStyle& src);
    CTrackingStyle& FillFrom(const CTrackingStyle& src);
    CTrackingStyle& IntersectWith(const CTrackingStyle& src);
    bool IsEqual(const CTrackingStyle& src) const;

    uint32_t mask;
    uint8_t trackingOn = 0;  // 0 or 1
    int32_t firstIdentifyingField = kFieldChosenAutomatically;
    int32_t secondIdentifyingField = kFieldChosenAutomatically;
    int32_t thirdIdentifyingField = kFieldChosenAutomatically;
    int32_t trackingValue = 0;
};

// Registers the property of the tracking kind.
void RegisterTrackingStyleKinds();

}  // namespace ywx

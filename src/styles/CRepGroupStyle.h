/*
 * Declares a record of four integers and a mask whose bits tell which of them hold a value.
 */
#pragma once

#include <cstdint>

#include "styles/CStyle.h"

namespace ywx {

// One grouping level or column of a report (kind 34).
class CRepGroupStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskFlags = 0x01,
        kMaskType = 0x02,
        kMaskOptions = 0x04,
        kMaskWidth = 0x08,
    };
    // The union of the four bits above; a new field needs its bit added here, or the constructor
    // strips it from the mask.
    static constexpr uint32_t kAllFieldsMask = 0xF;

    explicit CRepGroupStyle(uint32_t initialMask);
    CRepGroupStyle(const CRepGroupStyle&) = default;
    CRepGroupStyle& operator=(const CRepGroupStyle&) = default;
    ~CRepGroupStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CRepGroupStyle& CopyFrom(const CRepGroupStyle& src);
    CRepGroupStyle& FillFrom(const CRepGroupStyle& src);
    CRepGroupStyle& IntersectWith(const CRepGroupStyle& src);
    bool IsEqual(const CRepGroupStyle& src) const;

    // A field whose bit is clear still holds a number, zero at first, so test the bit before using
    // the value.
    uint32_t mask;
    int32_t flags = 0;
    int32_t type = 0;
    int32_t options = 0;
    int32_t width = 0;
};

// Registers the property of the report group kind.
void RegisterRepGroupStyleKinds();

}  // namespace ywx

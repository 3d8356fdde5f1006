#pragma once

#include <cstdint>
#include <optional>

#include "styles/CBackgroundValue.h"
#include "styles/CStyle.h"
#include "styles/Win32Values.h"

namespace ywx {

// The look of the directory (index) grid of the side panels (kind 43).
class CIndexStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskRowBackground1 = 0x01,  // rows 0, 2, 4, …
        kMaskRowBackground2 = 0x02,  // rows 1, 3, 5, …
        kMaskGridLines = 0x04,
    };
    static constexpr uint32_t kAllFieldsMask = 0x7;

    // The bit of the index's flag byte that gridLines sets.
    static constexpr uint8_t kIndexFlagGridLines = 0x01;

    // The colour a grid row takes from a row background: only a simple fill gives one.
    static std::optional<COLORREF> RowColor(const CBackgroundValue& background);

    explicit CIndexStyle(uint32_t initialMask);
    CIndexStyle(const CIndexStyle&) = default;
    CIndexStyle& operator=(const CIndexStyle&) = default;
    ~CIndexStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CIndexStyle& CopyFrom(const CIndexStyle& src);
    CIndexStyle& FillFrom(const CIndexStyle& src);
    CIndexStyle& IntersectWith(const CIndexStyle& src);
    bool IsEqual(const CIndexStyle& src) const;

    uint32_t mask;
    CBackgroundValue rowBackground1;
    CBackgroundValue rowBackground2;
    uint8_t gridLines = 0;  // non-zero: grid lines both ways
};

// Registers the property of the index style kind.
void RegisterIndexStyleKinds();

}  // namespace ywx

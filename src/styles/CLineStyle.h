#pragma once

#include <cstdint>

#include "styles/CStyle.h"
#include "styles/Win32Values.h"

namespace ywx {

// One end of a line: no arrow, or an arrow head of one of two shapes with its measures.
struct CArrowFormat {
    enum EArrowKind : int32_t {
        kArrowNone = 0,
        kArrowHead = 1,
        kArrowSquare = 2,
    };

    int32_t kind = kArrowNone;
    double height = 0.0;  // inches
    double length = 0.0;
    double offset = 0.0;
};

// Zero-fills an arrow record: no arrow, all measures 0.
void ClearArrowFormat(CArrowFormat& arrow);

// Ends without an arrow are equal whatever their measures; arrow heads compare their measures
// with the tolerance.
bool StyleValueEqual(const CArrowFormat& a, const CArrowFormat& b);

// The style of a drawn line (kinds 2, 20 and 21), with the arrows at its two ends.
class CLineStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskStyle = 0x01,
        kMaskDirection = 0x02,
        kMaskColor = 0x04,
        kMaskWidth = 0x08,
        kMaskStartArrow = 0x10,
        kMaskEndArrow = 0x20,
        kMaskLineMode = 0x40,
    };
    static constexpr uint32_t kAllFieldsMask = 0x7F;

    // The diagonal a free line takes in its rectangle.
    enum EDirection : int32_t {
        kDirectionTopLeftToBottomRight = 1,
        kDirectionBottomLeftToTopRight = 2,
    };

    explicit CLineStyle(uint32_t initialMask);
    CLineStyle(const CLineStyle&) = default;
    CLineStyle& operator=(const CLineStyle&) = default;
    ~CLineStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CLineStyle& CopyFrom(const CLineStyle& src);
    CLineStyle& FillFrom(const CLineStyle& src);
    // Widths must be exactly equal here, while IsEqual allows the tolerance.
    CLineStyle& IntersectWith(const CLineStyle& src);
    bool IsEqual(const CLineStyle& src) const;

    uint32_t mask;
    uint32_t style = kPenSolid;  // a pen style word (EPenStyleWord)
    int32_t direction = 0;       // EDirection
    COLORREF color = 0;
    double width = 0.0;  // inches
    CArrowFormat startArrow;
    CArrowFormat endArrow;
    int32_t lineMode = 0;
};

// Registers the properties of the line kinds.
void RegisterLineStyleKinds();

}  // namespace ywx

#pragma once

#include <QLatin1String>
#include <QStringView>
#include <cstdint>

#include "styles/CStyle.h"
#include "styles/StyleValues.h"

namespace ywx {

// How the boxes below a box are arranged (kind 16, "Branch Style").
class CBranchLayout : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskAssistantStyle = 0x01,
        kMaskStyle = 0x02,
        kMaskDisplacement = 0x04,
    };
    static constexpr uint32_t kAllFieldsMask = 0x07;

    // Arrangement codes. The assistant arrangements are 21 + 32 n: the low five bits 21, the
    // variant in bits 5 to 7.
    enum EBranchStyle : int32_t {
        kBranchTree = 0,
        kBranchTreeRight = 1,
        kBranchTreeLeft = 2,
        kBranchStaggerTree = 3,
        kBranchStaggerTreeRight = 4,
        kBranchStaggerTreeLeft = 5,
        kBranchTwoColumns = 6,
        kBranchTwoColumnsTree = 7,
        kBranchFourColumns = 8,
        kBranchFourColumnsTree = 9,
        kBranchOneColumn = 10,
        kBranchOneColumnLeft = 11,
        kBranchOneColumnCenter = 12,
        kBranchOneColumnCenterLeft = 13,
        kBranchList = 14,
        kBranchListLeft = 15,
        kBranchBoxCenter = 16,
        kBranchBoxRight = 17,
        kBranchBoxLeft = 18,
        kBranchSuperiorBox = 19,
        kBranchComanagers = 20,
        kBranchOneColumnAssistants = 21,
        kBranchOneColumnRightest = 23,
        kBranchOneColumnLeftest = 24,
        kBranchOneColumnLeftAssistants = 53,
        kBranchTwoColumnAssistants = 85,
        kBranchSuperiorBoxAssistants = 117,
        kBranchHorizRightAssistants = 149,
        kBranchHorizLeftAssistants = 181,
        kBranchHorizCenterAssistants = 213,
        kBranchBoxAssistants = 245,
    };

    // The low five bits of a code name its kind; every assistant variant is of the assistants'
    // kind.
    static constexpr int kKindMask = 0x1F;
    static constexpr bool IsAssistantCode(int code)
    {
        return (code & kKindMask) == kBranchOneColumnAssistants;
    }
    static constexpr bool IsCoManagerCode(int code)
    {
        return (code & kKindMask) == kBranchComanagers;
    }

    explicit CBranchLayout(uint32_t initialMask);
    CBranchLayout(const CBranchLayout&) = default;
    CBranchLayout& operator=(const CBranchLayout&) = default;
    ~CBranchLayout() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CBranchLayout& CopyFrom(const CBranchLayout& src);
    CBranchLayout& FillFrom(const CBranchLayout& src);
    CBranchLayout& IntersectWith(const CBranchLayout& src);
    bool IsEqual(const CBranchLayout& src) const;

    uint32_t mask;
    int32_t assistantStyle = kBranchOneColumnAssistants;  // EBranchStyle, an assistant code
    int32_t style = kBranchTree;                          // EBranchStyle
    CPairD displacement;                                  // (x, y) in inches
};

// The arrangement code of the XML chart words "style" and "align". The alignment completes only
// the two tree arrangements ("left", "right" or "center"); an unknown style word reads as a
// centred tree.
int32_t BranchStyleFromXml(QStringView style, QStringView align);

// The XML word written for an arrangement code. The two extra one-column codes share the words
// of their neighbours; any code without a word is written as four columns.
QLatin1String BranchStyleXmlName(int32_t code);

// Registers the property of the branch style kind.
void RegisterBranchLayoutKinds();

}  // namespace ywx

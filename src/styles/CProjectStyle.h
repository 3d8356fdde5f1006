#pragma once

#include <cstdint>

#include "core/XVariant.h"
#include "styles/CStyle.h"

namespace ywx {

// The project-wide display switches and texts (kind 23). The View, Show commands send single
// switches as properties with one bit in the mask. The mask bits do not follow the members.
class CProjectStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskShowSymbols = 0x01,
        kMaskSetting02 = 0x02,
        kMaskShowHiddenBoxes = 0x04,
        kMaskShowHiddenLines = 0x08,
        kMaskSetting10 = 0x10,
        kMaskShowHiddenFields = 0x20,
        kMaskSetting40 = 0x40,
        kMaskText80 = 0x80,
        kMaskText100 = 0x100,
        kMaskText200 = 0x200,
        kMaskText400 = 0x400,
        kMaskText800 = 0x800,
        kMaskSetting1000 = 0x1000,
        kMaskSetting2000 = 0x2000,
        kMaskLinkedFieldDef = 0x4000,
        kMaskValue8000 = 0x8000,
        kMaskSetting10000 = 0x10000,
        kMaskSetting20000 = 0x20000,
        kMaskShowComments = 0x40000,
        kMaskSetting80000 = 0x80000,
        kMaskText100000 = 0x100000,
        kMaskHiddenReports = 0x200000,
    };
    static constexpr uint32_t kAllFieldsMask = 0x3FFFFF;
    // The five design texts that the box-design template builder uses together.
    static constexpr uint32_t kDesignTextsMask = 0xF80;

    explicit CProjectStyle(uint32_t initialMask);
    CProjectStyle(const CProjectStyle&) = default;
    CProjectStyle& operator=(const CProjectStyle&) = default;
    ~CProjectStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CProjectStyle& CopyFrom(const CProjectStyle& src);
    CProjectStyle& FillFrom(const CProjectStyle& src);
    CProjectStyle& IntersectWith(const CProjectStyle& src);
    bool IsEqual(const CProjectStyle& src) const;

    uint32_t mask;
    uint8_t showSymbols = 0;
    uint8_t setting02 = 0;
    uint8_t showHiddenBoxes = 0;
    uint8_t showHiddenLines = 0;
    uint8_t setting10 = 0;
    uint8_t showHiddenFields = 0;
    uint8_t setting40 = 0;
    uint8_t setting1000 = 0;
    uint8_t setting2000 = 0;
    uint8_t linkedFieldDef = 0;
    uint8_t setting10000 = 0;
    uint8_t setting20000 = 0;
    uint8_t showComments = 0;
    uint8_t setting80000 = 0;
    int32_t value8000 = 0;
    XVariant text100;
    XVariant text200;
    XVariant text400;
    XVariant text800;
    XVariant text80;
    XVariant text100000;
    XVariant hiddenReports;  // report keys separated by ";"
};

// Registers the property of the project style kind.
void RegisterProjectStyleKinds();

}  // namespace ywx

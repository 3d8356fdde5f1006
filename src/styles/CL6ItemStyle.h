#pragma once

#include <cstdint>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "styles/CStyle.h"

namespace ywx {

// One item of a box content layout cell, a label or a field shown in the box (kind 50). Five
// of its fields are options kept as single bits of one flag word; one of them is stored
// inverted.
class CL6ItemStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskShowLabel = 0x01,
        kMaskOption2000 = 0x02,
        kMaskOption1000 = 0x04,
        kMaskItemFormat = 0x08,
        kMaskItemObject1 = 0x10,
        kMaskOption8000 = 0x20,
        kMaskOption10000 = 0x40,
        kMaskItemObject2 = 0x80,
    };
    static constexpr uint32_t kAllFieldsMask = 0xFF;
    // The mask bits of the five options.
    static constexpr uint32_t kOptionFieldsMask =
        kMaskShowLabel | kMaskOption2000 | kMaskOption1000 | kMaskOption8000 | kMaskOption10000;

    // The bits of itemFlags that the options own.
    enum : uint32_t {
        kFlagOption1000 = 0x1000,
        kFlagOption2000 = 0x2000,
        kFlagShowLabel = 0x4000,
        kFlagOption8000 = 0x8000,
        kFlagOption10000Off = 0x10000,  // clear when the option is on
    };

    explicit CL6ItemStyle(uint32_t initialMask);
    CL6ItemStyle(const CL6ItemStyle&) = default;
    CL6ItemStyle& operator=(const CL6ItemStyle&) = default;
    ~CL6ItemStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    // The option of a field, given by its mask bit (one of kOptionFieldsMask); false for a bit
    // that names no option.
    bool GetOption(uint32_t fieldBit) const;
    // Sets or clears the flag bit of the option; a bit that names no option changes nothing.
    void SetOption(uint32_t fieldBit, bool on);

    bool GetShowLabel() const { return GetOption(kMaskShowLabel); }
    void SetShowLabel(bool on) { SetOption(kMaskShowLabel, on); }
    bool GetOption2000() const { return GetOption(kMaskOption2000); }
    void SetOption2000(bool on) { SetOption(kMaskOption2000, on); }
    bool GetOption1000() const { return GetOption(kMaskOption1000); }
    void SetOption1000(bool on) { SetOption(kMaskOption1000, on); }
    bool GetOption8000() const { return GetOption(kMaskOption8000); }
    void SetOption8000(bool on) { SetOption(kMaskOption8000, on); }
    bool GetOption10000() const { return GetOption(kMaskOption10000); }
    void SetOption10000(bool on) { SetOption(kMaskOption10000, on); }

    // Copies the whole flag word.
    CL6ItemStyle& CopyFrom(const CL6ItemStyle& src);
    // A missing option is taken bit by bit: the rest of the flag word stays.
    CL6ItemStyle& FillFrom(const CL6ItemStyle& src);
    CL6ItemStyle& IntersectWith(const CL6ItemStyle& src);
    bool IsEqual(const CL6ItemStyle& src) const;

    uint32_t mask;
    uint32_t itemFlags = 0;
    // The shared value the item uses and two attached objects, held by their roots and
    // compared as the same object.
    XPtr<XObj> itemFormat;
    XPtr<XObj> itemObject1;
    XPtr<XObj> itemObject2;
};

// Registers the property of the layout item kind.
void RegisterL6ItemStyleKinds();

}  // namespace ywx

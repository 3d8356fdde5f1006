#pragma once

#include <cstdint>

#include "styles/CStyle.h"
#include "styles/StyleValues.h"

namespace ywx {

// How a picture sits in its place (kind 54). Four of its fields are parts of one options word.
class CPictureStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskNoAspectRatio = 0x01,
        kMaskAutoSize = 0x02,
        kMaskAlign = 0x04,
        kMaskTargetSize = 0x08,
        // Comes from the picture format with pictureWord; outside the record's fields.
        kMaskPictureWord = 0x10,
        kMaskOption800 = 0x20,
    };
    static constexpr uint32_t kAllFieldsMask = 0x2F;

    // Parts of the options word.
    enum : uint32_t {
        kOptionAlignMask = 0xFF,
        kOptionNoAspectRatio = 0x100,
        kOptionAutoSize = 0x200,
        kOption800 = 0x800,
    };

    // Horizontal alignment, as text alignment codes; the baseline flag may be added.
    enum EAlign : uint8_t {
        kAlignLeft = 0,
        kAlignRight = 2,
        kAlignCenter = 6,
        kAlignBaseline = 24,
    };

    static constexpr uint32_t kPictureWordDefault = 0xFF000000u;

    explicit CPictureStyle(uint32_t initialMask);
    CPictureStyle(const CPictureStyle&) = default;
    CPictureStyle& operator=(const CPictureStyle&) = default;
    ~CPictureStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CPictureStyle& CopyFrom(const CPictureStyle& src);
    // pictureWord is only ever taken by a whole copy, and never compared.
    CPictureStyle& FillFrom(const CPictureStyle& src);
    CPictureStyle& IntersectWith(const CPictureStyle& src);
    bool IsEqual(const CPictureStyle& src) const;

    // The picture does not keep its proportions.
    bool NoAspectRatio() const { return (options & kOptionNoAspectRatio) != 0; }
    void SetNoAspectRatio(bool on) { SetOption(kOptionNoAspectRatio, on); }
    // The size is derived rather than targetSize.
    bool AutoSize() const { return (options & kOptionAutoSize) != 0; }
    void SetAutoSize(bool on) { SetOption(kOptionAutoSize, on); }
    uint8_t Align() const { return static_cast<uint8_t>(options & kOptionAlignMask); }
    void SetAlign(uint8_t align) { options = (options & ~kOptionAlignMask) | align; }
    // The same three parts under the names the picture drawing reads them by.
    uint8_t GetPlacement() const { return Align(); }
    bool IsFlag256Set() const { return NoAspectRatio(); }
    bool IsFlag512Set() const { return AutoSize(); }
    bool Option800() const { return (options & kOption800) != 0; }
    void SetOption800(bool on) { SetOption(kOption800, on); }

    uint32_t mask;
    uint32_t options = 0;
    CPairD targetSize;  // (cx, cy) in inches
    uint32_t pictureWord = kPictureWordDefault;

private:
    void SetOption(uint32_t bit, bool on) { options = on ? options | bit : options & ~bit; }
};

// Registers the property of the picture placement kind.
void RegisterPictureStyleKinds();

}  // namespace ywx

#pragma once

#include <cstdint>

#include "core/XVariant.h"
#include "styles/CStyle.h"

namespace ywx {

// The value of a shared picture given by its address (kind 32). One bit covers every field: the
// record holds a whole value or none.
class CPictureImage : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskPicture = 0x01,
    };
    static constexpr uint32_t kAllFieldsMask = 0x1;

    enum EPictureKind : int32_t {
        kPictureBytesHeld = 3,  // the picture's bytes are in pictureData
    };

    explicit CPictureImage(uint32_t initialMask);
    CPictureImage(const CPictureImage&) = default;
    CPictureImage& operator=(const CPictureImage&) = default;
    ~CPictureImage() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    // Copies the mask as it is.
    CPictureImage& CopyFrom(const CPictureImage& src);
    CPictureImage& FillFrom(const CPictureImage& src);
    CPictureImage& IntersectWith(const CPictureImage& src);
    bool IsEqual(const CPictureImage& src) const;

    uint32_t mask;
    int32_t pictureKind = 0;   // EPictureKind, or the caller's number
    int32_t pictureParam = 0;  // the caller's number when the bytes are held
    XVariant pictureData;      // the bytes, when held
    XVariant pictureUrl;       // the address: a URL or a path
};

// Registers the property of the picture value kind.
void RegisterPictureImageKinds();

}  // namespace ywx

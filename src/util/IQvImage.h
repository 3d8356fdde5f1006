#pragma once

#include <cstdint>

// One picture held by a picture manager: a file, a download or embedded bytes.
class IQvImage {
public:
    enum EImageKind : int32_t {
        kImagePath = 1,
        kImageUrl = 2,
        kImageEmbedded = 3,
    };

    virtual int32_t GetImageKind() = 0;
    // Takes the image out of its manager's map of its kind (an image without a manager is
    // deleted).
    virtual void ReleaseFromManager() = 0;

protected:
    ~IQvImage() = default;
};

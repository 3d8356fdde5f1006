#pragma once

#include <QString>
#include <cstdint>

#include "core/XObj.h"
#include "core/XPtr.h"

class IQvImage;
class IQvImgMgr;

namespace qvplatform {
class ByteStream;
}

namespace ywx {
class CPictureUrl;
}

namespace ywxpu {

// The picture services of a project, offered by each of its shared pictures: the picture's own
// image, finding shared pictures and making them from an address or from bytes.
class IPUPicture : public virtual ywx::XObj {
public:
    // Kinds of a shared picture.
    enum EPictureKind : int32_t {
        kKindNone = 0,
        kKindPath = 1,
        kKindUrl = 2,
        kKindEmbedded = 3,
    };

    virtual int32_t GetId() = 0;
    virtual int32_t GetKind() = 0;
    // The image in the picture manager; none when the manager has not made it.
    virtual IQvImage* GetImage() = 0;
    // With refresh every shared picture first asks the manager for its image.
    virtual IQvImgMgr* GetPictureManager(bool refresh) = 0;
    virtual bool FindEmbedded(ywx::XPtr<ywx::CPictureUrl>* out, int32_t pictureNumber) = 0;
    virtual bool FindById(ywx::XPtr<ywx::CPictureUrl>* out, int32_t id) = 0;
    // The shared picture of a file path (kind 1) or URL (kind 2); none for an empty text.
    virtual bool CreateFromPath(ywx::XPtr<ywx::CPictureUrl>* out, const QString& text,
                                int32_t kind) = 0;
    // The shared picture of the stream's remaining bytes in a picture format.
    virtual bool CreateFromStream(ywx::XPtr<ywx::CPictureUrl>* out, int32_t formatCode,
                                  qvplatform::ByteStream* stream, const QString& name) = 0;
    virtual bool CreateEmbedded(ywx::XPtr<ywx::CPictureUrl>* out, int32_t formatCode,
                                int32_t byteCount, const void* bytes, const QString& name) = 0;

protected:
    ~IPUPicture() override = default;
};

}  // namespace ywxpu

/*
 * Stands in for a picture in tests that need only an image and a kind, with no picture manager
 * behind it. Lookups and creations answer false and leave their out pointer untouched, so a caller
 * must test the result before reading it.
 */
#pragma once

#include <QString>

#include "core/XObj.h"
#include "styles/IPUPicture.h"
#include "util/IQvImage.h"

namespace qvtest {

// A picture (embedded unless another kind is given) that hands out the image it was given and
// creates nothing.
class CFakePicture : public ywx::CObj, public ywxpu::IPUPicture {
public:
    explicit CFakePicture(IQvImage* image, int32_t kind = kKindEmbedded)
        : m_image(image), m_kind(kind)
    {
    }
    // The qualified name sends the call to the count in CObj; unqualified, it would call itself
    // without end.
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    int32_t GetId() override { return 1; }
    int32_t GetKind() override { return m_kind; }
    IQvImage* GetImage() override { return m_image; }
    IQvImgMgr* GetPictureManager(bool) override { return nullptr; }
    bool FindEmbedded(ywx::XPtr<ywx::CPictureUrl>*, int32_t) override { return false; }
    bool FindById(ywx::XPtr<ywx::CPictureUrl>*, int32_t) override { return false; }
    bool CreateFromPath(ywx::XPtr<ywx::CPictureUrl>*, const QString&, int32_t) override
    {
        return false;
    }
    bool CreateFromStream(ywx::XPtr<ywx::CPictureUrl>*, int32_t, qvplatform::ByteStream*,
                          const QString&) override
    {
        return false;
    }
    bool CreateEmbedded(ywx::XPtr<ywx::CPictureUrl>*, int32_t, int32_t, const void*,
                        const QString&) override
    {
        return false;
    }

private:
    // Held without taking a reference, so the image must outlive this picture.
    IQvImage* m_image;
    int32_t m_kind;
};

}  // namespace qvtest

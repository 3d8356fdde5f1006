#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "FakePicture.h"
#include "boxes/content/ValuePicture.h"
#include "core/XObj.h"
#include "styles/IPUPicture.h"

namespace {

// Bytes in front of a picture's parts, so that its picture interface lies elsewhere in it than
// in CFakePicture.
struct SValuePicturePadding {
    std::array<int64_t, 5> bytes{};
};

class CShiftedValuePicture final : public SValuePicturePadding,
                                   public ywxpu::IPUPicture,
                                   public ywx::CObj {
public:
    explicit CShiftedValuePicture(int32_t kind) : m_kind(kind) {}
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    int32_t GetId() override { return 2; }
    int32_t GetKind() override { return m_kind; }
    IQvImage* GetImage() override { return nullptr; }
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
    int32_t m_kind;
};

class CPlainValueObject final : public ywx::CObj {};

// The answer kept for the last class must never serve an object of another class: objects of
// three classes, the picture in two places and none, asked about in turns and twice running.
TEST(ValuePictureTest, AnswersTheCastForEachObjectWhateverWasAskedBefore)
{
    qvtest::CFakePicture fakeA(nullptr, ywxpu::IPUPicture::kKindPath);
    qvtest::CFakePicture fakeB(nullptr, ywxpu::IPUPicture::kKindEmbedded);
    CShiftedValuePicture shiftedA(ywxpu::IPUPicture::kKindPath);
    CShiftedValuePicture shiftedB(ywxpu::IPUPicture::kKindEmbedded);
    CPlainValueObject plain;
    ywx::XObj* const order[] = {&fakeA, &fakeB, &shiftedA, &shiftedB, &shiftedA, &plain,    &plain,
                                &fakeB, &plain, &shiftedB, &fakeA,    &fakeA,    &shiftedA, &plain};
    for (ywx::XObj* object : order) {
        ywxpu::IPUPicture* expected = dynamic_cast<ywxpu::IPUPicture*>(object);
        ywxpu::IPUPicture* found = ywx::PictureOfObject(object);
        ASSERT_EQ(found, expected);
        if (expected != nullptr) {
            EXPECT_EQ(found->GetKind(), expected->GetKind());
        }
    }
    EXPECT_EQ(ywx::PictureOfObject(nullptr), nullptr);
}

}  // namespace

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

class CShiftedValuePicture final : public SValuePicturePadding, public qvtest::CFakePicture {
public:
    explicit CShiftedValuePicture(int32_t kind) : CFakePicture(nullptr, kind) {}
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

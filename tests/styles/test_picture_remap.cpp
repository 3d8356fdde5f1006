/*
 * Checks how fills follow their pictures when references are mapped to other objects, and how text
 * turns into shared pictures. A fill asks a mapper for the counterparts of its picture and
 * placement, and falls back to the default picture when there is none. Text is first classified as
 * a path, a web address or neither. ToObject then replaces a text of the first two kinds by a
 * picture record from the project's cache.
 */
#include <gtest/gtest.h>

#include <map>

#include "FormatRecordFixture.h"
#include "core/XRefMapper.h"
#include "definitions/ValueConversions.h"
#include "styles/CBckFmt.h"
#include "styles/CBoxStyle.h"
#include "styles/CPictureUrl.h"
#include "util/IQvImage.h"
#include "util/PictureAddress.h"

using namespace ywx;
using namespace qvtest;

namespace {

// Answers the counterpart it was given for each object, null for the others.
class CTableMapper final : public XRefMapper {
public:
    XPtr<CDataUnknown> MapObject(CDataUnknown* object) override
    {
        // Counts every question, including those answered with null, so a count of 0 proves that
        // no reference was offered.
        ++m_asked;
        const auto found = m_table.find(object);
        return found == m_table.end() ? XPtr<CDataUnknown>() : found->second;
    }

    std::map<CDataUnknown*, XPtr<CDataUnknown>> m_table;
    int m_asked = 0;
};

class PictureRemapTest : public FormatRecordTest {
protected:
    CPictureUrl& Pictures()
    {
        return dynamic_cast<CPictureUrl&>(*m_project->FindCachedRecord(kTypePictureUrl, 0));
    }
    XPtr<CPictureUrl> Path(const char* path)
    {
        XPtr<CPictureUrl> picture;
        Pictures().CreateFromPath(&picture, QString::fromLatin1(path), CPictureUrl::kKindPath);
        return picture;
    }
    // The size is the same for every fill, so two fills differ only by the picture, kind and
    // placement passed in.
    CBckFmt* PictureFill(CPictureUrl* picture, uint32_t kind, uint32_t placement)
    {
        auto fill = MakeStyle<CBoxStyle>(kPropBoxStyle, CBoxStyle::kMaskBackground);
        fill->background.kind = kind;
        fill->background.picture = XPtr<XObj>(picture);
        fill->background.placement = placement;
        fill->background.size = {1.0, 1.0};
        return Intern<CBckFmt>(fill.Get(), kTypeBckFmt);
    }
};

}  // namespace

TEST_F(PictureRemapTest, PictureFillsTakeTheCounterpartsOfPictureAndPlacement)
{
    XPtr<CPictureUrl> source = Path("/pictures/a.png");
    XPtr<CPictureUrl> target = Path("/pictures/b.png");
    CBckFmt* fill =
        PictureFill(source.Get(), CBackgroundValue::kPicture, CBackgroundValue::kPlacementCenter);
    CBckFmt* other =
        PictureFill(target.Get(), CBackgroundValue::kTexture, CBackgroundValue::kPlacementTile);
    ASSERT_TRUE(fill && other);
    XObj* otherPlacement = other->secondValue.GetObject();
    // The two fills must have different placement records, or the check after the mapping would
    // pass without anything having been replaced.
    ASSERT_NE(otherPlacement, fill->secondValue.GetObject());

    CTableMapper mapper;
    mapper.m_table[source.Get()] = XPtr<CDataUnknown>(target.Get());
    // The table is keyed by data objects, while the fill holds its placement as a plain object, so
    // both sides are converted first.
    mapper.m_table[fill->secondValue.GetObject()->AsDataObject()] =
        XPtr<CDataUnknown>(otherPlacement->AsDataObject());
    fill->RemapReferences(mapper);
    EXPECT_EQ(fill->firstValue.GetObject(), static_cast<XObj*>(target.Get()));
    EXPECT_EQ(fill->secondValue.GetObject(), otherPlacement);

    // A picture without a counterpart leaves the fill with its cache's default picture.
    CTableMapper empty;
    // The fill now refers to the target picture, and this mapper answers null for everything it is
    // asked.
    fill->RemapReferences(empty);
    EXPECT_EQ(fill->firstValue.GetObject(), static_cast<XObj*>(&Pictures()));

    // Fills without a picture refer to nothing to map.
    auto colour = MakeStyle<CBoxStyle>(kPropBoxStyle, CBoxStyle::kMaskBackground);
    colour->background.kind = CBackgroundValue::kSimpleColor;
    colour->background.color = 0x123456;
    auto* plain = Intern<CBckFmt>(colour.Get(), kTypeBckFmt);
    ASSERT_NE(plain, nullptr);
    CTableMapper untouched;
    plain->RemapReferences(untouched);
    EXPECT_EQ(untouched.m_asked, 0);
    EXPECT_EQ(plain->color, 0x123456u);
}

// Blanks around the text and the case of the scheme do not matter, and a drive letter may be
// followed by either slash. Relative paths, other schemes and a web address with nothing after the
// slashes give 0, which means no picture.
TEST(PictureAddress, OnlyAbsolutePathsAndWebAddressesNamePictures)
{
    const struct {
        const char* text;
        int32_t kind;
    } cases[] = {
        {"/home/ann/photo.png", IQvImage::kImagePath},
        {"  C:\\Photos\\ann.jpg ", IQvImage::kImagePath},
        {"d:/photos/ann.jpg", IQvImage::kImagePath},
        {"\\\\server\\share\\ann.jpg", IQvImage::kImagePath},
        {"https://example.com/ann.jpg", IQvImage::kImageUrl},
        {"HTTP://example.com/a?b=c", IQvImage::kImageUrl},
        {"photos/ann.jpg", 0},
        {"ftp://example.com/ann.jpg", 0},
        {"file:///home/ann.png", 0},
        {"https://", 0},
        {"Ann Smith", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClassifyPictureAddress(QString::fromLatin1(c.text)), c.kind) << c.text;
    }
}

TEST_F(PictureRemapTest, TextsNamingPicturesBecomeSharedPictures)
{
    XVariant value = XVariant::InitString(QStringLiteral("https://example.com/ann.jpg"));
    // The conversion works in place: on success the variant no longer holds the text but the
    // picture object.
    ASSERT_TRUE(ToObject(value, nullptr, m_project.Get()));
    auto* picture = dynamic_cast<CPictureUrl*>(value.GetObject());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetKind(), CPictureUrl::kKindUrl);
    EXPECT_EQ(picture->name, QStringLiteral("https://example.com/ann.jpg"));

    // The same address is the same shared picture; a path is a path.
    XVariant again = XVariant::InitString(QStringLiteral(" https://example.com/ann.jpg"));
    ASSERT_TRUE(ToObject(again, nullptr, m_project.Get()));
    // The leading blank is dropped before the lookup; otherwise the two texts would give two
    // records.
    EXPECT_EQ(again.GetObject(), value.GetObject());
    XVariant path = XVariant::InitString(QStringLiteral("/photos/ann.png"));
    ASSERT_TRUE(ToObject(path, nullptr, m_project.Get()));
    EXPECT_EQ(dynamic_cast<CPictureUrl&>(*path.GetObject()).GetKind(), CPictureUrl::kKindPath);

    // An object stays; other texts, and texts without a project, give nothing.
    ASSERT_TRUE(ToObject(value, nullptr, m_project.Get()));
    EXPECT_EQ(value.GetObject(), static_cast<XObj*>(picture));
    for (const char* text : {"Ann Smith", "photos/ann.png", ""}) {
        XVariant other = XVariant::InitString(QString::fromLatin1(text));
        EXPECT_FALSE(ToObject(other, nullptr, m_project.Get())) << text;
        // A failed conversion empties the variant, so the caller cannot go on with the old text as
        // if it were an object.
        EXPECT_EQ(other.Kind(), kVarEmpty);
    }
    // This path would be accepted with a project, so the refusal comes only from having no cache
    // to hold the picture.
    XVariant orphan = XVariant::InitString(QStringLiteral("/photos/ann.png"));
    EXPECT_FALSE(ToObject(orphan, nullptr, nullptr));
}

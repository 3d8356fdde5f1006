#include <gtest/gtest.h>

#include "core/TestObjects.h"
#include "core/XDataUnknown.h"
#include "styles/CLineStyle.h"
#include "styles/ObjectProperty.h"
#include "styles/StylePropertyKinds.h"

using namespace ywx;

namespace {

// An object with styles that fills a text style with a face name and answers nothing else.
class COpStyledObject final : public CObj, public XProped {
public:
    bool GetObjectStyle(uint8_t flag, XProperty& property) override
    {
        lastFlag = flag;
        CTextStyle* text = RecordOf<CTextStyle>(property);
        if (!text) {
            property.SetMask(0);
            return false;
        }
        text->mask &= CTextStyle::kMaskFaceName;
        text->SetFaceName(QStringLiteral("Arial"));
        return true;
    }
    void EnumProperties(uint8_t, XPropVisitor*, IXPropSelector*, XPropFilter*) override {}
    int32_t GetPropIds(const int32_t** kinds) override
    {
        *kinds = nullptr;
        return 0;
    }
    int lastFlag = -1;
};

// Restores the text style kind's creator when a test has put another in its place.
class COpCreatorSwap {
public:
    explicit COpCreatorSwap(PropertyCreator creator)
        : m_old(ReplacePropertyCreator(kPropTextStyle, creator))
    {
    }
    ~COpCreatorSwap() { ReplacePropertyCreator(kPropTextStyle, m_old); }
    COpCreatorSwap(const COpCreatorSwap&) = delete;
    COpCreatorSwap& operator=(const COpCreatorSwap&) = delete;

private:
    PropertyCreator m_old;
};

XProperty* MakeNoProperty()
{
    return nullptr;
}

}  // namespace

TEST(ObjectPropertyTest, ReadsThroughThePropertyInterfaceOrClearsTheMask)
{
    XPtr<COpStyledObject> styled(new COpStyledObject);
    XPropAuto<CTextStyleProperty> text(CTextStyle::kAllFieldsMask);
    ASSERT_TRUE(GetObjectProperty(styled.Get(), &text));
    EXPECT_EQ(styled->lastFlag, 0);
    EXPECT_EQ(text.mask, static_cast<uint32_t>(CTextStyle::kMaskFaceName));
    EXPECT_EQ(text.FaceName(), QStringLiteral("Arial"));

    // An object without styles: the fields the caller asked for are gone, not left as answers.
    XPtr<XObj> plain(new qvtest::CCounted);
    XPropAuto<CTextStyleProperty> untouched(CTextStyle::kAllFieldsMask);
    EXPECT_FALSE(GetObjectProperty(plain.Get(), &untouched));
    EXPECT_EQ(untouched.mask, 0u);
    EXPECT_FALSE(GetObjectProperty(nullptr, &untouched));
    EXPECT_FALSE(GetObjectProperty(plain.Get(), nullptr));
    EXPECT_FALSE(GetObjectProperty(styled.Get(), nullptr));
}

TEST(ObjectPropertyTest, TextStylePropertyIsMadeByItsKindOrNotAtAll)
{
    RegisterStylePropertyKinds();
    XPtr<CTextStyleProperty> made;
    ASSERT_TRUE(CreateTextStyleProperty(made));
    EXPECT_EQ(made->GetPropId(), kPropTextStyle);
    EXPECT_EQ(made->GetMask(), 0u);

    {
        // A creator over another record class makes no text style.
        COpCreatorSwap swap(&detail::CreatePropertyOf<CPropT<CLineStyle, kPropTextStyle>>);
        EXPECT_FALSE(CreateTextStyleProperty(made));
        EXPECT_FALSE(made);
    }
    {
        COpCreatorSwap swap(&MakeNoProperty);
        made = XPtr<CTextStyleProperty>(new CTextStyleProperty);
        EXPECT_FALSE(CreateTextStyleProperty(made));
        EXPECT_FALSE(made);
    }
    EXPECT_TRUE(CreateTextStyleProperty(made));
}

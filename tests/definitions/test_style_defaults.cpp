/*
 * Checks the default values that ApplyStyleDefaults writes into style properties, kind by kind,
 * and the table of initialisers behind it. A fake project supplies what the defaults take from
 * outside: a picture, table entries, box layouts and a locale, each of which a test can take away.
 * A property is made with CreateProperty, filled by the defaults, and then read as the record it
 * holds. Next to the values, the tests watch two masks: the one saying which fields are held, and
 * the marked one, which the defaults must leave alone. The initialisers are shared by the whole
 * process, so the fixture registers them anew after each test.
 */
#include <gtest/gtest.h>

#include <QString>
#include <limits>
#include <utility>
#include <vector>

#include "core/LocaleInfoStub.h"
#include "core/ModelStartup.h"
#include "core/XStyleDefaultsSource.h"
#include "definitions/StyleDefaultsRegistry.h"
#include "styles/CAmountStyle.h"
#include "styles/CBoxStyle.h"
#include "styles/CChartStyle.h"
#include "styles/CDrawingTableItemStyle.h"
#include "styles/CIncrementStyle.h"
#include "styles/CIndexItemStyle.h"
#include "styles/CIndexStyle.h"
#include "styles/CL5PosStyle.h"
#include "styles/CL6BoxLayoutStyle.h"
#include "styles/CL6ItemStyle.h"
#include "styles/CL6PosStyle.h"
#include "styles/CLSItemStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CMoneyStyle.h"
#include "styles/CPictureStyle.h"
#include "styles/CPosLayout.h"
#include "styles/CProfileItemStyle.h"
#include "styles/CProfileStyle.h"
#include "styles/CProjectStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/CReportStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CSubChartStyle.h"
#include "styles/CTextStyle.h"
#include "styles/CTrackingStyle.h"
#include "styles/EXProperty.h"
#include "styles/FakeBoxLayout.h"
#include "styles/IL6BoxLayout.h"
#include "styles/ILSBoxLayout.h"
#include "styles/XPropT.h"
#include "styles/XProperty.h"
#include "util/XLocaleInfo.h"

using namespace ywx;

namespace {

// Needs no behaviour, since the tests only ask whether this very object arrived in a field.
class CFakePicture final : public CObj {};

// A locale that knows one item, the measuring system, and answers it with the text given at
// construction.
class CFakeLocale final : public CObj, public qvtest::CLocaleInfoStub {
public:
    explicit CFakeLocale(QString measure) : m_measure(std::move(measure)) {}
    bool GetLocaleString(QString& out, int item) override
    {
        // Any other item comes back empty and the call answers false. An empty measure does the
        // same, so the case "" stands for a locale that cannot tell.
        out = item == kLocaleIMeasure ? m_measure : QString();
        return !out.isEmpty();
    }

private:
    QString m_measure;
};

// Compared by identity only, like the fake picture.
class CFakeLegacyLayout final : public CObj, public ywxls::ILSBoxLayout {};

class CFakeLayout final : public CObj, public qvtest::CFakeLayoutOps {
public:
    // Equal only to itself, so two layouts made one after the other never pass for the same.
    bool IsEqual(ywxl6::ILSInfo* other) override { return other == this; }
};

// The project as the defaults see it. Its table entries write recognisable values, and also
// disturb the masks the way a cached value may.
class CFakeProject final : public CObj, public XStyleDefaultsSource {
public:
    XPtr<XObj> GetDefaultPicture() override { return m_picture; }

    bool FillFromDefaultTable(EValueTable table, XProperty* property) override
    {
        // Noted before the check for tables, so a request that fails is recorded as well.
        m_tablesAsked.push_back(table);
        if (!m_hasTables) {
            return false;
        }
        // Both masks are spoilt on purpose. Defaults that set their mask before this call, or do
        // not restore the marked mask after it, fail the mask checks.
        property->SetMask(1);
        property->OrFieldMask(std::numeric_limits<uint32_t>::max());
        // The record type decides which field gets a recognisable value; a record of any other
        // type has its masks disturbed and nothing more.
        if (auto* sub = dynamic_cast<CSubChartStyle*>(property)) {
            sub->paperSize = CSubChartStyle::kPaperA4;
        } else if (auto* amount = dynamic_cast<CAmountStyle*>(property)) {
            amount->numDigits = kAmountDigits;
        } else if (auto* money = dynamic_cast<CMoneyStyle*>(property)) {
            money->numDigits = kMoneyDigits;
        }
        return true;
    }

    XPtr<ywxls::ILSBoxLayout> GetDefaultLegacyBoxLayout() override { return m_legacyLayout; }

    XPtr<ywxl6::ILSBoxLayout> MakeDefaultPositionLayout() override
    {
        // Without tables there is no layout either, which lets one switch cover both ways a
        // table-made kind can go without.
        if (!m_hasTables) {
            return nullptr;
        }
        // Counted so that a test can tell a layout made for each position from one that is shared.
        ++m_layoutsMade;
        return XPtr<ywxl6::ILSBoxLayout>(new CFakeLayout());
    }

    // Null unless a test installs a locale, so by default the project behaves like a host that
    // offers none.
    XLocaleInfo* GetLocaleInfo() override { return m_locale.Get(); }

    // The two digit counts differ, so an amount filled from the money entry, or the reverse, would
    // be noticed.
    static constexpr int16_t kAmountDigits = 3;
    static constexpr int16_t kMoneyDigits = 2;

    XPtr<XObj> m_picture{new CFakePicture()};
    XPtr<ywxls::ILSBoxLayout> m_legacyLayout{new CFakeLegacyLayout()};
    XPtr<XLocaleInfo> m_locale;
    bool m_hasTables = true;
    int m_layoutsMade = 0;
    // In the order of asking, which lets a test check both the tables and their sequence.
    std::vector<EValueTable> m_tablesAsked;
};

XPtr<XProperty> NewProperty(int kind)
{
    XPtr<XProperty> property;
    // EXPECT and not ASSERT, because the function returns a value; the kind in the message tells
    // which round of a loop failed.
    EXPECT_TRUE(CreateProperty(&property, kind)) << "kind " << kind;
    return property;
}

// Gives the record inside a property by reference, so that a test can also preset fields. The
// property must outlive the reference: it is kept in a variable wherever the record is used for
// longer than one expression.
template <class R>
R& RecordOf(const XPtr<XProperty>& property)
{
    auto* record = dynamic_cast<R*>(property.Get());
    EXPECT_NE(nullptr, record);
    return *record;
}

class StyleDefaultsTest : public ::testing::Test {
protected:
    // StartModel registers the defaults and so has to come before any property is filled. It runs
    // anew for each test here, and each test gets a fresh fake project.
    void SetUp() override
    {
        StartModel();
        m_project = XPtr<CFakeProject>(new CFakeProject());
    }
    // A test may have replaced an initialiser.
    void TearDown() override { RegisterStyleDefaults(); }

    // Fills a new property from the fake project as it stands at the moment, so a test changes the
    // project first and calls this afterwards.
    XPtr<XProperty> Defaulted(int kind)
    {
        XPtr<XProperty> property = NewProperty(kind);
        EXPECT_TRUE(ApplyStyleDefaults(property.Get(), m_project.Get())) << "kind " << kind;
        return property;
    }

    XPtr<CFakeProject> m_project;
};

// The kinds whose defaults replace the property's mask; all others add their bits to it.
bool ReplacesMask(int kind)
{
    switch (kind) {
        case kPropSubChartStyle:
        case kPropAmountFormat:
        case kPropMoneyFormat:
        case kPropL5PositionStyle:
        case kPropIncrementStyle:
        case kPropStagingAreaItemStyle:
            return true;
        default:
            // A whole range of kinds replaces the mask, from the constant style to the L6 position
            // style, both ends included; the order of the kind constants matters here.
            return kind >= kPropConstantStyle && kind <= kPropL6PositionStyle;
    }
}

TEST_F(StyleDefaultsTest, EveryKindButTheTrackingSettingsHasDefaults)
{
    int count = 0;
    for (int kind = 0; kind < kPropertyKindTableSize; ++kind) {
        count += HasStyleDefaults(kind) ? 1 : 0;
    }
    // The tracking kind is not among the 61. A kind added to or dropped from the registration
    // changes this number.
    EXPECT_EQ(61, count);
    EXPECT_FALSE(HasStyleDefaults(kPropNoKind));
    EXPECT_FALSE(HasStyleDefaults(kPropTrackingStyle));
}

TEST_F(StyleDefaultsTest, KindsWithoutDefaultsAreLeftUnchanged)
{
    XPtr<XProperty> tracking = NewProperty(kPropTrackingStyle);
    tracking->SetMask(CTrackingStyle::kMaskTrackingOn);
    EXPECT_FALSE(ApplyStyleDefaults(tracking.Get(), m_project.Get()));
    // The refusal must also leave the mask as it was, unlike the failing table kinds, which clear
    // theirs.
    EXPECT_EQ(CTrackingStyle::kMaskTrackingOn, tracking->GetMask());
    // A null property is refused, not followed.
    EXPECT_FALSE(ApplyStyleDefaults(nullptr, m_project.Get()));
}

// A record used under a kind it does not belong to gets nothing.
TEST_F(StyleDefaultsTest, PropertyOfAnotherRecordIsRefused)
{
    // A box record that claims the kind of a line style. The kind finds the line's initialiser,
    // which must notice that the record is not its own and write nothing.
    XPtr<XProperty> odd(new CPropT<CBoxStyle, kPropLineStyle>());
    odd->SetMask(CBoxStyle::kMaskShape);
    EXPECT_FALSE(ApplyStyleDefaults(odd.Get(), m_project.Get()));
    EXPECT_EQ(CBoxStyle::kMaskShape, odd->GetMask());
}

TEST_F(StyleDefaultsTest, EnteringAKindAgainReplacesItsInitialiser)
{
    // Being static, the counter can be used by the lambda without a capture. It is set to zero
    // again because a static keeps its value if the test is run repeatedly.
    static int calls = 0;
    calls = 0;
    const StyleDefaultsInitialiser counting = [](XStyleDefaultsSource*, XProperty&) {
        ++calls;
        return true;
    };
    EXPECT_TRUE(EnterStyleDefaults(kPropNameFormat, counting));
    XPtr<XProperty> name = NewProperty(kPropNameFormat);
    // A null project is passed on, since neither this initialiser nor the standard one for the
    // kind needs a project to succeed.
    EXPECT_TRUE(ApplyStyleDefaults(name.Get(), nullptr));
    EXPECT_EQ(1, calls);
    // The replacement sets no fields, so an empty mask shows that the standard initialiser did not
    // run as well.
    EXPECT_EQ(0u, name->GetMask());

    EXPECT_FALSE(EnterStyleDefaults(kPropNoKind, counting));
    // One past the staging area kind is out of range and must be refused, as is a null
    // initialiser, which must not wipe the entry already there.
    EXPECT_FALSE(EnterStyleDefaults(kPropStagingAreaItemStyle + 1, counting));
    EXPECT_FALSE(EnterStyleDefaults(kPropNameFormat, nullptr));
    EXPECT_FALSE(HasStyleDefaults(kPropNoKind));

    // Registering again puts the standard initialiser back over the counting one: the count stays
    // at 1 and the mask is no longer empty.
    RegisterStyleDefaults();
    EXPECT_TRUE(ApplyStyleDefaults(name.Get(), nullptr));
    EXPECT_EQ(1, calls);
    EXPECT_NE(0u, name->GetMask());
}

// Over every kind: a bit the property had stays unless the kind replaces the mask, the new
// bits are set, and the marked mask is not touched.
TEST_F(StyleDefaultsTest, DefaultsAddToTheMaskOrReplaceIt)
{
    // The top bit stands for a field the property held before. It is left out of the check for new
    // bits below, so that it cannot pass for one of them.
    constexpr uint32_t kForeignBit = 0x80000000u;
    constexpr uint32_t kMarked = 0x1;
    for (int kind = 0; kind < kPropertyKindTableSize; ++kind) {
        if (!HasStyleDefaults(kind)) {
            continue;
        }
        SCOPED_TRACE(kind);
        XPtr<XProperty> property = NewProperty(kind);
        property->SetMask(kForeignBit);
        // Clearing everything first makes kMarked the exact marked mask, so any bit gained or lost
        // shows up at the end.
        property->ClearFieldMask(~0u);
        property->OrFieldMask(kMarked);
        ASSERT_TRUE(ApplyStyleDefaults(property.Get(), m_project.Get()));
        // The bit survives exactly for the kinds that add: a start of 0x80000000 with new bits
        // 0x3F ends as 0x8000003F when adding and as 0x3F when replacing.
        EXPECT_EQ(!ReplacesMask(kind), (property->GetMask() & kForeignBit) != 0);
        EXPECT_NE(0u, property->GetMask() & ~kForeignBit);
        // The fake tables mark all fields while filling, so for the kinds made from them this
        // holds only if the marked mask is restored.
        EXPECT_EQ(kMarked, property->GetMarkedMask());
    }
}

TEST_F(StyleDefaultsTest, TextKindsTakeTheHouseFont)
{
    for (int kind : {kPropTextStyle, kPropTextStyle2, kPropReportTextStyle1, kPropReportTextStyle2,
                     kPropReportTextStyle3, kPropReportTextStyle4}) {
        SCOPED_TRACE(kind);
        XPtr<XProperty> property = Defaulted(kind);
        const auto& text = RecordOf<CTextStyle>(property);
        EXPECT_EQ(QStringLiteral("Calibri"), text.FaceName());
        // In a logical font a negative height means the height of the characters and not of the
        // whole cell, so the sign matters.
        EXPECT_EQ(-12, text.logFont.lfHeight);
        EXPECT_EQ(kFontWeightNormal, text.logFont.lfWeight);
        EXPECT_EQ(0, text.logFont.lfItalic);
        EXPECT_EQ(0, text.logFont.lfUnderline);
        EXPECT_EQ(0x282828u, text.color);
        EXPECT_EQ(6, text.align);
        EXPECT_EQ(0, text.wordWrap);
        EXPECT_EQ(CTextStyle::kAllFieldsMask, property->GetMask());
        // A member without a field keeps the record's value.
        EXPECT_EQ(kOutPrecisionTrueTypeOnly, text.logFont.lfOutPrecision);
    }
}

TEST_F(StyleDefaultsTest, ShadowsAreNoneWithFourPointOffsets)
{
    for (int kind :
         {kPropBoxShadow, kPropLineShadow, kPropTextShadow, kPropPictureShadow, kPropTextShadow2}) {
        SCOPED_TRACE(kind);
        XPtr<XProperty> property = Defaulted(kind);
        const auto& shadow = RecordOf<CShadowStyle>(property);
        EXPECT_EQ(CShadowStyle::kShadowNone, shadow.style);
        // 1/18 is 4/72, which is four points when lengths are counted in inches of 72 points.
        EXPECT_DOUBLE_EQ(1.0 / 18, shadow.offsetX);
        EXPECT_DOUBLE_EQ(1.0 / 18, shadow.offsetY);
        EXPECT_EQ(0, shadow.direction);
        EXPECT_EQ(0u, shadow.shadowColor);
        EXPECT_EQ(0xFFFFFFu, shadow.hiliteColor);
        // 0x3F has six bits, matching the six fields checked above.
        EXPECT_EQ(0x3Fu, property->GetMask());
    }
}

TEST_F(StyleDefaultsTest, BoxIsAWhiteRectangleWithTheGenericFrame)
{
    XPtr<XProperty> property = Defaulted(kPropBoxStyle);
    const auto& box = RecordOf<CBoxStyle>(property);
    EXPECT_EQ(CBoxStyle::kShapeRect, box.shape);
    EXPECT_EQ(CBackgroundValue::kSimpleColor, box.background.kind);
    EXPECT_EQ(0xFFFFFFu, box.background.color);
    // The picture is set although the background kind is a simple colour, so it is there when the
    // kind changes.
    EXPECT_EQ(m_project->m_picture.Get(), box.background.picture.Get());
    EXPECT_EQ(CBoxStyle::kFrameSingle, box.frameStyle);
    EXPECT_EQ(0x666666u, box.lineColor);
    EXPECT_EQ(kPenSolid, box.lineStyle);
    EXPECT_EQ(0, box.pixelFrame);
    EXPECT_EQ(CBoxStyle::kAllFieldsMask, property->GetMask());
}

TEST_F(StyleDefaultsTest, IncrementCountsFromZeroInSteps)
{
    XPtr<XProperty> property = NewProperty(kPropIncrementStyle);
    auto& increment = RecordOf<CIncrementStyle>(property);
    // A flag set beforehand has to be gone afterwards, which shows that the defaults overwrite the
    // field and do not merge into it.
    increment.incrementFlags = CIncrementStyle::kFlagFirstOption;
    ASSERT_TRUE(ApplyStyleDefaults(property.Get(), nullptr));
    EXPECT_EQ(0x1Fu, property->GetMask());
    EXPECT_EQ(0u, increment.incrementFlags);
    EXPECT_EQ(0, increment.incrementStart);
    EXPECT_EQ(1, increment.incrementStep);
    // The largest 32-bit signed number, so in practice counting has no limit by default.
    EXPECT_EQ(0x7FFFFFFF, increment.incrementLimit);
}

// The locale's measuring system picks the paper: "0", metric, gives A4, and anything else,
// including no answer, gives Letter.
TEST_F(StyleDefaultsTest, ReportPaperFollowsTheLocale)
{
    struct Case {
        const char* measure;  // null: the host offers no locale
        int32_t paper;
    };
    // " 0 " must count as "0", so the text is read with blanks around it allowed. The last two
    // cases differ in where the answer is lost: one locale gives an empty text, the other project
    // has no locale.
    for (const Case& c :
         {Case{"0", CReportStyle::kPaperA4}, Case{" 0 ", CReportStyle::kPaperA4},
          Case{"1", CReportStyle::kPaperLetter}, Case{"", CReportStyle::kPaperLetter},
          Case{nullptr, CReportStyle::kPaperLetter}}) {
        SCOPED_TRACE(c.measure ? c.measure : "no locale");
        m_project->m_locale =
            c.measure ? XPtr<XLocaleInfo>(new CFakeLocale(QString::fromLatin1(c.measure)))
                      : nullptr;
        XPtr<XProperty> property = Defaulted(kPropReportStyle);
        EXPECT_EQ(c.paper, RecordOf<CReportStyle>(property).paperKind);
    }

    // Without a project there is nobody to ask for a locale, yet the defaults still succeed and
    // settle on Letter.
    XPtr<XProperty> orphan = NewProperty(kPropReportStyle);
    ASSERT_TRUE(ApplyStyleDefaults(orphan.Get(), nullptr));
    EXPECT_EQ(CReportStyle::kPaperLetter, RecordOf<CReportStyle>(orphan).paperKind);
}

TEST_F(StyleDefaultsTest, ReportLayoutDefaults)
{
    XPtr<XProperty> property = Defaulted(kPropReportStyle);
    const auto& report = RecordOf<CReportStyle>(property);
    EXPECT_EQ(0x3FFu, property->GetMask());
    EXPECT_EQ(1, report.expand);
    EXPECT_EQ(0, report.percentage);
    EXPECT_EQ(1, report.landscape);
    EXPECT_EQ(1, report.showgrid);
    // The odd rows' background draws nothing, while the even rows' one is checked for the picture,
    // which is set regardless of the kind.
    EXPECT_EQ(CBackgroundValue::kNone, report.backgroung_odd.kind);
    EXPECT_EQ(m_project->m_picture.Get(), report.backgroung_even.picture.Get());
    EXPECT_EQ(2, report.lolevel[0]);
    EXPECT_EQ(1, report.lolevel[1]);
    EXPECT_EQ(2, report.hilevel[0]);
    EXPECT_EQ(1, report.hilevel[1]);
}

// The project's default picture reaches every background and picture field that takes it;
// a project without one leaves them empty.
TEST_F(StyleDefaultsTest, DefaultPictureReachesItsFields)
{
    using Picture = XObj* (*)(const XPtr<XProperty>&);
    // Pairs a kind with the way to its picture. The lambdas capture nothing, so they convert to
    // plain function pointers; a kind may appear twice when it has two such fields.
    struct Case {
        int kind;
        Picture picture;
    };
    const Case cases[] = {
        {kPropBoxStyle,
         [](const XPtr<XProperty>& p) { return RecordOf<CBoxStyle>(p).background.picture.Get(); }},
        {kPropImageStyle,
         [](const XPtr<XProperty>& p) {
             return RecordOf<CQvImageStyle>(p).background.picture.Get();
         }},
        {kPropLSItemStyle,
         [](const XPtr<XProperty>& p) { return RecordOf<CLSItemStyle>(p).itemValue.GetObject(); }},
        {kPropProfileItemStyle,
         [](const XPtr<XProperty>& p) {
             return RecordOf<CProfileItemStyle>(p).secondBackground.picture.Get();
         }},
        {kPropProfileItemStyle,
         [](const XPtr<XProperty>& p) {
             return RecordOf<CProfileItemStyle>(p).firstImageStyle->background.picture.Get();
         }},
        {kPropReportStyle,
         [](const XPtr<XProperty>& p) {
             return RecordOf<CReportStyle>(p).backgroung_odd.picture.Get();
         }},
        {kPropIndexItemStyle,
         [](const XPtr<XProperty>& p) {
             return RecordOf<CIndexItemStyle>(p).itemBackground2.picture.Get();
         }},
        {kPropIndexStyle,
         [](const XPtr<XProperty>& p) {
             return RecordOf<CIndexStyle>(p).rowBackground2.picture.Get();
         }},
        {kPropL6ItemStyle,
         [](const XPtr<XProperty>& p) { return RecordOf<CL6ItemStyle>(p).itemFormat.Get(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The property is a temporary that goes at the end of the statement. The project still
        // holds the picture, so what is compared is the address of a living object.
        EXPECT_EQ(m_project->m_picture.Root(), c.picture(Defaulted(c.kind)));
    }
    // The project now answers null, and the same fields must come out empty without the filling
    // itself failing.
    m_project->m_picture = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(nullptr, c.picture(Defaulted(c.kind)));
    }
}

TEST_F(StyleDefaultsTest, WholeRecordsComeFromTheProjectTables)
{
    XPtr<XProperty> sub = Defaulted(kPropSubChartStyle);
    // The fake entry left only bit 1 in the mask, so a full mask shows that the defaults set their
    // own after the table was read.
    EXPECT_EQ(CSubChartStyle::kAllFieldsMask, sub->GetMask());
    EXPECT_EQ(CSubChartStyle::kPaperA4, RecordOf<CSubChartStyle>(sub).paperSize);

    XPtr<XProperty> amount = Defaulted(kPropAmountFormat);
    EXPECT_EQ(CAmountStyle::kAllFieldsMask, amount->GetMask());
    EXPECT_EQ(CFakeProject::kAmountDigits, RecordOf<CAmountStyle>(amount).numDigits);

    XPtr<XProperty> money = Defaulted(kPropMoneyFormat);
    EXPECT_EQ(CMoneyStyle::kAllFieldsMask, money->GetMask());
    EXPECT_EQ(CFakeProject::kMoneyDigits, RecordOf<CMoneyStyle>(money).numDigits);

    // The sub-chart style takes the box layout table, the other two a table each. The list is
    // compared before the L5 position is filled, which gets its layout through another call.
    const std::vector<XStyleDefaultsSource::EValueTable> asked = {
        XStyleDefaultsSource::kTableBoxLayout, XStyleDefaultsSource::kTableAmountFormat,
        XStyleDefaultsSource::kTableMoneyFormat};
    EXPECT_EQ(asked, m_project->m_tablesAsked);

    XPtr<XProperty> legacy = Defaulted(kPropL5PositionStyle);
    EXPECT_EQ(CL5PosStyle::kMaskBoxLayout, legacy->GetMask());
    // The project's own layout object is handed over here, not a copy, unlike the L6 positions,
    // which get a new one each.
    EXPECT_EQ(m_project->m_legacyLayout.Root(), RecordOf<CL5PosStyle>(legacy).boxLayout.Root());
}

TEST_F(StyleDefaultsTest, EachNewPositionGetsALayoutOfItsOwn)
{
    XPtr<XProperty> first = Defaulted(kPropL6PositionStyle);
    XPtr<XProperty> second = Defaulted(kPropL6PositionStyle);
    EXPECT_EQ(2, m_project->m_layoutsMade);
    EXPECT_EQ(CL6PosStyle::kAllFieldsMask, first->GetMask());
    const auto& position = RecordOf<CL6PosStyle>(first);
    ASSERT_TRUE(position.boxLayout);
    // The layout is there without being flagged as the position's own, although it was made for
    // this position.
    EXPECT_FALSE(position.ownBoxLayout);
    // Both properties are still held, so the second layout cannot have been given the address of a
    // freed first one.
    EXPECT_NE(position.boxLayout.Get(), RecordOf<CL6PosStyle>(second).boxLayout.Get());
}

// Without the tables (or without a project) the kinds made from them hold no field at all.
TEST_F(StyleDefaultsTest, MissingTableEntriesLeaveNoFields)
{
    m_project->m_hasTables = false;
    m_project->m_legacyLayout = nullptr;
    // The casts give both entries one type, which the loop's list needs; the second round runs
    // with no project at all.
    for (XStyleDefaultsSource* project : {static_cast<XStyleDefaultsSource*>(m_project.Get()),
                                          static_cast<XStyleDefaultsSource*>(nullptr)}) {
        for (int kind : {kPropSubChartStyle, kPropAmountFormat, kPropMoneyFormat,
                         kPropL5PositionStyle, kPropL6PositionStyle}) {
            SCOPED_TRACE(kind);
            XPtr<XProperty> property = NewProperty(kind);
            // Starting from a full mask makes the 0 below mean that the bits were cleared, not
            // that they were never set.
            property->SetMask(property->GetAllFieldsMask());
            // False together with an empty mask: the caller learns of the failure, and the
            // property claims no field it has no value for.
            EXPECT_FALSE(ApplyStyleDefaults(property.Get(), project));
            EXPECT_EQ(0u, property->GetMask());
        }
    }
}

TEST_F(StyleDefaultsTest, ProfileLineGetsNewDefaultedParts)
{
    XPtr<XProperty> property = NewProperty(kPropProfileItemStyle);
    auto& item = RecordOf<CProfileItemStyle>(property);
    // Keeps the old image style alive, so that a new one cannot land at the same address and look
    // unchanged in the comparison below.
    const XPtr<CProfileItemStyle::CImageStyleProp> oldImage = item.firstImageStyle;
    ASSERT_TRUE(ApplyStyleDefaults(property.Get(), m_project.Get()));
    EXPECT_EQ(CProfileItemStyle::kAllFieldsMask, property->GetMask());
    EXPECT_NE(oldImage.Get(), item.firstImageStyle.Get());
    // The parts are properties with masks of their own, so each must be fully defaulted besides
    // the line that holds them.
    for (const auto* image : {item.firstImageStyle.Get(), item.secondImageStyle.Get()}) {
        EXPECT_EQ(CQvImageStyle::kAllFieldsMask, image->GetMask());
        EXPECT_EQ(30, image->align);
    }
    for (const auto* shadow : {item.firstShadow.Get(), item.secondShadow.Get()}) {
        EXPECT_EQ(CShadowStyle::kAllFieldsMask, shadow->GetMask());
        EXPECT_DOUBLE_EQ(1.0 / 18, shadow->offsetX);
    }
    EXPECT_EQ(CBackgroundValue::kNone, item.firstBackground.kind);
    // No kind and no colour: the first background starts as nothing at all, not as a white fill.
    EXPECT_EQ(kNoColor, item.firstBackground.color);
}

TEST_F(StyleDefaultsTest, ProfileFollowsTheSelectionWithoutAKind)
{
    XPtr<XProperty> property = NewProperty(kPropProfileStyle);
    auto& profile = RecordOf<CProfileStyle>(property);
    // Options and set are filled beforehand with values the defaults do not use, so anything left
    // over would show up in the checks below.
    profile.profileOptions = CProfileStyle::kOptionHidden | CProfileStyle::kOption40;
    profile.profileSet = {3, 4};
    ASSERT_TRUE(ApplyStyleDefaults(property.Get(), m_project.Get()));
    // 0x71F is bits 0 to 4 and 8 to 10. Bits 5 to 7 stay clear, so this kind does not claim a run
    // of fields without a gap.
    EXPECT_EQ(0x71Fu, property->GetMask());
    EXPECT_EQ(CProfileStyle::kOption1 | CProfileStyle::kOptionFollowSelection,
              profile.profileOptions);
    EXPECT_EQ(0, profile.profileKind);
    EXPECT_EQ(-1, profile.profileValue);
    EXPECT_TRUE(profile.profileSet.empty());
}

TEST_F(StyleDefaultsTest, LineAndLayoutKinds)
{
    XPtr<XProperty> line = Defaulted(kPropLineStyle);
    const auto& solid = RecordOf<CLineStyle>(line);
    EXPECT_EQ(kPenSolid, solid.style);
    // 1/72 is one point where lengths are in inches, on the same scale as the 4/72 of the shadow
    // offsets.
    EXPECT_DOUBLE_EQ(1.0 / 72, solid.width);
    EXPECT_EQ(2, solid.lineMode);
    EXPECT_EQ(CLineStyle::kAllFieldsMask, line->GetMask());

    // The two item line kinds share their defaults except for the direction, 3 for one and 5 for
    // the other.
    for (auto [kind, direction] :
         {std::pair{kPropItemLineStyle1, 3}, std::pair{kPropItemLineStyle2, 5}}) {
        XPtr<XProperty> property = Defaulted(kind);
        const auto& item = RecordOf<CLineStyle>(property);
        EXPECT_EQ(kPenNone, item.style);
        EXPECT_EQ(direction, item.direction);
        EXPECT_EQ(kNoColor, item.color);
        EXPECT_EQ(0x3Fu, property->GetMask());
    }

    XPtr<XProperty> position = Defaulted(kPropPositionLayout);
    const auto& layout = RecordOf<CPosLayout>(position);
    // 0x3E7FB is the low 18 bits without bits 2, 11 and 12, so the fields behind those three bits
    // are not claimed by the defaults.
    EXPECT_EQ(0x3E7FBu, position->GetMask());
    EXPECT_EQ(0x1800u, layout.layoutFlags);
    // 0.625 by 0.125 is 45/72 by 9/72. All these values are exact in binary or are computed the
    // same way, and EXPECT_DOUBLE_EQ allows for the last digits.
    EXPECT_DOUBLE_EQ(0.625, layout.boxSize.first);
    EXPECT_DOUBLE_EQ(0.125, layout.boxSize.second);

    XPtr<XProperty> grid = Defaulted(kPropL6BoxLayoutStyle);
    const auto& l6 = RecordOf<CL6BoxLayoutStyle>(grid);
    EXPECT_EQ(0xFFFu, grid->GetMask());
    EXPECT_DOUBLE_EQ(1.0 / 36, l6.bottomMargin);
    EXPECT_EQ(1, l6.rowCount);
    EXPECT_EQ(2, l6.columnSizing);
    // The widths start as an array of doubles and not as an empty value, so code that reads them
    // finds the type it expects.
    EXPECT_EQ(kVarDoubles, l6.columnWidths.Kind());
    EXPECT_EQ(CL6BoxLayoutStyle::kDefaultLayoutSetting1, l6.layoutSetting1);

    XPtr<XProperty> cell = Defaulted(kPropDrawingTableItemStyle);
    EXPECT_EQ(0x1Fu, cell->GetMask());
    EXPECT_EQ(CBackgroundValue::kNone, RecordOf<CDrawingTableItemStyle>(cell).background.kind);
}

TEST_F(StyleDefaultsTest, ProjectChartAndPictureKinds)
{
    XPtr<XProperty> settings = Defaulted(kPropProjectStyle);
    const auto& project = RecordOf<CProjectStyle>(settings);
    EXPECT_EQ(CProjectStyle::kAllFieldsMask, settings->GetMask());
    EXPECT_EQ(1, project.showSymbols);
    EXPECT_EQ(1, project.linkedFieldDef);
    EXPECT_EQ(1, project.showComments);
    EXPECT_EQ(0, project.showHiddenBoxes);
    EXPECT_EQ(-1, project.value8000);
    // These two fields must have the right kind of value from the start, bytes for one and text
    // for the other; their content is not checked.
    EXPECT_EQ(kVarBytes, project.text100000.Kind());
    EXPECT_EQ(kVarText, project.hiddenReports.Kind());

    XPtr<XProperty> chart = Defaulted(kPropChartStyle);
    const auto& record = RecordOf<CChartStyle>(chart);
    EXPECT_EQ(0x7FFu, chart->GetMask());
    EXPECT_EQ(5, record.chartValue2);
    EXPECT_EQ(-1, record.chartValue3);
    EXPECT_EQ(1, record.count1);
    EXPECT_DOUBLE_EQ(0.625, record.ratio);

    XPtr<XProperty> picture = Defaulted(kPropPictureStyle);
    const auto& place = RecordOf<CPictureStyle>(picture);
    EXPECT_EQ(0xFu, picture->GetMask());
    EXPECT_TRUE(place.NoAspectRatio());
    EXPECT_FALSE(place.AutoSize());
    EXPECT_EQ(30, place.Align());
    // 5/18 is 20/72, so the target size is 20 by 25 on the scale of 72 to the inch.
    EXPECT_DOUBLE_EQ(5.0 / 18, place.targetSize.first);
    EXPECT_DOUBLE_EQ(25.0 / 72, place.targetSize.second);
}

// Runs outside the fixture, so the call to StartModel in the test itself, and not one in SetUp, is
// what precedes the checks. It looks at an ordinary kind and at the staging area kind, the last
// one the range check elsewhere accepts.
TEST(StyleDefaultsStartupTest, StartModelRegistersTheDefaults)
{
    StartModel();
    EXPECT_TRUE(HasStyleDefaults(kPropTextStyle));
    EXPECT_TRUE(HasStyleDefaults(kPropStagingAreaItemStyle));
}

}  // namespace

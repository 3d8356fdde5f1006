/*
 * Pins down the tables and defaults behind the property kinds: display names, the ordered list of
 * kinds that each sort of object offers, and the values a new property starts with. The list
 * functions are called through Ask, which copies their results into vectors for comparison. The
 * defaults tests mostly create a property with NewProperty, let SetDefaultPropertyValues fill it
 * for its kind, sometimes with facts about a field, and then read the record behind it. Members
 * are often given other values first, so that one left untouched is noticed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/TestObjects.h"
#include "core/XPtr.h"
#include "styles/CBoxStyle.h"
#include "styles/CIndexItemStyle.h"
#include "styles/CProfileItemStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CSummaryItemStyle.h"
#include "styles/CTextStyle.h"
#include "styles/StyleDefaults.h"
#include "styles/StyleKindNames.h"
#include "styles/StylePropLists.h"
#include "styles/XPropT.h"
#include "util/StringTable.h"

using namespace ywx;
using qvtest::CCounted;

namespace {

// A count of zero or less, or a null array, gives an empty vector.
std::vector<int32_t> List(int count, const int32_t* ids)
{
    return count > 0 && ids ? std::vector<int32_t>(ids, ids + count) : std::vector<int32_t>{};
}

// Calls a list function with the out pointer first and the selector, if it takes one, after it.
// The pointer starts at a sentinel, so a function that returns 0 without setting it to null fails
// the check.
template <class F, class... A>
std::vector<int32_t> Ask(F f, A... selector)
{
    static const int32_t sentinel = 0;
    const int32_t* ids = &sentinel;  // must be overwritten
    const int count = f(&ids, selector...);
    if (count == 0) {
        EXPECT_EQ(nullptr, ids);
    }
    return List(count, ids);
}

// Uses EXPECT because ASSERT needs a function that returns void; after a failure the caller still
// gets a pointer back and has to cope with it.
XPtr<XProperty> NewProperty(int kind)
{
    XPtr<XProperty> p;
    EXPECT_TRUE(CreateProperty(&p, kind)) << kind;
    return p;
}

}  // namespace

TEST(StyleKindsTest, KindNames)
{
    // Kinds without a name, such as 6 and 28, and numbers outside the table, such as -1 and 1000,
    // give empty text.
    struct Case {
        int kind;
        const char* plural;
        const char* singular;
    } const cases[] = {
        {0, "Box (or Stationary) Styles", "Box (or Stationary) Style"},
        {1, "Box (or Stationary) Shadows", "Box (or Stationary) Shadow"},
        {2, "Line (or Connector) Styles", "Line (or Connector) Style"},
        {3, "Line (or Connector) Shadows", "Line (or Connector) Shadow"},
        {4, "Text Styles", "Text Style"},
        {5, "Text Shadows", "Text Shadow"},
        {16, "Branch Styles", "Branch Style"},
        {17, "Branch Spacings", "Branch Spacing"},
        {18, "Position Layouts", "Position Layout"},
        {55, "Picture Shadow", "Picture Shadow"},
        {6, "", ""},
        {28, "", ""},
        {40, "", ""},
        {62, "", ""},
        {-1, "", ""},
        {1000, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QString::fromUtf8(c.plural), GetStyleKindName(c.kind, true)) << c.kind;
        EXPECT_EQ(QString::fromUtf8(c.singular), GetStyleKindName(c.kind, false)) << c.kind;
    }
    // Order counts here. Kind 6 is in the list although its name above is empty.
    EXPECT_EQ((std::vector<int32_t>{16, 17, 18, 2, 3, 4, 5, 0, 1, 6, 55}), Ask(GetNamedPropIds));
}

TEST(StyleKindsTest, LevelGroupNames)
{
    // Levels such as 2 and 12 put their number into the text, 0 and -1 have names of their own,
    // and lower values are invalid.
    struct Case {
        int level;
        const char* name;
    } const cases[] = {
        {2, "Level2 Boxes"},    {3, "Level3 Boxes"},   {12, "Level12 Boxes"},    {-1, "Groups"},
        {0, "Assistant Boxes"}, {-2, "Invalid level"}, {-1000, "Invalid level"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QString::fromUtf8(c.name), GetLevelGroupName(c.level)) << c.level;
    }
    // The kept text is handed out again, not built anew.
    const QString first = GetLevelGroupName(7);
    const QString second = GetLevelGroupName(7);
    // Equal text would not be enough: isSharedWith is true when both strings use the same data
    // block, which shows that the second call built nothing.
    EXPECT_TRUE(first.isSharedWith(second));
}

TEST(StyleKindsTest, FieldTypeNames)
{
    // Flag bits count in the match: 0x20B03 is Percentage but 0xB03 is nothing, and 0x20A03 is
    // nothing although 0xA03 is Money. 0xD01 has a long name without a short one.
    struct Case {
        uint32_t word;
        const char* longName;
        const char* shortName;
    } const cases[] = {
        {0x101, "General", "Text"},
        {0x201, "Zip Code", "ZIP"},
        {0x301, "Zip Code +4", "ZIP4"},
        {0x401, "Phone Number", "PHN"},
        {0x501, "Social Security Number", "SSN"},
        {0x601, "Title", "Title"},
        {0x702, "Person's Name", "Name"},
        {0x806, "Date", "Date"},
        {0x904, "Number", "Amount"},
        {0xA03, "Money", "Money"},
        {0x20B03, "Percentage", "Percentage"},
        {0xB03, "", ""},  // percentage needs bit 0x20000
        {0xC05, "Picture", "Picture"},
        {0xD01, "E-mail", ""},
        {0, "", ""},
        {0x20A03, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QString::fromUtf8(c.longName), GetFieldTypeName(c.word, false)) << c.word;
        EXPECT_EQ(QString::fromUtf8(c.shortName), GetFieldTypeName(c.word, true)) << c.word;
    }
    EXPECT_EQ(QStringLiteral("Boxes"), LoadResString(7007));
    EXPECT_TRUE(LoadResString(-1).isEmpty());
    EXPECT_TRUE(IsPictureKind(0xC05));
    EXPECT_FALSE(IsPictureKind(0x501));
    EXPECT_TRUE(IsNumericTypeWord(0x20B03));
    EXPECT_TRUE(IsNumericTypeWord(0x904));
    EXPECT_FALSE(IsNumericTypeWord(0x806));
}

TEST(StyleKindsTest, PerObjectLists)
{
    using V = std::vector<int32_t>;
    // The order inside these lists is checked too, since the vectors compare element by element.
    const V project{23, 26, 14, 31, 30, 29, 39, 34, 28, 56, 35, 36, 37, 38, 43, 42, 57, 58};
    const V position{16, 17, 2, 3, 18, 51, 0, 1, 60};
    const V auxLine{33, 2, 3, 60};
    // The Ask calls run while the table is built, so their own check on the out pointer fails
    // without a row name. Selectors without a list, such as position 7 or field 14, must give an
    // empty vector. The field selector decides what follows the common 10 and 53: 1 adds 4 and 5,
    // while 12 adds 6 and 55.
    struct Case {
        const char* name;
        V actual;
        V expected;
    } const cases[] = {
        {"position 1", Ask(GetPositionPropIds, 1), position},
        {"position 5", Ask(GetPositionPropIds, 5), position},
        {"position any", Ask(GetPositionPropIds, 10), position},
        {"group", Ask(GetPositionPropIds, 6), {16, 17, 2, 3}},
        {"position 7", Ask(GetPositionPropIds, 7), {}},
        {"position 8", Ask(GetPositionPropIds, 8), {}},
        {"position 9", Ask(GetPositionPropIds, 9), {}},
        {"position 0", Ask(GetPositionPropIds, 0), {}},
        {"field -1", Ask(GetFieldDefPropIds, -1), project},
        {"field 1", Ask(GetFieldDefPropIds, 1), {10, 53, 4, 5}},
        {"field 13", Ask(GetFieldDefPropIds, 13), {10, 53, 4, 5}},
        {"field 7", Ask(GetFieldDefPropIds, 7), {10, 53, 15, 4, 5}},
        {"field 8", Ask(GetFieldDefPropIds, 8), {10, 53, 11, 4, 5}},
        {"field 9", Ask(GetFieldDefPropIds, 9), {10, 53, 12, 4, 5, 61}},
        {"field 11", Ask(GetFieldDefPropIds, 11), {10, 53, 13, 4, 5}},
        {"field 12", Ask(GetFieldDefPropIds, 12), {10, 53, 6, 55}},
        {"field 14", Ask(GetFieldDefPropIds, 14), {}},
        {"drawing 1", Ask(GetDrawingPropIds, 1), {9, 2, 3, 60}},
        {"drawing 2", Ask(GetDrawingPropIds, 2), {9, 0, 1}},
        {"drawing 8", Ask(GetDrawingPropIds, 8), {9, 0, 1, 4, 5}},
        {"drawing 5", Ask(GetDrawingPropIds, 5), {9, 0, 1, 4, 5, 11}},
        {"drawing 6", Ask(GetDrawingPropIds, 6), {9, 0, 1, 6, 55}},
        {"drawing -1", Ask(GetDrawingPropIds, -1), auxLine},
        {"drawing 9", Ask(GetDrawingPropIds, 9), {}},
        {"field value picture", Ask(GetFieldValPropIds, 5), {14, 6, 55}},
        {"field value text", Ask(GetFieldValPropIds, 1), {14, 4, 5}},
        {"sub-chart", Ask(GetSubChartPropIds, -1), {7, 16, 17, 2, 3, 0, 1}},
        {"title 6", Ask(GetSubChartPropIds, 6), {8, 4, 5}},
        {"title 7", Ask(GetSubChartPropIds, 7), {}},
        {"profile", Ask(GetProfilePropIds, -1), {30, 0, 4, 1}},
        {"profile picture", Ask(GetProfilePropIds, 5), {29, 28, 6, 55}},
        {"profile text", Ask(GetProfilePropIds, 3), {29, 28, 4, 5}},
        {"index picture", Ask(GetIndexItemPropIds, 5), {42, 28, 6, 55}},
        {"index text", Ask(GetIndexItemPropIds, 1), {42, 28, 4, 5}},
        {"table", Ask(GetTablePropIds, -1), {45, 2}},
        {"table cell 0", Ask(GetTablePropIds, 0), {46, 4, 5}},
        {"table cell 1", Ask(GetTablePropIds, 1), {46, 4, 5, 12}},
        {"table cell 2", Ask(GetTablePropIds, 2), {46, 4, 5}},
        {"legend", Ask(GetOtherPropIds, EStyleListOwner::kDrawingLegend), {}},
        {"legend item",
         Ask(GetOtherPropIds, EStyleListOwner::kDrawingLegendItem),
         {47, 4, 5, 0, 1}},
        {"report sort item", Ask(GetOtherPropIds, EStyleListOwner::kRepSortItem), {}},
        {"report", Ask(GetOtherPropIds, EStyleListOwner::kReport), {39, 35, 36, 37, 38, 28, 4}},
        {"item label", Ask(GetOtherPropIds, EStyleListOwner::kItemLabel), {5, 4, 22, 20, 21}},
        {"chart rules", Ask(GetOtherPropIds, EStyleListOwner::kChartRules), {25, 17}},
        {"chart", Ask(GetOtherPropIds, EStyleListOwner::kChart), {41, 52, 4}},
        {"summary item", Ask(GetOtherPropIds, EStyleListOwner::kSummaryItem), {58, 28, 4}},
        {"field types",
         Ask(GetFieldTypeSelectors),
         {-1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {"drawing kinds", Ask(GetDrawingKindSelectors), {-1, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, c.actual) << c.name;
    }
}

TEST(StyleKindsTest, DefaultsOfBoxShadowAndSummaryItem)
{
    XPtr<XProperty> box = NewProperty(kPropBoxStyle);
    // Unmarks all fields, so that the full marked mask below can come from the defaults alone.
    box->ClearFieldMask(~0u);
    ASSERT_TRUE(SetDefaultPropertyValues(box.Get(), kPropBoxStyle, nullptr));
    // A cast to a reference throws std::bad_cast if the kind has another record class, so a wrong
    // type fails the test instead of being read.
    const auto& b = dynamic_cast<CBoxStyle&>(*box);
    // The defaults set four bits of this mask, 0x3C, while all fields end up marked: the two masks
    // differ.
    EXPECT_EQ(0x3Cu, box->GetMask());
    EXPECT_EQ(CBoxStyle::kAllFieldsMask, box->GetMarkedMask());
    EXPECT_EQ(CBoxStyle::kFrameSingle, b.frameStyle);
    EXPECT_EQ(0x666666u, b.lineColor);
    EXPECT_EQ(0x12000u, b.lineStyle);
    EXPECT_EQ(0, b.pixelFrame);

    // Four kinds use the one shadow record and get the same defaults, with a style of none but
    // offsets and colours already filled in.
    for (const int kind : {kPropBoxShadow, kPropTextShadow, kPropPictureShadow, kPropTextShadow2}) {
        XPtr<XProperty> p = NewProperty(kind);
        ASSERT_TRUE(SetDefaultPropertyValues(p.Get(), kind, nullptr)) << kind;
        const auto& s = dynamic_cast<CShadowStyle&>(*p);
        EXPECT_EQ(0x3Fu, s.mask);
        EXPECT_EQ(CShadowStyle::kShadowNone, s.style);
        EXPECT_DOUBLE_EQ(1.0 / 18, s.offsetX);
        EXPECT_DOUBLE_EQ(1.0 / 18, s.offsetY);
        EXPECT_EQ(0u, s.shadowColor);
        EXPECT_EQ(0xFFFFFFu, s.hiliteColor);
    }

    XPtr<XProperty> item = NewProperty(kPropSummaryItemStyle);
    ASSERT_TRUE(SetDefaultPropertyValues(item.Get(), kPropSummaryItemStyle, nullptr));
    const auto& i = dynamic_cast<CSummaryItemStyle&>(*item);
    EXPECT_EQ(0xFu, i.mask);
    EXPECT_EQ(CBackgroundValue::kSimpleColor, i.background1.kind);
    EXPECT_EQ(0xEBEBEBu, i.background1.color);
    EXPECT_EQ(0xFFFFFFu, i.background2.color);
    EXPECT_EQ(kVarText, i.caption.Kind());
    EXPECT_TRUE(i.caption.Text().isEmpty());

    // Kinds without defaults only get their marked mask; a record of another class is refused.
    XPtr<XProperty> lineStyle = NewProperty(kPropLineStyle);
    lineStyle->ClearFieldMask(~0u);
    // False tells that the kind has no default values, yet the marked mask has been restored by
    // then.
    EXPECT_FALSE(SetDefaultPropertyValues(lineStyle.Get(), kPropLineStyle, nullptr));
    EXPECT_EQ(lineStyle->GetAllFieldsMask(), lineStyle->GetMarkedMask());
    EXPECT_EQ(0u, lineStyle->GetMask());
    XPtr<XProperty> line = NewProperty(kPropLineLabelStyle);
    line->ClearFieldMask(~0u);
    EXPECT_FALSE(SetDefaultPropertyValues(line.Get(), kPropLineLabelStyle, nullptr));
    EXPECT_EQ(0x3u, line->GetMarkedMask());
    EXPECT_EQ(0u, line->GetMask());
    // The record is a line label, so the defaults of a box, shadow or text style have no members
    // to go to and the call reports false; a null property does the same.
    EXPECT_FALSE(SetDefaultPropertyValues(line.Get(), kPropBoxStyle, nullptr));
    EXPECT_FALSE(SetDefaultPropertyValues(line.Get(), kPropBoxShadow, nullptr));
    EXPECT_FALSE(SetDefaultPropertyValues(line.Get(), kPropTextStyle, nullptr));
    EXPECT_FALSE(SetDefaultPropertyValues(nullptr, kPropBoxStyle, nullptr));
}

TEST(StyleKindsTest, TextDefaultsFollowTheField)
{
    // hasField decides whether a field is passed at all. Number types align right and links get
    // the link look, and a field can have both, as the number link does. kPropTextStyle2 ignores
    // the field: money with a link stays plain and left.
    struct Case {
        const char* name;
        int kind;
        bool hasField;
        uint32_t typeWord;
        bool link;
        bool linkLook;
        uint8_t align;
    } const cases[] = {
        {"no field", kPropTextStyle, false, 0, false, false, kTextAlignLeft},
        {"money", kPropTextStyle, true, 0xA03, false, false, kTextAlignRight},
        {"percentage", kPropTextStyle, true, 0x20B03, false, false, kTextAlignRight},
        {"number link", kPropTextStyle, true, 0x904, true, true, kTextAlignRight},
        {"text link", kPropTextStyle, true, 0x101, true, true, kTextAlignLeft},
        {"second style never", kPropTextStyle2, true, 0xA03, true, false, kTextAlignLeft},
    };
    for (const Case& c : cases) {
        XPtr<XProperty> p = NewProperty(c.kind);
        CFieldDefaultsInfo field;
        field.typeWord = c.typeWord;
        field.isLinkField = c.link;
        ASSERT_TRUE(SetDefaultPropertyValues(p.Get(), c.kind, c.hasField ? &field : nullptr))
            << c.name;
        const auto& t = dynamic_cast<CTextStyle&>(*p);
        EXPECT_EQ(0x3FFu, t.mask) << c.name;
        EXPECT_EQ(QStringLiteral("Arial"), t.FaceName()) << c.name;
        // A negative lfHeight is a character height in the LOGFONT convention, not a cell height.
        EXPECT_EQ(-9, t.logFont.lfHeight) << c.name;
        EXPECT_EQ(400, t.logFont.lfWeight) << c.name;
        EXPECT_EQ(0, t.logFont.lfOutPrecision) << c.name;  // the whole description cleared
        EXPECT_EQ(c.linkLook ? 1 : 0, t.logFont.lfItalic) << c.name;
        EXPECT_EQ(c.linkLook ? 1 : 0, t.logFont.lfUnderline) << c.name;
        // COLORREF is laid out as 0x00BBGGRR, so 0xFF0000 is blue.
        EXPECT_EQ(c.linkLook ? 0xFF0000u : 0u, t.color) << c.name;
        EXPECT_EQ(c.align, t.align) << c.name;
    }
}

TEST(StyleKindsTest, ReportTextDefaults)
{
    // Size and weight depend on kind and owner together: owner -11 gives -8 and 400 for
    // kPropTextStyle but -10 and 700 for kPropTextStyle2. Owner -7, and even kPropBoxStyle, get
    // height 0 and weight 400, and the call still returns true.
    struct Case {
        int kind;
        int owner;
        int32_t height;
        int32_t weight;
    } const cases[] = {
        {kPropTextStyle, -58, -8, 700},        {kPropTextStyle, -56, -8, 400},
        {kPropTextStyle, -55, -10, 700},       {kPropTextStyle, -11, -8, 400},
        {kPropTextStyle, -7, 0, 400},          {kPropTextStyle2, -11, -10, 700},
        {kPropReportTextStyle1, -11, -8, 400}, {kPropReportTextStyle4, -11, -8, 400},
        {kPropBoxStyle, -11, 0, 400},
    };
    for (const Case& c : cases) {
        CTextStyle t(0);
        t.color = 0x123456;
        t.SetFaceName(u"Courier New");
        EXPECT_TRUE(SetDefaultTextStyle(t, c.kind, c.owner));
        EXPECT_EQ(QStringLiteral("Verdana"), t.FaceName());
        EXPECT_EQ(c.height, t.logFont.lfHeight) << c.kind << " " << c.owner;
        EXPECT_EQ(c.weight, t.logFont.lfWeight) << c.kind << " " << c.owner;
        EXPECT_EQ(0u, t.color);
        EXPECT_EQ(8, t.align);
        EXPECT_EQ(0x3FFu, t.mask);
    }
}

TEST(StyleKindsTest, BackgroundDefaultsByKind)
{
    // kind goes in and resultKind comes out: 7 and 0xFFFFFFFF end up as 1. A placement of 0x7FF or
    // a width of 1 is the value set beforehand, left alone; kinds 3 and 4 replace both.
    struct Case {
        uint32_t kind;
        uint32_t resultKind;
        COLORREF color;
        uint32_t placement;
        double width;
    } const cases[] = {
        {0, 0, 0xFF000000, 0x7FF, 1},        {1, 1, 0xFFFFFF, 0x7FF, 1},
        {2, 2, 0xFFFFFF, 0x7FF, 1},          {3, 3, 0xFFFFFF, 0x21E, 20.0 / 72},
        {4, 4, 0xFFFFFF, 30, 20.0 / 72},     {7, 1, 0xFFFFFF, 0x7FF, 1},
        {0xFFFFFFFF, 1, 0xFFFFFF, 0x7FF, 1},
    };
    for (const Case& c : cases) {
        // Starts each round from a value full of leftovers, since InitBackground resets some
        // members and keeps others depending on the kind.
        CBackgroundValue b;
        b.flags = 0xC1;
        b.color = 0x010203;
        b.gradStyle = CBackgroundValue::kGradientFromCenter;
        b.gradVar = 3;
        b.gradColor2 = 0x0000FF;
        b.placement = 0x7FF;
        b.size = {1, 1};
        b.rectFlags = CBackgroundValue::kRectInUse;
        b.rect = {1, 2, 3, 4};
        InitBackground(b, c.kind);
        EXPECT_EQ(c.resultKind, b.kind) << c.kind;
        EXPECT_EQ(c.color, b.color) << c.kind;
        EXPECT_EQ(0u, b.flags) << c.kind;
        EXPECT_EQ(c.placement, b.placement) << c.kind;
        EXPECT_DOUBLE_EQ(c.width, b.size.width) << c.kind;
        // Kind 2 resets the gradient members; the others keep the 3 and 0xFF set above.
        EXPECT_EQ(c.kind == 2 ? 0 : 3, b.gradVar) << c.kind;
        EXPECT_EQ(c.kind == 2 ? 0u : 0xFFu, b.gradColor2) << c.kind;
        EXPECT_EQ(c.kind == 4 ? 0u : 1u, b.rectFlags) << c.kind;
    }

    CBackgroundValue b;
    b.placement = 0x31E;
    // Replaces the low byte alone: 24 is 0x18, so 0x31E becomes 0x318 and the bits above stay.
    SetBackgroundOptionByte(b, 24);
    EXPECT_EQ(0x318u, b.placement);
}

TEST(StyleKindsTest, EveryKindHasARecord)
{
    // Walks the whole table, gaps included: creation has to succeed exactly for the kinds that
    // IsPropertyKind accepts.
    for (int kind = 0; kind < kPropertyKindTableSize; ++kind) {
        XPtr<XProperty> p;
        EXPECT_EQ(IsPropertyKind(kind), CreateProperty(&p, kind)) << kind;
        if (p) {
            EXPECT_EQ(kind, p->GetPropId());
            EXPECT_EQ(p->GetAllFieldsMask(), p->GetMarkedMask()) << kind;
            XPtr<XProperty> clone;
            // Cloning depends on the kind's creator making the same record class, so it is tried
            // for each kind.
            EXPECT_TRUE(p->Clone(&clone)) << kind;
        }
    }
}

TEST(StyleKindsTest, PictureDefaults)
{
    // Serves as the default picture; later checks compare Root pointers, so they show that the
    // very same object is shared.
    const XPtr<XObj> picture0(new CCounted);
    CFieldDefaultsInfo pictureField;
    pictureField.typeWord = kTypeWordPicture;
    pictureField.defaultPicture = picture0;

    // Runs once without a field and once with a picture field. Both casts are needed because a
    // braced list takes its type from its elements, and nullptr has another type than the address.
    for (const CFieldDefaultsInfo* field :
         {static_cast<const CFieldDefaultsInfo*>(nullptr),
          static_cast<const CFieldDefaultsInfo*>(&pictureField)}) {
        XPtr<XProperty> p = NewProperty(kPropImageStyle);
        auto& image = dynamic_cast<CQvImageStyle&>(*p);
        // Another picture is put in first, to see whether the defaults keep it or replace it.
        image.background.picture = XPtr<XObj>(new CCounted);
        ASSERT_TRUE(SetDefaultPropertyValues(p.Get(), kPropImageStyle, field));
        EXPECT_EQ(0x1FEu, image.mask);
        EXPECT_EQ(1, image.sizeMode);
        EXPECT_EQ(100.0, image.scaleX);
        EXPECT_EQ(100.0, image.scaleY);
        EXPECT_DOUBLE_EQ(25.0 / 72, image.frame.bottom);
        EXPECT_EQ(1, image.imageSwitch1);
        EXPECT_EQ(0, image.imageSwitch2);
        EXPECT_EQ(30, image.align);
        EXPECT_EQ(0, image.frameStyle);
        EXPECT_EQ(0x12000u, image.lineStyle);
        EXPECT_EQ(CBackgroundValue::kNone, image.background.kind);
        // Without a field the picture is left alone; with one it is the project's default.
        if (field) {
            EXPECT_EQ(picture0.Root(), image.background.picture.Root());
        } else {
            EXPECT_FALSE(image.background.picture.IsNull());
        }
    }

    XPtr<XProperty> profile = NewProperty(kPropProfileItemStyle);
    auto& line = dynamic_cast<CProfileItemStyle&>(*profile);
    // In the profile record the old picture is removed, while the default picture goes to the
    // nested image style checked below.
    line.firstPicture = XPtr<XObj>(new CCounted);
    ASSERT_TRUE(SetDefaultPropertyValues(profile.Get(), kPropProfileItemStyle, &pictureField));
    EXPECT_EQ(0x1FFFu, line.mask);
    EXPECT_EQ(1, line.itemSwitch);
    EXPECT_EQ(0xEBEBEBu, line.firstBackground.color);
    EXPECT_EQ(CBackgroundValue::kSimpleColor, line.secondBackground.kind);
    EXPECT_EQ(0xFFFFFFu, line.secondBackground.color);
    EXPECT_TRUE(line.firstPicture.IsNull());
    // Stops the test before the nested style is dereferenced; the same guard precedes the shadow.
    // Both nested styles must come with the masks their defaults give when created alone, 0x1FE
    // and 0x3F.
    ASSERT_TRUE(line.secondImageStyle);
    EXPECT_EQ(0x1FEu, line.secondImageStyle->GetMask());
    EXPECT_EQ(picture0.Root(), line.secondImageStyle->background.picture.Root());
    ASSERT_TRUE(line.firstShadow);
    EXPECT_EQ(0x3Fu, line.firstShadow->GetMask());

    struct Case {
        uint32_t typeWord;
        // Expected indexItemValue: 1 for a picture field, 0 for money; the other checks are the
        // same for both.
        int32_t pictureFlag;
    } const cases[] = {{kTypeWordPicture, 1}, {kTypeWordMoney, 0}};
    for (const Case& c : cases) {
        XPtr<XProperty> index = NewProperty(kPropIndexItemStyle);
        CFieldDefaultsInfo field;
        field.typeWord = c.typeWord;
        ASSERT_TRUE(SetDefaultPropertyValues(index.Get(), kPropIndexItemStyle, &field));
        const auto& item = dynamic_cast<CIndexItemStyle&>(*index);
        EXPECT_EQ(0xFu, item.mask);
        EXPECT_EQ(c.pictureFlag, item.indexItemValue);
        EXPECT_EQ(0xECE6DBu, item.itemBackground1.color);
        // Looks at the low byte alone, the part that SetBackgroundOptionByte writes.
        EXPECT_EQ(24u, item.itemBackground1.placement & 0xFF);
        EXPECT_EQ(CBackgroundValue::kSimpleColor, item.itemBackground2.kind);
    }
}

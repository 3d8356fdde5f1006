/*
 * Exercises the report, index, index item and report group style records, whose mask says which
 * fields are set. IsEqual compares two records, IntersectWith drops the bits of fields that
 * differ, and FillFrom takes the fields whose bits are missing. MakeReport supplies a fully set
 * report record that the tests change one field at a time. The report's criteria expression stands
 * apart: copies clone it, equality goes by identity, and intersections drop it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TestExpression.h"
#include "core/LocaleInfoStub.h"
#include "core/TestObjects.h"
#include "core/XPtr.h"
#include "styles/CIndexItemStyle.h"
#include "styles/CIndexStyle.h"
#include "styles/CRepGroupStyle.h"
#include "styles/CReportStyle.h"
#include "styles/XPropT.h"
#include "util/XLocaleInfo.h"

using namespace ywx;
using qvtest::CTestExpression;

namespace {

// Leaves the other members at their defaults, so two fills built here differ by kind and colour
// alone.
CBackgroundValue Fill(uint32_t kind, COLORREF color)
{
    CBackgroundValue b;
    b.kind = kind;
    b.color = color;
    return b;
}

// The pointer is stored as given, without a clone, so two records made from the same criteria
// compare equal.
CReportStyle MakeReport(const XPtr<CExpression>& criteria)
{
    CReportStyle s(CReportStyle::kAllFieldsMask);
    s.expand = 1;
    s.landscape = 1;
    s.showgrid = 1;
    s.criteria = criteria;
    s.backgroung_odd = Fill(CBackgroundValue::kSimpleColor, 0xEEEEEE);
    // A custom kind makes paperSize count in comparisons; under a standard kind it would be
    // ignored.
    s.paperKind = CReportStyle::kPaperCustom;
    s.paperSize = {8.5, 11};
    s.countwidth = 40;
    s.fieldwidth = 80;
    s.totalwidth = 60;
    s.lolevel[0] = s.lolevel[1] = 3;
    s.hilevel[0] = 2;
    s.hilevel[1] = 1;
    s.reportText = XVariant::InitString(QStringLiteral("Staff"));
    return s;
}

// Answers the measure item with the given string; any other item yields an empty string and false.
class CFakeLocale : public CObj, public qvtest::CLocaleInfoStub {
public:
    explicit CFakeLocale(QString measure) : m_measure(std::move(measure)) {}
    bool GetLocaleString(QString& out, int item) override
    {
        out = item == kLocaleIMeasure ? m_measure : QString();
        return !out.isEmpty();
    }

private:
    QString m_measure;
};

}  // namespace

TEST(ReportStyleTest, FieldsCompareByTheirBits)
{
    // Criteria left out here: intersections never keep it.
    using Change = std::function<void(CReportStyle&)>;
    // change is applied to one of two equal records, and lostBit is what the intersection must
    // then drop. Several fields can share a bit: showgrid, paperKind and paperSize all cost 0x40.
    struct Case {
        const char* name;
        Change change;
        uint32_t lostBit;
    } const cases[] = {
        {"expand", [](CReportStyle& s) { s.expand = 0; }, 0x1},
        {"count width takes the odd rows along", [](CReportStyle& s) { s.countwidth = 1; }, 0x10},
        {"odd rows", [](CReportStyle& s) { s.backgroung_odd.color = 0; }, 0x10},
        {"field width", [](CReportStyle& s) { s.fieldwidth = 1; }, 0x20},
        {"grid takes the paper along", [](CReportStyle& s) { s.showgrid = 0; }, 0x40},
        {"custom size", [](CReportStyle& s) { s.paperSize.height = 11.0001; }, 0x40},
        {"paper kind", [](CReportStyle& s) { s.paperKind = CReportStyle::kPaperA4; }, 0x40},
        {"peers", [](CReportStyle& s) { s.includepeers = 1; }, 0x80},
        {"low level", [](CReportStyle& s) { s.lolevel[1] = 1; }, 0x100},
        {"high level", [](CReportStyle& s) { s.hilevel[0] = 3; }, 0x200},
        {"text", [](CReportStyle& s) { s.reportText = XVariant::InitString("x"); }, 0x400},
        {"switch", [](CReportStyle& s) { s.reportSwitch = 1; }, 0x800},
    };
    for (const Case& c : cases) {
        CReportStyle a = MakeReport(nullptr);
        CReportStyle b = MakeReport(nullptr);
        c.change(b);
        // IntersectWith rewrites a, so equality has to be asked first.
        EXPECT_FALSE(a.IsEqual(b)) << c.name;
        a.IntersectWith(b);
        // The criteria bit goes even though both sides hold no criteria, so it is taken off along
        // with the lost one.
        EXPECT_EQ(0xFFFu & ~c.lostBit & ~CReportStyle::kMaskCriteria, a.mask) << c.name;
    }

    // Standard papers ignore the custom size.
    CReportStyle a = MakeReport(nullptr);
    CReportStyle b = MakeReport(nullptr);
    a.paperKind = b.paperKind = CReportStyle::kPaperA4;
    b.paperSize = {1, 2};
    EXPECT_TRUE(a.IsEqual(b));
}

TEST(ReportStyleTest, CriteriaIsOwnedAndNeverShared)
{
    int clones = 0;
    // The expression counts its clones in the variable, which must outlive it.
    const XPtr<CExpression> criteria(new CTestExpression(7, &clones));
    const CReportStyle a = MakeReport(criteria);
    EXPECT_TRUE(a.IsEqual(MakeReport(criteria)));

    // Intersecting a record with itself drops only the criteria.
    CReportStyle self = a;
    self.IntersectWith(self);
    EXPECT_EQ(CReportStyle::kAllFieldsMask & ~CReportStyle::kMaskCriteria, self.mask);

    // A copy holds a clone, so it is not equal to its source.
    clones = 0;
    CReportStyle copy(0);
    copy.CopyFrom(a);
    EXPECT_EQ(1, clones);
    EXPECT_NE(criteria.Get(), copy.criteria.Get());
    EXPECT_EQ(7, CTestExpression::TextOf(copy.criteria));
    // The clone carries the same value 7 but is another object, and criteria compare by identity.
    EXPECT_FALSE(copy.IsEqual(a));
    const CReportStyle constructed = a;
    EXPECT_NE(criteria.Get(), constructed.criteria.Get());

    // Copying a record without criteria leaves none.
    copy.CopyFrom(MakeReport(nullptr));
    // The clone from the first copy must be dropped, not left behind.
    EXPECT_TRUE(copy.criteria.IsNull());
    EXPECT_TRUE(copy.IsEqual(MakeReport(nullptr)));

    // Filling takes a clone only with the bit.
    CReportStyle filled(CReportStyle::kMaskExpand);
    filled.FillFrom(a);
    // Starting from the expand bit alone, every other field is missing and is taken, criteria
    // included.
    EXPECT_EQ(CReportStyle::kAllFieldsMask, filled.mask);
    EXPECT_EQ(7, CTestExpression::TextOf(filled.criteria));
    EXPECT_NE(criteria.Get(), filled.criteria.Get());
    EXPECT_EQ(8.5, filled.paperSize.width);
}

TEST(ReportStyleTest, DefaultPaperFollowsTheMeasurementSystem)
{
    CFakeLocale metric(QStringLiteral("0"));
    CFakeLocale us(QStringLiteral("1"));
    // Measure "0" means metric and gives A4; "1" gives Letter, and so does having no locale.
    EXPECT_EQ(CReportStyle::kPaperA4, CReportStyle::DefaultPaperKind(&metric));
    EXPECT_EQ(CReportStyle::kPaperLetter, CReportStyle::DefaultPaperKind(&us));
    EXPECT_EQ(CReportStyle::kPaperLetter, CReportStyle::DefaultPaperKind(nullptr));

    XPtr<XProperty> p;
    ASSERT_TRUE(CreateProperty(&p, kPropReportStyle));
    EXPECT_EQ(kPropReportStyle, p->GetPropId());
}

TEST(IndexStylesTest, BackgroundsAndPlainFields)
{
    CIndexStyle a(CIndexStyle::kAllFieldsMask);
    a.rowBackground1 = Fill(CBackgroundValue::kSimpleColor, 0xFFFFFF);
    a.rowBackground2 = Fill(CBackgroundValue::kSimpleColor, 0xFAFAFA);
    a.gridLines = 1;
    CIndexStyle b = a;
    b.rowBackground2.color = 0xF0F0F0;
    EXPECT_FALSE(a.IsEqual(b));
    b.IntersectWith(a);
    // Only rowBackground2 differs, so its bit goes and 0x5 stays.
    EXPECT_EQ(0x5u, b.mask);

    // Only a simple fill gives the grid a row colour.
    EXPECT_EQ(0xFAFAFAu, CIndexStyle::RowColor(a.rowBackground2).value_or(0));
    // The colour is set here too, but a gradient or an empty fill has no single row colour to hand
    // out.
    EXPECT_FALSE(CIndexStyle::RowColor(Fill(CBackgroundValue::kGradient, 0x123456)).has_value());
    EXPECT_FALSE(CIndexStyle::RowColor(Fill(CBackgroundValue::kNone, 0x123456)).has_value());

    CIndexItemStyle item(0);
    CIndexItemStyle full(CIndexItemStyle::kAllFieldsMask);
    full.indexItemFlag = 1;
    full.indexItemValue = 9;
    full.itemBackground1 = Fill(CBackgroundValue::kSimpleColor, 0x00FF00);
    item.FillFrom(full);
    EXPECT_TRUE(item.IsEqual(full));
    item.indexItemFlag = 0;
    item.IntersectWith(full);
    // The full mask 0xF loses 0x8, the bit of indexItemFlag.
    EXPECT_EQ(0x7u, item.mask);

    CRepGroupStyle g(CRepGroupStyle::kAllFieldsMask);
    g.width = 100;
    CRepGroupStyle h = g;
    h.options = 1;
    EXPECT_FALSE(g.IsEqual(h));
    h.IntersectWith(g);
    EXPECT_EQ(0xBu, h.mask);
}

/*
 * Checks how an XML report definition becomes a CPreReport, and what is left of it when reading
 * stops early. The text helpers assemble a definition, ReadText passes it to CXMLReportCreator
 * with the fixture's project, and the tests ask the report for its columns, groups, sort keys,
 * styles and criteria. Fields are bound by name through a fake identification service, so ids in
 * the XML differ from the ids expected. A field that cannot be bound gets a placeholder id,
 * counted down from -4. Parts read before a failure stay in the report, so the failure cases can
 * state exact counts.
 */
#include <gtest/gtest.h>

#include <QString>
#include <limits>
#include <memory>
#include <vector>

#include "../../reports/ReportFixture.h"
#include "ReportWrapFakes.h"
#include "expressions/CExpression.h"
#include "panels/info/CPreReport.h"
#include "panels/info/CXMLReportCreator.h"

namespace qvtest {
namespace {

using Report::CFieldDef;
using Report::CPreReport;

// Field ids of the project: Job Title and Email Address are identified, Employee ID is
// identified as a field the project does not have.
constexpr int32_t kDefTitleId = 12;
constexpr int32_t kDefMailId = 14;
// Not added to the project by the fixture, so an identification that leads here finds no field and
// ends as a placeholder.
constexpr int32_t kDefMissingId = 99;

// A definition with every part; the parts a case changes are the arguments.
QString DefinitionText(const QString& fieldDefs, const QString& groups, const QString& rest)
{
    // The arg call with three strings replaces the markers in one pass, so a percent sign inside a
    // part is left alone. The five selected ids are fixed; which of them become columns depends on
    // the entries in fieldDefs, because an id without an entry is skipped. An empty rest leaves
    // out the sort, style and text style elements, and such a text is reported as failed although
    // its columns are kept.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report><name>R</name>"
               "<fielddefs>%1</fielddefs>"
               "<selected><field id=\"3\"/><field id=\"x\"/><field id=\"rel\"/>"
               "<field id=\"ghost\"/><field id=\"u2\"/></selected>"
               "<groups>%2</groups>%3</report>")
        .arg(fieldDefs, groups, rest);
}

// The style is XML of its own and goes inside textstyle unescaped. The default leaves that element
// empty but present.
QString FieldDefText(const QString& id, const QString& name, const QString& style = QString())
{
    return QStringLiteral(
               "<fielddef><id>%1</id><name>%2</name><textstyle>%3</textstyle>"
               "</fielddef>")
        .arg(id, name, style);
}

QString SummaryText(int kind, const QString& fields)
{
    // The kind goes in first, so the second arg call finds %2 as the lowest marker left.
    return QStringLiteral(
               "<summary><type>%1</type><textstyle><weight>700</weight></textstyle>"
               "<fields>%2</fields></summary>")
        .arg(kind)
        .arg(fields);
}

// Builds a group with the summary kinds 0 to summaries - 1. The reader wants four of them: with 3
// it fails at this group and keeps the groups before it. The width does not fit in 32 bits and
// comes back as the largest int32_t instead of wrapping.
QString GroupText(const QString& id, int summaries = 4)
{
    QString text = QStringLiteral(
                       "<group id=\"%1\"><textstyle><height>9</height></textstyle>"
                       "<style><type>2</type><width>99999999999</width></style>"
                       "<summaries>")
                       .arg(id);
    for (int kind = 0; kind < summaries; ++kind) {
        // Two of these four references survive the reading: 3 and x stay, while -1, the report
        // group, and -2, the Relationship column, are dropped.
        text += SummaryText(kind, QStringLiteral("<field id=\"3\"/><field id=\"-1\"/>"
                                                 "<field id=\"-2\"/><field id=\"x\"/>"));
    }
    return text + QStringLiteral("</summaries></group>");
}

// The id is a key within the definition: 3 becomes field 12 because its name is Job Title. Cost
// Code is not identified, and Employee ID leads to a field the project lacks. Relationship appears
// twice because the id -2 makes the special column and the name alone does not, so rel becomes a
// placeholder. The entry m is not among the selected columns and serves the sort key.
const QString kDefStandardFields =
    FieldDefText(QStringLiteral("3"), QStringLiteral("Job Title"),
                 QStringLiteral("<family>Verdana</family><height>-12</height>"
                                "<alignment>266</alignment><strikeout>1</strikeout>")) +
    FieldDefText(QStringLiteral("x"), QStringLiteral("Cost Code")) +
    FieldDefText(QStringLiteral("rel"), QStringLiteral("Relationship")) +
    FieldDefText(QStringLiteral("-2"), QStringLiteral("Relationship")) +
    FieldDefText(QStringLiteral("u2"), QStringLiteral("Employee ID")) +
    FieldDefText(QStringLiteral("m"), QStringLiteral("Email Address"));

// The widths exercise the integer reading: -99999999999 stops at the smallest int32_t, "  +12px"
// gives 12 because leading blanks, the sign and trailing letters are accepted, and "px" gives 0.
// The sort key "nowhere" has no field entry and is dropped. The spelling backgroung_odd is the one
// the reader matches, so changing it here alone would lose the colour.
const QString kDefTail = QStringLiteral(
    "<sort><sortitem id=\"m\"><descend>1</descend></sortitem>"
    "<sortitem id=\"nowhere\"><descend>0</descend></sortitem></sort>"
    "<style><expand>1</expand><showgrid>1</showgrid><lolevel>4</lolevel><hilevel>5</hilevel>"
    "<backgroung_odd>255</backgroung_odd><totalwidth>-99999999999</totalwidth>"
    "<countwidth>  +12px</countwidth><fieldwidth>px</fieldwidth>"
    "<Expression>[Job Title] = 'Boss'</Expression></style>"
    "<header><family>Tahoma</family></header><column><weight>400</weight></column>"
    "<count><color>65280</color></count><totalcount><italic>1</italic></totalcount>");

class ReportDefinitionTest : public ReportTest {
protected:
    ReportDefinitionTest()
    {
        m_title = AddField(kDefTitleId);
        m_mail = AddField(kDefMailId);
        // The second number of each pair is the field id the identification answers with; 99 is
        // the one with no definition behind it.
        m_standard.m_identified = {{2, kDefTitleId}, {3, kDefMissingId}, {6, kDefMailId}};
    }

    // Returns the report whether or not the reading succeeded, since the failure tests look at
    // what was kept; the outcome goes to result if the caller passes one. The creator works on the
    // report through a plain pointer and is gone when this returns, so the tests see what the
    // report itself holds.
    std::unique_ptr<CPreReport> ReadText(const QString& text, bool* result = nullptr)
    {
        auto report = std::make_unique<CPreReport>(nullptr, nullptr, QString());
        Report::CXMLReportCreator creator(m_project.Get(), report.get());
        const bool read = creator.Read(text);
        if (result) {
            *result = read;
        }
        return report;
    }

    static std::vector<int32_t> ColumnIds(CPreReport& report)
    {
        std::vector<std::shared_ptr<Report::CSelectedItem>> columns;
        report.GetSelectedItems(columns);
        std::vector<int32_t> ids;
        for (const auto& column : columns) {
            // A null argument asks for the id alone, without the definition object.
            ids.push_back(column->GetField(nullptr));
        }
        return ids;
    }

    CFakeStandardFields m_standard;
    CTypedFakeFieldDef* m_title = nullptr;
    CTypedFakeFieldDef* m_mail = nullptr;
};

TEST_F(ReportDefinitionTest, BindsNamedFieldsAndReadsEveryPart)
{
    bool read = false;
    const auto report = ReadText(
        DefinitionText(kDefStandardFields,
                       GroupText(QStringLiteral("3")) + GroupText(QStringLiteral("-1")), kDefTail),
        &read);
    ASSERT_TRUE(read);
    EXPECT_TRUE(report->IsPredefined());

    // "3" is Job Title through the identification, not through its number; unknown names and
    // a field identified as one the project lacks are placeholders in document order; "ghost"
    // names no entry and is skipped.
    EXPECT_EQ(ColumnIds(*report), (std::vector<int32_t>{kDefTitleId, -4, -5, -6}));
    std::vector<std::shared_ptr<Report::CSelectedItem>> columns;
    report->GetSelectedItems(columns);
    std::shared_ptr<CFieldDef> field;
    // With an address, GetField also hands out the field. Comparing pointers shows that it refers
    // to the project's own definition, not to a second one with the same id.
    columns[0]->GetField(&field);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->GetDefinition(), static_cast<ywx::XChFieldDef*>(m_title));
    QString caption;
    columns[0]->GetCaption(caption);
    EXPECT_EQ(caption, QStringLiteral("Job Title"));
    CTextStyle style(0);
    ASSERT_TRUE(columns[0]->GetTextStyle(style));
    // The mask says which members carry a value. The four bits match the four elements in the
    // style of Job Title, so a fifth bit would mean a default was taken for a stored value.
    EXPECT_EQ(style.mask, CTextStyle::kMaskFaceName | CTextStyle::kMaskHeight |
                              CTextStyle::kMaskAlign | CTextStyle::kMaskStrikeOut);
    EXPECT_EQ(style.FaceName(), QStringLiteral("Verdana"));
    EXPECT_EQ(style.logFont.lfHeight, -12);
    EXPECT_EQ(style.align, 10);  // the low 8 bits of 266
    EXPECT_EQ(style.logFont.lfStrikeOut, 1);

    std::vector<std::shared_ptr<Report::CGroup>> groups;
    ASSERT_TRUE(report->GetGroups(groups));
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0]->GetField(nullptr), kDefTitleId);
    EXPECT_EQ(groups[1]->GetField(nullptr), CFieldDef::kReportGroupId);
    CRepGroupStyle groupStyle(0);
    ASSERT_TRUE(groups[0]->GetGroupStyle(groupStyle));
    EXPECT_EQ(groupStyle.mask, CRepGroupStyle::kMaskType | CRepGroupStyle::kMaskWidth);
    EXPECT_EQ(groupStyle.type, 2);
    EXPECT_EQ(groupStyle.width, std::numeric_limits<int32_t>::max());
    std::vector<std::shared_ptr<Report::CSummary>> summaries;
    ASSERT_TRUE(groups[0]->GetSummaries(summaries));
    ASSERT_EQ(summaries.size(), 4u);
    std::shared_ptr<Report::CSummary> maximum;
    // Summaries are looked up by kind. The kinds run from 0 to 3, so 4 and -1 lie just outside the
    // range on either side and must be refused.
    ASSERT_TRUE(groups[0]->GetSummary(Report::CSummary::kMaximum, maximum));
    EXPECT_EQ(maximum->GetKind(), Report::CSummary::kMaximum);
    EXPECT_FALSE(groups[0]->GetSummary(4, maximum));
    EXPECT_FALSE(groups[0]->GetSummary(-1, maximum));
    // Summaries compute fields and placeholders only: the report group and the Relationship
    // column are left out.
    std::vector<std::shared_ptr<CFieldDef>> summed;
    ASSERT_TRUE(summaries[0]->GetFields(summed));
    ASSERT_EQ(summed.size(), 2u);
    EXPECT_EQ(summed[0]->GetFieldId(), kDefTitleId);
    EXPECT_EQ(summed[1]->GetFieldId(), -4);

    std::vector<std::shared_ptr<Report::CSortItem>> keys;
    ASSERT_TRUE(report->GetSortItems(keys));
    // Two sort items were given, but "nowhere" names no field entry, which leaves the descending
    // key on Email Address.
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0]->GetField(nullptr), kDefMailId);
    EXPECT_TRUE(keys[0]->IsDescending());

    // The whole stored style, whatever the caller's mask asks.
    CReportStyle reportStyle(CReportStyle::kMaskExpand);
    ASSERT_TRUE(report->GetReportStyle(reportStyle));
    // The bit for even rows is set although the text gives a colour for odd rows alone; the even
    // colour then reads as kNoColor, checked below.
    EXPECT_EQ(reportStyle.mask, CReportStyle::kMaskExpand | CReportStyle::kMaskPaper |
                                    CReportStyle::kMaskLoLevel | CReportStyle::kMaskHiLevel |
                                    CReportStyle::kMaskOddRows | CReportStyle::kMaskTotal |
                                    CReportStyle::kMaskEvenRows);
    EXPECT_TRUE(report->ShowsDetailRows());
    EXPECT_TRUE(report->ShowsGridLines());
    EXPECT_EQ(reportStyle.totalwidth, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(reportStyle.countwidth, 12);
    EXPECT_EQ(reportStyle.fieldwidth, 0);
    EXPECT_EQ(reportStyle.backgroung_odd.kind, CBackgroundValue::kSimpleColor);
    EXPECT_EQ(reportStyle.backgroung_odd.color, 0x0000FFu);
    EXPECT_EQ(reportStyle.backgroung_even.color, ywx::kNoColor);
    int32_t level = 0;
    // A level limit is stored as a pair of numbers, which LevelOfLimit turns back into one level.
    // The 4 of lolevel returns as 4, while the 5 of hilevel returns as the largest int32_t,
    // meaning no upper bound. The pair 2, 2 is level 0, and 6, 6 is refused.
    ASSERT_TRUE(Report::LevelOfLimit(reportStyle.lolevel[0], reportStyle.lolevel[1], level));
    EXPECT_EQ(level, 4);
    ASSERT_TRUE(Report::LevelOfLimit(reportStyle.hilevel[0], reportStyle.hilevel[1], level));
    EXPECT_EQ(level, std::numeric_limits<int32_t>::max());
    ASSERT_TRUE(Report::LevelOfLimit(2, 2, level));
    EXPECT_EQ(level, 0);
    EXPECT_FALSE(Report::LevelOfLimit(6, 6, level));

    // The criteria name the field by its caption; each answer is a copy of its own.
    XPtr<CExpression> criteria;
    ASSERT_TRUE(report->GetCriteria(criteria));
    XPtr<CExpression> again;
    ASSERT_TRUE(report->GetCriteria(again));
    EXPECT_NE(criteria.Get(), again.Get());

    // In the tail each of these four sections sets a single property, a different one each time. A
    // getter that answered with another section's style would therefore show the wrong mask.
    struct {
        bool (CPreReport::*get)(CTextStyle&);
        uint32_t mask;
    } const textStyles[] = {{&CPreReport::GetHeaderTextStyle, CTextStyle::kMaskFaceName},
                            {&CPreReport::GetColumnTextStyle, CTextStyle::kMaskWeight},
                            {&CPreReport::GetCountTextStyle, CTextStyle::kMaskColor},
                            {&CPreReport::GetTotalCountTextStyle, CTextStyle::kMaskItalic}};
    for (const auto& textStyle : textStyles) {
        // Starting with all bits set proves that the getter replaces the mask instead of adding to
        // it.
        CTextStyle read(CTextStyle::kAllFieldsMask);
        EXPECT_TRUE(((*report).*textStyle.get)(read));
        EXPECT_EQ(read.mask, textStyle.mask);
    }
}

TEST_F(ReportDefinitionTest, RelationshipColumnLeavesTheCallersReferenceAlone)
{
    QString text = DefinitionText(kDefStandardFields, QString(), kDefTail);
    // The groups are empty here, so this text occurs just once, as the first selected column.
    text.replace(QStringLiteral("<field id=\"3\"/>"), QStringLiteral("<field id=\"-2\"/>"));
    const auto report = ReadText(text);
    std::vector<std::shared_ptr<Report::CSelectedItem>> columns;
    ASSERT_TRUE(report->GetSelectedItems(columns));
    // The Relationship column has no field definition to hand out. The caller's pointer must come
    // back untouched, neither reset nor replaced, and the return value alone tells what the column
    // is.
    auto kept = std::make_shared<CFieldDef>(7);
    std::shared_ptr<CFieldDef> out = kept;
    EXPECT_EQ(columns[0]->GetField(&out), CFieldDef::kRelationshipId);
    EXPECT_EQ(out, kept);
    QString caption;
    columns[0]->GetCaption(caption);
    EXPECT_EQ(caption, QStringLiteral("Relationship"));
}

TEST_F(ReportDefinitionTest, FailuresKeepWhatWasReadBefore)
{
    // The second of these three groups has three summaries. Reading stops there, so the first
    // group is kept and the one after it is not reached.
    const QString twoGroups = GroupText(QStringLiteral("3")) + GroupText(QStringLiteral("m"), 3) +
                              GroupText(QStringLiteral("-1"));
    // The expected counts follow from where the reading stops. A text that is malformed, has
    // another root or carries a document type yields nothing, even if the rest is complete. A
    // fault in the groups or a missing sort comes after the selected fields, so the 4 columns and
    // 1 group read by then remain.
    struct {
        const char* what;
        QString text;
        size_t columns;
        size_t groups;
        size_t keys;
    } const cases[] = {
        {"not well-formed", QStringLiteral("<report><fielddefs>"), 0, 0, 0},
        {"other root", QStringLiteral("<definition/>"), 0, 0, 0},
        {"empty", QString(), 0, 0, 0},
        {"document type",
         DefinitionText(kDefStandardFields, QString(), kDefTail)
             .replace(QStringLiteral("<report>"),
                      QStringLiteral("<!DOCTYPE report [<!ENTITY a \"aaaa\">]><report>")),
         0, 0, 0},
        {"three summaries", DefinitionText(kDefStandardFields, twoGroups, kDefTail), 4, 1, 0},
        {"no sort", DefinitionText(kDefStandardFields, GroupText(QStringLiteral("3")), QString()),
         4, 1, 0},
        {"field without id",
         QStringLiteral("<report><fielddefs/><selected><field/></selected></report>"), 0, 0, 0},
        {"fielddef without name",
         QStringLiteral("<report><fielddefs><fielddef><id>1</id><textstyle/></fielddef>"
                        "</fielddefs></report>"),
         0, 0, 0},
    };
    for (const auto& c : cases) {
        // Starts as true, so the expected false has to come from the reader.
        bool read = true;
        const auto report = ReadText(c.text, &read);
        EXPECT_FALSE(read) << c.what;
        std::vector<std::shared_ptr<Report::CSelectedItem>> columns;
        std::vector<std::shared_ptr<Report::CGroup>> groups;
        std::vector<std::shared_ptr<Report::CSortItem>> keys;
        report->GetSelectedItems(columns);
        report->GetGroups(groups);
        report->GetSortItems(keys);
        EXPECT_EQ(columns.size(), c.columns) << c.what;
        EXPECT_EQ(groups.size(), c.groups) << c.what;
        EXPECT_EQ(keys.size(), c.keys) << c.what;
        // The style was never reached: mask 0, plain fields at zero, default text styles.
        CReportStyle style(CReportStyle::kAllFieldsMask);
        report->GetReportStyle(style);
        EXPECT_EQ(style.mask, 0u) << c.what;
        EXPECT_FALSE(report->ShowsDetailRows()) << c.what;
        EXPECT_FALSE(report->ShowsGridLines()) << c.what;
        XPtr<CExpression> criteria;
        EXPECT_FALSE(report->GetCriteria(criteria)) << c.what;
        CTextStyle header(CTextStyle::kAllFieldsMask);
        report->GetHeaderTextStyle(header);
        EXPECT_EQ(header.mask, 0u) << c.what;
    }
}

TEST_F(ReportDefinitionTest, PlaceholdersWhereFieldsCannotBeBound)
{
    // The first placeholder is numbered -4, so each unbound case expects that id. Binding by name
    // needs an exact match, a registered service and a field that exists. The id is looked at
    // before the name: -2 is the Relationship column under any name, and -3 is a placeholder even
    // with a name that could be identified.
    struct {
        const char* what;
        QString id;
        QString name;
        bool withService;
        int32_t expected;
    } const cases[] = {
        {"identified", QStringLiteral("0"), QStringLiteral("Job Title"), true, kDefTitleId},
        {"letter case counts", QStringLiteral("0"), QStringLiteral("job title"), true, -4},
        {"no identification service", QStringLiteral("0"), QStringLiteral("Job Title"), false, -4},
        {"identified as a missing field", QStringLiteral("0"), QStringLiteral("Employee ID"), true,
         -4},
        {"not identified", QStringLiteral("0"), QStringLiteral("Name"), true, -4},
        {"negative id other than -2", QStringLiteral("-3"), QStringLiteral("Job Title"), true, -4},
        {"relationship", QStringLiteral("-2"), QStringLiteral("Anything"), true, -2},
    };
    for (const auto& c : cases) {
        if (!c.withService) {
            // The registration is global, so it has to be undone before the text is read and put
            // back below; otherwise the cases after this one would run without the service.
            Report::RegisterStandardFields(nullptr);
        }
        // The definition has a single field entry, so the other selected ids are skipped and one
        // column is left. The sort and later parts are missing, which makes the reading fail, but
        // the columns were stored before that point.
        const auto report =
            ReadText(DefinitionText(FieldDefText(c.id, c.name), QString(), QString())
                         .replace(QStringLiteral("<field id=\"3\"/>"),
                                  QStringLiteral("<field id=\"%1\"/>").arg(c.id)));
        Report::RegisterStandardFields(&m_standard);
        EXPECT_EQ(ColumnIds(*report), std::vector<int32_t>{c.expected}) << c.what;
    }
}

TEST_F(ReportDefinitionTest, EmptyStyleGivesNoMaskAndNoCriteria)
{
    // Empty elements are enough for a successful reading, whereas leaving them out is a failure.
    const QString rest = QStringLiteral(
        "<sort/><style/><header/><column/><count/>"
        "<totalcount/>");
    struct {
        const char* what;
        QString style;
    } const cases[] = {
        {"no children", QStringLiteral("<style/>")},
        {"criteria that do not parse", QStringLiteral("<style><Expression>[Job Title] = "
                                                      "</Expression></style>")},
    };
    for (const auto& c : cases) {
        bool read = false;
        QString tail = rest;
        // Criteria that do not parse count as no criteria: the reading still succeeds, the style
        // mask stays 0 and GetCriteria leaves its argument empty.
        tail.replace(QStringLiteral("<style/>"), c.style);
        const auto report = ReadText(DefinitionText(kDefStandardFields, QString(), tail), &read);
        EXPECT_TRUE(read) << c.what;
        CReportStyle style(0);
        report->GetReportStyle(style);
        EXPECT_EQ(style.mask, 0u) << c.what;
        XPtr<CExpression> criteria;
        EXPECT_FALSE(report->GetCriteria(criteria)) << c.what;
        EXPECT_FALSE(criteria) << c.what;
    }
}

TEST_F(ReportDefinitionTest, LongFaceNamesAreCutAndNamesCompareByLocalName)
{
    const QString longFace(40, u'F');
    // Prefixed and plain elements are mixed: the outer ones carry q, while the field entry and the
    // later sections have no namespace. Both are found, because the reader compares the local name
    // without the prefix. The report has no name element either, and that is accepted.
    const QString text = QStringLiteral("<q:report xmlns:q=\"urn:q\"><q:fielddefs>") +
                         FieldDefText(QStringLiteral("3"), QStringLiteral("Job Title"),
                                      QStringLiteral("<family>%1</family>").arg(longFace)) +
                         QStringLiteral(
                             "</q:fielddefs><q:selected><q:field id=\"3\"/></q:selected><groups/>"
                             "<sort/><style/><header/><column/><count/><totalcount/></q:report>");
    bool read = false;
    const auto report = ReadText(text, &read);
    EXPECT_TRUE(read);
    std::vector<std::shared_ptr<Report::CSelectedItem>> columns;
    ASSERT_TRUE(report->GetSelectedItems(columns));
    CTextStyle style(0);
    columns[0]->GetTextStyle(style);
    // A LOGFONT face name has room for 32 characters including the terminator, so 31 of the 40
    // letters remain.
    EXPECT_EQ(style.FaceName(), longFace.left(31));
}

}  // namespace
}  // namespace qvtest

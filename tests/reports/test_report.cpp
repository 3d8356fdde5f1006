#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ReportFixture.h"
#include "core/CDataCached.h"
#include "core/StructureValues.h"
#include "core/XRefMapper.h"
#include "definitions/CBoxDesign.h"
#include "expressions/ExprCodes.h"
#include "expressions/ExprNodes.h"
#include "expressions/ITypeChange.h"
#include "styles/CProjectStyle.h"
#include "styles/CRepGroupStyle.h"
#include "styles/CReportStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace qvtest {
namespace {

using ReportProp39 = XPropAuto<CPropT<CReportStyle, kPropReportStyle>>;

// The comparison [field] = text as a report's criteria.
XPtr<CExpression> FieldEquals(XObj* field, const QString& text)
{
    auto* node = new expression::CExprBinaryNode(
        new expression::CExprValueNode(field),
        new expression::CExprConstNode(XVariant::InitString(text), false), expression::kOpEqual);
    return XPtr<CExpression>(new CExpression(node, nullptr));
}

class CRemovedChange final : public CObj, public expression::ITypeChange {
public:
    bool IsRemoved() override { return true; }
    bool GetValue(XVariant& out) override
    {
        out.Clear();
        return false;
    }
};

// Maps every record to one stand-in of the target project.
class CStandInMapper final : public XRefMapper {
public:
    explicit CStandInMapper(CDataUnknown* standIn) : m_standIn(standIn) {}
    XPtr<CDataUnknown> MapObject(CDataUnknown*) override { return m_standIn; }

private:
    XPtr<CDataUnknown> m_standIn;
};

class ReportModelTest : public ReportTest {
protected:
    CRepGroupItem* Level(CReport& report, int32_t id, XObj* before = nullptr)
    {
        XPtr<XChRepGroupItem> item;
        EXPECT_TRUE(report.InsertGroupItem(id, item, before));
        return dynamic_cast<CRepGroupItem*>(item.Get());
    }
    CRepSortItem* Key(CReport& report, int32_t id)
    {
        XPtr<XChRepSortItem> item;
        EXPECT_TRUE(report.InsertSortItem(id, item, nullptr));
        return dynamic_cast<CRepSortItem*>(item.Get());
    }
    CRepSelItem* Column(CReport& report, int32_t id)
    {
        XPtr<XChRepSelItem> item;
        EXPECT_TRUE(report.InsertSelItem(id, item, nullptr));
        return dynamic_cast<CRepSelItem*>(item.Get());
    }
    static CRepSummary* Summary(CRepGroupItem& level, int32_t kind)
    {
        XPtr<XChRepSummary> summary;
        EXPECT_TRUE(level.GetSummary(kind, summary));
        return dynamic_cast<CRepSummary*>(summary.Get());
    }
    static std::vector<int32_t> FieldIds(CRepSummary& summary)
    {
        std::vector<int32_t> ids;
        for (CDataUnknown* field : summary.Fields()) {
            ids.push_back(field->GetId());
        }
        return ids;
    }
    static std::vector<int32_t> GroupIds(CReport& report)
    {
        XPtr<XIterator> levels;
        report.GetGroupItems(levels);
        return ItemIds(levels);
    }
    uint32_t FlagsOf(CDataUnknown* object) { return m_project->GetUpdateInfo().GetFlags(object); }
};

TEST_F(ReportModelTest, NewReportTakesItsDefaultsAndAnswersItsKinds)
{
    CReport* report = AddReport();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->Name(), QStringLiteral("Report1"));
    EXPECT_EQ(report->Flags(), 0x45);
    EXPECT_TRUE(report->IsExpanded());
    EXPECT_TRUE(report->IsGridShown());
    EXPECT_FALSE(report->IsHidden());
    const int32_t* kinds = nullptr;
    const int32_t count = report->GetPropIds(&kinds);
    EXPECT_EQ(std::vector<int32_t>(kinds, kinds + count),
              (std::vector<int32_t>{39, 35, 36, 37, 38, 28, 4}));

    struct {
        int kind;
        int32_t height;
        int32_t weight;
    } const cases[] = {{35, -8, 400}, {36, -8, 400},  {37, -8, 400},
                       {38, -8, 400}, {28, -10, 700}, {4, -8, 400}};
    for (const auto& c : cases) {
        const CTextStyle style = TextOf(*report, c.kind);
        EXPECT_EQ(style.FaceName(), QStringLiteral("Verdana")) << c.kind;
        EXPECT_EQ(style.logFont.lfHeight, c.height) << c.kind;
        EXPECT_EQ(style.logFont.lfWeight, c.weight) << c.kind;
    }

    CDoingScope edit(m_project.Get());
    CRepGroupItem* level = Level(*report, 5);
    CRepSelItem* column = Column(*report, 5);
    ASSERT_TRUE(level && column);
    struct {
        CDataUnknown* object;
        int32_t height;
        int32_t weight;
    } const items[] = {{level, -8, 700}, {column, -8, 400}, {Summary(*level, 0), -10, 700}};
    for (const auto& item : items) {
        const CTextStyle style = TextOf(*item.object, kPropTextStyle);
        EXPECT_EQ(style.FaceName(), QStringLiteral("Verdana"));
        EXPECT_EQ(style.logFont.lfHeight, item.height) << item.object->GetTypeCode();
        EXPECT_EQ(style.logFont.lfWeight, item.weight) << item.object->GetTypeCode();
    }
    // A report made in an edit keeps the name it was made with.
    XPtr<XChReport> made;
    ASSERT_GE(m_project->CreateReport(&made), 0);
    EXPECT_TRUE(dynamic_cast<CReport*>(made.Get())->Name().isEmpty());
}

TEST_F(ReportModelTest, NewReportTakesTheProjectsDefaultSettings)
{
    // The project's own design maps, whose general entry holds the report settings.
    CBoxDesign::BindCreators();
    XPtr<CProject> project = MakeProject();
    CDataFactory::CQuietScope quiet(*project);
    auto* report =
        dynamic_cast<CReport*>(project->CreateObject(project.Get(), kTypeReport, 1, nullptr));
    ASSERT_NE(report, nullptr);
    ASSERT_NE(report->OddBackground(), nullptr);
    ASSERT_NE(report->EvenBackground(), nullptr);
    CReportStyle style(CReportStyle::kMaskLoLevel | CReportStyle::kMaskHiLevel |
                       CReportStyle::kMaskPaper);
    ASSERT_TRUE(report->GetReportStyle(style));
    EXPECT_EQ(style.lolevel[0], 2);
    EXPECT_EQ(style.lolevel[1], 1);
    EXPECT_EQ(style.hilevel[0], 2);
    EXPECT_EQ(style.paperKind, CReportStyle::kPaperLetter);
    // The flags are the report's own, whatever the defaults say.
    EXPECT_EQ(report->Flags(), 0x45);
}

// After a copy into it, the project hides the reports whose predefined definition its style
// lists.
TEST_F(ReportModelTest, ListedReportsAreHiddenAfterACopy)
{
    CBoxDesign::BindCreators();
    XPtr<CProject> project = MakeProject();
    std::vector<CReport*> reports;
    {
        CDataFactory::CQuietScope quiet(*project);
        for (int32_t id : {1, 2}) {
            reports.push_back(dynamic_cast<CReport*>(
                project->CreateObject(project.Get(), kTypeReport, id, nullptr)));
        }
        reports[0]->SetPropertyById(kReportPropPredefinedName, u"Staff", 5);
        reports[1]->SetPropertyById(kReportPropPredefinedName, u"Pay", 3);
        XPropAuto<CPropT<CProjectStyle, kPropProjectStyle>> style(
            CProjectStyle::kMaskHiddenReports);
        style.hiddenReports = XVariant::InitString(QStringLiteral("x;Staff"));
        project->SetStyle(style);
    }
    {
        CDoingScope edit(project.Get());
        project->EndCopy(project.Get());
    }
    EXPECT_TRUE(reports[0]->IsHidden());
    EXPECT_FALSE(reports[1]->IsHidden());
}

TEST_F(ReportModelTest, SettingTheCurrentValueRecordsAndAnnouncesNothing)
{
    AddField(7);
    CReport* report = AddReport();
    XPtr<XChFieldDef> field;
    m_project->FindFieldDef(7, &field);
    {
        CSetUpScope setUp(*m_project);
        ReportProp39 criteria(CReportStyle::kMaskCriteria);
        criteria.criteria = FieldEquals(field.Root(), QStringLiteral("a"));
        report->SetStyle(criteria);
    }
    XPtr<CExpression> held;
    ASSERT_TRUE(report->GetCriteria(held));
    StartLog();
    CDoingScope edit(m_project.Get());
    m_project->GetUpdateInfo().Reset();
    const uint8_t flags = 0x45;
    const uint8_t shown = 0;
    const int32_t zero = 0;
    const double size[2] = {0, 0};
    const int32_t font = report->TextRecords(0).font->GetId();
    for (int32_t id : {212, 244, 260, 276, 356, 372, 388, 404}) {
        report->SetPropertyById(id, &zero, 0);
    }
    report->SetPropertyById(kReportPropFlags, &flags, 0);
    report->SetPropertyById(kReportPropHidden, &shown, 0);
    report->SetPropertyById(kReportPropAuxSize, size, 2);
    report->SetPropertyById(kReportPropPredefinedName, u"", 0);
    report->SetPropertyById(kReportPropHeaderFont, &font, 0);
    // The same criteria from bytes that read into the held stored form.
    const std::vector<uint8_t> bytes =
        ExpressionBytes(FieldEquals(field.Root(), QStringLiteral("a")).Get());
    report->SetPropertyById(kReportPropCriteria, bytes.data(), static_cast<int32_t>(bytes.size()));
    EXPECT_TRUE(m_log.m_log.empty()) << m_log.m_log.front();
    EXPECT_EQ(FlagsOf(report), 0u);

    const uint8_t landscapeOff = 0x41;
    report->SetPropertyById(kReportPropFlags, &landscapeOff, 0);
    EXPECT_EQ(m_log.m_log, (std::vector<std::string>{"value 160"}));
    EXPECT_EQ(FlagsOf(report) & kReportChangedContent, kReportChangedContent);
}

TEST_F(ReportModelTest, CriteriaAreReadWithinTheirBytesOrNotAtAll)
{
    AddField(7);
    CReport* report = AddReport();
    XPtr<XChFieldDef> field;
    m_project->FindFieldDef(7, &field);
    const std::vector<uint8_t> bytes =
        ExpressionBytes(FieldEquals(field.Root(), QStringLiteral("abc")).Get());
    ASSERT_FALSE(bytes.empty());
    CSetUpScope setUp(*m_project);
    XPtr<CExpression> read;
    // Cut short: the count, not the buffer, ends the value.
    report->SetPropertyById(kReportPropCriteria, bytes.data(),
                            static_cast<int32_t>(bytes.size() - 3));
    EXPECT_FALSE(report->GetCriteria(read));
    const std::vector<uint8_t> garbage(16, 0xEE);
    report->SetPropertyById(kReportPropCriteria, garbage.data(), 16);
    EXPECT_FALSE(report->GetCriteria(read));
    report->SetPropertyById(kReportPropCriteria, bytes.data(), static_cast<int32_t>(bytes.size()));
    ASSERT_TRUE(report->GetCriteria(read));
    EXPECT_EQ(ExpressionBytes(read.Get()), bytes);
    // A copy: changing it leaves the report's criteria alone.
    read->SetRoot(nullptr);
    XPtr<CExpression> again;
    EXPECT_TRUE(report->GetCriteria(again));
}

TEST_F(ReportModelTest, InsertPlacesOrMovesAndUndoRestores)
{
    CReport* report = AddReport();
    CDataUnknown* three = nullptr;
    {
        CDoingScope edit(m_project.Get());
        Level(*report, 1);
        Level(*report, 2);
        three = Level(*report, 3);
    }
    EXPECT_EQ(GroupIds(*report), (std::vector<int32_t>{1, 2, 3}));
    {
        CDoingScope edit(m_project.Get());
        // The id of a level there moves that level: none is made.
        Level(*report, 1);
    }
    EXPECT_EQ(GroupIds(*report), (std::vector<int32_t>{2, 3, 1}));
    m_project->UndoRedoCommand(-1);
    EXPECT_EQ(GroupIds(*report), (std::vector<int32_t>{1, 2, 3}));
    {
        CDoingScope edit(m_project.Get());
        Level(*report, 4, static_cast<XChRepGroupItem*>(dynamic_cast<CRepGroupItem*>(three)));
    }
    EXPECT_EQ(GroupIds(*report), (std::vector<int32_t>{1, 2, 4, 3}));
    m_project->UndoRedoCommand(-1);
    EXPECT_EQ(GroupIds(*report), (std::vector<int32_t>{1, 2, 3}));
    m_project->UndoRedoCommand(1);
    EXPECT_EQ(GroupIds(*report), (std::vector<int32_t>{1, 2, 4, 3}));

    // Before the level that follows it, or after the one it follows: no move, no record.
    StartLog();
    CDoingScope edit(m_project.Get());
    CDataUnknown* two = report->GroupItems().FindById(2);
    CDataUnknown* four = report->GroupItems().FindById(4);
    SObjectPair before{two, four};
    report->SetPropertyById(kStructureBefore, &before, kTypeRepGroupItem);
    SObjectPair after{four, two};
    report->SetPropertyById(kStructureAfter, &after, kTypeRepGroupItem);
    // Another type code moves nothing.
    SObjectPair wrongType{four, nullptr};
    report->SetPropertyById(kStructureBefore, &wrongType, kTypeRepSortItem);
    EXPECT_TRUE(m_log.m_log.empty());
    EXPECT_EQ(report->GroupItems().Size(), 4u);
}

TEST_F(ReportModelTest, SettingsAreReadAndAppliedByGroup)
{
    CReport* report = AddReport();
    CSetUpScope setUp(*m_project);
    {
        // A named paper sets no size of its own, whatever the style carries.
        ReportProp39 paper(CReportStyle::kMaskPaper);
        paper.paperKind = 9;
        paper.paperSize = {5, 6};
        paper.showgrid = 1;
        report->SetStyle(paper);
        CReportStyle read(CReportStyle::kMaskPaper);
        ASSERT_TRUE(report->GetReportStyle(read));
        EXPECT_EQ(read.paperKind, 9);
        EXPECT_EQ(read.paperSize.width, 0);
        paper.paperKind = 0;
        report->SetStyle(paper);
        report->GetReportStyle(read);
        EXPECT_EQ(read.paperSize.width, 5);
        EXPECT_EQ(read.paperSize.height, 6);
    }
    {
        CReportStyle read(CReportStyle::kMaskReportText);
        read.reportText.SetString(QStringLiteral("stale"));
        ASSERT_TRUE(report->GetReportStyle(read));
        EXPECT_EQ(read.mask, 0u);
        EXPECT_TRUE(read.reportText.Text().isEmpty());
    }
    {
        ReportProp39 widths(CReportStyle::kMaskOddRows);
        widths.countwidth = 77;
        widths.backgroung_odd.kind = CBackgroundValue::kSimpleColor;
        widths.backgroung_odd.color = 0x123456;
        report->SetStyle(widths);
        ReportProp39 read(CReportStyle::kMaskOddRows);
        ASSERT_TRUE(report->GetStyle(read, 0));
        EXPECT_EQ(read.mask, CReportStyle::kMaskOddRows);
        EXPECT_EQ(read.countwidth, 77);
        EXPECT_EQ(read.backgroung_odd.color, 0x123456u);
        EXPECT_EQ(read.GetMarkedMask(), 0xFFFu);
        ASSERT_NE(report->OddBackground(), nullptr);
    }
    {
        // The landscape flag alone changes bit 2 alone.
        ReportProp39 landscape(CReportStyle::kMaskLandscape);
        landscape.landscape = 0;
        report->SetStyle(landscape);
        EXPECT_EQ(report->Flags(), 0x41);
        ReportProp39 peers(CReportStyle::kMaskTotal | CReportStyle::kMaskReportSwitch);
        peers.includepeers = 1;
        peers.totalwidth = 3;
        peers.reportSwitch = 1;
        report->SetStyle(peers);
        EXPECT_EQ(report->Flags(), 0xC1);
        EXPECT_TRUE(report->IsHidden());
    }
    {
        // A text style part: the fields given change, the others stay.
        XPropAuto<CPropT<CTextStyle, kPropReportTextStyle1>> header(CTextStyle::kMaskHeight);
        header.logFont.lfHeight = -20;
        report->SetStyle(header);
        CTextStyle read(0);
        ASSERT_TRUE(report->GetHeaderTextStyle(read));
        EXPECT_EQ(read.logFont.lfHeight, -20);
        EXPECT_EQ(read.FaceName(), QStringLiteral("Verdana"));
        CTextStyle column(0);
        report->GetColumnTextStyle(column);
        EXPECT_EQ(column.logFont.lfHeight, -8);
    }
    XPropAuto<CPropT<CRepGroupStyle, kPropRepGroupStyle>> foreign(CRepGroupStyle::kMaskWidth);
    EXPECT_FALSE(report->GetStyle(foreign, 0));
}

TEST_F(ReportModelTest, DeletedFieldTakesItsItemsAndSummaryEntries)
{
    for (int32_t id : {1, 2, 3}) {
        AddField(id);
    }
    CReport* report = AddReport();
    XPtr<CDataUnknown> one;
    ASSERT_TRUE(m_project->FindObject(kTypeFieldDef, 1, &one));
    CRepSummary* levelTotals = nullptr;
    CRepSummary* reportAverage = nullptr;
    {
        CDoingScope edit(m_project.Get());
        Level(*report, 1);
        CRepGroupItem* two = Level(*report, 2);
        CRepGroupItem* whole = Level(*report, kReportLevelId);
        Key(*report, 1);
        Key(*report, 2);
        Column(*report, 3);
        Column(*report, 1);
        levelTotals = Summary(*two, kSummaryTotals);
        reportAverage = Summary(*whole, kSummaryAverage);
        for (int32_t id : {1, 3}) {
            XPtr<CDataUnknown> field;
            m_project->FindObject(kTypeFieldDef, id, &field);
            levelTotals->SetPropertyById(kStructureLink, field.Get(), 0);
        }
        // A loader's list may name a field twice.
        const int32_t id = 1;
        reportAverage->SetPropertyById(kRepSummaryPropField, &id, 0);
        reportAverage->SetPropertyById(kRepSummaryPropField, &id, 0);
    }
    EXPECT_EQ(FieldIds(*reportAverage), (std::vector<int32_t>{1, 1}));
    {
        CDoingScope edit(m_project.Get());
        m_project->DeleteObject(one.Get());
    }
    EXPECT_EQ(GroupIds(*report), (std::vector<int32_t>{2, -1}));
    EXPECT_EQ(report->SortItems().Size(), 1u);
    EXPECT_EQ(report->SelItems().Front()->GetId(), 3);
    EXPECT_EQ(report->SelItems().Size(), 1u);
    EXPECT_EQ(FieldIds(*levelTotals), (std::vector<int32_t>{3}));
    EXPECT_TRUE(FieldIds(*reportAverage).empty());

    m_project->UndoRedoCommand(-1);
    EXPECT_EQ(GroupIds(*report), (std::vector<int32_t>{1, 2, -1}));
    EXPECT_EQ(report->SelItems().Items().back()->GetId(), 1);
    EXPECT_EQ(FieldIds(*levelTotals).size(), 2u);
    // A field back in a summary is listed once.
    EXPECT_EQ(FieldIds(*reportAverage), (std::vector<int32_t>{1}));
}

TEST_F(ReportModelTest, ItemsAnnounceTheirChangesToTheirReport)
{
    AddField(5);
    CReport* report = AddReport();
    CDoingScope edit(m_project.Get());
    CRepSelItem* column = Column(*report, 5);
    CRepGroupItem* level = Level(*report, 5);
    m_project->GetUpdateInfo().Reset();
    const int32_t width = 40;
    column->SetPropertyById(kRepSelPropWidth, &width, 0);
    EXPECT_EQ(FlagsOf(report), kReportChangedWidth);
    m_project->GetUpdateInfo().Reset();
    column->SetPropertyById(kPropIdName, u"Pay", 3);
    EXPECT_EQ(FlagsOf(report), kReportChangedContent);
    EXPECT_EQ(FlagsOf(column), 0u);

    // Of the group settings a column answers the width alone.
    XPropAuto<CPropT<CRepGroupStyle, kPropRepGroupStyle>> settings(0);
    ASSERT_TRUE(column->GetStyle(settings, 0));
    EXPECT_EQ(settings.mask, CRepGroupStyle::kMaskWidth);
    EXPECT_EQ(settings.GetMarkedMask(), CRepGroupStyle::kMaskWidth);
    EXPECT_EQ(settings.width, 40);
    settings.SetMask(0);
    ASSERT_TRUE(level->GetStyle(settings, 0));
    EXPECT_EQ(settings.mask, CRepGroupStyle::kAllFieldsMask);
    EXPECT_EQ(settings.GetMarkedMask(), 0xFu);

    // Summaries come out by kind, whatever the order they were made in.
    for (int32_t kind : {3, 0, 2, 1}) {
        Summary(*level, kind);
    }
    XPtr<XIterator> summaries;
    level->GetSummaries(summaries);
    EXPECT_EQ(ItemIds(summaries), (std::vector<int32_t>{0, 1, 2, 3}));
    CRepSummary* totals = Summary(*level, 0);
    XPtr<XChRepSummary> again;
    ASSERT_TRUE(level->GetSummary(0, again));
    EXPECT_EQ(dynamic_cast<CRepSummary*>(again.Get()), totals);
    EXPECT_EQ(level->Summaries().size(), 4u);

    // Removing a field not listed, or adding one listed, changes and records nothing.
    XPtr<CDataUnknown> field;
    m_project->FindObject(kTypeFieldDef, 5, &field);
    totals->SetPropertyById(kStructureLink, field.Get(), 0);
    StartLog();
    totals->SetPropertyById(kStructureLink, field.Get(), 0);
    XPtr<CDataUnknown> other(report);
    totals->SetPropertyById(kStructureLink, other.Get(), 1);
    EXPECT_TRUE(m_log.m_log.empty());
    totals->SetPropertyById(kStructureLink, field.Get(), 1);
    totals->SetPropertyById(kStructureLink, field.Get(), 1);
    EXPECT_EQ(m_log.m_log, (std::vector<std::string>{"link -52"}));
}

TEST_F(ReportModelTest, SortKeyDirectionIsItsValue)
{
    CReport* report = AddReport();
    CDoingScope edit(m_project.Get());
    CRepSortItem* key = Key(*report, 4);
    key->SetName(XVariant::InitInt(5));
    EXPECT_TRUE(key->IsDescending());
    key->SetName(XVariant());
    EXPECT_FALSE(key->IsDescending());
    key->SetName(XVariant::InitBool(true));
    EXPECT_TRUE(key->IsDescending());
    EXPECT_EQ(m_project->GetLastError(), 0);
    key->SetName(XVariant::InitString(QStringLiteral("yes")));
    EXPECT_FALSE(key->IsDescending());
    EXPECT_EQ(m_project->GetLastError(), -2);
    m_project->SetLastError(0, true);
}

TEST_F(ReportModelTest, WritesItsPropertiesForTheTargetVersion)
{
    AddField(7);
    CReport* report = AddReport();
    XPtr<XChFieldDef> field;
    m_project->FindFieldDef(7, &field);
    {
        CDoingScope edit(m_project.Get());
        ReportProp39 style(CReportStyle::kMaskCriteria | CReportStyle::kMaskOddRows |
                           CReportStyle::kMaskTotal | CReportStyle::kMaskReportSwitch);
        style.criteria = FieldEquals(field.Root(), QStringLiteral("x"));
        style.backgroung_odd.kind = CBackgroundValue::kSimpleColor;
        style.includepeers = 1;
        style.reportSwitch = 1;
        report->SetStyle(style);
        Level(*report, 7);
        Level(*report, kReportLevelId);
        Level(*report, kItemWithoutField);
        Key(*report, kItemWithoutField);
        Column(*report, 7);
    }
    const std::vector<int32_t> common = {186, 212, 233, 244, 260, 276, 42,  58,  74, 90,
                                         106, 122, 138, 154, 298, 314, 330, 346, 3};
    CReportPropertyWriter current;
    report->WriteProperties(current);
    std::vector<int32_t> expected = {17, 160, 356, 372, 388, 404};
    expected.insert(expected.end(), common.begin(), common.end());
    // Hidden, but with no predefined definition: the flag is not written.
    EXPECT_EQ(current.m_ids, expected);
    EXPECT_EQ(current.m_values[160], 0xC5);

    {
        CSetUpScope setUp(*m_project);
        report->SetPropertyById(kReportPropPredefinedName, u"Staff", 5);
    }
    CReportPropertyWriter withName;
    report->WriteProperties(withName);
    expected.insert(expected.end() - 1, {419, 432});
    EXPECT_EQ(withName.m_ids, expected);
    EXPECT_EQ(withName.m_texts[419], QStringLiteral("Staff"));

    CReportPropertyWriter old(0x111F2);
    report->WriteProperties(old);
    expected = {17, 160};
    expected.insert(expected.end(), common.begin(), common.end());
    EXPECT_EQ(old.m_ids, expected);
    EXPECT_EQ(old.m_values[160], 0x45);
    report->WriteChildren(old);
    EXPECT_EQ(old.m_children,
              (std::vector<std::pair<int32_t, int32_t>>{
                  {kTypeRepGroupItem, 7}, {kTypeRepGroupItem, -1}, {kTypeRepSelItem, 7}}));

    CReportPropertyWriter level;
    report->GroupItems().FindById(7)->WriteProperties(level);
    EXPECT_EQ(level.m_ids, (std::vector<int32_t>{20, 36, 52, 74, 90, 100}));
    CRepSummary* totals = Summary(*report->GroupItems().FindById(7), kSummaryTotals);
    {
        CDoingScope edit(m_project.Get());
        XPtr<CDataUnknown> data;
        m_project->FindObject(kTypeFieldDef, 7, &data);
        totals->SetPropertyById(kStructureLink, data.Get(), 0);
    }
    CReportPropertyWriter summary;
    totals->WriteProperties(summary);
    EXPECT_EQ(summary.m_ids, (std::vector<int32_t>{58, 26, 42}));
    CReportPropertyWriter key;
    report->SortItems().Front()->WriteProperties(key);
    EXPECT_EQ(key.m_ids, (std::vector<int32_t>{16}));
    CReportPropertyWriter column;
    report->SelItems().Front()->WriteProperties(column);
    EXPECT_EQ(column.m_ids, (std::vector<int32_t>{26, 42, 52}));

    // A reference that names no record is left out, not written as a bad id.
    {
        CSetUpScope setUp(*m_project);
        const int32_t missing = 999999;
        report->SetPropertyById(kReportPropHeaderFont, &missing, 0);
    }
    CReportPropertyWriter withoutFont;
    report->WriteProperties(withoutFont);
    EXPECT_EQ(std::count(withoutFont.m_ids.begin(), withoutFont.m_ids.end(), 42), 0);
}

TEST_F(ReportModelTest, CriteriaFollowADeletedField)
{
    AddField(7);
    CReport* report = AddReport();
    XPtr<XChFieldDef> field;
    m_project->FindFieldDef(7, &field);
    {
        CSetUpScope setUp(*m_project);
        ReportProp39 style(CReportStyle::kMaskCriteria);
        style.criteria = FieldEquals(field.Root(), QStringLiteral("x"));
        report->SetStyle(style);
    }
    const std::vector<uint8_t> before = [&] {
        XPtr<CExpression> held;
        report->GetExpression(held);
        return ExpressionBytes(held.Get());
    }();
    StartLog();
    CDoingScope edit(m_project.Get());
    expression::CTypeChangeMap changes;
    changes.emplace(field.Root(), XPtr<expression::ITypeChange>(new CRemovedChange));
    report->OnTypeChanges(changes);
    EXPECT_EQ(m_log.m_log, (std::vector<std::string>{"value 17"}));
    XPtr<CExpression> after;
    report->GetExpression(after);
    EXPECT_NE(ExpressionBytes(after.Get()), before);
    EXPECT_NE(FlagsOf(report) & kReportChangedContent, 0u);
}

TEST_F(ReportModelTest, CopiedReportTakesTheTargetsRecords)
{
    CReport* report = AddReport();
    {
        CSetUpScope setUp(*m_project);
        ReportProp39 style(CReportStyle::kMaskOddRows | CReportStyle::kMaskEvenRows);
        report->SetStyle(style);
    }
    ASSERT_NE(report->OddBackground(), nullptr);
    XPtr<CDataUnknown> standIn(new CFakeEntity<XNoInterface>(m_project.Get(), 99, kTypeBckFmt));
    CStandInMapper mapper(standIn.Get());
    report->RemapReferences(mapper);
    EXPECT_EQ(report->OddBackground(), standIn.Get());
    EXPECT_EQ(report->EvenBackground(), standIn.Get());
    EXPECT_EQ(report->TextRecords(5).font.Get(), standIn.Get());
}

}  // namespace
}  // namespace qvtest

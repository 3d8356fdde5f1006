/*
 * Exercises the report wrappers that CreateReportWrap hands out: the view over a report kept in a
 * project, the view over a predefined report read from cached XML, and the field references both
 * give back. The fixture sets up its own project behind a CWrapTestApp, so that a search for a
 * predefined report ends in an in-memory map, while the project inherited from the base fixture
 * has no such application. The tests make reports with MakeReport, wrap them and put their
 * questions through IReportWrap. Later edits to a report run inside a CDoingScope, which is closed
 * before the wrapper is asked again.
 */
#include <gtest/gtest.h>

#include <QString>
#include <map>
#include <memory>
#include <vector>

#include "../../reports/ReportFixture.h"
#include "ReportWrapFakes.h"
#include "core/XChartApp.h"
#include "core/XDataFactory.h"
#include "core/XProjectHost.h"
#include "core/XVariant.h"
#include "panels/info/CPreReport.h"
#include "panels/info/CStdReport.h"
#include "panels/info/IReportWrap.h"
#include "styles/CReportStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "util/PredefinedReportCache.h"

namespace qvtest {
namespace {

using Report::CFieldDef;
using Report::IReportWrap;

class CWrapTestCache final : public Report::IPredefinedReportCache {
public:
    bool Contains(const QString& name) const override { return m_texts.count(name) != 0; }
    QString GetReportXml(const QString& name) const override
    {
        // An unknown name gives a null string and no error. The wrapper for "Nobody" rests on
        // this: it exists, but has no groups, columns or sort keys.
        const auto found = m_texts.find(name);
        return found != m_texts.end() ? found->second : QString();
    }
    void ForEach(const Report::ReportVisitor&) const override {}
    void Refresh() override {}

    std::map<QString, QString> m_texts;
};

// The application behind a project: its predefined-report cache, and the test host for the
// rest.
class CWrapTestApp final : public CObj, public XChartApp, public XProjectHost, public XDataSource {
public:
    explicit CWrapTestApp(CFakeHost* host) : m_host(host) {}
    XLocaleInfo* GetLocaleInfoIf() override { return m_host->GetLocaleInfoIf(); }
    XUserInfo* GetUserInfoIf() override { return m_host->GetUserInfoIf(); }
    XBacking* GetBackingIf() override { return m_host->GetBackingIf(); }
    uint8_t GetVersionFlag() override { return m_host->GetVersionFlag(); }
    double GetDefaultValue() override { return m_host->GetDefaultValue(); }
    XHostCapability* GetCapabilityIf() override { return m_host->GetCapabilityIf(); }
    int32_t GetAccessHandle() override { return m_host->GetAccessHandle(); }
    // The same object is the project's host and the chart application, so the way from a project
    // to the cache is host, GetChartApp, GetPredefinedReports.
    XChartApp* GetChartApp() override { return this; }
    Report::IPredefinedReportCache* GetPredefinedReports() override { return m_cache; }
    void AddNotifySink(INotifyElement*, bool) override {}
    void RemoveNotifySink(INotifyElement*) override {}
    bool HasNotifySink(INotifyElement*) override { return false; }

    // Both pointers are borrowed. The fixture keeps the host and the cache alive for as long as
    // this object may be asked.
    CFakeHost* m_host;
    Report::IPredefinedReportCache* m_cache = nullptr;
};

constexpr int32_t kWrapFieldA = 5;
constexpr int32_t kWrapFieldB = 6;

// The one selected column names field 1, an id that counts only inside this XML, where it stands
// for "Job Title". The expand value of 1 is what ShowsDetailRows later reports as true.
const QString kWrapDefinition = QStringLiteral(
    "<report><name>Staff</name><fielddefs><fielddef><id>1</id><name>Job Title</name>"
    "<textstyle/></fielddef></fielddefs><selected><field id=\"1\"/></selected><groups/><sort/>"
    "<style><expand>1</expand></style><header/><column/><count/><totalcount/></report>");

class ReportWrapTest : public ReportTest {
protected:
    // The cache and its text are in place before the project attaches. The field definitions come
    // after Attach, since they are created in the attached project.
    ReportWrapTest()
    {
        m_app = XPtr<CWrapTestApp>(new CWrapTestApp(m_host.Get()));
        m_app->m_cache = &m_cache;
        m_cache.m_texts[QStringLiteral("Staff")] = kWrapDefinition;
        m_appProject = XPtr<CProject>(new CProject(m_app.Get()));
        EXPECT_TRUE(m_appProject->Attach());
        m_fieldA = Create(*m_appProject, kTypeFieldDef, kWrapFieldA);
        Create(*m_appProject, kTypeFieldDef, kWrapFieldB);
        // Field 6 is entered under 2 among the standard fields. This is how the "Job Title" column
        // finds its way to a field of the project.
        m_standard.m_identified = {{2, kWrapFieldB}};
    }
    // Lets go of the project while the application, the cache and the base fixture still exist.
    ~ReportWrapTest() override { m_appProject.ResetObjectPtr(); }

    // Returns null if the object can't be created or is no CReport. The ids count up over both
    // projects, so three calls in one test use 1, 2 and 3. A non-empty name turns the report into
    // a reference to a predefined one.
    CReport* MakeReport(CProject& project, const QString& predefinedName = QString())
    {
        CReport* report = nullptr;
        {
            // The quiet scope covers the creation alone. It has to end before the style is set
            // under a set-up scope of its own.
            CDataFactory::CQuietScope quiet(project);
            report = dynamic_cast<CReport*>(
                project.CreateObject(&project, kTypeReport, ++m_lastReportId, nullptr));
        }
        if (report && !predefinedName.isEmpty()) {
            CSetUpScope setUp(project);
            // The mask holds just the report text, so the style passes on the name and no other
            // setting.
            XPropAuto<CPropT<CReportStyle, kPropReportStyle>> named(CReportStyle::kMaskReportText);
            named.reportText.SetString(predefinedName);
            report->SetStyle(named);
        }
        return report;
    }

    // Declared before m_app, which keeps a plain pointer to it, so it is destroyed after m_app.
    CWrapTestCache m_cache;
    CFakeStandardFields m_standard;
    XPtr<CWrapTestApp> m_app;
    XPtr<CProject> m_appProject;
    // A plain pointer into m_appProject, not a counted reference.
    CDataUnknown* m_fieldA = nullptr;
    int32_t m_lastReportId = 0;
};

// The wrapper is made once and questioned before and after edits to the report. The later answers
// are right only if it reads the report anew and keeps no copy.
TEST_F(ReportWrapTest, ChartReportAnswersLiveThroughItsItems)
{
    CReport* report = MakeReport(*m_appProject);
    ASSERT_NE(report, nullptr);
    XPtr<XChRepGroupItem> level;
    XPtr<XChRepGroupItem> reportGroup;
    XPtr<XChRepSelItem> column;
    XPtr<XChRepSortItem> key;
    {
        CDoingScope doing(m_appProject.Get());
        ASSERT_TRUE(report->InsertGroupItem(kWrapFieldA, level, nullptr));
        ASSERT_TRUE(report->InsertGroupItem(CFieldDef::kReportGroupId, reportGroup, nullptr));
        ASSERT_TRUE(report->InsertSelItem(CFieldDef::kRelationshipId, column, nullptr));
        ASSERT_TRUE(report->InsertSortItem(kWrapFieldB, key, nullptr));
    }
    std::shared_ptr<IReportWrap> wrap;
    Report::CreateReportWrap(wrap, report);
    ASSERT_TRUE(wrap);
    EXPECT_FALSE(wrap->IsPredefined());
    EXPECT_NE(dynamic_cast<Report::CStdReport*>(wrap.get()), nullptr);
    EXPECT_EQ(wrap->GetReport(), static_cast<XChReport*>(report));
    EXPECT_EQ(wrap->ShowsGridLines(), report->IsGridShown());
    EXPECT_EQ(wrap->ShowsDetailRows(), report->IsExpanded());
    // The style starts with an empty mask, so the face name seen below was filled in by the
    // wrapper.
    CTextStyle header(0);
    ASSERT_TRUE(wrap->GetHeaderTextStyle(header));
    EXPECT_EQ(header.FaceName(), QStringLiteral("Verdana"));

    std::vector<std::shared_ptr<Report::CGroup>> groups;
    ASSERT_TRUE(wrap->GetGroups(groups));
    ASSERT_EQ(groups.size(), 2u);
    std::shared_ptr<CFieldDef> field;
    // GetField answers twice: the id as its result and the reference through the pointer.
    EXPECT_EQ(groups[0]->GetField(&field), kWrapFieldA);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->GetDefinition(), dynamic_cast<XChFieldDef*>(m_fieldA));
    // Without a field definition the reference carries the item's id.
    EXPECT_EQ(groups[1]->GetField(&field), CFieldDef::kReportGroupId);
    EXPECT_EQ(field->GetFieldId(), CFieldDef::kReportGroupId);
    EXPECT_EQ(field->GetDefinition(), nullptr);

    // Asking for a summary the level lacks finds none and makes none.
    std::shared_ptr<Report::CSummary> summary;
    EXPECT_FALSE(groups[0]->GetSummary(Report::CSummary::kAverage, summary));
    std::vector<std::shared_ptr<Report::CSummary>> summaries;
    EXPECT_FALSE(groups[0]->GetSummaries(summaries));
    {
        CDoingScope doing(m_appProject.Get());
        XPtr<XChRepSummary> made;
        // The report's own group item makes the summary when asked, unlike the wrapper above. The
        // group fetched before the edit then finds it.
        ASSERT_TRUE(level->GetSummary(Report::CSummary::kAverage, made));
    }
    ASSERT_TRUE(groups[0]->GetSummary(Report::CSummary::kAverage, summary));
    EXPECT_EQ(summary->GetKind(), Report::CSummary::kAverage);

    // The Relationship column keeps one reference of its own from call to call.
    std::vector<std::shared_ptr<Report::CSelectedItem>> columns;
    ASSERT_TRUE(wrap->GetSelectedItems(columns));
    std::shared_ptr<CFieldDef> first;
    std::shared_ptr<CFieldDef> second;
    EXPECT_EQ(columns[0]->GetField(&first), CFieldDef::kRelationshipId);
    columns[0]->GetField(&second);
    EXPECT_EQ(first, second);

    std::vector<std::shared_ptr<Report::CSortItem>> keys;
    ASSERT_TRUE(wrap->GetSortItems(keys));
    std::shared_ptr<CFieldDef> keyField;
    EXPECT_EQ(keys[0]->GetField(&keyField), kWrapFieldB);
    ASSERT_TRUE(keyField);
    EXPECT_EQ(keyField->GetFieldId(), kWrapFieldB);

    // A column added later shows at the next question.
    {
        CDoingScope doing(m_appProject.Get());
        XPtr<XChRepSelItem> added;
        ASSERT_TRUE(report->InsertSelItem(kWrapFieldA, added, nullptr));
    }
    ASSERT_TRUE(wrap->GetSelectedItems(columns));
    // The vector still held one column from the first call. Two entries, not three, show that the
    // call replaces its content.
    EXPECT_EQ(columns.size(), 2u);
}

TEST_F(ReportWrapTest, FactoryChoosesTheViewByThePredefinedName)
{
    std::shared_ptr<IReportWrap> wrap;
    Report::CreateReportWrap(wrap, nullptr);
    EXPECT_FALSE(wrap);

    // An unknown name gives an empty predefined report.
    Report::CreateReportWrap(wrap, MakeReport(*m_appProject, QStringLiteral("Nobody")));
    ASSERT_TRUE(wrap);
    EXPECT_TRUE(wrap->IsPredefined());
    std::vector<std::shared_ptr<Report::CGroup>> groups;
    std::vector<std::shared_ptr<Report::CSelectedItem>> columns;
    std::vector<std::shared_ptr<Report::CSortItem>> keys;
    EXPECT_FALSE(wrap->GetGroups(groups));
    EXPECT_FALSE(wrap->GetSelectedItems(columns));
    EXPECT_FALSE(wrap->GetSortItems(keys));

    // A known one is read with the fields of the report's project.
    CReport* staff = MakeReport(*m_appProject, QStringLiteral("Staff"));
    Report::CreateReportWrap(wrap, staff);
    ASSERT_TRUE(wrap);
    EXPECT_TRUE(wrap->IsPredefined());
    EXPECT_EQ(wrap->GetReport(), static_cast<XChReport*>(staff));
    EXPECT_TRUE(wrap->ShowsDetailRows());
    ASSERT_TRUE(wrap->GetSelectedItems(columns));
    // Column id 1 in the XML leads to "Job Title" and from there to project field 6. Null may be
    // passed when only the id is wanted.
    EXPECT_EQ(columns[0]->GetField(nullptr), kWrapFieldB);

    // Without an application behind the project there is no cache to ask.
    CReport* orphan = MakeReport(*m_project, QStringLiteral("Staff"));
    Report::CreateReportWrap(wrap, orphan);
    // The pointer still held the Staff view before this call, so a factory that finds no cache
    // must also clear its output.
    EXPECT_FALSE(wrap);
}

TEST_F(ReportWrapTest, ReferencesWithoutDefinitionsAnswerByTheirIds)
{
    auto* definition = dynamic_cast<XChFieldDef*>(m_fieldA);
    ASSERT_NE(definition, nullptr);
    const CFieldDef overA(definition);
    const CFieldDef alsoA(definition);
    const CFieldDef idA(kWrapFieldA);
    const CFieldDef placeholder(-4);
    const CFieldDef samePlaceholder(-4);
    EXPECT_TRUE(overA.IsSameField(alsoA));
    EXPECT_TRUE(placeholder.IsSameField(samePlaceholder));
    EXPECT_FALSE(placeholder.IsSameField(CFieldDef(-5)));
    // One side has a definition and the other only an id, so the two meet on the id, 5 on both
    // sides.
    EXPECT_TRUE(overA.IsSameField(idA));
    EXPECT_EQ(overA.GetFieldId(), kWrapFieldA);

    EXPECT_EQ(placeholder.GetFieldType(), CFieldDef::kTextFieldType);
    XVariant value = XVariant::InitString(QStringLiteral("kept"));
    // A refused format leaves the value as it was, whereas a refused name below empties the string
    // it was given.
    EXPECT_FALSE(placeholder.FormatValue(value));
    EXPECT_EQ(value.Text(), QStringLiteral("kept"));
    QString name = QStringLiteral("stale");
    EXPECT_FALSE(placeholder.GetName(name));
    EXPECT_TRUE(name.isEmpty());
}

}  // namespace
}  // namespace qvtest

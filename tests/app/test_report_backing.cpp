#include <gtest/gtest.h>

#include <QByteArray>

#include "app/LocaleServices.h"
#include "expressions/IFieldMap.h"
#include "reports/ReportFixture.h"

namespace qvtest {
namespace {

// Stores every field under its own id.
class CBackingFieldMap final : public expression::IFieldMap {
public:
    int32_t GetFieldId(XChFieldDef* field) override { return field ? field->GetId() : -1; }
};

class ReportBackingTest : public ReportTest {
protected:
    static int32_t CountReports(CProject& project)
    {
        XPtr<XIterator> reports;
        project.GetReports(&reports);
        return static_cast<int32_t>(ItemsOf(reports.Get()).size());
    }

    XPtr<CLocaleServices> m_services{new CLocaleServices(QLocale(QLocale::English))};
};

// The backing service packs a project's reports and unpacks them into another project, as
// the chart readers and the older writer ask it to.
TEST_F(ReportBackingTest, PacksAndUnpacksThroughTheProject)
{
    AddReport(1);
    AddReport(2);
    CBackingFieldMap map;
    QByteArray packed;
    ASSERT_TRUE(m_services->PackReports(m_project.Get(), packed, &map));
    EXPECT_EQ(packed.left(8), QByteArray::fromHex("fd0001fd02000000"));

    XPtr<CProject> other = MakeProject();
    {
        CDoingScope edit(other.Get());
        EXPECT_TRUE(m_services->UnpackReports(other.Get(), packed));
    }
    EXPECT_EQ(CountReports(*other), 2);
    // Something that is no project, or bytes that are no list, add nothing.
    XPtr<XObj> notAProject(new CFakeIterator);
    EXPECT_FALSE(m_services->UnpackReports(notAProject.Get(), packed));
    EXPECT_FALSE(m_services->UnpackReports(other.Get(), QByteArray("packed reports")));
    EXPECT_FALSE(m_services->PackReports(notAProject.Get(), packed, &map));
    EXPECT_TRUE(packed.isEmpty());
    EXPECT_EQ(CountReports(*other), 2);
}

}  // namespace
}  // namespace qvtest

#include <gtest/gtest.h>

#include "core/CDataCacher.h"
#include "core/ModelStartup.h"
#include "core/ProjectFixture.h"
#include "core/ResultCodes.h"
#include "styles/EXProperty.h"
#include "styles/StylePropertyKinds.h"
#include "styles/XProperty.h"

using namespace ywx;

TEST(ModelStartupTest, FillsTheRegistriesOnce)
{
    StartModel();
    StartModel();
    XPtr<XProperty> property;
    ASSERT_TRUE(CreateProperty(&property, kPropTextStyle));
    EXPECT_EQ(kPropTextStyle, property->GetPropId());
}

namespace {

class DefaultRecordsTest : public qvtest::CProjectTest {};

CDataCached* MakeNothing(CDataUnknown*, int32_t)
{
    return nullptr;
}

// The test programs run the program's start-up: every maker is there.
TEST_F(DefaultRecordsTest, AProjectAttachesOnlyWhenEveryDefaultRecordHasItsMaker)
{
    XPtr<CProject> whole = MakeProject();
    XPtr<CDataCached> layout;
    ASSERT_TRUE(whole->GetDefaultBoxLayout(&layout));
    EXPECT_EQ(layout->GetTypeCode(), kTypeL6Root);
    EXPECT_EQ(layout->GetId(), 0);

    struct SCase {
        int32_t typeCode;
        SCachedTypeFunctions functions;
        bool attaches;
    };
    const SCase cases[] = {
        // A layer left unstarted: its records have no makers.
        {kTypeL6Root, {}, false},
        {kTypeArrowFmt, {}, false},
        // A maker of records but none of the default one.
        {kTypeL6Root, {&MakeNothing, nullptr, nullptr}, false},
        // The older box layout model has no maker at all yet; once a maker registers, its
        // default record is asked for too.
        {kTypeBoxLayout, {}, true},
        {kTypeBoxLayout, {&MakeNothing, nullptr, nullptr}, false},
    };
    for (const SCase& c : cases) {
        const SCachedTypeFunctions old = CDataCacher::RegisterCachedType(c.typeCode, c.functions);
        XPtr<CProject> project(new CProject(m_host.Get()));
        EXPECT_EQ(project->Attach(), c.attaches) << c.typeCode;
        if (!c.attaches) {
            EXPECT_EQ(project->GetLastError(), kErrOwnAttach) << c.typeCode;
        }
        project.ResetObjectPtr();
        CDataCacher::RegisterCachedType(c.typeCode, old);
    }
}

}  // namespace

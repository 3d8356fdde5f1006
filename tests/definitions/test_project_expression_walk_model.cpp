/*
 * Walks the expressions of a project and checks that named criteria turn up under their names. The
 * fixture binds the real create functions and then replaces the inherited project with a new one.
 * Each criteria is built from parsed text, and a callback collects the kind and owner of every
 * visit for the test to search.
 */
#include <gtest/gtest.h>

#include "definitions/CCriteria.h"
#include "definitions/CRefGroup.h"
#include "definitions/FieldDefFixture.h"
#include "expressions/CParser.h"
#include "util/ProjectExpressionWalk.h"

namespace qvtest {
namespace {

// The walk over a project whose criteria and expression groups are the real ones.
class ExpressionWalkModelTest : public FieldDefTest {
protected:
    ExpressionWalkModelTest()
    {
        // Each call returns the function bound before. The destructor restores them by index, so
        // the order here must match the order there.
        m_bound = {
            BindCreateFunction(kTypeCriteria, &CCriteria::Create),
            BindCreateFunction(kTypeRefGroup, &CRefGroup::Create),
            BindCreateFunction(kTypeRefGroup, &CRefGroup::CreateUnderProject, kCreateUnderProject)};
        // The recorder is taken off the old project before that project is replaced.
        m_project->SetChangeRecorder(nullptr);
        m_project = XPtr<CProject>(new CProject(m_fieldHost.Get()));
        EXPECT_TRUE(m_project->Attach());
    }
    ~ExpressionWalkModelTest() override
    {
        BindCreateFunction(kTypeCriteria, m_bound[0]);
        BindCreateFunction(kTypeRefGroup, m_bound[1]);
        BindCreateFunction(kTypeRefGroup, m_bound[2], kCreateUnderProject);
    }

    void MakeCriteria(const QString& name, const QString& text)
    {
        XPtr<XChCriteria> made;
        CSetUpScope setUp(*m_project);
        m_project->CreateCriteria(&made, -1);
        auto* criteria = dynamic_cast<CCriteria*>(made.Get());
        ASSERT_NE(criteria, nullptr);
        expression::CParser parser(false, nullptr, false, true);
        XPtr<CExpression> parsed = parser.Parse(text, m_project.Get());
        ASSERT_TRUE(parsed);
        // The parsed expression goes in through SetName, whereas the visible name is set as a
        // property below.
        criteria->SetName(XVariant::InitObject(parsed.Get()));
        criteria->SetProperty(kPropIdName, name.utf16(), static_cast<int32_t>(name.size()));
    }

    std::vector<CreateFunction> m_bound;
};

struct SSeen {
    std::vector<std::pair<int32_t, QString>> visits;
    // Matches the plain function pointer the walk expects, so the collector travels through data.
    // It returns 0 each time, and the test expects the walk to end with 0 as well.
    static int32_t Record(CExpression* expression, int32_t kind, const QString& owner, void* data)
    {
        EXPECT_NE(expression, nullptr);
        static_cast<SSeen*>(data)->visits.emplace_back(kind, owner);
        return 0;
    }
};

TEST_F(ExpressionWalkModelTest, GroupsOfTheProjectAreVisitedByName)
{
    MakeCriteria(QStringLiteral("Seniors"), QStringLiteral("1 = 1"));
    MakeCriteria(QStringLiteral("Juniors"), QStringLiteral("1 = 2"));
    SSeen seen;
    EXPECT_EQ(ForEachProjectExpression(m_project.Get(), &SSeen::Record, &seen), 0);
    std::vector<QString> groups;
    for (const auto& [kind, owner] : seen.visits) {
        // Visits of other kinds are left out, and the searches below do not depend on the order of
        // the groups.
        if (kind == kExprOfGroup) {
            groups.push_back(owner);
        }
    }
    EXPECT_NE(std::find(groups.begin(), groups.end(), QStringLiteral("Seniors")), groups.end());
    EXPECT_NE(std::find(groups.begin(), groups.end(), QStringLiteral("Juniors")), groups.end());
}

}  // namespace
}  // namespace qvtest

#include <gtest/gtest.h>

#include "core/DefaultProject.h"
#include "core/ResultCodes.h"
#include "definitions/ProjectSetUp.h"
#include "entities/XChScenario.h"
#include "model/XChPerson.h"
#include "reports/ReportModelFixture.h"
#include "storage/ChartFileInfo.h"
#include "storage/SaveServices.h"
#include "storage/copy/CCopyStorage.h"

namespace qvtest {
namespace {

using namespace ywx;

// Copies that note what they were given: the project copy adds one field definition, the
// persons copy answers a status of its own.
struct SSetUpCopies {
    // The function-local static shares one count between the static copier and the tests. The
    // fixture sets it to zero, so a count covers a single test.
    static int& Copies()
    {
        static int copies = 0;
        return copies;
    }
    static int32_t CopyFromProject(CProject& project, CProject&)
    {
        ++Copies();
        XPtr<XChFieldDef> field;
        // The added field definition is the trace the tests look for: a field count of 1 shows
        // that this copier ran on the target.
        project.CreateFieldDef(&field, -1);
        return kResultOk;
    }
};

// A copier that keeps what it is given and answers a status of its own.
class CFakePersonsCopy final : public CCopyStorage {
public:
    CFakePersonsCopy() : CCopyStorage(nullptr, false, nullptr) {}
    void CopyObject(XObj* object) override { s_added.push_back(object); }
    // 5 differs from the 1 and -2 that the early exits answer, so seeing it shows that the status
    // came from this copier.
    int32_t Finish(XPtr<CProject>*) override { return 5; }
    static XPtr<CCopyStorage> Make(CDataFactory&)
    {
        return XPtr<CCopyStorage>(new CFakePersonsCopy);
    }
    // Static because the copier is made inside the call and the test never holds it. The pointers
    // are not owned and the list outlasts a test, so it is cleared before each use.
    static inline std::vector<XObj*> s_added;
};

class ProjectSetUpTest : public ReportModelTest {
protected:
    // SetProjectCopiers returns the set it replaces, so installing the fake and saving the old set
    // are one step. Only the project copier is filled in; the persons copier stays null until a
    // test needs it.
    ProjectSetUpTest()
        : m_old(SetProjectCopiers({&SSetUpCopies::CopyFromProject, nullptr, nullptr}))
    {
        SSetUpCopies::Copies() = 0;
    }
    ~ProjectSetUpTest() override { SetProjectCopiers(m_old); }

    // A project that hands out no iterator counts as 0 fields.
    int FieldCount(CProject& project)
    {
        XPtr<XIterator> fields;
        project.GetFieldDefs(&fields);
        return fields ? fields->GetCount() : 0;
    }

    SProjectCopiers m_old;
};

TEST_F(ProjectSetUpTest, TheMajorVersionIsReadOnlyFromTemplateRecords)
{
    struct SCase {
        int16_t status;
        uint32_t version;
        int16_t major;
    };
    // 11 is the upper half of 0x000B00F2, which is 0x000B. The same version under status 1 or -2
    // gives -1, so the status decides before the number is looked at.
    for (const SCase& test : {SCase{6, 0x000B00F2, 11}, SCase{1, 0x000B00F2, -1},
                              SCase{2, 0xFFFF00F2, -1}, SCase{-2, 0x000B00F2, -1}}) {
        EXPECT_EQ(GetVersionMajor(test.status, test.version), test.major) << test.status;
    }
    CChartFileInfo info;
    info.kind = 6;
    info.version = 0x000A00F2;
    EXPECT_EQ(GetVersionMajor(info), 10);
}

TEST_F(ProjectSetUpTest, ClearingKeepsTheCodePairAndTheVersionTexts)
{
    MakeField();
    const QString path = QStringLiteral("/charts/a.qvx");
    const QString second = QStringLiteral("second");
    m_project->SetCodePair(6, 1);
    m_project->SetFilePath(&path);
    m_project->SetSecondText(&second);
    ASSERT_EQ(FieldCount(*m_project), 1);

    EXPECT_FALSE(IsFailureCode(InitProjectFromTemplate(*m_project, nullptr)));
    EXPECT_EQ(FieldCount(*m_project), 0);
    // Filling leaves no undo steps, so the cleared content cannot be brought back by undo.
    EXPECT_FALSE(m_project->GetUndoSteps(nullptr));
    EXPECT_EQ(m_project->GetFormatId(), 6);
    EXPECT_EQ(m_project->GetTemplateKind(), 1);
    QString text;
    m_project->GetFilePath(text);
    EXPECT_EQ(text, path);
    m_project->GetSecondText(text);
    EXPECT_EQ(text, second);
    // A null source means clearing only, so the project copier must not have run.
    EXPECT_EQ(SSetUpCopies::Copies(), 0);
    // What every project has is back.
    XPtr<XChIndex> index;
    EXPECT_TRUE(m_project->GetBuiltInIndex2(&index, true));
}

TEST_F(ProjectSetUpTest, ATemplateMakesAProjectOfItsOwn)
{
    XPtr<CProject> source(new CProject(m_host.Get()));
    ASSERT_TRUE(source->Attach());
    const QString path = QStringLiteral("/charts/template.qvxt");
    m_project->SetFilePath(&path);
    m_project->SetCodePair(6, 1);
    EXPECT_FALSE(IsFailureCode(InitProjectFromTemplate(*m_project, source.Get())));
    EXPECT_EQ(SSetUpCopies::Copies(), 1);
    EXPECT_EQ(FieldCount(*m_project), 1);
    // The pair (6, 1) and the path set above belong to the template's project and are not carried
    // over: the format id becomes 29 and the given kind -1.
    EXPECT_EQ(m_project->GetFormatId(), 29);
    EXPECT_EQ(m_project->GetGivenTemplateKind(), -1);
    QString text;
    EXPECT_FALSE(m_project->GetFilePath(text));
    EXPECT_FALSE(m_project->GetSecondText(text));

    // Without the project copy nothing is filled, and that is no success.
    SetProjectCopiers({});
    EXPECT_EQ(InitProjectFromTemplate(*m_project, source.Get()), kNewProjectContentMissing);
}

TEST_F(ProjectSetUpTest, ACopyForWritingTakesTheSourcesCodePairAndTexts)
{
    const QString path = QStringLiteral("/charts/b.qvxt");
    const QString second = QStringLiteral("notes");
    const QString build = QStringLiteral("Build 7");
    m_project->SetCodePair(6, 2);
    m_project->SetFilePath(&path);
    m_project->SetSecondText(&second);
    m_project->SetBuildText(&build);

    // A missing output is refused with -2 before anything is copied.
    EXPECT_EQ(CreateProjectFromTemplate(nullptr, *m_project), -2);
    XPtr<CProject> copy;
    EXPECT_FALSE(IsFailureCode(CreateProjectFromTemplate(&copy, *m_project)));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetFormatId(), 6);
    EXPECT_EQ(copy->GetTemplateKind(), 2);
    QString text;
    copy->GetFilePath(text);
    EXPECT_EQ(text, path);
    copy->GetSecondText(text);
    EXPECT_EQ(text, second);
    EXPECT_EQ(copy->GetBuildText(), build);

    SetProjectCopiers({});
    XPtr<CProject> failed;
    EXPECT_EQ(CreateProjectFromTemplate(&failed, *m_project), kNewProjectContentMissing);
    // The output stays empty on failure, so a partly filled project is never taken for a copy.
    EXPECT_FALSE(failed);
}

TEST_F(ProjectSetUpTest, CopiesOfNothingAndWithoutATargetAnswerAtOnce)
{
    XPtr<CFakeIterator> nobody(new CFakeIterator);
    XPtr<CProject> target(new CProject(m_host.Get()));
    // An empty list answers 1 and also lets go of the project the target held, while CopySelection
    // below answers 1 and leaves its target alone.
    EXPECT_EQ(CopyPersons(&target, nobody.Get()), 1);
    EXPECT_FALSE(target);
    EXPECT_EQ(CopyPersons(nullptr, nobody.Get()), -2);
    EXPECT_EQ(CopySelection(nullptr, nullptr), -2);
    XPtr<CProject> untouched(new CProject(m_host.Get()));
    EXPECT_EQ(CopySelection(&untouched, nullptr), 1);
    EXPECT_TRUE(untouched);
}

TEST_F(ProjectSetUpTest, PersonsGoToTheCopierInTheirOrderAndItsAnswerIsTheAnswer)
{
    XPtr<XChScenario> scenario;
    ASSERT_EQ(m_project->CreateScenarioWithChart(&scenario, nullptr, false), 1);
    XPtr<XChPerson> first;
    XPtr<XChPerson> second;
    {
        CDoingScope doing(m_project.Get());
        scenario->CreatePerson(first);
        scenario->CreatePerson(second);
    }
    ASSERT_TRUE(first && second);
    // The list runs against the order of creation, second before first, so a copier fed in
    // creation order would fail the comparison below.
    XPtr<CFakeIterator> persons(new CFakeIterator(second.Get()));
    persons->Add(first.Get());
    XPtr<CProject> target;

    // Until a copier of persons is installed the copy is not done.
    EXPECT_EQ(CopyPersons(&target, persons.Get()), kNewProjectContentMissing);

    SetProjectCopiers({nullptr, &CFakePersonsCopy::Make, nullptr});
    CFakePersonsCopy::s_added.clear();
    EXPECT_EQ(CopyPersons(&target, persons.Get()), 5);
    EXPECT_EQ(CFakePersonsCopy::s_added, (std::vector<XObj*>{static_cast<XObj*>(second.Get()),
                                                             static_cast<XObj*>(first.Get())}));
    CFakePersonsCopy::s_added.clear();
    // A single person is accepted in place of a list and reaches the copier alone.
    EXPECT_EQ(CopyPersons(&target, first.Get()), 5);
    EXPECT_EQ(CFakePersonsCopy::s_added, std::vector<XObj*>{static_cast<XObj*>(first.Get())});
}

}  // namespace
}  // namespace qvtest

/*
 * Tests saving: SaveProjectToSink and SaveProjectToFile choose a writer by format id or extension,
 * and the fake writers record in SFakeFormatState what they were given. The saved object is a
 * project, or a CTestChoice that wraps a project or a chart. During a write the project may carry
 * another format id than before; after a save to a file it keeps the new one if the path is its
 * own. Options, an older writer and chart saves work on a copy, made by the services set with
 * SetSaveCopyServices. The fixture starts each test without them and InstallCopies adds them, so
 * both cases can be checked.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/CProject.h"
#include "storage/FileResult.h"
#include "storage/SaveDispatch.h"
#include "storage/StorageFakes.h"
#include "storage/copy/CCopyStorage.h"

using namespace ywx;
using namespace qvtest;

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void SetSavedDate(CProject& project, double date)
{
    const uint8_t flags[2] = {0, 1};
    project.SetPropertyById(97, flags, 2);
    project.SetPropertyById(88, &date, 0);
}

double SavedDate(CProject& project, bool* isSet = nullptr)
{
    double date = 0;
    const bool set = project.GetValue(CProject::kValueSecond, &date);
    // isSet tells whether there is a date at all, which the number alone cannot.
    if (isSet) {
        *isSet = set;
    }
    return date;
}

// A choice that saves a project with options, or a chart, with listed field definitions.
class CTestChoice final : public CObj, public XSaveChoice {
public:
    explicit CTestChoice(XObj* saveObject) : m_object(saveObject) {}
    XObj* GetSaveObject() override { return m_object.Get(); }
    int32_t GetCopyMode() override { return 0; }
    bool GetObjectsOfType(int32_t typeCode, XPtr<XIterator>* out) override
    {
        if (out) {
            *out = nullptr;
        }
        // The list is handed out for field definitions; for other types, or with no list, the
        // result is still true and out stays null, so the caller must test the pointer.
        if (typeCode == kTypeFieldDef && m_fields && out) {
            *out = m_fields;
        }
        return true;
    }
    bool GetSaveOptions(uint32_t* out) override
    {
        *out = m_options;
        // No options counts as having none to give: out is written as 0 and the result is false.
        return m_options != 0;
    }

    XPtr<XObj> m_object;
    uint32_t m_options = 0;
    XPtr<XIterator> m_fields;
};

// The copy services, as the copy code will give them: a copy is a new project with the
// same field definitions (type, kind and class), ids and format.
int32_t CopyFields(XPtr<CProject>& out, CProject& source)
{
    XPtr<CProject> copy;
    auto* host = source.GetApplicationServices();
    copy = XPtr<CProject>(new CProject(host));
    copy->Attach();
    copy->SetUndoEnabled(true);
    for (CStyledFieldDef* field : FieldsOf(source)) {
        XPtr<XChFieldDef> made;
        // Keeping the ids lets a test match a copied field to its original.
        copy->CreateFieldDef(&made, field->GetId());
        auto* typed = dynamic_cast<CStyledFieldDef*>(made.Get());
        typed->m_type = field->m_type;
        typed->m_kind = field->m_kind;
        typed->m_fieldClass = field->m_fieldClass;
    }
    copy->SetCodePair(source.GetFormatId(), -1);
    copy->GetUpdateInfo().Reset();
    out = copy;
    return kFileOk;
}

class CFakeChartCopy final : public CCopyStorage {
public:
    explicit CFakeChartCopy(CProject& source)
        : CCopyStorage(nullptr, false, nullptr), m_source(&source)
    {
    }
    void CopyObject(XObj* object) override { m_added.push_back(XPtr<XObj>(object)); }
    // Copies every field of the source and ignores what CopyObject collected, so dropping unlisted
    // fields is left to the save code under test.
    int32_t Finish(XPtr<CProject>* out) override { return CopyFields(*out, *m_source); }

    XPtr<CProject> m_source;
    std::vector<XPtr<XObj>> m_added;
};

XPtr<CCopyStorage> MakeFakeChartCopy(CProject& source)
{
    return XPtr<CCopyStorage>(new CFakeChartCopy(source));
}

class ProjectSaveTest : public StorageTest {
protected:
    // Swaps in empty services and keeps the former ones for the destructor, so services installed
    // by one test do not reach the next.
    ProjectSaveTest() : m_oldServices(SetSaveCopyServices(SSaveCopyServices{})) {}
    ~ProjectSaveTest() override { SetSaveCopyServices(m_oldServices); }

    void InstallCopies()
    {
        SSaveCopyServices services;
        services.copyProject = &CopyFields;
        services.makeChartCopy = &MakeFakeChartCopy;
        SetSaveCopyServices(services);
    }

    SSaveCopyServices m_oldServices;
    QTemporaryDir m_dir;
};

}  // namespace

TEST_F(ProjectSaveTest, ATemplateSavedAsAnyFormatIsRefusedFirst)
{
    XPtr<CProject> project = MakeProject();
    project->SetCodePair(30, 0);
    CMemorySink sink;
    // Format id 30 makes the project a template; the refusal comes before a writer is called or a
    // byte written.
    EXPECT_EQ(SaveProjectToSink(project.Get(), &sink, false, kFormatAny, 0, nullptr),
              kFileNoReaderOrWriter);
    EXPECT_TRUE(SFakeFormatState::Get().projectWriterCalls.empty());
    EXPECT_TRUE(sink.m_bytes.empty());
}

TEST_F(ProjectSaveTest, LossesTheProjectDeclinesStopTheSave)
{
    XPtr<CProject> project = MakeProject();
    SFakeFormatState::Get().reportLosses = true;
    CMemorySink sink;
    // The fake reports losses, the project does not accept them, and the save ends before the
    // project is written.
    EXPECT_EQ(SaveProjectToSink(project.Get(), &sink, false, 29, 0, nullptr), kFileStopped);
    EXPECT_TRUE(sink.m_bytes.empty());
    EXPECT_TRUE(SFakeFormatState::Get().writtenFormatIds.empty());
}

TEST_F(ProjectSaveTest, ACopyToAnotherPathKeepsTheFormatAndDate)
{
    XPtr<CProject> project = MakeProject();
    project->SetCodePair(25, -1);
    SetSavedDate(*project, 100.0);
    const QString own = m_dir.filePath(QStringLiteral("own.qvx"));
    project->SetFilePath(&own);

    const QString other = m_dir.filePath(QStringLiteral("copy.qvx"));
    ASSERT_EQ(SaveProjectToFile(project.Get(), &other, 29, false), kFileOk);
    EXPECT_TRUE(ReadAll(other).startsWith("FQVX"));
    // The writer sees 29, the format asked for, but the project is back at 25 afterwards: the id
    // is lent for the write.
    EXPECT_EQ(SFakeFormatState::Get().writtenFormatIds, (std::vector<int32_t>{29}));
    EXPECT_EQ(project->GetFormatId(), 25);
    EXPECT_EQ(SavedDate(*project), 100.0);
    QString path;
    project->GetFilePath(path);
    EXPECT_EQ(path, own);
}

TEST_F(ProjectSaveTest, SavingOverTheOwnFileTakesTheNewFormatAndDate)
{
    XPtr<CProject> project = MakeProject();
    project->SetCodePair(25, -1);
    SetSavedDate(*project, 100.0);
    const QString own = m_dir.filePath(QStringLiteral("own.qvx"));
    project->SetFilePath(&own);
    // Another spelling of the same path still names the document's own file.
    const QString same = m_dir.path() + QStringLiteral("/./own.qvx");
    ASSERT_EQ(SaveProjectToFile(project.Get(), &same, 29, false), kFileOk);
    EXPECT_EQ(project->GetFormatId(), 29);
    bool isSet = false;
    // The save puts its own date in place of 100; its value is not known beforehand, so the test
    // asks for a later one.
    EXPECT_GT(SavedDate(*project, &isSet), 100.0);
    EXPECT_TRUE(isSet);
    // The extension names the format when the id is 0.
    const QString byExtension = m_dir.filePath(QStringLiteral("other.zdx"));
    ASSERT_EQ(SaveProjectToFile(project.Get(), &byExtension, kFormatByExtension, false), kFileOk);
    EXPECT_EQ(SFakeFormatState::Get().streamWriterCalls, (std::vector<int32_t>{0}));
}

TEST_F(ProjectSaveTest, AnObjectStreamOfAProjectIsWrittenWithAProjectId)
{
    struct SCase {
        int32_t before;
        int32_t seen;
    };
    // An object stream (31) is written while the project carries a project format: 21 is one and
    // stays, whereas 0, 1 and 31 are replaced by 29 for the write. Afterwards the former id is
    // back.
    for (const SCase& c : {SCase{0, 29}, SCase{1, 29}, SCase{21, 21}, SCase{31, 29}}) {
        XPtr<CProject> project = MakeProject();
        project->SetCodePair(c.before, -1);
        // The fake state outlives a round, so the ids of the round before are dropped.
        SFakeFormatState::Get().writtenFormatIds.clear();
        CMemorySink sink;
        ASSERT_EQ(SaveProjectToSink(project.Get(), &sink, false, 31, 1, nullptr), kFileOk);
        EXPECT_EQ(SFakeFormatState::Get().writtenFormatIds, (std::vector<int32_t>{c.seen}));
        EXPECT_EQ(project->GetFormatId(), c.before);
    }
}

TEST_F(ProjectSaveTest, AFailingWriterLeavesTheOldFile)
{
    XPtr<CProject> project = MakeProject();
    const QString target = m_dir.filePath(QStringLiteral("keep.qvx"));
    {
        // The block closes the file, so its content is written out before the save begins.
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("OLD");
    }
    SFakeFormatState::Get().writeResult = kFileBadFraming;
    EXPECT_EQ(SaveProjectToFile(project.Get(), &target, 29, false), kFileBadFraming);
    EXPECT_EQ(ReadAll(target), QByteArray("OLD"));
    // One entry, the old file, means that no temporary file stayed behind.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(ProjectSaveTest, EmptyPathsAndMissingChoices)
{
    XPtr<CProject> project = MakeProject();
    const QString empty;
    EXPECT_EQ(SaveProjectToFile(project.Get(), &empty, 29, false), kFileEmptyPath);
    const QString path = m_dir.filePath(QStringLiteral("x.qvx"));
    EXPECT_EQ(SaveProjectToFile(nullptr, &path, 29, false), kResultNoSaveProject);
    XPtr<CTestChoice> orphan(new CTestChoice(nullptr));
    // A choice that holds no object is told apart from no object at all.
    EXPECT_EQ(SaveProjectToFile(orphan.Get(), &path, 29, false), kResultNoProjectOfObject);
    CMemorySink sink;
    EXPECT_EQ(SaveProjectToSink(nullptr, &sink, false, 29, 0, nullptr), kResultNoSaveProject);
}

TEST_F(ProjectSaveTest, OptionsChangeACopyNeverTheOpenProject)
{
    XPtr<CProject> project = MakeProject();
    CStyledFieldDef* formula =
        AddField(*project, CFieldDefStyle::kFieldTypeText, kFieldDefKindFormula);
    formula->m_fieldClass = CFieldDefStyle::kFieldClassFormula;
    XPtr<CTestChoice> choice(new CTestChoice(static_cast<XProject*>(project.Get())));
    // This option turns formula fields into stored ones, which changes the project written, so the
    // save needs a copy to work on.
    choice->m_options = kSaveOptionStoreFormulas;
    CMemorySink sink;
    // Without a way to copy there is nothing to write.
    EXPECT_EQ(SaveProjectToSink(choice.Get(), &sink, false, 29, 0, nullptr), kResultNothingToWrite);

    InstallCopies();
    ASSERT_EQ(SaveProjectToSink(choice.Get(), &sink, false, 29, 0, nullptr), kFileOk);
    ASSERT_TRUE(SFakeFormatState::Get().writtenProject);
    EXPECT_NE(SFakeFormatState::Get().writtenProject.Get(), project.Get());
    const std::vector<CStyledFieldDef*> written = FieldsOf(*SFakeFormatState::Get().writtenProject);
    ASSERT_EQ(written.size(), 1u);
    // The copy's field became a stored one while the open project keeps its formula.
    EXPECT_EQ(written[0]->m_fieldClass, CFieldDefStyle::kFieldClassStored);
    EXPECT_EQ(formula->m_fieldClass, CFieldDefStyle::kFieldClassFormula);
}

TEST_F(ProjectSaveTest, AnOlderWriterWritesACopyAndStillSavesTheOwnFile)
{
    XPtr<CProject> project = MakeProject();
    project->SetCodePair(29, -1);
    const QString own = m_dir.filePath(QStringLiteral("own.qvx"));
    project->SetFilePath(&own);
    // This version makes the save of format 21 write a copy; without the services it fails and
    // does not create the file.
    SFakeFormatState::Get().writerVersion = 0x900F2;
    EXPECT_EQ(SaveProjectToFile(project.Get(), &own, 21, false), kResultNothingToWrite);
    EXPECT_FALSE(QFile::exists(own));

    InstallCopies();
    ASSERT_EQ(SaveProjectToFile(project.Get(), &own, 21, false), kFileOk);
    // The copy is written, yet as the path is the project's own, the open project takes format 21
    // and a date.
    EXPECT_NE(SFakeFormatState::Get().writtenProject.Get(), project.Get());
    EXPECT_EQ(SFakeFormatState::Get().writtenFormatIds, (std::vector<int32_t>{21}));
    EXPECT_EQ(project->GetFormatId(), 21);
    // This test sets no date itself, so the one found comes from the save.
    bool isSet = false;
    SavedDate(*project, &isSet);
    EXPECT_TRUE(isSet);
}

TEST_F(ProjectSaveTest, AChartSaveKeepsOnlyTheListedFieldDefinitions)
{
    XPtr<CProject> project = MakeProject();
    CStyledFieldDef* first = AddField(*project, CFieldDefStyle::kFieldTypeText);
    AddField(*project, CFieldDefStyle::kFieldTypeText);
    CStyledFieldDef* third = AddField(*project, CFieldDefStyle::kFieldTypeText);
    // A chart as far as the save asks it: a data object of the chart's type in the project.
    XPtr<CFakeEntity<XNoInterface>> fakeChart(
        new CFakeEntity<XNoInterface>(project.Get(), 1, kTypeChart));
    XPtr<CTestChoice> choice(new CTestChoice(nullptr));
    CMemorySink sink;

    // Without copy services a chart has nothing to write.
    choice->m_object = XPtr<XObj>(static_cast<XObj*>(fakeChart.Get()));
    EXPECT_EQ(SaveProjectToSink(choice.Get(), &sink, false, 29, 0, nullptr), kResultNothingToWrite);

    InstallCopies();
    // The list names the first and third field; the second must be absent from the written copy.
    XPtr<CStdListIterator> listed(new CStdListIterator);
    listed->Add(static_cast<XObj*>(first));
    listed->Add(static_cast<XObj*>(third));
    choice->m_fields = listed;
    ASSERT_EQ(SaveProjectToSink(choice.Get(), &sink, false, 29, 0, nullptr), kFileOk);
    std::vector<int32_t> ids;
    // The fake copy starts with three fields, so two ids here mean that the save removed the
    // unlisted one.
    for (CStyledFieldDef* field : FieldsOf(*SFakeFormatState::Get().writtenProject)) {
        ids.push_back(field->GetId());
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{first->GetId(), third->GetId()}));
    // The removal touched the copy; the open project still has its three.
    EXPECT_EQ(FieldsOf(*project).size(), 3u);
}

TEST_F(ProjectSaveTest, AFilterWritesNothingForAnEmptyBlock)
{
    XPtr<CProject> project = MakeProject();
    CMemorySink sink;
    XPtr<CSaveFilter> filter(new CSaveFilter(*project, sink));
    // A length of 0 ends in the filter: the sink's count of writes stays 0 although a pointer is
    // given.
    EXPECT_EQ(filter->Write("x", 0), 0);
    EXPECT_EQ(sink.m_writes, 0);
    EXPECT_EQ(filter->Write("xy", 2), 2);
    EXPECT_EQ(filter->GetProject(), static_cast<XObj*>(static_cast<XProject*>(project.Get())));
}

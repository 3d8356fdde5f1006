/*
 * Tests loading projects and asking about files without loading them. LoadProjectFromSource first
 * tries the format rows of the file's extension, then those that take any content;
 * LoadProjectFromFile adds the path and a check of the template kind. The readers are fakes that
 * log their calls in SFakeFormatState, which one test resets between two loads. A failed load
 * hands back an empty project pointer. The last two tests cover ReadProjectFileInfo, which fills a
 * record even on failure, and ClassifyChartPath, which sorts a path by the folder it lies in.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/XProjectHost.h"
#include "storage/FileResult.h"
#include "storage/SaveDispatch.h"
#include "storage/StorageFakes.h"

using namespace ywx;
using namespace qvtest;

namespace {

// Returns the path even when opening failed, since ASSERT needs a function without a result; the
// EXPECT still marks the test as failed.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const std::vector<uint8_t>& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return path;
}

// The application's chart folders by kind.
class CFolderBacking final : public CObj, public XBacking {
public:
    int32_t GetIdTable(int32_t, const SOptionKey** keys) override
    {
        *keys = nullptr;
        return 0;
    }
    bool GetText(int32_t kind, QString& out, bool) override
    {
        // Just one kind has a folder; for others out is left alone and false says there is none.
        if (kind != m_kind) {
            return false;
        }
        out = m_folder;
        return true;
    }
    int32_t m_kind = 1;
    QString m_folder;
};

}  // namespace

TEST_F(StorageTest, AFileIsTakenByItsExtensionRowsFirstThenByAny)
{
    // A project file named .zdx: the object-stream rows refuse it, then any row may take it.
    CMemorySource source(FakeProjectFile());
    const QString extension = QStringLiteral(".zdx");
    XPtr<CProject> project;
    EXPECT_EQ(LoadProjectFromSource(&project, m_host.Get(), &source, kFormatAny, &extension),
              kFileOk);
    ASSERT_TRUE(project);
    // Eight tries by stream readers, each logged with id 0; the parentheses matter, since braces
    // would make a list of the two values 8 and 0.
    EXPECT_EQ(SFakeFormatState::Get().streamReaderCalls, std::vector<int32_t>(8, 0));
    EXPECT_EQ(SFakeFormatState::Get().projectReaderCalls, (std::vector<int32_t>{kFormatAny}));
    EXPECT_EQ(project->GetFormatId(), kOldestProjectFormat);
}

TEST_F(StorageTest, AFileNobodyTakesGivesNoProject)
{
    CMemorySource source({'J', 'U', 'N', 'K'});
    // The pointer holds a project before the call, so the null afterwards shows that a failed load
    // clears it.
    XPtr<CProject> project = MakeProject();
    EXPECT_EQ(LoadProjectFromSource(&project, m_host.Get(), &source, kFormatAny, nullptr),
              kFileNoReaderOrWriter);
    EXPECT_FALSE(project);
    // Without an out pointer the project is dropped the same way.
    CMemorySource again({'J', 'U', 'N', 'K'});
    EXPECT_EQ(LoadProjectFromSource(nullptr, m_host.Get(), &again, kFormatAny, nullptr),
              kFileNoReaderOrWriter);
}

TEST_F(StorageTest, TemplatesAreTakenOnlyByTheirExtension)
{
    // By the extension the template rows take the file through a project reader.
    CMemorySource byExtension(FakeProjectFile(30, 1));
    const QString extension = QStringLiteral(".qvxt");
    XPtr<CProject> project;
    ASSERT_EQ(LoadProjectFromSource(&project, m_host.Get(), &byExtension, kFormatAny, &extension),
              kFileOk);
    EXPECT_EQ(project->GetFormatId(), 30);
    EXPECT_EQ(project->GetTemplateKind(), 1);
    EXPECT_EQ(SFakeFormatState::Get().projectReaderCalls, (std::vector<int32_t>{0}));

    // The -1 pass never reaches a template reader: a project row takes the file.
    SFakeFormatState::Get() = SFakeFormatState{};
    CMemorySource byContent(FakeProjectFile());
    const QString other = QStringLiteral(".txt");
    ASSERT_EQ(LoadProjectFromSource(&project, m_host.Get(), &byContent, kFormatAny, &other),
              kFileOk);
    EXPECT_EQ(project->GetFormatId(), kOldestProjectFormat);

    // An ordinary project opened as a template is refused after it was read.
    CMemorySource notTemplate(FakeProjectFile(25));
    EXPECT_EQ(LoadProjectFromSource(&project, m_host.Get(), &notTemplate, kFormatAny, &extension),
              kFileNoReaderOrWriter);
    EXPECT_FALSE(project);
}

TEST_F(StorageTest, LoadFromFileChecksTheTemplateKindAndKeepsThePath)
{
    QTemporaryDir dir;
    const QString path = WriteFile(dir, QStringLiteral("design.qvxt"), FakeProjectFile(26, 2));
    XPtr<CProject> project;
    // A last argument of -1 accepts the file's template kind, 2, whatever it is; asking for 1
    // below refuses the same file.
    ASSERT_EQ(LoadProjectFromFile(&project, m_host.Get(), &path, kFormatAny, -1), kFileOk);
    QString stored;
    project->GetFilePath(stored);
    EXPECT_EQ(stored, path);
    EXPECT_EQ(LoadProjectFromFile(&project, m_host.Get(), &path, kFormatAny, 1),
              kFileNoReaderOrWriter);
    EXPECT_FALSE(project);
    const QString empty;
    EXPECT_EQ(LoadProjectFromFile(&project, m_host.Get(), &empty, kFormatAny, -1), kFileEmptyPath);
}

TEST_F(StorageTest, TheFirstUnmarkedEmailFieldGetsTheMark)
{
    CMemorySource source(FakeProjectFile(29, 0, 2));
    XPtr<CProject> project;
    ASSERT_EQ(LoadProjectFromSource(&project, m_host.Get(), &source, kFormatAny, nullptr), kFileOk);
    const std::vector<CStyledFieldDef*> fields = FieldsOf(*project);
    ASSERT_EQ(fields.size(), 2u);
    // Loading itself set the mark, by one style command, on the first field alone.
    EXPECT_EQ(fields[0]->m_flags & CFieldDefStyle::kFlag0040, CFieldDefStyle::kFlag0040);
    EXPECT_EQ(fields[0]->m_styleCommands, 1);
    EXPECT_EQ(fields[1]->m_flags & CFieldDefStyle::kFlag0040, 0u);

    // A marked e-mail field anywhere leaves the rest alone.
    fields[0]->m_flags = 0;
    fields[1]->m_flags = CFieldDefStyle::kFlag0040;
    // The second field has the mark now, so the call must leave the first at 0 and send no further
    // command.
    CSerializer::EnsureMarkedEmailField(*project);
    EXPECT_EQ(fields[0]->m_flags, 0u);
    EXPECT_EQ(fields[0]->m_styleCommands, 1);
}

TEST_F(StorageTest, FileInformationOfMissingEmptyAndReadableFiles)
{
    CChartFileInfo info;
    // Odd starting values show that a failed call resets the record instead of leaving it.
    info.kind = 5;
    info.version = 7;
    const QString empty;
    EXPECT_EQ(ReadProjectFileInfo(&info, &empty, CChartFileInfo::kMaskVersion),
              kResultNoSaveProject);
    EXPECT_EQ(info.flags, CChartFileInfo::kFlagMissing);
    EXPECT_EQ(info.kind, -1);
    EXPECT_EQ(info.version, 242u);
    EXPECT_TRUE(info.producerName.isEmpty());

    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("gone.qvx"));
    // An absent file gives another result than an empty path, though the same flag.
    EXPECT_EQ(ReadProjectFileInfo(&info, &missing, 0), kFileNoData);
    EXPECT_EQ(info.flags, CChartFileInfo::kFlagMissing);

    const QString path = WriteFile(dir, QStringLiteral("chart.qvx"), FakeProjectFile(25));
    CChartFileInfo read;
    EXPECT_EQ(ReadProjectFileInfo(&read, &path, 0), kFileOk);
    EXPECT_EQ(read.flags, CChartFileInfo::kFlagWritable | CChartFileInfo::kFlagReadable |
                              CChartFileInfo::kFlagProtected);
    EXPECT_EQ(read.kind, 25);
    EXPECT_EQ(read.version, 242u);
    EXPECT_EQ(read.producerName, QStringLiteral("Fake"));
    EXPECT_EQ(ReadProjectFileInfo(&read, &path, CChartFileInfo::kMaskVersion), kFileOk);
    // The low 16 bits of 0x900F2 are 242 (0xF2); with the mask the full value is given, without it
    // the 242 seen above.
    EXPECT_EQ(read.version, 0x900F2u);

    const QString junk = WriteFile(dir, QStringLiteral("junk.qvx"), {'n', 'o'});
    // The record still holds the good file's data; the refusal puts kind and version back to -1
    // and 242.
    EXPECT_EQ(ReadProjectFileInfo(&read, &junk, CChartFileInfo::kMaskVersion),
              kFileNoReaderOrWriter);
    EXPECT_EQ(read.kind, -1);
    EXPECT_EQ(read.version, 242u);
}

TEST(ClassifyChartPathTest, FoldersOfTheApplicationAndTheTemporaryFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Charts/Sub")));
    XPtr<CFolderBacking> backing(new CFolderBacking);
    backing->m_folder = dir.filePath(QStringLiteral("Charts"));
    // None of these files is created, so the answer cannot depend on their being there.
    const QString direct = dir.filePath(QStringLiteral("Charts/a.qvx"));
    const QString nested = dir.filePath(QStringLiteral("Charts/Sub/a.qvx"));
    const QString loose = dir.filePath(QStringLiteral("a.qvx"));
    EXPECT_EQ(ClassifyChartPath(backing.Get(), &direct), 1);
    // A subfolder does not count as the chart folder. Just not 1 is asked, as the path may still
    // lie in the temporary folder, which gives 3.
    EXPECT_NE(ClassifyChartPath(backing.Get(), &nested), 1);
    // Paths are compared once clean: a trailing "/" or "." does not matter.
    backing->m_folder += QStringLiteral("/./");
    EXPECT_EQ(ClassifyChartPath(backing.Get(), &direct), 1);
    // The added slash keeps a neighbour such as /tmpx from counting as inside /tmp; where the test
    // folder lies elsewhere the check is left out.
    if (ComparablePath(dir.path()).startsWith(ComparablePath(QDir::tempPath()) + u'/')) {
        EXPECT_EQ(ClassifyChartPath(backing.Get(), &loose), 3);
    }
    const QString elsewhere = QStringLiteral("/nonexistent-root/charts/a.qvx");
    // 0 stands for a path in none of the known folders, -1 for a missing argument.
    EXPECT_EQ(ClassifyChartPath(backing.Get(), &elsewhere), 0);
    EXPECT_EQ(ClassifyChartPath(nullptr, &direct), -1);
    EXPECT_EQ(ClassifyChartPath(backing.Get(), nullptr), -1);
}

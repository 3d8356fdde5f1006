#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "ContentChartBuilder.h"
#include "ContentReadFixture.h"
#include "core/ResultCodes.h"
#include "model/XChPosition.h"
#include "storage/AccessFilter.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "util/IQvImgMgr.h"

namespace {

using namespace qvtest;

// Opens chart files as the application does: a real access filter runs the reader that the
// registry chooses for the file.
class QvmlFileLoad : public ContentReadTest {
protected:
    QvmlFileLoad()
    {
        m_oldFilterMaker = ywx::SetAccessFilterMaker(&sm::CAccessFilter::Create);
        m_registry.AddModule(&QVML::CreateXmlModule);
        m_oldRegistry = ywx::SetSerializerRegistry(&m_registry);
        // The project takes its access filter when made: make it again over the real one.
        m_project = ywx::XPtr<ywx::CProject>(new ywx::CProject(m_host.Get()));
        m_project->Attach();
    }
    ~QvmlFileLoad() override
    {
        m_project = {};
        ywx::SetSerializerRegistry(m_oldRegistry);
        ywx::SetAccessFilterMaker(m_oldFilterMaker);
    }

    QString Write(const std::string& text)
    {
        const QString path = m_dir.filePath(QStringLiteral("chart.qvml"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
        return path;
    }

    QString FilePath()
    {
        QString path;
        m_project->GetFilePath(path);
        return path;
    }

    // The boxes below the main chart's root; a group's own box holds boxes but is none.
    size_t CountBoxes()
    {
        std::vector<ywx::CPosition*> pending;
        if (ywx::CPosition* root = Root()) {
            pending.push_back(root);
        }
        size_t count = 0;
        while (!pending.empty()) {
            ywx::CPosition* position = pending.back();
            pending.pop_back();
            for (ywx::CPosition* child : position->Children()) {
                pending.push_back(child);
                if (child->GetKindCode() != ywx::XChPosition::kKindRecordGroup) {
                    ++count;
                }
            }
        }
        return count;
    }

    QTemporaryDir m_dir;
    ywx::CSerializer m_registry;

private:
    ywx::XSerializerRegistry* m_oldRegistry = nullptr;
    ywx::AccessFilterMaker m_oldFilterMaker = nullptr;
};

TEST_F(QvmlFileLoad, AGeneratedChartGivesEveryBoxWhateverTheFormatRequest)
{
    CContentChartBuilder builder(42);
    const QString path = Write(builder.Generate(60));
    const size_t expected = builder.Expected().persons.size();
    ASSERT_GT(expected, 0u);
    for (const int32_t formatId :
         {QVML::CSerializerModule::kQvmlFormat, ywx::kFormatAny, ywx::kFormatByExtension}) {
        SCOPED_TRACE(formatId);
        EXPECT_EQ(m_project->LoadFromFile(&path, formatId), ywx::kFileOk);
        EXPECT_EQ(CountBoxes(), expected);
        EXPECT_EQ(FilePath(), path);
    }
}

TEST_F(QvmlFileLoad, AFailedReadIsAFailureAndKeepsNoPath)
{
    struct SCase {
        const char* name;
        std::string text;
        int32_t formatId;
    };
    const std::vector<SCase> cases = {
        // Starts like a chart, so the reader takes it, but breaks off inside an element.
        {"cut short",
         "<?xml version=\"1.0\"?>\n<qvml:chart xmlns:qvml=\"urn:yarrowmede:qvml\">"
         "<qvml:hierarchy><qvml:company><qvml:position",
         QVML::CSerializerModule::kQvmlFormat},
        {"not xml", "plain text, not a chart", QVML::CSerializerModule::kQvmlFormat},
        {"empty", "", ywx::kFormatAny},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.name);
        const QString path = Write(test.text);
        const int32_t result = m_project->LoadFromFile(&path, test.formatId);
        EXPECT_TRUE(ywx::IsFailureCode(result)) << result;
        EXPECT_NE(FilePath(), path);
    }
}

// The sample chart embeds a picture. Without a picture manager the picture cannot be stored,
// and the failed step blocks every later step of the read: the read must say so instead of
// handing over a chart without its styles and layouts.
TEST_F(QvmlFileLoad, AReadWithAStepThatFailedIsAFailure)
{
    const QString sample =
        QDir::cleanPath(QStringLiteral(QV_TEST_DATA "/../../samples/sample.qvml"));
    // The model's start-up provides the picture manager: the sample reads whole.
    EXPECT_EQ(m_project->LoadFromFile(&sample, ywx::kFormatAny), ywx::kFileOk);
    EXPECT_EQ(CountBoxes(), 41u);  // 40 persons and the co-box of a co-manager pair

    const ImgMgrMaker oldMaker = SetImgMgrMaker(nullptr);
    m_project = ywx::XPtr<ywx::CProject>(new ywx::CProject(m_host.Get()));
    m_project->Attach();
    const int32_t result = m_project->LoadFromFile(&sample, ywx::kFormatAny);
    SetImgMgrMaker(oldMaker);
    EXPECT_TRUE(ywx::IsFailureCode(result)) << result;
    EXPECT_NE(FilePath(), sample);
}

}  // namespace

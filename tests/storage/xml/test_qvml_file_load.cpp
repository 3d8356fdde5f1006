#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include "../bench/ChartXmlGenerator.h"
#include "ContentChartBuilder.h"
#include "ContentReadFixture.h"
#include "core/ResultCodes.h"
#include "definitions/XChFieldDef.h"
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

    // Calls f with the root and every position below it, in the chart's order (a box before
    // the boxes below it, siblings in their order).
    template <class F>
    static void ForEachPosition(ywx::CPosition* root, F&& f)
    {
        std::vector<ywx::CPosition*> pending;
        if (root) {
            pending.push_back(root);
        }
        while (!pending.empty()) {
            ywx::CPosition* position = pending.back();
            pending.pop_back();
            const size_t first = pending.size();
            for (ywx::CPosition* child : position->Children()) {
                pending.push_back(child);
            }
            std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
            f(position);
        }
    }

    // The boxes below the main chart's root; a group's own box holds boxes but is none.
    size_t CountBoxes()
    {
        ywx::CPosition* root = Root();
        size_t count = 0;
        ForEachPosition(root, [&](ywx::CPosition* position) {
            if (position != root && position->GetKindCode() != ywx::XChPosition::kKindRecordGroup) {
                ++count;
            }
        });
        return count;
    }

    // Each box below the root in the chart's order, with the values of its person: what a read
    // that lost content would show differently.
    static std::vector<std::string> BoxesAndValues(ywx::CPosition* root)
    {
        std::vector<std::string> out;
        ForEachPosition(root, [&](ywx::CPosition* position) {
            QString line = QString::number(position->GetKindCode());
            const ywx::XPtr<ywx::XChPerson> person = PersonOf(position);
            for (int32_t field = 1; person && field <= 6; ++field) {
                const ywx::XVariant value = PersonVariant(person.Get(), field);
                line += QLatin1Char('|') + (value.Kind() == ywx::kVarText
                                                ? value.Text()
                                                : QString::number(value.GetDouble()));
            }
            out.push_back(line.toStdString());
        });
        return out;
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

// The benchmarks' charts like users' charts must read whole: every box, nothing refused (photos
// among them, on about one person in twenty), and the texts of every script intact.
TEST_F(QvmlFileLoad, ARealisticGeneratedChartReadsWhole)
{
    constexpr int kPersons = 400;
    qvbench::CChartXmlGenerator generator(9);
    generator.SetRealistic(true);
    const std::string text = generator.Generate(kPersons);
    qvbench::CChartXmlGenerator again(9);
    again.SetRealistic(true);
    EXPECT_EQ(again.Generate(kPersons), text);

    const QString path = Write(text);
    ASSERT_EQ(m_project->LoadFromFile(&path, ywx::kFormatAny), ywx::kFileOk);
    EXPECT_EQ(CountBoxes(), static_cast<size_t>(kPersons));
    for (const auto& message : m_host->m_readMessages) {
        ADD_FAILURE() << message.text.toStdString();
    }
    constexpr int32_t kNameField = 1;
    // Greek, Cyrillic and CJK letters, each in some name.
    const std::vector<std::pair<char16_t, char16_t>> scripts = {
        {0x0370, 0x03FF}, {0x0400, 0x04FF}, {0x4E00, 0x9FFF}};
    std::vector<int> inScript(scripts.size(), 0);
    int persons = 0;
    ForEachPosition(Root(), [&](ywx::CPosition* position) {
        const ywx::XPtr<ywx::XChPerson> person = PersonOf(position);
        if (!person) {
            return;
        }
        ++persons;
        const QString name = PersonValue(person.Get(), kNameField);
        EXPECT_FALSE(name.isEmpty());
        for (size_t i = 0; i < scripts.size(); ++i) {
            if (std::any_of(name.begin(), name.end(), [&](QChar c) {
                    return c.unicode() >= scripts[i].first && c.unicode() <= scripts[i].second;
                })) {
                ++inScript[i];
            }
        }
    });
    EXPECT_EQ(persons, kPersons);
    for (const int count : inScript) {
        EXPECT_GT(count, kPersons / 20);
    }
    // The photos were read without a refusal (checked above); here, that there are some.
    int withPhoto = 0;
    for (size_t at = text.find("<qvml:fieldPhotoValue"); at != std::string::npos;
         at = text.find("<qvml:fieldPhotoValue", at + 1)) {
        ++withPhoto;
    }
    EXPECT_GT(withPhoto, kPersons / 40);
    EXPECT_LT(withPhoto, kPersons / 10);
}

// A read from a file gives back the texts of the photos and of the people as soon as they are
// read: it reads every box, value and photo as a read that keeps the whole document does.
TEST_F(QvmlFileLoad, AReadThatGivesTextsBackReadsAsOneThatKeepsThem)
{
    constexpr int kPersons = 300;
    constexpr int32_t kFields = 12;
    qvbench::CChartXmlGenerator generator(5);
    generator.SetRealistic(true);
    const std::string text = generator.Generate(kPersons);
    // Each box in order with every value of its person: texts and numbers as they read, and
    // whether a picture came.
    const auto everything = [this] {
        std::vector<std::string> out = BoxesAndValues(Root());
        ForEachPosition(Root(), [&](ywx::CPosition* position) {
            const ywx::XPtr<ywx::XChPerson> person = PersonOf(position);
            std::string line;
            for (int32_t field = 1; person && field <= kFields; ++field) {
                const ywx::XVariant value = PersonVariant(person.Get(), field);
                line += std::to_string(value.Kind()) + ':' +
                        (value.Kind() == ywx::kVarText ? value.Text().toStdString()
                         : value.Kind() == ywx::kVarObject
                             ? std::string(value.GetObject() ? "object" : "")
                             : std::to_string(value.GetDouble())) +
                        '|';
            }
            out.push_back(line);
        });
        return out;
    };
    const QString path = Write(text);
    ASSERT_EQ(m_project->LoadFromFile(&path, ywx::kFormatAny), ywx::kFileOk);
    const std::vector<std::string> released = everything();
    EXPECT_TRUE(m_host->m_readMessages.empty());
    const size_t photos = static_cast<size_t>(std::count_if(
        released.begin(), released.end(),
        [](const std::string& line) { return line.find("object") != std::string::npos; }));
    EXPECT_GT(photos, 0u);

    m_project = ywx::XPtr<ywx::CProject>(new ywx::CProject(m_host.Get()));
    m_project->Attach();
    ASSERT_EQ(LoadSections(text), ywx::kFileOk);
    EXPECT_EQ(everything(), released);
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

// The sample chart embeds pictures: a person's photo and a picture among the free objects.
// Without a picture manager they cannot be stored. A refused step once blocked every later
// step of the read; now each object it refuses is told and left out, and the rest is read.
TEST_F(QvmlFileLoad, AnObjectThatCannotBeStoredIsToldAndTheRestIsRead)
{
    const QString sample =
        QDir::cleanPath(QStringLiteral(QV_TEST_DATA "/../../samples/sample.qvml"));
    // The model's start-up provides the picture manager: the sample reads whole.
    EXPECT_EQ(m_project->LoadFromFile(&sample, ywx::kFormatAny), ywx::kFileOk);
    EXPECT_EQ(CountBoxes(), 41u);  // 40 persons and the co-box of a co-manager pair
    const std::vector<std::string> whole = BoxesAndValues(Root());
    EXPECT_TRUE(m_host->m_readMessages.empty());

    const ImgMgrMaker oldMaker = SetImgMgrMaker(nullptr);
    m_project = ywx::XPtr<ywx::CProject>(new ywx::CProject(m_host.Get()));
    m_project->Attach();
    const int32_t result = m_project->LoadFromFile(&sample, ywx::kFormatAny);
    SetImgMgrMaker(oldMaker);
    EXPECT_EQ(result, ywx::kFileOk);
    EXPECT_EQ(CountBoxes(), 41u);
    // The photo is no text value: every value compared here is kept.
    EXPECT_EQ(BoxesAndValues(Root()), whole);
    std::vector<std::string> told;
    for (const auto& message : m_host->m_readMessages) {
        EXPECT_GT(message.line, 0) << message.text.toStdString();
        told.push_back(
            message.text.left(message.text.indexOf(QLatin1String(" could"))).toStdString());
    }
    std::sort(told.begin(), told.end());
    EXPECT_EQ(told, (std::vector<std::string>{"A free object", "A value of a person"}));
}

QByteArray SampleBytes()
{
    QFile file(QDir::cleanPath(QStringLiteral(QV_TEST_DATA "/../../samples/sample.qvml")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A definition whose id another one already has is refused. The refusal is told, with the
// line of the definition, and the rest of the chart is read as it would be without it.
TEST_F(QvmlFileLoad, ADefinitionWithATakenIdIsLeftOutAndTheReadGoesOn)
{
    const QByteArray sample = SampleBytes();
    ASSERT_FALSE(sample.isEmpty());
    const QString clean = Write(sample.toStdString());
    ASSERT_EQ(m_project->LoadFromFile(&clean, ywx::kFormatAny), ywx::kFileOk);
    const std::vector<std::string> expected = BoxesAndValues(Root());
    ASSERT_EQ(CountBoxes(), 41u);
    ASSERT_TRUE(m_host->m_readMessages.empty());

    const QByteArray anchor = "<qvml:fieldDef id=\"FieldDef_3\"";
    const qsizetype at = sample.indexOf(anchor);
    ASSERT_GE(at, 0);
    // Read after its twin (the list is read in the order of the element ids), on a line of
    // its own.
    QByteArray twin = sample;
    twin.insert(at,
                "<qvml:fieldDef id=\"FieldDef_3a\" uid=\"3\" type=\"text\" "
                "valueInfoRef=\"TextInfo_3\">Copy</qvml:fieldDef>\n  ");
    const int32_t twinLine = static_cast<int32_t>(sample.left(at).count('\n')) + 1;
    m_project = ywx::XPtr<ywx::CProject>(new ywx::CProject(m_host.Get()));
    m_project->Attach();
    const QString path = Write(twin.toStdString());
    ASSERT_EQ(m_project->LoadFromFile(&path, ywx::kFormatAny), ywx::kFileOk);
    EXPECT_EQ(CountBoxes(), 41u);
    EXPECT_EQ(BoxesAndValues(Root()), expected);
    ywx::XPtr<ywx::XChFieldDef> department;
    ASSERT_TRUE(m_project->FindFieldDef(3, &department));
    ywx::XVariant name;
    department->AsDataObject()->GetName(name);
    EXPECT_EQ(name.Text(), QStringLiteral("Department"));
    ASSERT_EQ(m_host->m_readMessages.size(), 1u);
    EXPECT_EQ(m_host->m_readMessages[0].line, twinLine);
    EXPECT_TRUE(m_host->m_readMessages[0].text.contains(QStringLiteral("\"Copy\"")))
        << m_host->m_readMessages[0].text.toStdString();
}

// Sets how the reads of a test parse, and sets it back.
class CParseWorkerScope {
public:
    explicit CParseWorkerScope(QVML::CReader::EParseWorker use)
        : m_old(QVML::CReader::SetParseWorker(use))
    {
    }
    ~CParseWorkerScope() { QVML::CReader::SetParseWorker(m_old); }
    CParseWorkerScope(const CParseWorkerScope&) = delete;
    CParseWorkerScope& operator=(const CParseWorkerScope&) = delete;

private:
    QVML::CReader::EParseWorker m_old;
};

// What a read of a file came to: its result, what it showed the user, and every box with the
// values of its person.
struct SReadOutcome {
    int32_t result = 0;
    std::vector<std::string> shown;
    std::vector<std::string> boxes;
    bool keptPath = false;
    bool operator==(const SReadOutcome&) const = default;
};

class QvmlParseWorker : public QvmlFileLoad {
protected:
    SReadOutcome ReadWith(QVML::CReader::EParseWorker use, const QString& path,
                          QVML::CReader::ETailParse tail = QVML::CReader::ETailParse::kNever)
    {
        const CParseWorkerScope scope(use);
        const QVML::CReader::ETailParse oldTail = QVML::CReader::SetTailParse(tail);
        struct SRestoreTail {
            QVML::CReader::ETailParse old;
            ~SRestoreTail() { QVML::CReader::SetTailParse(old); }
        } restoreTail{oldTail};
        m_project = ywx::XPtr<ywx::CProject>(new ywx::CProject(m_host.Get()));
        m_project->Attach();
        m_host->m_readMessages.clear();
        SReadOutcome out;
        out.result = m_project->LoadFromFile(&path, ywx::kFormatAny);
        for (const auto& message : m_host->m_readMessages) {
            out.shown.push_back(std::to_string(message.result) + '|' +
                                std::to_string(message.line) + '|' + message.text.toStdString());
        }
        out.boxes = BoxesAndValues(Root());
        ForEachPosition(Root(), [&](ywx::CPosition* position) {
            const ywx::XPtr<ywx::XChPerson> person = PersonOf(position);
            for (int32_t field = 7; person && field <= 12; ++field) {
                const ywx::XVariant value = PersonVariant(person.Get(), field);
                out.boxes.push_back(
                    std::to_string(value.Kind()) + ':' +
                    (value.Kind() == ywx::kVarText ? value.Text().toStdString() : std::string()));
            }
        });
        out.keptPath = FilePath() == path;
        return out;
    }
    // The read parsed first and the reads parsed meanwhile, with the part after the people
    // parsed apart or not, which must agree.
    void ExpectTheSameBothWays(const std::string& text, bool succeeds)
    {
        const QString path = Write(text);
        const SReadOutcome first = ReadWith(QVML::CReader::EParseWorker::kNever, path);
        EXPECT_EQ(ywx::IsFileSuccess(first.result), succeeds) << first.result;
        for (const QVML::CReader::ETailParse tail :
             {QVML::CReader::ETailParse::kNever, QVML::CReader::ETailParse::kAlways}) {
            SCOPED_TRACE(tail == QVML::CReader::ETailParse::kAlways ? "tail apart" : "whole");
            const SReadOutcome meanwhile =
                ReadWith(QVML::CReader::EParseWorker::kAlways, path, tail);
            EXPECT_EQ(meanwhile.result, first.result);
            EXPECT_EQ(meanwhile.shown, first.shown);
            EXPECT_EQ(meanwhile.boxes.size(), first.boxes.size());
            EXPECT_TRUE(meanwhile == first);
            if (!succeeds) {
                // Nothing of a broken document stays, however far its reading got.
                EXPECT_EQ(CountBoxes(), 0u);
                EXPECT_FALSE(meanwhile.keptPath);
            }
        }
    }
};

// A chart read while it is parsed is the chart read after: the sample (also when its pictures
// cannot be kept, which the read tells), a realistic generated chart and a plain one.
TEST_F(QvmlParseWorker, AReadWhileParsingReadsAsAReadAfterParsing)
{
    const QByteArray sample = SampleBytes();
    ASSERT_FALSE(sample.isEmpty());
    ExpectTheSameBothWays(sample.toStdString(), true);
    {
        const ImgMgrMaker oldMaker = SetImgMgrMaker(nullptr);
        ExpectTheSameBothWays(sample.toStdString(), true);
        SetImgMgrMaker(oldMaker);
        EXPECT_FALSE(m_host->m_readMessages.empty());
    }
    qvbench::CChartXmlGenerator realistic(11);
    realistic.SetRealistic(true);
    ExpectTheSameBothWays(realistic.Generate(500), true);
    EXPECT_EQ(CountBoxes(), 500u);
    CContentChartBuilder plain(17);
    ExpectTheSameBothWays(plain.Generate(200), true);
    // Where the end tag of the people that the part after them is taken to start at is not
    // the people's end, that part is read with the rest as ever; a second people section is
    // read as such.
    const std::string chart = realistic.Generate(120);
    const auto beforeEnd = [&chart](const std::string& text) {
        std::string out = chart;
        out.insert(out.rfind("</qvml:chart>"), text);
        return out;
    };
    ExpectTheSameBothWays(beforeEnd("<!--</qvml:people><x/>-->\n"), true);
    ExpectTheSameBothWays(beforeEnd("<qvml:note><![CDATA[</qvml:people><y>]]></qvml:note>\n"),
                          true);
    ExpectTheSameBothWays(beforeEnd("<qvml:people>\n</qvml:people>\n"), true);
    std::string peopleFirst = chart;
    const size_t styles = peopleFirst.find("<qvml:styles");
    peopleFirst.insert(styles, "<qvml:people>\n</qvml:people>\n");
    ExpectTheSameBothWays(peopleFirst, true);
}

// A document broken anywhere gives the error a parse first gives, with its line, and keeps
// nothing it read before the damage; a read the user stops stops both ways.
TEST_F(QvmlParseWorker, ABrokenDocumentFailsAsWhenParsedFirst)
{
    qvbench::CChartXmlGenerator generator(12);
    generator.SetRealistic(true);
    const std::string whole = generator.Generate(400);
    const size_t rootStart = whole.find("<qvml:chart");
    ASSERT_NE(rootStart, std::string::npos);
    size_t middlePerson = 0;
    for (int i = 0; i < 200; ++i) {
        middlePerson = whole.find("<qvml:person ", middlePerson + 1);
        ASSERT_NE(middlePerson, std::string::npos);
    }
    const auto inserted = [&whole](size_t at, const std::string& text) {
        return whole.substr(0, at) + text + whole.substr(at);
    };
    const auto replaced = [&whole](const std::string& from, const std::string& to) {
        std::string out = whole;
        out.replace(out.find(from), from.size(), to);
        return out;
    };
    struct SCase {
        const char* name;
        std::string text;
    };
    const std::vector<SCase> cases = {
        {"damage at the start", inserted(rootStart + 5, "<")},
        {"a document type", inserted(rootStart, "<!DOCTYPE chart>\n")},
        {"not a chart", replaced("xmlns:qvml=\"urn:yarrowmede:qvml\"", "xmlns:qvml=\"urn:other\"")},
        {"damage among the people", inserted(middlePerson, "<qvml:person id=>")},
        {"a tag left open at the end", replaced("</qvml:chart>", "</qvml:chart")},
        {"content after the end", whole + "<qvml:chart/>"},
        {"cut short", whole.substr(0, whole.size() * 2 / 3)},
        {"a byte windows-1252 leaves undefined", inserted(middlePerson, "\x81")},
        {"damage among the styles", replaced("<qvml:styles>", "<qvml:styles></qvml:x>")},
        {"a byte undefined among the styles", replaced("<qvml:styles>", "<qvml:styles>\x81")},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.name);
        ExpectTheSameBothWays(test.text, false);
    }
    SCOPED_TRACE("stopped");
    m_host->m_stop = true;
    ExpectTheSameBothWays(whole, false);
    m_host->m_stop = false;
}

}  // namespace

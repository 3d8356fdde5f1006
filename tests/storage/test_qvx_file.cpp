/*
 * Checks the project file format from both ends: a chart is loaded from XML, written in one of the
 * generations, taken apart into tagged records, reopened as a second project and compared with the
 * first. Small parsers turn the bytes into a flat item list, then into groups, branches, boxes,
 * fields and fonts, so a test can state which words it expects at which offset. The fixture swaps
 * process-wide factories in and out around each test. Save takes the route through SaveToFile and
 * a temporary file, while WriteDirect drives the writer into memory. Other tests build images by
 * hand and feed them to the reader to pin down its result codes.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "../../bench/ChartXmlGenerator.h"
#include "ObjectRecordsDump.h"
#include "core/LocaleInfoStub.h"
#include "core/TypeCodes.h"
#include "core/XCommand.h"
#include "core/XIterator.h"
#include "core/XVariant.h"
#include "definitions/CDesignItem.h"
#include "definitions/XChFieldDef.h"
#include "definitions/XDesignDefaults.h"
#include "definitions/XFieldCtgStyles.h"
#include "entities/CSubChart.h"
#include "entities/XChDrawing.h"
#include "entities/XChField.h"
#include "entities/XChSubChart.h"
#include "entities/XChSubTitle.h"
#include "model/CChart.h"
#include "model/CPosition.h"
#include "model/StylePosting.h"
#include "model/XChHierarchy.h"
#include "model/XChart.h"
#include "platform/io/MemoryByteStream.h"
#include "storage/AccessFilter.h"
#include "storage/BuiltInModule.h"
#include "storage/FileResult.h"
#include "storage/ReadFilter.h"
#include "storage/SaveServices.h"
#include "storage/filters/KeyBlob.h"
#include "storage/filters/StreamFilters.h"
#include "storage/qvx/CReader.h"
#include "storage/qvx/CWriter.h"
#include "storage/qvx/FrameReader.h"
#include "storage/qvx/Framing.h"
#include "storage/qvx/ReaderRecords.h"
#include "storage/qvx/SaveErrors.h"
#include "storage/xml/CAscii85.h"
#include "storage/xml/ContentChartBuilder.h"
#include "storage/xml/ContentReadFixture.h"
#include "storage/zdx/ObjectStreamFormat.h"
#include "styles/CBoxStyle.h"
#include "styles/CBranchLayout.h"
#include "styles/CDrawingStyle.h"
#include "styles/CFieldDefStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CMoneyStyle.h"
#include "styles/CNameStyle.h"
#include "styles/CPictureUrl.h"
#include "styles/CSubChartStyle.h"
#include "styles/CSubTitleStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "text/CRichTextImpl.h"
#include "util/XLocaleInfo.h"

namespace {

using namespace qvtest;
using QvxBytes = std::vector<uint8_t>;
using ywx::CProject;
using ywx::XPtr;

// Used in three places that have to agree: the key blob set on a project before a save, the answer
// CQvxPasswordHost gives to the prompt, and the options EmbeddedRecords deciphers with.
constexpr char kQvxPassword[] = "secret";

// One item of a file's record stream: a mark (no data) or a record.
struct SQvxItem {
    // The whole word as stored. A mark keeps its kTagMarkBit, so tests compare against values such
    // as 0x4001 for an opening and 0x6001 for the matching close.
    uint16_t tag;
    bool mark;
    // The payload alone, without the four bytes of tag and length, so offsets used on it count
    // from the first byte of data. Empty for a mark.
    QvxBytes data;
};

// The items from the signature to the end, the trailer included.
std::vector<SQvxItem> QvxItems(const QvxBytes& file)
{
    std::vector<SQvxItem> items;
    // The walk takes the signature to be at byte 0. An image with bytes in front of it, which the
    // reader accepts, cannot be taken apart with this helper.
    size_t at = QVX::kSignatureSize;
    while (at + 2 <= file.size()) {
        const uint16_t tag = QVX::ReadU16(file.data() + at);
        // A mark is two bytes and has no length word. Reading one here would swallow the next tag
        // and throw every later item out of step.
        if (tag & QVX::kTagMarkBit) {
            items.push_back({tag, true, {}});
            at += 2;
            continue;
        }
        // A record tag without room for its length word ends the walk; the leftover bytes give no
        // item.
        if (at + 4 > file.size()) {
            break;
        }
        const size_t length = QVX::ReadU16(file.data() + at + 2);
        // The data is clamped to the file, but the position moves on by the full stated length,
        // which ends the loop. With a record at 100, a length of 50 and a file of 120 bytes, the
        // item gets the 16 bytes from 104 to 119 and the position becomes 154.
        const size_t end = std::min(file.size(), at + 4 + length);
        items.push_back({tag, false, QvxBytes(file.begin() + at + 4, file.begin() + end)});
        at += 4 + length;
    }
    return items;
}

// Gives the first record with the tag and passes over marks; null when there is none. The pointer
// points into the vector passed in, so callers keep that vector in a named variable for as long as
// they use the result.
const SQvxItem* FindItem(const std::vector<SQvxItem>& items, uint16_t tag)
{
    for (const SQvxItem& item : items) {
        if (item.tag == tag && !item.mark) {
            return &item;
        }
    }
    return nullptr;
}

// The items of a file without the pieces of its embedded stream and without the trailer, whose
// sums cover them.
std::vector<std::pair<uint16_t, QvxBytes>> WithoutEmbeddedStream(const QvxBytes& file)
{
    std::vector<std::pair<uint16_t, QvxBytes>> out;
    for (const SQvxItem& item : QvxItems(file)) {
        // Only the pieces go. Other items stay in order, marks with empty data, so a comparison
        // still notices a group that is lost, added or moved.
        if (item.tag != QVX::kRecordObjectChunk && item.tag != QVX::kRecordTrailer) {
            out.emplace_back(item.tag, item.data);
        }
    }
    return out;
}

// The records of the object stream a file embeds: joined, deciphered with the test's password,
// expanded, behind the stream's header and size.
QvxBytes EmbeddedRecords(const QvxBytes& file)
{
    const std::vector<SQvxItem> items = QvxItems(file);
    // The flags needed to undo the stream stand in the file information record, which has to come
    // first. A failure at this or a later step gives an empty result, so a caller must check for
    // content before it compares two results.
    if (items.empty() || items.front().tag != QVX::kRecordFileInfo) {
        return {};
    }
    const uint32_t flags = QVX::ReadU32(items.front().data.data());
    QVX::CEmbeddedStreamReader joined;
    // Pieces are joined in file order, whatever other items stand between them.
    for (const SQvxItem& item : items) {
        if (item.tag == QVX::kRecordObjectChunk) {
            joined.AddChunk(item.data.data(), item.data.size());
        }
    }
    QVX::CUnlockOptions options;
    options.password = kQvxPassword;
    // Bit 0x10 is the one a keyed save sets; bit 0x4000 is set with and without a key. The
    // round-trip test checks both. The password is passed in either case, since the first flag
    // tells Finish whether it is wanted.
    if (joined.Finish((flags & 0x10U) != 0, (flags & 0x4000U) != 0, options) != ywx::kFileOk) {
        return {};
    }
    const std::vector<uint8_t>& stream = joined.Stream().Bytes();
    // The packed records start behind the header and a four-byte size. A stream too short to hold
    // both is given up here, before the subtraction of iterators below could go wrong.
    constexpr size_t kRecordsAt = ZD5::kPackedHeaderSize + sizeof(int32_t);
    if (stream.size() < kRecordsAt) {
        return {};
    }
    qvplatform::CMemoryByteStream records(QvxBytes(stream.begin() + kRecordsAt, stream.end()));
    ywx::GzipStream(records, ywx::kFilterDecode);
    return records.Take();
}

// A host that answers the password prompt.
class CQvxPasswordHost final : public ywx::CObj, public ywx::XIFHolder, public ywx::XDataSource {
public:
    ywx::XLocaleInfo* GetLocaleInfoIf() override { return nullptr; }
    ywx::XUserInfo* GetUserInfoIf() override { return nullptr; }
    int32_t GetAccessHandle() override { return 1; }
    // The checker decides whether the password fits; a missing checker counts as a refusal. The
    // count goes up before the answer is known, so refused prompts are counted too.
    bool AskPassword(IDecryptor* checker, uint32_t) override
    {
        ++asked;
        return checker && checker->TryPassword(QString::fromLatin1(kQvxPassword));
    }
    int asked = 0;
};

// The bytes a writer writes, in memory.
class CQvxMemoryFilter final : public ywx::CObj, public ywx::XSaveFilter {
public:
    // Succeeds with an empty list, so the writer is told that there is nothing to enumerate, which
    // is different from a failed query.
    bool GetObjectsOfType(int32_t, XPtr<ywx::XIterator>& out) override
    {
        out.ResetObjectPtr();
        return true;
    }
    XObj* GetProject() override { return nullptr; }
    // Appends and answers with the full size, as a write that took all its bytes. The order of
    // calls is therefore the order of bytes in m_bytes, which ends up holding the whole file.
    int Write(const void* data, int size) override
    {
        if (refuse) {
            return -1;
        }
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
        return size;
    }
    QvxBytes m_bytes;
    bool refuse = false;
};

// Saves and opens project files as the application does.
class QvxFileTest : public ContentReadTest {
protected:
    QvxFileTest()
    {
        // Each setter hands back what was installed before, and the destructor puts it back. These
        // settings are shared by the whole process, so a value left behind would reach the tests
        // that run afterwards.
        m_oldFilterMaker = ywx::SetAccessFilterMaker(&sm::CAccessFilter::Create);
        // Both modules go in before the registry is installed, so that a project sees the complete
        // set from its first load or save on.
        m_registry.AddModule(&ywx::CreateBuiltInModule);
        m_registry.AddModule(&QVML::CreateXmlModule);
        m_oldRegistry = ywx::SetSerializerRegistry(&m_registry);
        ywx::SSaveCopyServices services;
        // Gives the save code CopyByWalk as its means of copying a project.
        services.copyProject = &CopyByWalk;
        m_oldServices = ywx::SetSaveCopyServices(services);
        // The fixture's project was made with the fake filter, which runs no writer.
        m_project = NewProject();
    }
    ~QvxFileTest() override
    {
        // The project goes first, while the registry and factories it worked with are still
        // installed. Only then are the former ones put back, in the reverse of the order in which
        // they were replaced.
        m_project = {};
        ywx::SetSaveCopyServices(m_oldServices);
        ywx::SetSerializerRegistry(m_oldRegistry);
        ywx::SetAccessFilterMaker(m_oldFilterMaker);
    }

    XPtr<CProject> NewProject(ywx::XIFHolder* host = nullptr)
    {
        // Without a host of its own the project uses the fixture's. The host is passed as a plain
        // pointer, and callers that bring one hold it in a variable declared before the project,
        // so it goes away after it.
        XPtr<CProject> project(new CProject(host ? host : m_host.Get()));
        project->Attach();
        return project;
    }

    QString PathFor(const char* stem)
    {
        // The counter makes each path new even for a repeated stem: a save followed by an open
        // uses saved1.qvx and then open2.qvx. No test reads a file left by an earlier step unless
        // it keeps the path itself.
        return m_dir.filePath(QStringLiteral("%1%2.qvx").arg(QLatin1String(stem)).arg(++m_files));
    }

    static QvxBytes ReadFile(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened looks the same as an empty one, so callers check the size
        // before they trust the bytes.
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        const QByteArray bytes = file.readAll();
        return QvxBytes(bytes.begin(), bytes.end());
    }

    QvxBytes Save(CProject& project, int32_t formatId, int32_t* result = nullptr)
    {
        const QString path = PathFor("saved");
        const int32_t code = project.SaveToFile(&path, formatId);
        // A caller that passes a result pointer judges the code itself, which the tests of refused
        // saves need. Without it, a code other than success is recorded as a failure, the test
        // runs on and gets empty bytes.
        if (result) {
            *result = code;
        } else {
            EXPECT_EQ(code, ywx::kFileOk) << "save as " << formatId;
        }
        return code == ywx::kFileOk ? ReadFile(path) : QvxBytes();
    }

    int32_t Open(CProject& project, const QvxBytes& bytes)
    {
        const QString path = PathFor("open");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        // Closing flushes the bytes before the project reads the path through a handle of its own.
        file.close();
        // The id -1 names no generation, so the load has to recognise it from the bytes. The tests
        // open files of different ids this way and then check GetFormatId.
        return project.LoadFromFile(&path, -1);
    }

    // What the project's writer writes, without the save's bookkeeping.
    static QvxBytes WriteDirect(CProject& project, int32_t formatId)
    {
        project.BeginDoing(0, 0, false);
        // The project is told the format id as well as the writer, within a BeginDoing and
        // EndDoing bracket that is closed before writing starts.
        project.SetCodePair(formatId, -1);
        project.EndDoing(0, false);
        XPtr<CQvxMemoryFilter> filter(new CQvxMemoryFilter);
        XPtr<QVX::CWriter> writer(new QVX::CWriter(filter.Get(), formatId));
        // Start has to succeed before Write is called. A failure is recorded with ADD_FAILURE and
        // answered with empty bytes, because the fatal ASSERT macros can only be used in functions
        // that return nothing.
        if (writer->Start(0) != ywx::kFileOk || writer->Write(project) != ywx::kFileOk) {
            ADD_FAILURE() << "direct write of " << formatId;
            return {};
        }
        return filter->m_bytes;
    }

    // Copies by letting the source's SaveTo feed the copy's LoadFrom. The lambda captures nothing,
    // and the source travels through the untyped pointer argument and is cast back inside. The
    // output is set only after the walk succeeds, so a failed copy leaves it as it was.
    static int32_t CopyByWalk(XPtr<CProject>& out, CProject& source)
    {
        XPtr<CProject> copy(new CProject(source.GetApplicationServices()));
        copy->Attach();
        const bool copied =
            copy->LoadFrom([](ywx::XObj* storage,
                              void* from) { return static_cast<CProject*>(from)->SaveTo(storage); },
                           &source);
        if (!copied) {
            return ywx::kFileNoData;
        }
        out = copy;
        return ywx::kFileOk;
    }

    // Counts the positions below and including the root, so a chart with one person gives 2.
    // Callers that need the number of boxes proper subtract one. A project without a main
    // sub-chart gives 0.
    size_t BoxCount(CProject& project)
    {
        XPtr<ywx::XChSubChart> subChart;
        if (!project.GetMainSubChart(&subChart) || !subChart) {
            return 0;
        }
        size_t count = 0;
        // The walk keeps its own stack instead of calling itself, so its depth is not bound by the
        // call stack. The order of the visits does not matter for a count.
        std::vector<ywx::CPosition*> pending = {
            dynamic_cast<ywx::CPosition*>(subChart->GetRootPosition())};
        while (!pending.empty()) {
            ywx::CPosition* position = pending.back();
            pending.pop_back();
            // Covers a root that is not a CPosition, for which the cast above gives null; the
            // count then stays 0.
            if (!position) {
                continue;
            }
            ++count;
            for (ywx::CPosition* child : position->Children()) {
                pending.push_back(child);
            }
        }
        return count;
    }

    // Installed by address in the constructor, so it has to exist until the destructor has put the
    // former registry back. Tests also pass it directly to CreateProjectWriter.
    CSerializer m_registry;
    ywx::SSaveCopyServices m_oldServices;
    ywx::XSerializerRegistry* m_oldRegistry = nullptr;
    ywx::AccessFilterMaker m_oldFilterMaker = nullptr;
    // Removes its directory and the files in it when the fixture is destroyed, so no test has to
    // delete what it saved.
    QTemporaryDir m_dir;
    int m_files = 0;
};

TEST_F(QvxFileTest, GeneratedProjectReopensInEveryGenerationAndWritesTheSameBytes)
{
    ASSERT_EQ(Load(qvbench::CChartXmlGenerator(5).Generate(25)), ywx::kFileOk);
    // The number is taken once from the generated chart and serves for all rounds. That works
    // because the same generator arguments give the same chart on each reload.
    const size_t boxes = BoxCount(*m_project);
    ASSERT_GT(boxes, 1U);
    XPtr<CQvxPasswordHost> passwords(new CQvxPasswordHost);
    // The ids run in steps of four. Id 1 is left to tests of its own, because its files have
    // neither a file information record nor an embedded stream.
    for (const int32_t formatId : {5, 9, 13, 17, 21, 25, 29}) {
        for (const bool keyed : {false, true}) {
            SCOPED_TRACE(testing::Message() << formatId << (keyed ? " with a key" : ""));
            // Loaded anew in each round, so that the key and format id set by the round before do
            // not carry over into this one.
            ASSERT_EQ(Load(qvbench::CChartXmlGenerator(5).Generate(25)), ywx::kFileOk);
            const qvplatform::CSecretBytes key =
                ywx::MakeKeyBlob(QString::fromLatin1(keyed ? kQvxPassword : ""));
            m_project->SetProperty(CProject::kPropProtectionKey, key.Empty() ? nullptr : key.Data(),
                                   static_cast<int32_t>(key.Size()));
            const QvxBytes saved = Save(*m_project, formatId);
            // The recognition test shows a 17-byte file refused with code 135, so a usable file
            // has to be longer than that before its records are worth looking at.
            ASSERT_GT(saved.size(), 18U);
            EXPECT_EQ(std::memcmp(saved.data(), "UOCF", 4), 0);
            const std::vector<SQvxItem> items = QvxItems(saved);
            ASSERT_FALSE(items.empty());
            ASSERT_EQ(items.front().tag, QVX::kRecordFileInfo);
            const uint32_t flags = QVX::ReadU32(items.front().data.data());
            // The mask picks two bits out of the flags and ignores the rest, such as the preview
            // bit, which may differ. A keyed file must give 0x4010 and a file without a key
            // 0x4000.
            EXPECT_EQ(flags & 0x4010U, keyed ? 0x4010U : 0x4000U);
            // The information record starts with three 32-bit words: flags at 0, kind at 4 and
            // version at 8.
            EXPECT_EQ(static_cast<int32_t>(QVX::ReadU32(items.front().data.data() + 8)),
                      QVX::CWriter::VersionOfFormat(formatId));

            // The same host serves both cases. In the round without a key there is nothing to ask
            // it for.
            XPtr<CProject> reopened = NewProject(passwords.Get());
            ASSERT_EQ(Open(*reopened, saved), ywx::kFileOk);
            EXPECT_EQ(BoxCount(*reopened), boxes);
            EXPECT_EQ(reopened->GetFormatId(), formatId);
            EXPECT_EQ(reopened->GetProtectionKey().Empty(), !keyed);

            // What a project read from a file writes reads back into the same bytes.
            const QvxBytes second = WriteDirect(*reopened, formatId);
            XPtr<CProject> again = NewProject(passwords.Get());
            ASSERT_EQ(Open(*again, second), ywx::kFileOk);
            const QvxBytes third = WriteDirect(*again, formatId);
            // The second and third writes are compared, not the first save: both of these come
            // from a project that was itself read from a file, so what a first reading settles is
            // already settled in both.
            EXPECT_EQ(WithoutEmbeddedStream(third), WithoutEmbeddedStream(second));
            const std::string records =
                qvtest::DumpObjectRecordsWithoutFreshIds(EmbeddedRecords(second));
            // EmbeddedRecords answers a failure with nothing, and two empty dumps would be equal.
            // Finding an object in the first one rules out that the comparison below passes for
            // that reason.
            EXPECT_NE(records.find("obj"), std::string::npos);
            // The embedded stream is compared as a dump that leaves out fresh ids, since its bytes
            // may differ where only such ids do.
            EXPECT_EQ(qvtest::DumpObjectRecordsWithoutFreshIds(EmbeddedRecords(third)), records);
        }
    }
}

// This generation carries no embedded project, so everything a reopened project shows has to come
// from the chart records. An equal box count therefore means that the records hold the whole tree.
TEST_F(QvxFileTest, OldestGenerationWritesTheWholeChartInItsRecords)
{
    ASSERT_EQ(Load(qvbench::CChartXmlGenerator(5).Generate(25)), ywx::kFileOk);
    const size_t boxes = BoxCount(*m_project);
    ASSERT_GT(boxes, 1U);
    const QvxBytes saved = Save(*m_project, 1);
    ASSERT_GT(saved.size(), 18U);
    const std::vector<SQvxItem> items = QvxItems(saved);
    ASSERT_FALSE(items.empty());
    // No file information, preview or embedded project.
    for (const SQvxItem& item : items) {
        EXPECT_NE(item.tag, QVX::kRecordFileInfo);
        // The opening mark of the group that holds an embedded stream in the later generations.
        EXPECT_NE(item.tag, 0x4023);
    }
    EXPECT_EQ(items.front().tag, 0x0003);
    XPtr<CProject> reopened = NewProject();
    ASSERT_EQ(Open(*reopened, saved), ywx::kFileOk);
    EXPECT_EQ(reopened->GetFormatId(), 1);
    EXPECT_EQ(BoxCount(*reopened), boxes);
    // A second save of what was read writes the same records.
    const QvxBytes second = WriteDirect(*reopened, 1);
    XPtr<CProject> again = NewProject();
    ASSERT_EQ(Open(*again, second), ywx::kFileOk);
    EXPECT_EQ(BoxCount(*again), boxes);
}

// The chart record carries the project's default money format, which a reader takes back, and
// the titles' distances.
TEST_F(QvxFileTest, OldestGenerationChartRecordKeepsTheMoneyFormatAndTitleDistances)
{
    ASSERT_EQ(Load(qvbench::CChartXmlGenerator(5).Generate(25)), ywx::kFileOk);
    XPtr<ywx::XChSubChart> subChart;
    ASSERT_TRUE(m_project->GetMainSubChart(&subChart) && subChart);
    XPtr<ywx::XChSubTitle> title;
    ASSERT_TRUE(subChart->FindSubTitle(3, title) && title);
    // Title distance and money format are changed inside one bracket, which is closed before the
    // save.
    m_project->BeginDoing(0, 0, false);
    ywx::XPropAuto<ywx::CPropT<ywx::CSubTitleStyle, ywx::kPropSubTitleStyle>> distance(
        ywx::CSubTitleStyle::kMaskTitleValue);
    // The mask given to the constructor says which members count. Setting a value without its bit,
    // or a bit without its value, would change nothing or apply a default.
    distance.titleValue = 2.5;
    m_project->ExecuteCommand(ywx::XCommand::InitKind6WithObject(&distance, title.Get()));
    ywx::XPropAuto<ywx::CPropT<ywx::CMoneyStyle, ywx::kPropMoneyFormat>> money(
        ywx::CMoneyStyle::kMaskCurrency | ywx::CMoneyStyle::kMaskDecimalSep |
        ywx::CMoneyStyle::kMaskThousandSep | ywx::CMoneyStyle::kMaskNumDigits |
        ywx::CMoneyStyle::kMaskPositiveOrder);
    // The counts include the closing zero: five units for a four-letter code and two for a
    // separator.
    std::copy_n(u"EURO", 5, money.currency);
    std::copy_n(u",", 2, money.decimalSep);
    std::copy_n(u".", 2, money.thousandSep);
    money.numDigits = 3;
    money.positiveOrder = ywx::CMoneyStyle::kSymbolAfter;
    // Applied to the project's defaults and not to a field, since the chart record takes its money
    // format from there.
    ywx::ApplyPropertyToProjectDefaults(m_project.Get(), &money);
    m_project->EndDoing(0, false);

    const QvxBytes saved = Save(*m_project, 1);
    const std::vector<SQvxItem> items = QvxItems(saved);
    const SQvxItem* chart = FindItem(items, 0x0020);
    ASSERT_TRUE(chart);
    ASSERT_EQ(chart->data.size(), 34U);
    // The record has four bytes for the currency, three letters and a zero, so the four-letter
    // code is cut to its first three. The expected string is built with an explicit length so that
    // the zero takes part in the comparison.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(chart->data.data() + 4), 4),
              std::string("EUR", 4));
    EXPECT_EQ(chart->data[8], ',');
    EXPECT_EQ(chart->data[9], '.');
    EXPECT_EQ(QVX::ReadU16(chart->data.data() + 10), 0);  // the symbol after the amount
    EXPECT_EQ(QVX::ReadU16(chart->data.data() + 12), 3);
    // Distances are stored in 144ths of an inch: 2.5 times 144 is 360. The word behind it belongs
    // to other titles and keeps one inch, 144.
    EXPECT_EQ(QVX::ReadU32(chart->data.data() + 24), 360U);  // 2.5 in: title 3 raises 144
    EXPECT_EQ(QVX::ReadU32(chart->data.data() + 28), 144U);

    XPtr<CProject> reopened = NewProject();
    ASSERT_EQ(Open(*reopened, saved), ywx::kFileOk);
    XPtr<ywx::CDataUnknown> map;
    // The defaults are reached through a plain pointer into the object that map holds, so map has
    // to live as long as defaults is used.
    auto* defaults = reopened->FindObject(ywx::kTypeDesignMap, ywx::kFieldCtgDefaultsId, &map)
                         ? dynamic_cast<ywx::XFieldCtgStyles*>(map.Get())
                         : nullptr;
    XPtr<ywx::XProperty> found;
    ASSERT_TRUE(defaults && defaults->GetCategoryStyle(10, ywx::kPropMoneyFormat, found));
    auto* read = dynamic_cast<ywx::XPropT<ywx::CMoneyStyle>*>(found.Get());
    ASSERT_TRUE(read);
    // Three letters come back, since only three were stored; the separators and digits return
    // unchanged.
    EXPECT_EQ(QString::fromUtf16(read->GetRecord().currency), QStringLiteral("EUR"));
    EXPECT_EQ(read->GetRecord().decimalSep[0], u',');
    EXPECT_EQ(read->GetRecord().numDigits, 3);
    EXPECT_EQ(read->GetRecord().positiveOrder, ywx::CMoneyStyle::kSymbolAfter);
}

namespace {

// What a chart shows, in a walk of its boxes: each box's values by field name and the box with
// values above it (groups, which the oldest generation keeps only in part, are passed over), and
// how many drawings and lines the chart holds.
struct SOlderChartContent {
    // For each box its pairs of field name and value, in the order of the project's field
    // definitions, so that two equal charts give equal vectors.
    std::vector<std::vector<std::pair<std::string, std::string>>> boxes;
    // Runs parallel to boxes: entry i is the index in boxes of the nearest box above with values,
    // or -1 when there is none.
    std::vector<int> parents;
    size_t drawings = 0;
    size_t lines = 0;
};

// Collects the field ids and names once, then walks the tree with its own stack and asks each box
// for each field. If the main sub-chart or chart is missing the result is empty, so a test should
// check the first result for content before it compares a second one with it.
SOlderChartContent OlderChartContent(CProject& project)
{
    SOlderChartContent out;
    XPtr<ywx::XChSubChart> subChart;
    XPtr<ywx::XChart> chart;
    if (!project.GetMainSubChart(&subChart) || !subChart || !subChart->GetChart(&chart) || !chart) {
        return out;
    }
    std::vector<std::pair<int32_t, QString>> fields;
    XPtr<ywx::XIterator> defs;
    project.GetFieldDefs(&defs);
    for (const XPtr<ywx::XObj>& item : ywx::ItemsOf(defs.Get())) {
        auto def = XPtr<ywx::XChFieldDef>::Cast(item.Get());
        QString name;
        if (def) {
            def->GetDisplayName(name);
            fields.emplace_back(def->GetId(), name);
        }
    }
    std::vector<std::pair<ywx::CPosition*, int>> pending = {
        {dynamic_cast<ywx::CPosition*>(subChart->GetRootPosition()), -1}};
    while (!pending.empty()) {
        // This takes a copy of the entry, so the names stay valid after the pop removes the entry
        // from the vector.
        auto [position, parent] = pending.back();
        pending.pop_back();
        if (!position) {
            continue;
        }
        std::vector<std::pair<std::string, std::string>> values;
        for (const auto& [id, name] : fields) {
            XPtr<ywx::XChField> field;
            XPtr<ywx::XObj> holder;
            ywx::XVariant value;
            // Only non-empty text counts as a value. A field without a format, with a value of
            // another kind or with empty text is skipped on both sides of a comparison.
            if (position->FindFieldFormat(id, &field) && field && field->GetValue(holder) &&
                holder && holder->AsDataObject()->GetName(value) && value.Kind() == ywx::kVarText &&
                !value.Text().isEmpty()) {
                values.emplace_back(name.toStdString(), value.Text().toStdString());
            }
        }
        // A box without values adds no entry, and its children inherit the index it was given. If
        // a manager has index 4 and a group without values lies between, the people in the group
        // get parent 4.
        int self = parent;
        if (!values.empty()) {
            self = static_cast<int>(out.boxes.size());
            out.boxes.push_back(values);
            out.parents.push_back(parent);
        }
        const std::vector<ywx::CPosition*> children(position->Children().begin(),
                                                    position->Children().end());
        // Pushed last to first, so that the stack hands them out first to last. The boxes come in
        // tree order, which matters because the tests compare whole vectors.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            pending.emplace_back(*it, self);
        }
    }
    // Drawings bound to boxes come back unbound.
    XPtr<ywx::XIterator> list;
    if (chart->GetFreeDrawings(list)) {
        out.drawings = ywx::ItemsOf(list.Get()).size();
    }
    // The pointer is cleared before each new query, so a call that fails cannot leave the previous
    // list to be counted again.
    list.ResetObjectPtr();
    if (subChart->GetBoundDrawings(list)) {
        // Free and bound drawings go into one total, so the number stays the same when a drawing
        // changes from one to the other.
        out.drawings += ywx::ItemsOf(list.Get()).size();
    }
    list.ResetObjectPtr();
    if (chart->GetAuxLines(list)) {
        out.lines = ywx::ItemsOf(list.Get()).size();
    }
    return out;
}

}  // namespace

TEST_F(QvxFileTest, OldestGenerationKeepsBoxesValuesDrawingsAndLines)
{
    qvtest::CContentChartBuilder builder(7);
    ASSERT_EQ(Load(builder.Generate(120)), ywx::kFileOk);
    // Taken before the save, so that the comparison is with the chart as it was loaded. The checks
    // for more than zero lines and drawings keep the last two comparisons from passing on an empty
    // chart.
    const SOlderChartContent before = OlderChartContent(*m_project);
    ASSERT_EQ(before.boxes.size(), 120U);
    ASSERT_GT(before.lines, 0U);
    ASSERT_GT(before.drawings, 0U);
    XPtr<CProject> reopened = NewProject();
    const QvxBytes saved = Save(*m_project, 1);
    ASSERT_EQ(Open(*reopened, saved), ywx::kFileOk);
    const SOlderChartContent after = OlderChartContent(*reopened);
    EXPECT_EQ(after.parents, before.parents);
    EXPECT_EQ(after.boxes, before.boxes);
    EXPECT_EQ(after.drawings, before.drawings);
    EXPECT_EQ(after.lines, before.lines);
}

namespace {

// The records of one group of a saved file: from its open mark to its close mark.
std::vector<SQvxItem> GroupItems(const std::vector<SQvxItem>& items, uint16_t open)
{
    // Takes the first group with this open mark. Nested groups stay in the result as a flat run,
    // marks included; the group's own two marks are left out. A group that is never closed runs to
    // the end of the items, and one that is absent gives an empty list.
    std::vector<SQvxItem> out;
    bool inside = false;
    for (const SQvxItem& item : items) {
        if (item.mark && item.tag == open) {
            inside = true;
        } else if (item.mark && item.tag == QVX::CloseMarkOf(open)) {
            break;
        } else if (inside) {
            out.push_back(item);
        }
    }
    return out;
}

// CreateDrawing returns only an id, so the object is looked up through the chart before it can be
// styled. Creation and placement share one scope. Edges are in inches. Failure to find the drawing
// gives an empty pointer, which callers check.
XPtr<ywx::CDataUnknown> AddOlderDrawing(CProject& project, ywx::XChSubChart& main, int32_t kind,
                                        double left, double top, double right, double bottom)
{
    ywx::CDoingScope doing(&project);
    ywx::SDrawingRequest request;
    request.drawingKind = kind;
    const int32_t id = main.CreateDrawing(request);
    XPtr<ywx::CDataUnknown> drawing;
    XPtr<ywx::XChart> chart;
    if (!main.GetChart(&chart) || !chart ||
        !chart->AsDataObject()->FindObject(ywx::kTypeDrawing, id, &drawing)) {
        return {};
    }
    // Only the four edges are in the mask. The flags that bind a drawing to the chart's edges keep
    // their defaults, so the result counts as a free object.
    ywx::XPropAuto<ywx::CPropT<ywx::CDrawingStyle, ywx::kPropDrawingStyle>> style(
        ywx::CDrawingStyle::kMaskLeft | ywx::CDrawingStyle::kMaskRight |
        ywx::CDrawingStyle::kMaskTop | ywx::CDrawingStyle::kMaskBottom);
    style.left = left;
    style.right = right;
    style.top = top;
    style.bottom = bottom;
    project.ExecuteCommand(ywx::XCommand::InitKind6WithObject(&style, drawing.Get()));
    return drawing;
}

// A plain unframed rectangle among the chart's free objects.
XPtr<ywx::CDataUnknown> AddUnframedRectangle(CProject& project, ywx::XChSubChart& main, double left,
                                             double top, double right, double bottom)
{
    XPtr<ywx::CDataUnknown> box =
        AddOlderDrawing(project, main, ywx::kDrawingShape, left, top, right, bottom);
    if (box) {
        // A second scope, opened after the one inside AddOlderDrawing has closed, sets the shape
        // and removes the frame.
        ywx::CDoingScope doing(&project);
        ywx::XPropAuto<ywx::CPropT<ywx::CBoxStyle, ywx::kPropBoxStyle>> look(
            ywx::CBoxStyle::kMaskShape | ywx::CBoxStyle::kMaskFrameStyle);
        look.shape = ywx::CBoxStyle::kShapeRect;
        look.frameStyle = ywx::CBoxStyle::kFrameNone;
        project.ExecuteCommand(ywx::XCommand::InitKind6WithObject(&look, box.Get()));
    }
    return box;
}

// The chart's one shape drawing lies where it was put.
void ExpectShapeAt(ywx::XChSubChart& main, double left, double top, double right, double bottom)
{
    XPtr<ywx::XChart> chart;
    ASSERT_TRUE(main.GetChart(&chart) && chart);
    XPtr<ywx::XIterator> drawings;
    ASSERT_TRUE(chart->GetFreeDrawings(drawings));
    bool sawBox = false;
    for (const XPtr<ywx::XObj>& item : ywx::ItemsOf(drawings.Get())) {
        auto drawing = XPtr<ywx::XChDrawing>::Cast(item.Get());
        ywx::CDrawingStyle place(ywx::CDrawingStyle::kAllFieldsMask);
        // A fatal failure here leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(drawing && drawing->GetDrawingStyle(place));
        // Drawings of other types are passed over, but each shape found must lie at the given
        // place. A second shape elsewhere would therefore fail the comparison.
        if (drawing->GetDrawingType() == ywx::kDrawingShape) {
            EXPECT_NEAR(place.left, left, 1e-9);
            EXPECT_NEAR(place.top, top, 1e-9);
            EXPECT_NEAR(place.right, right, 1e-9);
            EXPECT_NEAR(place.bottom, bottom, 1e-9);
            sawBox = true;
        }
    }
    // Without this check a chart that lost its shape would pass, because the loop would have
    // compared nothing.
    EXPECT_TRUE(sawBox);
}

}  // namespace

TEST_F(QvxFileTest, OldestGenerationRecordsOfTheHeaderFieldsAndFreeObjects)
{
    qvtest::CContentChartBuilder builder(3);
    ASSERT_EQ(Load(builder.Generate(30)), ywx::kFileOk);
    XPtr<ywx::XChSubChart> main;
    ASSERT_TRUE(m_project->GetMainSubChart(&main) && main);
    ASSERT_TRUE(AddUnframedRectangle(*m_project, *main, 1, 1, 3, 2));
    const QvxBytes saved = Save(*m_project, 1);
    const std::vector<SQvxItem> items = QvxItems(saved);
    ASSERT_GT(items.size(), 8U);
    // The header records, the outer groups and the field definitions.
    EXPECT_EQ(items[0].tag, 0x0003);
    // Read as 16-bit words, the first is 8, the length of the record itself. The recognition test
    // shows that a size word larger than the record is refused.
    EXPECT_EQ(items[0].data, (QvxBytes{8, 0, 0xE9, 0x03, 26, 12, 92, 0}));
    EXPECT_EQ(items[1].tag, 0x0002);
    EXPECT_EQ(QVX::ReadU16(items[1].data.data() + 2), 2);
    EXPECT_TRUE(items[2].mark && items[2].tag == 0x4001);
    EXPECT_TRUE(items[3].mark && items[3].tag == 0x4002);
    EXPECT_TRUE(items[4].mark && items[4].tag == 0x4005);
    const std::vector<SQvxItem> fields = GroupItems(items, 0x4005);
    ASSERT_FALSE(fields.empty());
    EXPECT_EQ(fields[0].tag, 0x0010);
    // The group's first record begins with the number of entries that follow, here the three
    // fields of the generated chart.
    EXPECT_EQ(QVX::ReadU16(fields[0].data.data()), 3);
    const SQvxItem* options = FindItem(fields, 0x0FFD);
    ASSERT_TRUE(options);
    ASSERT_EQ(options->data.size(), 34U);
    EXPECT_EQ(QVX::ReadU16(options->data.data() + 12), 0xFFFF);
    EXPECT_EQ(QVX::ReadU16(options->data.data() + 18), 29);
    const std::string tail(saved.end() - 200, saved.end());
    EXPECT_NE(tail.find(" Version 4.1.0."), std::string::npos);

    // The rectangle where it lies: the chart has no page setup of its own.
    std::vector<const SQvxItem*> heads;
    const std::vector<SQvxItem> freeObjects = GroupItems(items, 0x400E);
    // Collects the heads of all free objects. The pointers refer to freeObjects, which is why the
    // group is held in a variable instead of being looped over directly.
    for (const SQvxItem& item : freeObjects) {
        if (item.tag == 0x0083) {
            heads.push_back(&item);
        }
    }
    ASSERT_FALSE(heads.empty());
    // The rectangle was added after the chart was loaded, so its head is the last one in the
    // group.
    const uint8_t* rect = heads.back()->data.data();
    EXPECT_EQ(QVX::ReadU16(rect + 2), 1);
    // Left, top, right and bottom in 144ths of an inch: 1 becomes 144, 3 becomes 432 and 2 becomes
    // 288.
    EXPECT_EQ(QVX::ReadU32(rect + 4), 144U);
    EXPECT_EQ(QVX::ReadU32(rect + 8), 144U);
    EXPECT_EQ(QVX::ReadU32(rect + 12), 432U);
    EXPECT_EQ(QVX::ReadU32(rect + 16), 288U);

    // What comes back.
    XPtr<CProject> reopened = NewProject();
    ASSERT_EQ(Open(*reopened, saved), ywx::kFileOk);
    XPtr<ywx::XChSubChart> again;
    ASSERT_TRUE(reopened->GetMainSubChart(&again) && again);
    ExpectShapeAt(*again, 1, 1, 3, 2);
    // The project-wide branch layout of record 0x0FFD comes back as the chart's base
    // arrangement.
    XPtr<ywx::XObj> hold;
    // The design item is returned as a plain pointer; hold keeps the object behind it alive while
    // the style is read.
    ywx::CDesignItem* branch = ywx::SubChartDesignItem(again->AsDataObject(), ywx::kSubChartLookKey,
                                                       ywx::kPropBranchStyle, hold);
    ywx::XPropAuto<ywx::CPropT<ywx::CBranchLayout, ywx::kPropBranchStyle>> arrangement(
        ywx::CBranchLayout::kMaskStyle | ywx::CBranchLayout::kMaskAssistantStyle);
    ASSERT_TRUE(branch && branch->GetStyle(arrangement, 0));
    EXPECT_EQ(arrangement.style, 0);
    EXPECT_EQ(arrangement.assistantStyle, 53);
}

TEST_F(QvxFileTest, NewestGenerationWritesItsHeaderRecordsAndCompatibilityChart)
{
    ASSERT_EQ(Load(qvbench::CChartXmlGenerator(3).Generate(5)), ywx::kFileOk);
    const QvxBytes file = WriteDirect(*m_project, 29);
    const std::vector<SQvxItem> items = QvxItems(file);
    ASSERT_GT(items.size(), 8U);
    EXPECT_EQ(items[0].tag, QVX::kRecordFileInfo);
    EXPECT_EQ(items[1].tag, QVX::kRecordVersion);
    // The first word of this record and of the next gives the record's own length, 8 and 10 bytes.
    EXPECT_EQ(items[1].data, (QvxBytes{0x08, 0x00, 0xE9, 0x03, 0x1A, 0x0C, 0x5C, 0x00}));
    EXPECT_EQ(items[2].tag, QVX::kRecordFileKind);
    EXPECT_EQ(items[2].data,
              (QvxBytes{0x0A, 0x00, 0x02, 0x00, 0xF2, 0x03, 0x1A, 0x0C, 0x5C, 0x00}));
    EXPECT_EQ(items[3].tag, 0x4001);
    EXPECT_EQ(items[4].tag, 0x4002);
    EXPECT_EQ(items[5].tag, 0x4005);

    const SQvxItem* fieldEnd = FindItem(items, 0x0FFD);
    ASSERT_NE(fieldEnd, nullptr);
    ASSERT_EQ(fieldEnd->data.size(), 34U);
    // Here too the record begins with its own length, 34.
    EXPECT_EQ(QVX::ReadU16(fieldEnd->data.data()), 34);
    EXPECT_EQ(QVX::ReadU16(fieldEnd->data.data() + 12), 0xFFFF);
    EXPECT_EQ(QVX::ReadU16(fieldEnd->data.data() + 18), 29);

    // The chart's text attributes: the first nine 0x0061 records.
    std::vector<std::pair<int, int>> attributes;
    // Only the first nine are looked at, since later records with this tag belong to other texts.
    // Each has a kind word at 0, a 32-bit value at 2 and a position at 6. The position is 0
    // because these attributes hold from the start.
    for (const SQvxItem& item : items) {
        if (item.tag == 0x0061 && attributes.size() < 9) {
            ASSERT_EQ(item.data.size(), 8U);
            EXPECT_EQ(QVX::ReadU16(item.data.data() + 6), 0);
            attributes.emplace_back(QVX::ReadU16(item.data.data()),
                                    static_cast<int>(QVX::ReadU32(item.data.data() + 2)));
        }
    }
    EXPECT_EQ(attributes,
              (std::vector<std::pair<int, int>>{
                  {8, 0}, {5, 0}, {6, 0}, {7, 1}, {2, 0}, {9, 12}, {1, 0}, {3, 0}, {14, 0}}));

    // The project's preview decides group 14 and the room the tree leaves for it.
    const uint32_t flags = QVX::ReadU32(items[0].data.data());
    const SQvxItem* treeSize = FindItem(items, 0x0042);
    ASSERT_NE(treeSize, nullptr);
    size_t pictures = 0;
    // The group is empty when its close mark follows the open mark at once. The variable is a yes
    // or no answer and not a count of pictures.
    for (size_t i = 0; i + 1 < items.size(); ++i) {
        if (items[i].tag == 0x400E) {
            pictures = items[i + 1].tag == 0x600E ? 0 : 1;
        }
    }
    // Whether a preview exists is read from the file itself, and both outcomes are accepted. What
    // is checked is that the flag, the group and the tree's room agree with one another.
    if (flags & 0x8000U) {
        EXPECT_EQ(pictures, 1U);
    } else {
        EXPECT_EQ(pictures, 0U);
        EXPECT_EQ(QVX::ReadU32(treeSize->data.data() + 6), 0U);
    }

    // The summary and the trailer close the file.
    const SQvxItem* summary = FindItem(items, QVX::kRecordSignatureText);
    ASSERT_NE(summary, nullptr);
    // The stored text ends with a zero byte, which is cut off here.
    const std::string text(summary->data.begin(), summary->data.end() - 1);
    const std::string expected =
        std::string(flags & 0x8000U ? " Preview." : "") +
        " Compatible with Quorvin 11.0 Embeded zud. Compressed. Saved by build ";
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // text begins with the expected words. The build that follows them is left open.
    EXPECT_EQ(text.rfind(expected, 0), 0U) << text;
    EXPECT_EQ(items.back().tag, QVX::kRecordTrailer);
    // The trailer holds the size of the file without the trailer, which is also the position where
    // the trailer starts.
    EXPECT_EQ(QVX::ReadU32(items.back().data.data() + 6), file.size() - QVX::kTrailerSize);

    // A save without an id writes generation 25.
    XPtr<ywx::XDataWriter> writer;
    XPtr<CQvxMemoryFilter> filter(new CQvxMemoryFilter);
    // A writer accepts 0 and picks a generation for it, but refuses 3 and -1. The reader side
    // differs: there -1 is accepted and means recognise it from the bytes.
    ASSERT_TRUE(QVX::CreateProjectWriter(*filter, writer, 0, m_registry));
    EXPECT_EQ(writer->GetTargetVersion(), 0xA00F2);
    EXPECT_FALSE(QVX::CreateProjectWriter(*filter, writer, 3, m_registry));
    EXPECT_FALSE(QVX::CreateProjectWriter(*filter, writer, -1, m_registry));
}

TEST_F(QvxFileTest, DamagedFilesGiveACode)
{
    ASSERT_EQ(Load(qvbench::CChartXmlGenerator(9).Generate(6)), ywx::kFileOk);
    const QvxBytes whole = Save(*m_project, 29);
    ASSERT_FALSE(whole.empty());
    constexpr size_t kSteps = 20;
    // Cuts the file at each twentieth of its length. A file of 10000 bytes is tried with 500, 1000
    // and so on up to 9500; the empty file and the whole one are left out. None of the cut files
    // may count as a success.
    for (size_t step = 1; step < kSteps; ++step) {
        const size_t cut = whole.size() * step / kSteps;
        XPtr<CProject> project = NewProject();
        EXPECT_FALSE(ywx::IsFileSuccess(
            Open(*project, QvxBytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut)))))
            << cut;
    }
    QvxBytes lengthened = whole;
    // Bytes behind the trailer do not disturb the reading, so a file that has grown at its end
    // still opens.
    lengthened.insert(lengthened.end(), {0x12, 0x34, 0x56});
    XPtr<CProject> project = NewProject();
    EXPECT_EQ(Open(*project, lengthened), ywx::kFileOk);
    for (size_t step = 0; step < kSteps; ++step) {
        QvxBytes flipped = whole;
        // Changes one byte at even steps behind the four signature bytes. With 10004 bytes the
        // positions are 4, 504 and so on up to 9504, so the index stays inside the file. The
        // exclusive or with a non-zero value is certain to change the byte.
        flipped[4 + (flipped.size() - 4) * step / kSteps] ^= 0xA5;
        XPtr<CProject> reopened = NewProject();
        Open(*reopened, flipped);  // any code, as long as the read ends
    }
}

TEST_F(QvxFileTest, FailedSaveLeavesTheOldFile)
{
    ASSERT_EQ(Load(qvbench::CChartXmlGenerator(4).Generate(5)), ywx::kFileOk);
    // The same path is used for both saves, so the second one has an existing file that it could
    // damage.
    const QString path = PathFor("kept");
    ASSERT_EQ(m_project->SaveToFile(&path, 29), ywx::kFileOk);
    const QvxBytes before = ReadFile(path);
    ASSERT_FALSE(before.empty());
    // A project that may not be saved in this form writes nothing and fails.
    m_project->SetExplicitTitle(QStringLiteral("Title"));
    EXPECT_EQ(m_project->SaveToFile(&path, 29), ywx::kFileWriteFailed);
    // The refused save must leave the content as well as the file: the bytes are compared in full,
    // not just their number.
    EXPECT_EQ(ReadFile(path), before);
}

TEST_F(QvxFileTest, PreviewsReadTheFileInformation)
{
    ASSERT_EQ(Load(qvbench::CChartXmlGenerator(2).Generate(5)), ywx::kFileOk);
    const QString path = PathFor("info");
    ASSERT_EQ(m_project->SaveToFile(&path, 21), ywx::kFileOk);
    ywx::CChartFileInfo info;
    // Reads the description straight from the path, without opening a project. The kind it reports
    // is the format id the file was saved with.
    ASSERT_EQ(ywx::ReadProjectFileInfo(&info, &path, 0xFF), ywx::kFileOk);
    EXPECT_EQ(info.kind, 21);
    EXPECT_EQ(info.version, 0x900F2U);
    EXPECT_EQ(info.producerName, QStringLiteral("Quorvin 9.0"));
    EXPECT_EQ(info.flags & 0x10U, 0U);
}

}  // namespace

namespace {

// A project-file image built item by item.
class CQvxImage {
public:
    // Starts with the signature alone. Nothing else is added automatically: no trailer, no closing
    // marks and no minimum length, so each test states exactly what its image holds.
    CQvxImage() : m_bytes{'U', 'O', 'C', 'F'} {}
    CQvxImage& Mark(uint16_t tag)
    {
        Word(tag);
        return *this;
    }
    CQvxImage& Record(uint16_t tag, const QvxBytes& data)
    {
        Word(tag);
        // The length is cut to 16 bits, so a record can take at most 65535 bytes of data.
        Word(static_cast<uint16_t>(data.size()));
        m_bytes.insert(m_bytes.end(), data.begin(), data.end());
        return *this;
    }
    // Adds bytes without a tag or length, for padding and for heads whose stated length should
    // differ from what Record would write.
    CQvxImage& Raw(const QvxBytes& bytes)
    {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    QvxBytes Bytes() const { return m_bytes; }

private:
    void Word(uint16_t value)
    {
        // Low byte first, as the reader expects: 0x4001 is stored as 01 40.
        m_bytes.push_back(static_cast<uint8_t>(value));
        m_bytes.push_back(static_cast<uint8_t>(value >> 8));
    }
    QvxBytes m_bytes;
};

QvxBytes Le16(uint16_t value)
{
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
}
QvxBytes Le32(uint32_t value)
{
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}
QvxBytes Join(std::initializer_list<QvxBytes> parts)
{
    QvxBytes out;
    for (const QvxBytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// A file information record: flags, kind, version, key -1, -1, -1, then the tail.
QvxBytes InfoRecord(uint32_t flags, uint32_t version, const QvxBytes& tail = {})
{
    // Six 32-bit words make 24 bytes when no tail is given, which is the short form that lacks the
    // texts. The kind is fixed at 29; flags and version are what the tests vary.
    return Join({Le32(flags), Le32(29), Le32(version), Le32(0xFFFFFFFF), Le32(0xFFFFFFFF),
                 Le32(0xFFFFFFFF), tail});
}

// A bitmap information header of the bit count and used-colour count, then a few pixels.
QvxBytes Bitmap(uint16_t bits, uint32_t used, uint32_t compression = 0)
{
    // The result is 56 bytes: a 40-byte header and 16 bytes of filler. No colour table is written
    // even where the header calls for one, because the tests only look at the pixel offset worked
    // out from the header.
    QvxBytes header(40, 0);
    QVX::PutU32(header.data(), 40);
    QVX::PutU32(header.data() + 4, 2);
    QVX::PutU32(header.data() + 8, 2);
    QVX::PutU16(header.data() + 12, 1);
    QVX::PutU16(header.data() + 14, bits);
    QVX::PutU32(header.data() + 16, compression);
    QVX::PutU32(header.data() + 32, used);
    header.resize(header.size() + 16, 0x55);
    return header;
}

// A picture record: pieces (0 for a later piece), stored kind, width 2, height 2, the bytes.
QvxBytes PictureRecord(uint16_t pieces, uint16_t storedKind, const QvxBytes& bytes)
{
    // The head in front of the picture bytes is 16 bytes long, which its first word states, and
    // the byte count follows it. This is why the tests pass 16 plus the number of bytes as the
    // record length.
    return Join({Le16(16), Le16(static_cast<uint16_t>(bytes.size())), Le16(pieces),
                 Le16(storedKind), Le32(0), Le16(2), Le16(2), bytes});
}

// The filter is made on a plain pointer to the source, so both are handed back and have to live as
// long as the reader is used. An image that is not recognised gives an empty pointer.
XPtr<QVX::CReader> ReaderOf(const QvxBytes& bytes, std::unique_ptr<CMemorySource>& source,
                            XPtr<ywx::CReadFilter>& filter)
{
    source = std::make_unique<CMemorySource>(bytes);
    filter = XPtr<ywx::CReadFilter>(new ywx::CReadFilter(source.get(), 64));
    ywx::XPtr<ywx::XDataReader> reader;
    CSerializer registry;
    if (!QVX::CreateProjectReader(*filter, reader, -1, registry)) {
        return {};
    }
    return XPtr<QVX::CReader>(dynamic_cast<QVX::CReader*>(reader.Get()));
}

}  // namespace

TEST_F(QvxFileTest, RecognitionAndFramingGiveTheirCodes)
{
    const QvxBytes pad(12, 0);
    struct SCase {
        const char* what;
        QvxBytes file;
        int32_t expected;
    };
    // Signature, an opened and closed chart and twelve zero bytes make 20 bytes. The padding is
    // needed because shorter files are refused for their length before their marks are looked at,
    // as the 17-byte case shows.
    const QvxBytes closedChart = CQvxImage().Mark(0x4001).Mark(0x6001).Raw(pad).Bytes();
    // Expected codes are written as numbers: 0 for a successful read and 136 for kFileBadFraming.
    // In the two trailer cases the length of the 0x0D0A record, 14 or 16, is exactly the size of
    // the 0x0FFF record behind it, 4 plus 10 or 4 plus 12. A plain walk would thus pass over the
    // trailer.
    const std::vector<SCase> cases = {
        {"17 bytes", QvxBytes(closedChart.begin(), closedChart.begin() + 17), 135},
        // Without an embedded stream, the file is read as one of the oldest generation.
        {"no embedded stream", closedChart, 0},
        {"four bytes in front", Join({QvxBytes{9, 9, 9, 9}, closedChart}), 0},
        {"a trailer of length 10 is not walked",
         CQvxImage().Raw(Join({Le16(0x0D0A), Le16(14)})).Record(0x0FFF, QvxBytes(10, 0)).Bytes(),
         136},
        {"a trailer of length 12 is walked",
         CQvxImage().Raw(Join({Le16(0x0D0A), Le16(16)})).Record(0x0FFF, QvxBytes(12, 0)).Bytes(),
         0},
        {"a stray end mark in the fill table",
         CQvxImage()
             .Mark(0x4001)
             .Mark(0x4016)
             .Mark(0x6020)
             .Mark(0x6016)
             .Mark(0x6001)
             .Raw(pad)
             .Bytes(),
         0},
        {"a foreign end mark", CQvxImage().Mark(0x4001).Mark(0x4003).Mark(0x6005).Raw(pad).Bytes(),
         136},
        {"file kind 3",
         CQvxImage().Record(2, Join({Le16(4), Le16(3)})).Mark(0x4001).Mark(0x6001).Raw(pad).Bytes(),
         136},
        {"file kind 4",
         CQvxImage().Record(2, Join({Le16(4), Le16(4)})).Mark(0x4001).Mark(0x6001).Raw(pad).Bytes(),
         0},
        {"a check record of kind 1",
         CQvxImage().Record(1, Join({Le16(4), Le16(1)})).Mark(0x4001).Mark(0x6001).Raw(pad).Bytes(),
         136},
        {"a size word past the record",
         CQvxImage().Record(3, Join({Le16(9), Le16(0)})).Mark(0x4001).Mark(0x6001).Raw(pad).Bytes(),
         136},
        {"an embedded stream that is not one",
         CQvxImage()
             .Mark(0x4001)
             .Mark(0x4023)
             .Record(0xAA, QvxBytes(20, 7))
             .Mark(0x6023)
             .Mark(0x6001)
             .Bytes(),
         106},
    };
    for (const SCase& c : cases) {
        XPtr<CProject> project = NewProject();
        EXPECT_EQ(Open(*project, c.file), c.expected) << c.what;
    }

    // Only the project ids, -1 and 0 are taken.
    std::unique_ptr<CMemorySource> source;
    XPtr<ywx::CReadFilter> filter;
    ASSERT_TRUE(ReaderOf(closedChart, source, filter));
    CSerializer registry;
    for (const int32_t id : {-1, 0, 1, 5, 29, 3, 2, 33, 30}) {
        ywx::XPtr<ywx::XDataReader> reader;
        // Within this list, the first part accepts -1, 0 and 1. The others need a remainder of 1
        // when divided by 4 and must not exceed 29. So 5 and 29 pass, 2, 3 and 30 fail on the
        // remainder, and 33 has the right remainder but is too large.
        const bool taken = id <= 1 || (id % 4 == 1 && id <= 29);
        EXPECT_EQ(QVX::CreateProjectReader(*filter, reader, id, registry), taken) << id;
    }
    // Nothing to read.
    struct SEmptySource final : ywx::XReadBytes {
        // Answers each read with no bytes, as an empty file would, while closing and rewinding
        // succeed.
        int Read(int, void*) override { return 0; }
        bool Close(int) override { return true; }
        bool Rewind() override { return true; }
    } nothing;
    filter = XPtr<ywx::CReadFilter>(new ywx::CReadFilter(&nothing, 64));
    // Built directly, so that both calls below are reached with nothing to read. Each has to
    // answer with its own code for missing data.
    XPtr<QVX::CReader> empty(new QVX::CReader(filter.Get(), 0));
    ywx::CChartFileInfo info;
    EXPECT_EQ(empty->GetFileInfo(info), ywx::kFileNoData);
    EXPECT_EQ(empty->Read(*m_project), ywx::kFileNoData);
}

TEST_F(QvxFileTest, FileInformationForPreviews)
{
    std::unique_ptr<CMemorySource> source;
    XPtr<ywx::CReadFilter> filter;

    // A protected file is described without its password being asked.
    XPtr<QVX::CReader> reader = ReaderOf(
        Join({QvxBytes{'p', 'r', 'o', 't', 'e', 'c', 't', 'e', 'd', '.'}, QvxBytes(30, 1)}), source,
        filter);
    ASSERT_TRUE(reader);
    ywx::CChartFileInfo info;
    // Cleared first, so that the protection bit found afterwards must have been set by the reader.
    info.flags = 0;
    ASSERT_EQ(reader->GetFileInfo(info), ywx::kFileOk);
    EXPECT_EQ(info.flags, 0x10U);
    EXPECT_EQ(info.kind, 1);
    EXPECT_EQ(info.version, 0x100F2U);
    EXPECT_EQ(info.producerName, QStringLiteral("Quorvin 4SE(or previous)"));

    // Without the preview flag a following picture is no thumbnail.
    const QvxBytes picture = PictureRecord(1, 0, Bitmap(8, 0));
    reader = ReaderOf(CQvxImage()
                          .Record(4, InfoRecord(0x4000, 0xB00F2))
                          .Record(0x85, picture)
                          .Mark(0x4001)
                          .Mark(0x6001)
                          .Bytes(),
                      source, filter);
    info = ywx::CChartFileInfo();
    ASSERT_EQ(reader->GetFileInfo(info), ywx::kFileOk);
    EXPECT_EQ(info.thumbnail.Kind(), 0);
    // A 24-byte record has empty texts and, above 0x111F1, the reference bits 1 and 2.
    EXPECT_EQ(info.secondFlags, 3U);
    EXPECT_TRUE(info.texts[0].isEmpty());
    EXPECT_EQ(info.producerName, QStringLiteral("Quorvin 11.0"));

    // An 8-bit bitmap with no used-colour count has 256 colours before its pixels.
    reader = ReaderOf(CQvxImage()
                          .Record(4, InfoRecord(0xC000, 0xB00F2))
                          .Record(0x85, PictureRecord(2, 0, Bitmap(4, 0)))
                          .Record(0x85, picture)
                          .Record(0x85, PictureRecord(2, 0, Bitmap(24, 0)))
                          .Bytes(),
                      source, filter);
    info = ywx::CChartFileInfo();
    ASSERT_EQ(reader->GetFileInfo(info), ywx::kFileOk);
    ASSERT_EQ(info.thumbnail.Kind(), 1);
    // The picture handed out is longer by 14 bytes, the size of the file header that a stored
    // bitmap lacks and a bitmap file needs.
    EXPECT_EQ(info.thumbnail.ByteCount(), static_cast<int>(Bitmap(8, 0).size() + 14));
    // The three pictures have equal sizes but would give different pixel offsets: 118, 1078 and
    // 54. The value 1078 shows that the middle one was taken, the only one that is complete in a
    // single piece. Its table of 256 colours takes 1024 bytes.
    EXPECT_EQ(QVX::ReadU32(info.thumbnail.Bytes().data() + 10), 14U + 40U + 1024U);

    // A record cut short gives 136 and leaves the caller's information alone.
    QvxBytes cut = CQvxImage().Record(4, InfoRecord(0x4000, 0xB00F2)).Bytes();
    // The record still states its full length, which now reaches one byte past the end.
    cut.pop_back();
    reader = ReaderOf(cut, source, filter);
    info = ywx::CChartFileInfo();
    // An arbitrary value that must survive: the reader may fill in the caller's information only
    // after the record has proved readable.
    info.kind = 77;
    EXPECT_EQ(reader->GetFileInfo(info), ywx::kFileBadFraming);
    EXPECT_EQ(info.kind, 77);

    // A load names the producer of a record that ends before its name by the version.
    ywx::CChartFileInfo loaded;
    const QvxBytes shortInfo = InfoRecord(0x10, 0x60100);
    // The 24 bytes carry no name, so the producer is worked out from the version word 0x60100. The
    // flags are taken over as stored.
    QVX::ReadInfoRecordForLoad(shortInfo.data(), shortInfo.size(), loaded);
    EXPECT_EQ(loaded.producerName, QStringLiteral("Quorvin 6.01"));
    EXPECT_EQ(loaded.flags & 0x10U, 0x10U);
}

TEST_F(QvxFileTest, PicturesAreCollectedFromTheirPieces)
{
    // Works without a filter, because only the record methods are called and the records are
    // passed in as bytes.
    QVX::CReader reader(nullptr, 0);
    reader.SetTargetForRecords(m_project.Get(), 1);
    const QvxBytes bitmap = Bitmap(24, 0);
    // The 56 bytes are split behind the 40-byte header, so the first piece already holds what the
    // kind and pixel offset are worked out from.
    const QvxBytes first(bitmap.begin(), bitmap.begin() + 44);
    const QvxBytes rest(bitmap.begin() + 44, bitmap.end());

    // Three pieces make one picture, after the third.
    reader.ReadPictureRecord(0x85, 16 + first.size(), PictureRecord(3, 0, first).data());
    EXPECT_EQ(reader.PictureKind(), 1);
    EXPECT_EQ(reader.PixelOffset(), 54U);
    reader.DispatchRecord(0x85, 16 + rest.size(), PictureRecord(0, 0, rest).data());
    EXPECT_EQ(reader.PicturesMade(), 0);
    reader.DispatchRecord(0x85, 16, PictureRecord(0, 0, {}).data());
    EXPECT_EQ(reader.PicturesMade(), 1);
    // The kind falls back to 0 once the picture is complete, so the next picture record starts
    // afresh.
    EXPECT_EQ(reader.PictureKind(), 0);
    ASSERT_EQ(reader.LastPictureBytes().size(), 14U);
    // The 14 bytes are the bitmap file header: the total size, 56 plus 14, stands at offset 2 and
    // the pixel offset at 10.
    EXPECT_EQ(QVX::ReadU32(reader.LastPictureBytes().data() + 2), bitmap.size() + 14);
    EXPECT_EQ(QVX::ReadU32(reader.LastPictureBytes().data() + 10), 54U);

    // While pieces are missing every record is taken as one, and another tag breaks it.
    reader.ReadPictureRecord(0x85, 16 + first.size(), PictureRecord(2, 0, first).data());
    const QvxBytes other(8, 0);
    try {
        // Two pieces were announced and one has arrived, so a record with a different tag has to
        // raise an error. Reaching the next line means that it was accepted.
        reader.DispatchRecord(0x61, other.size(), other.data());
        ADD_FAILURE() << "another record inside a picture";
    } catch (const QVX::CReader::CReadError& error) {
        EXPECT_EQ(error.code, ywx::kFileBadFraming);
    }

    struct SKind {
        const char* what;
        QvxBytes record;
        int kind;
        uint32_t offset;
    };
    // The offset adds up the 14-byte file header, the 40-byte information header and what lies
    // before the pixels: sixteen colours of four bytes are 64, three colour masks of four bytes
    // are 12. Kind 0 marks a picture that is dropped; an offset is checked only for kind 1.
    const std::vector<SKind> kinds = {
        {"4 bits, 16 colours", PictureRecord(2, 0, Bitmap(4, 16)), 1, 14 + 40 + 64},
        {"16 bits with masks", PictureRecord(2, 0, Bitmap(16, 0, 3)), 1, 14 + 40 + 12},
        {"JPEG", PictureRecord(2, 0, QvxBytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 0}), 4, 0},
        {"second kind", PictureRecord(2, 1, QvxBytes{1, 2, 3, 4}), 7, 0},
        {"stored kind 2 is dropped", PictureRecord(2, 2, QvxBytes{1, 2, 3, 4}), 0, 0},
        {"8 bits with masks is dropped", PictureRecord(2, 0, Bitmap(8, 0, 3)), 0, 0},
    };
    for (const SKind& c : kinds) {
        // A new reader for each case, so that a picture left unfinished by one cannot influence
        // the next.
        QVX::CReader fresh(nullptr, 0);
        fresh.SetTargetForRecords(m_project.Get(), 1);
        fresh.ReadPictureRecord(0x85, c.record.size(), c.record.data());
        EXPECT_EQ(fresh.PictureKind(), c.kind) << c.what;
        if (c.kind == 1) {
            EXPECT_EQ(fresh.PixelOffset(), c.offset) << c.what;
        }
        // The second piece is consumed either way; then records reach their own reader.
        fresh.DispatchRecord(0x85, 16, PictureRecord(0, 0, {}).data());
        EXPECT_EQ(fresh.PicturesMade(), c.kind == 0 ? 0 : 1) << c.what;
        // If the reader still waited for a piece, this record would raise an error as the
        // different tag did above. Passing quietly shows that the dropped pictures were followed
        // to their end as well.
        fresh.DispatchRecord(0x0D0A, 0, nullptr);
    }
}

namespace {

std::vector<XPtr<QVX::XSaveError>> OldestGenerationProblems(CProject& project)
{
    XPtr<CQvxMemoryFilter> filter(new CQvxMemoryFilter);
    XPtr<QVX::CWriter> writer(new QVX::CWriter(filter.Get(), 1));
    XPtr<ywx::XIterator> problems;
    std::vector<XPtr<QVX::XSaveError>> out;
    // A false answer means that there is nothing to report, and then no list may be handed out
    // either. The returned errors are held by reference, so tests can resolve them after the
    // writer and the filter are gone.
    if (!writer->CheckLosses(project, problems)) {
        EXPECT_FALSE(problems);
        return out;
    }
    for (const XPtr<ywx::XObj>& item : ywx::ItemsOf(problems.Get())) {
        out.emplace_back(dynamic_cast<QVX::XSaveError*>(item.Get()));
    }
    return out;
}

std::vector<int32_t> CodesOf(const std::vector<XPtr<QVX::XSaveError>>& errors)
{
    std::vector<int32_t> codes;
    for (const XPtr<QVX::XSaveError>& error : errors) {
        // An entry that is not a save error became null in the cast and shows up here as -1, so
        // that it spoils the comparison and does not go unnoticed.
        codes.push_back(error ? error->GetCode() : -1);
    }
    return codes;
}

size_t FieldDefCount(CProject& project)
{
    XPtr<ywx::XIterator> fields;
    project.GetFieldDefs(&fields);
    return ywx::ItemsOf(fields.Get()).size();
}

// Brings the number of field definitions to the given count, by deleting from the end or by adding
// new ones; only one of the two loops has work to do.
void SetFieldDefCount(CProject& project, size_t count)
{
    ywx::CDoingScope doing(&project);
    XPtr<ywx::XIterator> fields;
    project.GetFieldDefs(&fields);
    // The list is copied before anything is deleted, so removing definitions does not disturb the
    // walk over them.
    const std::vector<XPtr<ywx::XObj>> existing = ywx::ItemsOf(fields.Get());
    for (size_t i = count; i < existing.size(); ++i) {
        project.ExecuteCommand(ywx::XCommand::InitKind4ForObject(existing[i].Get()));
    }
    for (size_t i = existing.size(); i < count; ++i) {
        XPtr<ywx::XChFieldDef> field;
        project.CreateFieldDef(&field, -1);
    }
}

}  // namespace

TEST_F(QvxFileTest, OldestGenerationChecksWhatItCannotHold)
{
    // A project without a main chart cannot be saved in the oldest generation.
    XPtr<CProject> bare = NewProject();
    const std::vector<int32_t> bareCodes = CodesOf(OldestGenerationProblems(*bare));
    ASSERT_FALSE(bareCodes.empty());
    EXPECT_EQ(bareCodes.front(), QVX::kErrorEmptySubChart);
    // This loss cannot be repaired, so Resolve refuses, and the save below stops with a code of
    // its own instead of writing a file.
    EXPECT_FALSE(OldestGenerationProblems(*bare).front()->Resolve(-1, 0, 0, 0, 0));
    int32_t result = 0;
    Save(*bare, 1, &result);
    EXPECT_EQ(result, ywx::kFileStopped);

    ASSERT_EQ(Load(CContentChartBuilder::DeepChain(3)), ywx::kFileOk);
    SetFieldDefCount(*m_project, 29);
    ASSERT_EQ(FieldDefCount(*m_project), 29U);
    // Twenty-nine is the largest number that passes, and thirty is the first that is reported.
    // Both sides of the limit are tested.
    EXPECT_TRUE(OldestGenerationProblems(*m_project).empty());

    // Thirty fields are repaired down to the first 29.
    SetFieldDefCount(*m_project, 30);
    std::vector<XPtr<QVX::XSaveError>> errors = OldestGenerationProblems(*m_project);
    ASSERT_EQ(CodesOf(errors), std::vector<int32_t>{QVX::kErrorFieldDefLimit});
    // The first argument -1 asks for the repair that gives up what the format cannot hold. The
    // remaining numbers matter only where a drawing gets a new place.
    EXPECT_TRUE(errors.front()->Resolve(-1, 0, 0, 0, 0));
    EXPECT_EQ(FieldDefCount(*m_project), 29U);

    // No field at all: the repair makes "Name" and "Title".
    SetFieldDefCount(*m_project, 0);
    errors = OldestGenerationProblems(*m_project);
    ASSERT_EQ(CodesOf(errors), std::vector<int32_t>{QVX::kErrorFieldDefLimit});
    EXPECT_TRUE(errors.front()->Resolve(-1, 0, 0, 0, 0));
    XPtr<ywx::XIterator> fields;
    m_project->GetFieldDefs(&fields);
    std::vector<QString> names;
    for (const XPtr<ywx::XObj>& field : ywx::ItemsOf(fields.Get())) {
        ywx::XVariant name;
        field->AsDataObject()->GetName(name);
        names.push_back(name.Text());
    }
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("Name"), QStringLiteral("Title")}));
    EXPECT_TRUE(OldestGenerationProblems(*m_project).empty());

    // Levels: up to 50 pass; deeper boxes are deleted by the repair.
    XPtr<ywx::XChSubChart> main;
    ASSERT_EQ(Load(CContentChartBuilder::DeepChain(52)), ywx::kFileOk);
    SetFieldDefCount(*m_project, 2);
    ASSERT_TRUE(m_project->GetMainSubChart(&main) && main);
    // GetMaxLevel may count levels beyond the length of the chain, so the difference is measured
    // instead of assumed. If a chain of 52 reported 53 levels, extra would be 1, and a chart of
    // exactly 50 levels would need a chain of 49.
    const int32_t extra = main->GetMaxLevel() - 52;
    ASSERT_EQ(Load(CContentChartBuilder::DeepChain(50 - extra)), ywx::kFileOk);
    // Two fields keep the field limit out of the way, so that a reported problem can only come
    // from the levels.
    SetFieldDefCount(*m_project, 2);
    EXPECT_TRUE(OldestGenerationProblems(*m_project).empty());
    ASSERT_EQ(Load(CContentChartBuilder::DeepChain(51 - extra)), ywx::kFileOk);
    SetFieldDefCount(*m_project, 2);
    errors = OldestGenerationProblems(*m_project);
    ASSERT_EQ(CodesOf(errors), std::vector<int32_t>{QVX::kErrorBoxLevelLimit});
    EXPECT_TRUE(errors.front()->Resolve(-1, 0, 0, 0, 0));
    ASSERT_TRUE(m_project->GetMainSubChart(&main) && main);
    EXPECT_EQ(main->GetMaxLevel(), 50);

    // Later generations never report losses.
    SetFieldDefCount(*m_project, 40);
    XPtr<CQvxMemoryFilter> filter(new CQvxMemoryFilter);
    XPtr<QVX::CWriter> newest(new QVX::CWriter(filter.Get(), 29));
    XPtr<ywx::XIterator> problems;
    EXPECT_FALSE(newest->CheckLosses(*m_project, problems));
}

TEST_F(QvxFileTest, OldestGenerationRepairsNestedSubChartsAndBoundDrawings)
{
    ASSERT_EQ(Load(qvbench::CChartXmlGenerator(5).Generate(25)), ywx::kFileOk);
    SetFieldDefCount(*m_project, 2);
    // Checks that the chart has no problem to begin with, so the errors found below come from what
    // the test adds.
    ASSERT_TRUE(OldestGenerationProblems(*m_project).empty());
    XPtr<ywx::XChSubChart> main;
    ASSERT_TRUE(m_project->GetMainSubChart(&main) && main);
    const size_t boxes = BoxCount(*m_project);

    // A nested sub-chart below a box with a branch goes; it shows the branch through twins of
    // the main chart's boxes, so no box is lost.
    auto* root = dynamic_cast<ywx::CPosition*>(main->GetRootPosition());
    ASSERT_NE(root, nullptr);
    ywx::CPosition* split = nullptr;
    // Searches level by level from the children of the root, so the root itself is never picked.
    // The first box wins that has children and allows a sub-chart of its own.
    std::vector<ywx::CPosition*> pending(root->Children().begin(), root->Children().end());
    while (!pending.empty() && !split) {
        ywx::CPosition* position = pending.front();
        pending.erase(pending.begin());
        if (position->CanBreakIntoSubChart(false) && !position->Children().empty()) {
            split = position;
        }
        pending.insert(pending.end(), position->Children().begin(), position->Children().end());
    }
    ASSERT_NE(split, nullptr);
    {
        // The scope ends with the block, so the change is complete before the writer looks for
        // losses.
        ywx::CDoingScope doing(m_project.Get());
        XPtr<ywx::XObj> made;
        ASSERT_TRUE(split->CreateSubChart(&made, false) && made);
    }
    std::vector<XPtr<QVX::XSaveError>> errors = OldestGenerationProblems(*m_project);
    ASSERT_EQ(CodesOf(errors), std::vector<int32_t>{QVX::kErrorChildSubChart});
    EXPECT_TRUE(errors.front()->Resolve(-1, 0, 0, 0, 0));
    XPtr<ywx::XIterator> nested;
    // No list, an empty pointer and a count of zero all mean that no nested sub-chart is left.
    EXPECT_TRUE(!main->GetChildSubCharts(nested) || !nested || nested->GetCount() == 0);
    EXPECT_TRUE(OldestGenerationProblems(*m_project).empty());
    // The repair must take away the sub-chart only. The box it was made from stays attached, and
    // the number of boxes is unchanged.
    EXPECT_FALSE(split->IsDetached());
    EXPECT_EQ(BoxCount(*m_project), boxes);

    // A drawing bound to the chart's edges: kept at a fixed place, or deleted.
    const auto addBound = [&]() {
        ywx::CDoingScope doing(m_project.Get());
        ywx::SDrawingRequest request;
        request.drawingKind = ywx::kDrawingShape;
        const int32_t id = main->CreateDrawing(request);
        XPtr<ywx::CDataUnknown> drawing;
        XPtr<ywx::XChart> chart;
        EXPECT_TRUE(main->GetChart(&chart) && chart);
        EXPECT_TRUE(chart->AsDataObject()->FindObject(ywx::kTypeDrawing, id, &drawing));
        ywx::XPropAuto<ywx::CPropT<ywx::CDrawingStyle, ywx::kPropDrawingStyle>> style(
            ywx::CDrawingStyle::kMaskFlagsLow | ywx::CDrawingStyle::kMaskFlagsHigh |
            ywx::CDrawingStyle::kMaskLeft | ywx::CDrawingStyle::kMaskRight |
            ywx::CDrawingStyle::kMaskTop | ywx::CDrawingStyle::kMaskBottom);
        style.flagsLow = 1;    // centred
        style.flagsHigh = 48;  // at the bottom
        style.left = 10;
        style.right = 30;
        style.top = 20;
        style.bottom = 40;
        m_project->ExecuteCommand(ywx::XCommand::InitKind6WithObject(&style, drawing.Get()));
        return drawing;
    };
    XPtr<ywx::CDataUnknown> drawing = addBound();
    ASSERT_TRUE(drawing);
    errors = OldestGenerationProblems(*m_project);
    ASSERT_EQ(CodesOf(errors), std::vector<int32_t>{QVX::kErrorRebindDrawing});
    // The first argument 0 keeps the drawing. For one that is centred, half of 200 is added
    // sideways, so 10 and 30 become 110 and 130. For one at the bottom the full 100 is added, so
    // 20 and 40 become 120 and 140. The numbers 7 and 3 do not enter into these results.
    EXPECT_TRUE(errors.front()->Resolve(0, 7, 3, 200, 100));
    ywx::XPropAuto<ywx::CPropT<ywx::CDrawingStyle, ywx::kPropDrawingStyle>> placed(
        ywx::CDrawingStyle::kMaskFlagsLow | ywx::CDrawingStyle::kMaskFlagsHigh |
        ywx::CDrawingStyle::kMaskLeft | ywx::CDrawingStyle::kMaskRight |
        ywx::CDrawingStyle::kMaskTop | ywx::CDrawingStyle::kMaskBottom);
    ASSERT_TRUE(drawing->GetStyle(placed, 0));
    // Both flags are cleared, so the drawing no longer follows the chart's edges and the next
    // check finds nothing to report.
    EXPECT_EQ(placed.flagsLow, 0);
    EXPECT_EQ(placed.flagsHigh, 0);
    EXPECT_DOUBLE_EQ(placed.left, 110);
    EXPECT_DOUBLE_EQ(placed.right, 130);
    EXPECT_DOUBLE_EQ(placed.top, 120);
    EXPECT_DOUBLE_EQ(placed.bottom, 140);
    EXPECT_TRUE(OldestGenerationProblems(*m_project).empty());

    XPtr<ywx::CDataUnknown> deleted = addBound();
    errors = OldestGenerationProblems(*m_project);
    ASSERT_EQ(CodesOf(errors), std::vector<int32_t>{QVX::kErrorRebindDrawing});
    // With -1 the same error is resolved by deleting the drawing, which is then detached from the
    // project.
    EXPECT_TRUE(errors.front()->Resolve(-1, 0, 0, 0, 0));
    EXPECT_TRUE(deleted->IsDetached());
    EXPECT_TRUE(OldestGenerationProblems(*m_project).empty());

    // The main chart is marked only while a save takes the file information.
    int32_t result = -1;
    Save(*m_project, 29, &result);
    EXPECT_EQ(result, ywx::kFileOk);
    XPtr<ywx::XChart> chart;
    ASSERT_TRUE(main->GetChart(&chart) && chart);
    EXPECT_EQ(chart->AsDataObject()->GetStateBits() & 0x6000U, 0U);
}

TEST_F(QvxFileTest, TheViewComesBackAndAStopEndsTheRead)
{
    ASSERT_EQ(Load(qvbench::CChartXmlGenerator(5).Generate(25)), ywx::kFileOk);
    XPtr<ywx::XChSubChart> main;
    XPtr<ywx::XChart> chart;
    XPtr<ywx::XChHierarchy> shown;
    ASSERT_TRUE(m_project->GetMainSubChart(&main) && main && main->GetChart(&chart) && chart);
    chart->GetHierarchy(shown);
    ywx::CDataUnknown* hierarchy = shown ? shown->AsDataObject() : nullptr;
    ASSERT_NE(hierarchy, nullptr);
    CProject::SActivationContext view;
    // Each member gets a different value, one of them negative, so that swapped or dropped members
    // would show. The two fractions are exact in binary and come back unchanged.
    view.number16 = 3;
    view.number32 = 77;
    view.value1 = 1.5;
    view.value2 = -2.25;
    m_project->SetCurrentHierarchy(hierarchy, &view);
    const QvxBytes bytes = Save(*m_project, 29);
    ASSERT_FALSE(bytes.empty());

    XPtr<CProject> reopened = NewProject();
    ASSERT_EQ(Open(*reopened, bytes), ywx::kFileOk);
    ASSERT_NE(reopened->GetCurrentHierarchy(), nullptr);
    // The reopened project has objects of its own, so the hierarchies are compared by id and not
    // by pointer.
    EXPECT_EQ(reopened->GetCurrentHierarchy()->GetId(), hierarchy->GetId());
    const CProject::SActivationContext& restored = reopened->GetActivationContext();
    EXPECT_EQ(restored.number16, 3);
    EXPECT_EQ(restored.number32, 77);
    EXPECT_DOUBLE_EQ(restored.value1, 1.5);
    EXPECT_DOUBLE_EQ(restored.value2, -2.25);

    // A stop asked for while the records are walked ends the read with its own code.
    XPtr<CFakeHost> stopping(new CFakeHost);
    // Set before the project is opened, so the request is already pending when the read begins.
    stopping->m_stop = true;
    XPtr<CProject> stopped = NewProject(stopping.Get());
    EXPECT_EQ(Open(*stopped, bytes), ywx::kFileStopped);
}

// The repository's sample holds co-managers, assistants, department groups, formatted titles and
// free texts: what the oldest generation can hold comes back.
TEST_F(QvxFileTest, OldestGenerationKeepsTheSampleChart)
{
    QFile file(QDir::cleanPath(QStringLiteral(QV_TEST_DATA "/../../samples/sample.qvml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_EQ(Load(file.readAll().toStdString()), ywx::kFileOk);
    // Its nested sub-charts cannot be held: the repair the save dialog offers takes them out.
    const std::vector<XPtr<QVX::XSaveError>> problems = OldestGenerationProblems(*m_project);
    ASSERT_EQ(CodesOf(problems), std::vector<int32_t>{QVX::kErrorChildSubChart});
    ASSERT_TRUE(problems.front()->Resolve(-1, 0, 0, 0, 0));
    // Taken after the repair, because only what is left by then can be expected back from the
    // file.
    const SOlderChartContent before = OlderChartContent(*m_project);
    ASSERT_GT(before.boxes.size(), 10U);
    XPtr<CProject> reopened = NewProject();
    const QvxBytes saved = Save(*m_project, 1);
    ASSERT_EQ(Open(*reopened, saved), ywx::kFileOk);
    const SOlderChartContent after = OlderChartContent(*reopened);
    // Every person comes back with every value, below the manager it had, except the reports of
    // the co-managed group that shares a branch with other boxes: the records hang them below
    // the first co-manager.
    const auto managers = [](const SOlderChartContent& content) {
        std::map<std::string, std::string> out;
        for (size_t i = 0; i < content.boxes.size(); ++i) {
            const int parent = content.parents[i];
            out[content.boxes[i].front().second] =
                parent < 0 ? std::string()
                           : content.boxes[static_cast<size_t>(parent)].front().second;
        }
        return out;
    };
    std::map<std::string, std::string> expected = managers(before);
    ASSERT_EQ(expected.size(), before.boxes.size());
    for (const char* report : {"Olga Ivanova", "Pedro Alves", "Quinn Walsh"}) {
        // The old manager is checked before it is replaced, so a change in the sample cannot turn
        // these exceptions into wrong expectations unnoticed.
        ASSERT_EQ(expected[report], "Carla Mendes");
        expected[report] = "Mira Petrova";
    }
    EXPECT_EQ(managers(after), expected);
    // Boxes that hang below another manager are visited at another point of the walk. Sorting
    // makes the comparison independent of that order and leaves only the values.
    auto sorted = [](std::vector<std::vector<std::pair<std::string, std::string>>> boxes) {
        std::sort(boxes.begin(), boxes.end());
        return boxes;
    };
    EXPECT_EQ(sorted(after.boxes), sorted(before.boxes));
    EXPECT_EQ(after.drawings, before.drawings);
    EXPECT_EQ(after.lines, before.lines);
}

// A line object keeps its direction through the records: the head stores the older line kind, a
// left not greater than the right and a flag for the lines drawn backwards, and a reader
// restores the direction from them (directions 7 and 8 come back as 1 and 2).
TEST_F(QvxFileTest, OldestGenerationLinesKeepTheirDirection)
{
    struct SLineCase {
        int32_t direction;
        uint16_t olderKind;
        uint16_t backwards;
        int32_t readBack;
    };
    // Each row gives the direction set, the stored kind, the backwards flag and the direction
    // read. Directions 3 and 4 share kind 3 and differ only in the flag. Directions 1, 2, 7 and 8
    // share kind 5, so 7 cannot be told from 1, nor 8 from 2.
    const SLineCase cases[] = {
        {3, 3, 0, 3}, {4, 3, 1, 4}, {5, 4, 0, 5}, {6, 4, 1, 6},
        {1, 5, 0, 1}, {2, 5, 1, 2}, {7, 5, 0, 1}, {8, 5, 1, 2},
    };
    for (const SLineCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction);
        ASSERT_EQ(Load(CContentChartBuilder::DeepChain(2)), ywx::kFileOk);
        // Two fields lie within the limit of this generation, so Save does not stop on a loss.
        SetFieldDefCount(*m_project, 2);
        XPtr<ywx::XChSubChart> main;
        ASSERT_TRUE(m_project->GetMainSubChart(&main) && main);
        XPtr<ywx::CDataUnknown> line =
            AddOlderDrawing(*m_project, *main, ywx::kDrawingLine, 1, 1, 3, 2);
        ASSERT_TRUE(line);
        {
            // The direction is changed in a scope that ends before the save.
            ywx::CDoingScope doing(m_project.Get());
            ywx::XPropAuto<ywx::CPropT<ywx::CLineStyle, ywx::kPropLineStyle>> look(
                ywx::CLineStyle::kMaskDirection);
            look.direction = c.direction;
            m_project->ExecuteCommand(ywx::XCommand::InitKind6WithObject(&look, line.Get()));
        }
        const QvxBytes saved = Save(*m_project, 1);
        const std::vector<SQvxItem> items = QvxItems(saved);
        const std::vector<SQvxItem> freeObjects = GroupItems(items, 0x400E);
        const SQvxItem* head = FindItem(freeObjects, 0x0083);
        ASSERT_TRUE(head);
        ASSERT_EQ(head->data.size(), 22U);
        EXPECT_EQ(QVX::ReadU16(head->data.data() + 2), c.olderKind);
        // The words at 8 and 12 are the left and right edges. They stay in rising order even for a
        // line drawn backwards; the flag at offset 20 carries the difference.
        EXPECT_LE(QVX::ReadU32(head->data.data() + 8), QVX::ReadU32(head->data.data() + 12));
        EXPECT_EQ(QVX::ReadU16(head->data.data() + 20), c.backwards);

        XPtr<CProject> reopened = NewProject();
        ASSERT_EQ(Open(*reopened, saved), ywx::kFileOk);
        XPtr<ywx::XChSubChart> again;
        XPtr<ywx::XChart> chart;
        XPtr<ywx::XIterator> drawings;
        ASSERT_TRUE(reopened->GetMainSubChart(&again) && again && again->GetChart(&chart) &&
                    chart && chart->GetFreeDrawings(drawings));
        int lines = 0;
        for (const XPtr<ywx::XObj>& item : ywx::ItemsOf(drawings.Get())) {
            auto drawing = XPtr<ywx::XChDrawing>::Cast(item.Get());
            ywx::CLineStyle read(ywx::CLineStyle::kMaskDirection);
            if (drawing && drawing->GetDrawingType() == ywx::kDrawingLine &&
                drawing->GetLineStyle(read)) {
                EXPECT_EQ(read.direction, c.readBack);
                ++lines;
            }
        }
        // Without the count, a line lost on the way would leave the loop with nothing to compare.
        EXPECT_EQ(lines, 1);
    }
}

namespace {

// A small chart document from its parts, each given as the XML text inside its section.
std::string OlderTestChart(const std::string& styles, const std::string& fieldDefs,
                           const std::string& people, const std::string& company)
{
    // The parts are inserted as they are, without escaping, so a caller has to escape its own
    // text. References between the sections go by id, and it is up to the caller that each id used
    // is also defined.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<qvml:chart xmlns:qvml=\"urn:yarrowmede:qvml\"><qvml:styles>" +
           styles + "</qvml:styles><qvml:fieldDefs>" + fieldDefs +
           "</qvml:fieldDefs><qvml:people>" + people +
           "</qvml:people><qvml:hierarchy><qvml:company>" + company +
           "</qvml:company></qvml:hierarchy></qvml:chart>\n";
}

// One field "Name" and a person of that name for each position id.
std::string OlderNamedPeople(const std::vector<std::string>& ids)
{
    // The ids follow the pattern that OlderPosition refers to, and the value names FieldDef_1, so
    // the document also needs kOlderNameField or another field with that id.
    std::string people;
    for (const std::string& id : ids) {
        people += "<qvml:person id=\"Person_" + id +
                  "\"><qvml:fieldValues><qvml:fieldTextValue fieldDefRef=\"FieldDef_1\">" + id +
                  "</qvml:fieldTextValue></qvml:fieldValues></qvml:person>";
    }
    return people;
}

std::string OlderPosition(const std::string& id, const std::string& inside = {},
                          const std::string& attributes = {})
{
    // Attributes are appended directly behind the closing quote, so a caller has to begin them
    // with a space. Child positions and groups go inside as finished text.
    return "<qvml:position id=\"Record_" + id + "\" personRef=\"Person_" + id + "\"" + attributes +
           ">" + inside + "</qvml:position>";
}

// The branches of a saved chart's box tree: each head's words and the boxes it lists, with their
// numbers and box kinds.
struct SOlderBranch {
    // The number of the box the branch hangs below; 0 for the topmost branch, since boxes are
    // numbered from 1.
    uint16_t owner = 0;
    // The number of the box above the owner, or 0xFFFF when the owner is the top and has none.
    uint16_t parent = 0;
    uint16_t count = 0;
    // How many of the listed boxes belong to the assistants, with their holder counted in.
    uint16_t assistants = 0;
    // The kinds seen in the expected trees are 0 for an ordinary box, 1 for a co-manager, 2 for an
    // assistant and 4 for the box that holds a group.
    std::vector<std::pair<uint16_t, uint16_t>> boxes;
    // Lets whole vectors of branches be compared in one expectation, with the output operator
    // below showing both sides when they differ.
    bool operator==(const SOlderBranch&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SOlderBranch& branch)
{
    out << "{owner " << branch.owner << ", parent " << branch.parent << ", count " << branch.count
        << ", assistants " << branch.assistants << ", boxes";
    for (const auto& [number, kind] : branch.boxes) {
        out << " " << number << ":" << kind;
    }
    return out << "}";
}

std::vector<SOlderBranch> OlderBranches(const std::vector<SQvxItem>& items)
{
    std::vector<SOlderBranch> out;
    // A box comes as two records: 0x0050 brings its number and 0x0051, its head, the kind. The
    // number waits here until the head arrives; -1 means that none is waiting.
    int pending = -1;
    for (const SQvxItem& item : GroupItems(items, 0x4006)) {
        if (item.mark) {
            continue;
        }
        const uint8_t* data = item.data.data();
        if (item.tag == 0x0041 && item.data.size() >= 17) {
            out.push_back({QVX::ReadU16(data + 2),
                           QVX::ReadU16(data + 6),
                           QVX::ReadU16(data + 10),
                           QVX::ReadU16(data + 12),
                           {}});
        } else if (item.tag == 0x0050 && item.data.size() >= 2) {
            pending = QVX::ReadU16(data);
        } else if (item.tag == 0x0051 && pending >= 0 && !out.empty()) {
            out.back().boxes.emplace_back(static_cast<uint16_t>(pending), QVX::ReadU16(data + 2));
            pending = -1;
        }
    }
    return out;
}

// The records of each box of a saved chart, from its head record to the next box or branch.
std::vector<std::vector<SQvxItem>> OlderBoxRecords(const std::vector<SQvxItem>& items)
{
    std::vector<std::vector<SQvxItem>> out;
    bool inBox = false;
    for (const SQvxItem& item : GroupItems(items, 0x4006)) {
        if (item.tag == 0x0051 && !item.mark) {
            out.emplace_back();
            inBox = true;
        } else if (item.tag == 0x0050 || item.tag == 0x0041 || item.tag == 0x6007) {
            inBox = false;
        }
        if (inBox) {
            out.back().push_back(item);
        }
    }
    return out;
}

// Each box of a chart in a walk of the tree: its number of visible children and of assistants.
std::vector<std::pair<int32_t, int32_t>> OlderTreeShape(CProject& project)
{
    std::vector<std::pair<int32_t, int32_t>> out;
    XPtr<ywx::XChSubChart> subChart;
    if (!project.GetMainSubChart(&subChart) || !subChart) {
        return out;
    }
    // Walks from the root, which is included, and visits children in their order because they are
    // pushed last to first. Two trees of the same shape therefore give the same list, whatever
    // their boxes contain.
    std::vector<XPtr<ywx::XChPosition>> pending = {
        XPtr<ywx::XChPosition>(subChart->GetRootPosition())};
    while (!pending.empty()) {
        XPtr<ywx::XChPosition> position = pending.back();
        pending.pop_back();
        int32_t assistants = 0;
        const int32_t count = position->GetChildCount(assistants);
        out.emplace_back(count, assistants);
        for (int32_t i = count - 1; i >= 0; --i) {
            XPtr<ywx::XChPosition> child;
            // A negative result means that the child could not be given; it is left out of the
            // walk but still counted in its parent's entry.
            if (position->GetChild(i, &child) >= 0 && child) {
                pending.push_back(child);
            }
        }
    }
    return out;
}

// The first layout is the default for the chart, and the second is meant for groups of assistants,
// which refer to it by id.
const char kOlderBranchStyles[] =
    "<qvml:branches defaultInfoRef=\"BranchInfo_1\">"
    "<qvml:branchInfo id=\"BranchInfo_1\" style=\"tree\"/>"
    "<qvml:branchInfo id=\"BranchInfo_2\" style=\"one_column_assistants\"/></qvml:branches>";
const char kOlderNameField[] =
    "<qvml:fieldDef id=\"FieldDef_1\" uid=\"1\" type=\"text\">Name</qvml:fieldDef>";

}  // namespace

// Boxes are numbered branch by branch; a manager's assistants form a branch of their own that
// ends with the assistants holder, and the manager's other reports a branch owned by the holder.
TEST_F(QvxFileTest, OldestGenerationNumbersBranchesWithAssistants)
{
    const std::string assistants =
        "<qvml:group id=\"Assist_1\" type=\"assistants\" branchInfoRef=\"BranchInfo_2\">" +
        OlderPosition("A1") + OlderPosition("A2") + "</qvml:group>";
    const std::string company =
        OlderPosition(
            "T1", assistants + OlderPosition("C1") + OlderPosition("C2") + OlderPosition("C3")) +
        OlderPosition("T2", OlderPosition("D1")) + OlderPosition("T3", OlderPosition("E1"));
    ASSERT_EQ(Load(OlderTestChart(
                  kOlderBranchStyles, kOlderNameField,
                  OlderNamedPeople({"T1", "A1", "A2", "C1", "C2", "C3", "T2", "D1", "T3", "E1"}),
                  company)),
              ywx::kFileOk);
    const QvxBytes saved = Save(*m_project, 1);
    using B = SOlderBranch;
    // The three top boxes get 1 to 3. The first one's branch lists its assistants 4 and 5 and then
    // the holder 6, so its assistant count is 3. The holder owns the ordinary reports 7 to 9. Only
    // then follow the branches of boxes 2 and 3 with 10 and 11.
    const std::vector<SOlderBranch> expected = {
        B{0, 0xFFFF, 3, 0, {{1, 0}, {2, 0}, {3, 0}}},
        B{1, 0, 3, 3, {{4, 2}, {5, 2}, {6, 4}}},
        B{6, 1, 3, 0, {{7, 0}, {8, 0}, {9, 0}}},
        B{2, 0, 1, 0, {{10, 0}}},
        B{3, 0, 1, 0, {{11, 0}}},
    };
    EXPECT_EQ(OlderBranches(QvxItems(saved)), expected);
    // The holder writes only its head and spacing.
    const std::vector<std::vector<SQvxItem>> boxes = OlderBoxRecords(QvxItems(saved));
    // Ten people and the holder. Numbers start at 1, so the holder, box 6, is at index 5.
    ASSERT_EQ(boxes.size(), 11U);
    ASSERT_EQ(boxes[5].size(), 2U);
    EXPECT_EQ(boxes[5][1].tag, 0x0054);

    XPtr<CProject> reopened = NewProject();
    ASSERT_EQ(Open(*reopened, saved), ywx::kFileOk);
    EXPECT_EQ(OlderTreeShape(*reopened), OlderTreeShape(*m_project));
    EXPECT_EQ(OlderChartContent(*reopened).parents, OlderChartContent(*m_project).parents);
}

namespace {

// Names shown last word first, as "Last, First" does; formatting twice shows the fault.
class COlderNameLocale final : public ywx::CObj, public qvtest::CLocaleInfoStub {
public:
    void FormatPersonName(QString& out, const QString& name, int32_t) override
    {
        // Splits at the last space, so a second pass does harm that can be seen: "First Last"
        // becomes "Last, First", and formatting that again gives "First, Last,". A name without a
        // space is left unchanged.
        const qsizetype space = name.lastIndexOf(u' ');
        out = space < 0 ? name : name.mid(space + 1) + QStringLiteral(", ") + name.left(space);
    }
};

// Gives the first definition with this base type, or an empty pointer when the project has none.
XPtr<ywx::XChFieldDef> OlderFieldOfType(CProject& project, int32_t baseType)
{
    XPtr<ywx::XIterator> defs;
    project.GetFieldDefs(&defs);
    for (const XPtr<ywx::XObj>& item : ywx::ItemsOf(defs.Get())) {
        auto def = XPtr<ywx::XChFieldDef>::Cast(item.Get());
        if (def && def->GetBaseType() == baseType) {
            return def;
        }
    }
    return {};
}

}  // namespace

// A name goes into the file as it shows, and what a reader makes of it shows the same: the
// name format is not stored, so the text is not formatted a second time.
TEST_F(QvxFileTest, OldestGenerationWritesNamesAsTheyShowAndReadsThemOnce)
{
    // The host is shared by the saved and the reopened project, so a reader that kept the name
    // format would format the text once more and be caught.
    m_host->m_locale = XPtr<ywx::XLocaleInfo>(new COlderNameLocale);
    const std::string styles =
        "<qvml:texts defaultInfoRef=\"TextInfo_1\"><qvml:textInfo id=\"TextInfo_1\" "
        "typeFormat=\"Last, First\"/></qvml:texts>";
    const std::string fields =
        "<qvml:fieldDef id=\"FieldDef_1\" uid=\"1\" type=\"name\">Name</qvml:fieldDef>";
    const std::string people =
        "<qvml:person id=\"Person_1\"><qvml:fieldValues><qvml:fieldTextValue "
        "fieldDefRef=\"FieldDef_1\">John Smith</qvml:fieldTextValue></qvml:fieldValues>"
        "</qvml:person>";
    ASSERT_EQ(Load(OlderTestChart(styles, fields, people, OlderPosition("1"))), ywx::kFileOk);
    XPtr<ywx::XChFieldDef> name = OlderFieldOfType(*m_project, 2);
    ASSERT_TRUE(name);
    ywx::CNameStyle format(ywx::CNameStyle::kMaskNameFormat);
    ASSERT_TRUE(name->GetNameStyle(format));
    ASSERT_EQ(format.nameFormat, 17);
    ywx::XVariant shown = ywx::XVariant::InitString(QStringLiteral("John Smith"));
    name->FormatValue(shown);
    // Makes sure that the format really turns the name around before the file is written;
    // otherwise the checks below would pass without proving anything.
    ASSERT_EQ(shown.Text(), QStringLiteral("Smith, John"));

    const QvxBytes saved = Save(*m_project, 1);
    const std::vector<std::vector<SQvxItem>> boxes = OlderBoxRecords(QvxItems(saved));
    ASSERT_EQ(boxes.size(), 1U);
    const SQvxItem* text = FindItem(boxes[0], 0x0060);
    ASSERT_TRUE(text);
    // Eleven characters and the closing zero. The explicit length keeps the zero in the expected
    // string.
    EXPECT_EQ(std::string(text->data.begin(), text->data.end()), std::string("Smith, John\0", 12));

    XPtr<CProject> reopened = NewProject();
    ASSERT_EQ(Open(*reopened, saved), ywx::kFileOk);
    const SOlderChartContent content = OlderChartContent(*reopened);
    ASSERT_EQ(content.boxes.size(), 1U);
    EXPECT_EQ(content.boxes[0].front().second, "Smith, John");
    XPtr<ywx::XChFieldDef> read = OlderFieldOfType(*reopened, 2);
    ASSERT_TRUE(read);
    ywx::XVariant again = ywx::XVariant::InitString(QStringLiteral("Smith, John"));
    read->FormatValue(again);
    // The field as read leaves the text alone, so what was stored as it showed also shows that way
    // afterwards.
    EXPECT_EQ(again.Text(), QStringLiteral("Smith, John"));
}

// A box with a gradient refers to its fill, which group 22 carries; a solid background is
// written in the box head and has no fill record. Both come back.
TEST_F(QvxFileTest, OldestGenerationBoxFills)
{
    const std::string styles =
        "<qvml:backgrounds defaultInfoRef=\"BackgroundInfo_2\">"
        "<qvml:backgroundInfo id=\"BackgroundInfo_1\" style=\"gradient\" gradStyle=\"vertical\" "
        "gradType=\"single\" gradVar=\"16\"><qvml:gradColor1 colorref=\"FF0000\"/>"
        "<qvml:gradColor2 colorref=\"00FF00\"/></qvml:backgroundInfo>"
        "<qvml:backgroundInfo id=\"BackgroundInfo_2\" style=\"simple\">"
        "<qvml:simpleColor colorref=\"FFFFFF\"/></qvml:backgroundInfo></qvml:backgrounds>"
        "<qvml:boxes defaultInfoRef=\"BoxInfo_2\">"
        "<qvml:boxInfo id=\"BoxInfo_1\" backgroundInfoRef=\"BackgroundInfo_1\"/>"
        "<qvml:boxInfo id=\"BoxInfo_2\" backgroundInfoRef=\"BackgroundInfo_2\"/></qvml:boxes>";
    const std::string company =
        "<qvml:position id=\"Record_G\" personRef=\"Person_G\"><qvml:boxView "
        "boxInfoRef=\"BoxInfo_1\"/></qvml:position>"
        "<qvml:position id=\"Record_W\" personRef=\"Person_W\"><qvml:boxView "
        "boxInfoRef=\"BoxInfo_2\"/></qvml:position>";
    ASSERT_EQ(Load(OlderTestChart(styles, kOlderNameField, OlderNamedPeople({"G", "W"}), company)),
              ywx::kFileOk);
    const QvxBytes saved = Save(*m_project, 1);
    const std::vector<SQvxItem> items = QvxItems(saved);
    const std::vector<std::vector<SQvxItem>> boxes = OlderBoxRecords(items);
    ASSERT_EQ(boxes.size(), 2U);
    // Leaves out the tags that carry the field value and its attributes, so the lists below show
    // only the records that make up the box itself.
    const auto tags = [](const std::vector<SQvxItem>& records) {
        std::vector<uint16_t> out;
        for (const SQvxItem& record : records) {
            if (!record.mark && record.tag != 0x0061 && record.tag != 0x0011 &&
                record.tag != 0x0060) {
                out.push_back(record.tag);
            }
        }
        return out;
    };
    const QvxBytes& gradient = boxes[0][0].data;
    ASSERT_EQ(gradient.size(), 36U);
    // The four bytes at 28 are the box's own colour. The gradient box has 0xFF in all of them and
    // names its fill in record 0x00A1; the white box holds the colour with a zero as the last byte
    // and has no such record.
    EXPECT_EQ(QvxBytes(gradient.begin() + 28, gradient.begin() + 32),
              (QvxBytes{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(QVX::ReadU16(gradient.data() + 34), 0xFF);
    EXPECT_EQ(tags(boxes[0]), (std::vector<uint16_t>{0x0051, 0x0053, 0x0092, 0x00A1, 0x0054}));
    const QvxBytes& white = boxes[1][0].data;
    EXPECT_EQ(QvxBytes(white.begin() + 28, white.begin() + 32), (QvxBytes{0xFF, 0xFF, 0xFF, 0}));
    EXPECT_EQ(QVX::ReadU16(white.data() + 34), 0);
    EXPECT_EQ(tags(boxes[1]), (std::vector<uint16_t>{0x0051, 0x0053, 0x0092, 0x0054}));

    // The fill the box names, in its pieces behind its size.
    const uint32_t fill = QVX::ReadU32(FindItem(boxes[0], 0x00A1)->data.data());
    const std::vector<SQvxItem> fills = GroupItems(items, 0x4016);
    ASSERT_GE(fills.size(), 4U);
    EXPECT_TRUE(fills[0].mark && fills[0].tag == 0x4020);
    ASSERT_EQ(fills[1].tag, 0x00A4);
    ASSERT_EQ(fills[2].tag, 0x00A3);
    EXPECT_EQ(QVX::ReadU32(fills[2].data.data()), fill);
    size_t bytes = 0;
    // Begins behind the opening mark, the size record and the record with the number, so only the
    // pieces of the fill are added up.
    for (size_t i = 3; i < fills.size() && fills[i].tag == 0x00A3; ++i) {
        bytes += fills[i].data.size();
    }
    // The stated size counts the four bytes of the number as well as the pieces.
    EXPECT_EQ(QVX::ReadU32(fills[1].data.data()), bytes + 4);

    XPtr<CProject> reopened = NewProject();
    ASSERT_EQ(Open(*reopened, saved), ywx::kFileOk);
    XPtr<ywx::XChSubChart> main;
    ASSERT_TRUE(reopened->GetMainSubChart(&main) && main);
    std::vector<int32_t> kinds;
    std::vector<uint32_t> colours;
    for (int32_t i = 0; i < 2; ++i) {
        XPtr<ywx::XChPosition> box;
        ASSERT_GE(main->GetRootPosition()->GetChild(i, &box), 0);
        // Only the background is asked for, so the other members of the style say nothing about
        // the box.
        ywx::CBoxStyle look(ywx::CBoxStyle::kMaskBackground);
        ASSERT_TRUE(box && box->GetBoxStyle(look, true));
        kinds.push_back(look.background.kind);
        colours.push_back(look.background.color);
    }
    EXPECT_EQ(kinds, (std::vector<int32_t>{ywx::CBackgroundValue::kGradient,
                                           ywx::CBackgroundValue::kSimpleColor}));
    // The white box is checked for its colour, the gradient box only for its kind.
    EXPECT_EQ(colours[1], 0xFFFFFFU);
}

// The titles' distances in the chart record come back on the titles.
TEST_F(QvxFileTest, OldestGenerationTitleDistancesComeBack)
{
    ASSERT_EQ(Load(qvbench::CChartXmlGenerator(5).Generate(5)), ywx::kFileOk);
    XPtr<ywx::XChSubChart> subChart;
    ASSERT_TRUE(m_project->GetMainSubChart(&subChart) && subChart);
    XPtr<ywx::XChSubTitle> title;
    ASSERT_TRUE(subChart->FindSubTitle(1, title) && title);
    {
        ywx::CDoingScope doing(m_project.Get());
        ywx::XPropAuto<ywx::CPropT<ywx::CSubTitleStyle, ywx::kPropSubTitleStyle>> distance(
            ywx::CSubTitleStyle::kMaskTitleValue);
        distance.titleValue = 2.0;
        m_project->ExecuteCommand(ywx::XCommand::InitKind6WithObject(&distance, title.Get()));
    }
    const QvxBytes saved = Save(*m_project, 1);
    const std::vector<SQvxItem> items = QvxItems(saved);
    const SQvxItem* chart = FindItem(items, 0x0020);
    ASSERT_TRUE(chart);
    // Two inches in 144ths are 288.
    ASSERT_EQ(QVX::ReadU32(chart->data.data() + 24), 288U);

    XPtr<CProject> reopened = NewProject();
    ASSERT_EQ(Open(*reopened, saved), ywx::kFileOk);
    XPtr<ywx::XChSubChart> again;
    ASSERT_TRUE(reopened->GetMainSubChart(&again) && again);
    // The record has one word for titles 1 and 3 and another for 4 and 6. Only title 1 was moved,
    // yet title 3 comes back with two inches as well, while the other pair keeps its one inch.
    for (const auto& [kind, inches] : {std::pair{1, 2.0}, {3, 2.0}, {4, 1.0}, {6, 1.0}}) {
        XPtr<ywx::XChSubTitle> read;
        ywx::CSubTitleStyle style(ywx::CSubTitleStyle::kMaskTitleValue);
        ASSERT_TRUE(again->FindSubTitle(kind, read) && read && read->GetSubTitleStyle(style));
        // The bit shows that the distance was really set on the title, so the value below is not
        // just what the member held before the call.
        EXPECT_TRUE(style.mask & ywx::CSubTitleStyle::kMaskTitleValue) << kind;
        EXPECT_DOUBLE_EQ(style.titleValue, inches) << kind;
    }
}

namespace {

// The field list of a saved chart's group 5: each entry's number record (its value and width),
// kind, name and number format.
struct SOlderFieldEntry {
    uint32_t number = 0;
    // Two bytes in the normal list and four in the group with wide numbers, so the width tells
    // which of them an entry came from.
    size_t numberWidth = 0;
    uint16_t kind = 0;
    std::string name;
    QvxBytes format;
};

std::vector<SOlderFieldEntry> OlderFieldEntries(const std::vector<SQvxItem>& items)
{
    std::vector<SOlderFieldEntry> out;
    for (const SQvxItem& item : GroupItems(items, 0x4005)) {
        if (item.mark) {
            continue;
        }
        // A number record starts a new entry, and the records after it belong to that entry until
        // the next number. What stands before the first one, such as the record with the count, is
        // skipped.
        if (item.tag == 0x0011) {
            SOlderFieldEntry entry;
            entry.numberWidth = item.data.size();
            // Any width other than four is read as a 16-bit number; numberWidth keeps the actual
            // size for the test to check.
            entry.number = item.data.size() == 4 ? QVX::ReadU32(item.data.data())
                                                 : QVX::ReadU16(item.data.data());
            out.push_back(entry);
        } else if (out.empty()) {
            continue;
        } else if (item.tag == 0x0012) {
            out.back().kind = QVX::ReadU16(item.data.data());
        } else if (item.tag == 0x0060) {
            out.back().name.assign(item.data.begin(), item.data.end() - 1);
        } else if (item.tag == 0x0071) {
            out.back().format = item.data;
        }
    }
    return out;
}

// The fonts of a font group: (number, face) of each entry.
std::vector<std::pair<uint16_t, std::string>> OlderFonts(const std::vector<SQvxItem>& items,
                                                         uint16_t open)
{
    std::vector<std::pair<uint16_t, std::string>> out;
    for (const SQvxItem& item : GroupItems(items, open)) {
        if (item.tag == 0x0025 && !item.mark && item.data.size() > 2) {
            // The number takes two bytes, and the face name after it loses its closing zero.
            out.emplace_back(QVX::ReadU16(item.data.data()),
                             std::string(item.data.begin() + 2, item.data.end() - 1));
        }
    }
    return out;
}

}  // namespace

// Thirty-one fields and fonts: the thirtieth of each closes its group, and the rest follow in a
// group with wide field numbers. Every font a value names is in the table.
TEST_F(QvxFileTest, OldestGenerationFieldsAndFontsPastTheirGroup)
{
    constexpr int kCount = 31;
    std::string styles = "<qvml:fonts defaultInfoRef=\"FontInfo_1\">";
    for (int i = 1; i <= kCount; ++i) {
        // Starting at 101 gives all numbers three digits. Field and face with the same index also
        // share their ending, which lets the test pair them up at the end.
        styles += "<qvml:fontInfo id=\"FontInfo_" + std::to_string(i) + "\" faceName=\"Face " +
                  std::to_string(100 + i) + "\"/>";
    }
    styles += "</qvml:fonts><qvml:texts defaultInfoRef=\"TextInfo_1\">";
    for (int i = 1; i <= kCount; ++i) {
        styles += "<qvml:textInfo id=\"TextInfo_" + std::to_string(i) +
                  "\" fontInfoRef=\"FontInfo_" + std::to_string(i) + "\"/>";
    }
    styles += "</qvml:texts>";
    std::string fields;
    std::string people = "<qvml:person id=\"Person_1\"><qvml:fieldValues>";
    for (int i = 1; i <= kCount; ++i) {
        const std::string n = std::to_string(i);
        fields += "<qvml:fieldDef id=\"FieldDef_" + n + "\" uid=\"" + n +
                  "\" type=\"text\" valueInfoRef=\"TextInfo_" + n + "\">Field " +
                  std::to_string(100 + i) + "</qvml:fieldDef>";
        people += "<qvml:fieldTextValue fieldDefRef=\"FieldDef_" + n +
                  "\" valueInfoRef=\"TextInfo_" + n + "\">v" + n + "</qvml:fieldTextValue>";
    }
    people += "</qvml:fieldValues></qvml:person>";
    ASSERT_EQ(Load(OlderTestChart(styles, fields, people, OlderPosition("1"))), ywx::kFileOk);
    // The save check would cut the fields to 29; the records are written as they are.
    const QvxBytes written = WriteDirect(*m_project, 1);
    const std::vector<SQvxItem> items = QvxItems(written);

    const std::vector<SQvxItem> group = GroupItems(items, 0x4005);
    ASSERT_FALSE(group.empty());
    EXPECT_EQ(group[0].tag, 0x0010);
    // The count covers the normal list only: 30, although 31 fields are written.
    EXPECT_EQ(QVX::ReadU16(group[0].data.data()), 30);
    const std::vector<SOlderFieldEntry> entries = OlderFieldEntries(items);
    ASSERT_EQ(entries.size(), size_t{kCount});
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].number, i);
        EXPECT_EQ(entries[i].numberWidth, i < 30 ? 2U : 4U) << i;
    }
    // The position of a mark within the group. A mark that is absent gives the length of the
    // group, because the search then stops at the end.
    const auto markAt = [&](uint16_t tag) {
        return std::find_if(group.begin(), group.end(),
                            [tag](const SQvxItem& item) { return item.mark && item.tag == tag; }) -
               group.begin();
    };
    EXPECT_LT(markAt(0x6008), markAt(0x4017));

    // Fonts: thirty in group 11, the rest in group 25, numbered on.
    const auto first = OlderFonts(items, 0x400B);
    const auto more = OlderFonts(items, 0x4019);
    ASSERT_EQ(first.size(), 30U);
    ASSERT_GE(more.size(), 1U);
    std::vector<std::string> faces;
    for (const auto& fonts : {first, more}) {
        for (const auto& [number, face] : fonts) {
            // Numbers run on from one table to the other: the first font of the second table has
            // number 30, which is just the count of faces collected so far.
            EXPECT_EQ(number, faces.size());
            faces.push_back(face);
        }
    }
    // The box's value list: the 31st value in group 23, naming its font.
    const std::vector<std::vector<SQvxItem>> boxes = OlderBoxRecords(items);
    ASSERT_EQ(boxes.size(), 1U);
    const std::vector<SQvxItem>& box = boxes[0];
    // The only entry of the box with a four-byte number is the one that did not fit in the normal
    // list.
    const auto last = std::find_if(box.begin(), box.end(), [](const SQvxItem& item) {
        return item.tag == 0x0011 && item.data.size() == 4;
    });
    ASSERT_NE(last, box.end());
    EXPECT_EQ(QVX::ReadU32(last->data.data()), 30U);
    ASSERT_TRUE(std::any_of(box.begin(), last,
                            [](const SQvxItem& item) { return item.mark && item.tag == 0x4017; }));
    int32_t font = -1;
    // Attribute kind 2 carries the font number in its value word. The scan starts at the last
    // entry, so fonts of the earlier values are not picked up.
    for (auto it = last; it != box.end(); ++it) {
        if (it->tag == 0x0061 && QVX::ReadU16(it->data.data()) == 2) {
            font = static_cast<int32_t>(QVX::ReadU32(it->data.data() + 2));
        }
    }
    // Field "Field 1nn" shows its value in face "Face 1nn".
    const std::string lastField = entries.back().name;
    ASSERT_EQ(lastField.rfind("Field 1", 0), 0U);
    // Cutting off the six characters of "Field " leaves the three digits. If they are 131, the
    // font must be "Face 131", and the value looked for below is "v31".
    const std::string suffix = lastField.substr(6);
    ASSERT_GE(font, 0);
    ASSERT_LT(static_cast<size_t>(font), faces.size());
    EXPECT_EQ(faces[static_cast<size_t>(font)], "Face " + suffix);

    // Every value comes back, the one in the wide group too.
    XPtr<CProject> reopened = NewProject();
    ASSERT_EQ(Open(*reopened, written), ywx::kFileOk);
    const SOlderChartContent content = OlderChartContent(*reopened);
    ASSERT_EQ(content.boxes.size(), 1U);
    ASSERT_EQ(content.boxes[0].size(), size_t{kCount});
    const std::pair<std::string, std::string> lastValue{
        lastField, "v" + std::to_string(std::stoi(suffix) - 100)};
    EXPECT_NE(std::find(content.boxes[0].begin(), content.boxes[0].end(), lastValue),
              content.boxes[0].end());
}

// Picture link fields take a companion entry for their link file; money of the money group
// writes its currency code and flag, other money neither.
TEST_F(QvxFileTest, OldestGenerationPictureLinkAndMoneyFields)
{
    ASSERT_EQ(
        Load(OlderTestChart({}, kOlderNameField, OlderNamedPeople({"1"}), OlderPosition("1"))),
        ywx::kFileOk);
    // Creates a field with a fixed id, gives it a type and link flag, and then its name. The id is
    // checked because the tests later rely on the order of the entries. On failure the empty
    // pointer goes back to the caller.
    const auto addField = [this](int32_t id, const QString& name, int32_t type, bool link) {
        ywx::CDoingScope doing(m_project.Get());
        XPtr<ywx::XChFieldDef> field;
        m_project->CreateFieldDef(&field, id);
        EXPECT_TRUE(field && field->GetId() == id) << id;
        if (!field) {
            return field;
        }
        ywx::XPropAuto<ywx::CPropT<ywx::CFieldDefStyle, ywx::kPropFieldDefStyle>> style(
            ywx::CFieldDefStyle::kMaskType | ywx::CFieldDefStyle::kMaskFlagLink);
        style.type = type;
        style.flags = link ? uint32_t{ywx::CFieldDefStyle::kFlagLink} : 0U;
        m_project->ExecuteCommand(ywx::XCommand::InitKind6WithObject(&style, field.Get()));
        m_project->ExecuteCommand(ywx::XCommand::InitKind5WithText(name, field.Get()));
        return field;
    };
    addField(5, QStringLiteral("Photo"), ywx::CFieldDefStyle::kFieldTypePhoto, true);
    addField(7, QStringLiteral("Badge"), ywx::CFieldDefStyle::kFieldTypePhoto, true);
    XPtr<ywx::XChFieldDef> pay =
        addField(8, QStringLiteral("Pay"), ywx::CFieldDefStyle::kFieldTypeMoney, false);
    // A second money field whose type lies outside the money group. It gets the same currency as
    // the first, so that a difference in the file can only come from the type.
    XPtr<ywx::XChFieldDef> rate = addField(9, QStringLiteral("Rate"), 0x20B03, false);
    ASSERT_TRUE(pay && rate);
    {
        ywx::CDoingScope doing(m_project.Get());
        ywx::XPropAuto<ywx::CPropT<ywx::CMoneyStyle, ywx::kPropMoneyFormat>> money(
            ywx::CMoneyStyle::kMaskCurrency);
        std::copy_n(u"USD", 4, money.currency);
        for (const XPtr<ywx::XChFieldDef>& field : {pay, rate}) {
            m_project->ExecuteCommand(ywx::XCommand::InitKind6WithObject(&money, field.Get()));
        }
    }
    const QvxBytes written = WriteDirect(*m_project, 1);
    const std::vector<SQvxItem> items = QvxItems(written);
    const std::vector<SOlderFieldEntry> entries = OlderFieldEntries(items);
    std::vector<std::pair<uint16_t, std::string>> kinds;
    for (const SOlderFieldEntry& entry : entries) {
        kinds.emplace_back(entry.kind, entry.name);
    }
    // Only the first picture field is written with kind 4; the second becomes kind 6, like the
    // companions. Each companion stands directly behind its field and takes its name with .lnk
    // added.
    EXPECT_EQ(kinds, (std::vector<std::pair<uint16_t, std::string>>{{2, "Name"},
                                                                    {4, "Photo"},
                                                                    {6, "Photo.lnk"},
                                                                    {6, "Badge"},
                                                                    {6, "Badge.lnk"},
                                                                    {3, "Pay"},
                                                                    {3, "Rate"}}));
    // The count includes the two companions: five fields give seven entries.
    EXPECT_EQ(QVX::ReadU16(GroupItems(items, 0x4005)[0].data.data()), 7);
    ASSERT_EQ(entries.size(), 7U);
    const QvxBytes& money = entries[5].format;
    ASSERT_EQ(money.size(), 18U);
    // The currency takes four bytes at offset 4, and the lowest bit of the word at 16 says whether
    // it is used. For the other money field both are zero.
    EXPECT_EQ(std::string(money.begin() + 4, money.begin() + 8), std::string("USD\0", 4));
    EXPECT_EQ(QVX::ReadU16(money.data() + 16) & 1, 1);
    const QvxBytes& other = entries[6].format;
    ASSERT_EQ(other.size(), 18U);
    EXPECT_EQ(QvxBytes(other.begin() + 4, other.begin() + 8), (QvxBytes{0, 0, 0, 0}));
    EXPECT_EQ(QVX::ReadU16(other.data() + 16) & 1, 0);

    // Every box lists all seven entries, the companions included.
    const std::vector<std::vector<SQvxItem>> boxes = OlderBoxRecords(items);
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(std::count_if(boxes[0].begin(), boxes[0].end(),
                            [](const SQvxItem& item) { return item.tag == 0x0011; }),
              7);
    XPtr<CProject> reopened = NewProject();
    EXPECT_EQ(Open(*reopened, written), ywx::kFileOk);
}

// Box numbers are 16-bit, and 0xFFFF stands for no box: a chart with more boxes than the other
// numbers can name is refused with nothing written that a reader would refuse.
TEST_F(QvxFileTest, OldestGenerationRefusesMoreBoxesThanItsNumbersHold)
{
    ASSERT_EQ(
        Load(OlderTestChart({}, kOlderNameField, OlderNamedPeople({"1"}), OlderPosition("1"))),
        ywx::kFileOk);
    XPtr<ywx::XChSubChart> main;
    XPtr<ywx::XChart> chart;
    ASSERT_TRUE(m_project->GetMainSubChart(&main) && main && main->GetChart(&chart) && chart);
    auto* model = dynamic_cast<ywx::CChart*>(chart.Get());
    auto* root = dynamic_cast<ywx::CPosition*>(main->GetRootPosition());
    ASSERT_TRUE(model && root);
    // Far above the ids the small chart uses, so the new boxes do not collide with existing ones.
    int32_t nextId = 1000000;
    const auto addBoxes = [&](size_t count) {
        qvtest::CSetUpScope quiet(*m_project);
        for (size_t i = 0; i < count; ++i) {
            ASSERT_TRUE(model->CreateChildPosition(root, nextId++));
        }
    };
    // Start must succeed in both cases, so a refusal can only come from Write, when the boxes are
    // numbered.
    const auto write = [this] {
        XPtr<CQvxMemoryFilter> filter(new CQvxMemoryFilter);
        XPtr<QVX::CWriter> writer(new QVX::CWriter(filter.Get(), 1));
        EXPECT_EQ(writer->Start(0), ywx::kFileOk);
        return writer->Write(*m_project);
    };
    // The root is no box of its own.
    addBoxes(0xFFFE - (BoxCount(*m_project) - 1));
    ASSERT_EQ(BoxCount(*m_project) - 1, 0xFFFEU);
    EXPECT_EQ(write(), ywx::kFileOk);
    addBoxes(1);
    EXPECT_EQ(write(), ywx::kFileWriteFailed);
}

namespace {

// The branch head and branch layout records of a saved chart, by the head's owner word.
std::map<uint16_t, std::pair<QvxBytes, QvxBytes>> OlderBranchRecords(
    const std::vector<SQvxItem>& items)
{
    std::map<uint16_t, std::pair<QvxBytes, QvxBytes>> out;
    const std::vector<SQvxItem> tree = GroupItems(items, 0x4006);
    for (size_t i = 0; i + 1 < tree.size(); ++i) {
        // A head is taken only together with the layout record directly behind it. The result is
        // keyed by the owner, which allows a test to ask for the branch below a given box number.
        if (tree[i].tag == 0x0041 && tree[i + 1].tag == 0x0042) {
            out[QVX::ReadU16(tree[i].data.data() + 2)] = {tree[i].data, tree[i + 1].data};
        }
    }
    return out;
}

}  // namespace

// Co-managers list only themselves in their branch, and the reports they share form a branch
// of the first co-manager. A tree aligned left keeps its alignment unless it is displaced
// sideways.
TEST_F(QvxFileTest, OldestGenerationCoManagersAndBranchLayouts)
{
    const std::string styles =
        "<qvml:branches defaultInfoRef=\"BranchInfo_1\">"
        "<qvml:branchInfo id=\"BranchInfo_1\" style=\"tree\"/>"
        "<qvml:branchInfo id=\"BranchInfo_2\" style=\"tree\" align=\"left\">"
        "<qvml:displacement x=\"0\" y=\"0.5\"/></qvml:branchInfo>"
        "<qvml:branchInfo id=\"BranchInfo_3\" style=\"tree\" align=\"left\">"
        "<qvml:displacement x=\"0.25\" y=\"0\"/></qvml:branchInfo></qvml:branches>";
    const std::string coManaged = "<qvml:group id=\"CoManagers_1\" type=\"comanagers\">" +
                                  OlderPosition("M1") + OlderPosition("M2") +
                                  "</qvml:group><qvml:position id=\"CoBox_1\" type=\"cobox\">" +
                                  OlderPosition("R1") + OlderPosition("R2") + "</qvml:position>";
    const std::string company =
        OlderPosition("T1", coManaged) +
        OlderPosition("T2", OlderPosition("S1"), " branchInfoRef=\"BranchInfo_2\"") +
        OlderPosition("T3", OlderPosition("U1"), " branchInfoRef=\"BranchInfo_3\"");
    ASSERT_EQ(
        Load(OlderTestChart(
            styles, kOlderNameField,
            OlderNamedPeople({"T1", "M1", "M2", "R1", "R2", "T2", "S1", "T3", "U1"}), company)),
        ywx::kFileOk);
    const QvxBytes saved = Save(*m_project, 1);
    const std::vector<SQvxItem> items = QvxItems(saved);
    using B = SOlderBranch;
    // The group of co-managers takes a box of its own, number 4 with kind 4, below the first top
    // box. It owns the two co-managers 5 and 6, and their shared reports 7 and 8 hang below 5. The
    // branches of the other two top boxes follow with 9 and 10.
    const std::vector<SOlderBranch> expected = {
        B{0, 0xFFFF, 3, 0, {{1, 0}, {2, 0}, {3, 0}}},
        B{1, 0, 1, 0, {{4, 4}}},
        B{4, 1, 2, 0, {{5, 1}, {6, 1}}},
        B{5, 4, 2, 0, {{7, 0}, {8, 0}}},
        B{2, 0, 1, 0, {{9, 0}}},
        B{3, 0, 1, 0, {{10, 0}}},
    };
    EXPECT_EQ(OlderBranches(items), expected);
    const auto branches = OlderBranchRecords(items);
    ASSERT_EQ(branches.count(4), 1U);
    const QvxBytes& coHead = branches.at(4).first;
    // Bytes 14 and 16 tell the branches apart: the co-managers' own branch has 0 and 1 there,
    // while the branch that the group leads has a 1 at 14.
    EXPECT_EQ(coHead[14], 0);
    EXPECT_EQ(coHead[16], 1);
    EXPECT_EQ(branches.at(1).first[14], 1);  // the group leads T1's branch

    // Tree aligned left, displaced (0, 0.5 in): code 0, alignment 1, 0 and 72.
    ASSERT_EQ(branches.count(2), 1U);
    const QvxBytes& left = branches.at(2).second;
    ASSERT_EQ(left.size(), 18U);
    EXPECT_EQ(QVX::ReadU32(left.data() + 2), 0U);
    // The displacement is stored in 144ths of an inch, sideways at 2 and downwards at 6: half an
    // inch is 72. The alignment at 16 stays 1, because nothing is displaced sideways.
    EXPECT_EQ(QVX::ReadU32(left.data() + 6), 72U);
    EXPECT_EQ(QVX::ReadU16(left.data() + 12), 0);
    EXPECT_EQ(QVX::ReadU16(left.data() + 14), 0);
    EXPECT_EQ(QVX::ReadU16(left.data() + 16), 1);
    // Displaced 0.25 in sideways: the alignment word is 0xFFFF.
    ASSERT_EQ(branches.count(3), 1U);
    const QvxBytes& sideways = branches.at(3).second;
    EXPECT_EQ(QVX::ReadU32(sideways.data() + 2), 36U);
    EXPECT_EQ(QVX::ReadU16(sideways.data() + 16), 0xFFFF);

    XPtr<CProject> reopened = NewProject();
    ASSERT_EQ(Open(*reopened, saved), ywx::kFileOk);
    EXPECT_EQ(OlderChartContent(*reopened).parents, OlderChartContent(*m_project).parents);
}

// A title of mixed appearance is one text whose attribute changes carry their byte positions.
TEST_F(QvxFileTest, OldestGenerationFormattedTitleRuns)
{
    ywx::CRichTextImpl rich;
    // The converter for formatted text is set for the whole process, so the former one is kept and
    // put back as the last step. The object set here is a local and must not stay installed after
    // the test.
    ywx::XRichText* former = ywx::SetDrawingRichText(&rich);
    ASSERT_EQ(Load(qvbench::CChartXmlGenerator(5).Generate(5)), ywx::kFileOk);
    XPtr<ywx::XChSubChart> subChart;
    ASSERT_TRUE(m_project->GetMainSubChart(&subChart) && subChart);
    XPtr<ywx::XChSubTitle> title;
    ASSERT_TRUE(subChart->FindSubTitle(1, title) && title);
    {
        ywx::CDoingScope doing(m_project.Get());
        m_project->ExecuteCommand(ywx::XCommand::InitKind5WithText(
            QStringLiteral("{\\rtf1 {\\b AB}{\\b0 CD}}"), title.Get()));
    }
    const QvxBytes saved = Save(*m_project, 1);
    const std::vector<SQvxItem> titles = GroupItems(QvxItems(saved), 0x4009);
    // The first title: its index, its text, then its attribute group.
    ASSERT_GE(titles.size(), 3U);
    EXPECT_EQ(titles[0].tag, 0x0026);
    ASSERT_EQ(titles[1].tag, 0x0060);
    EXPECT_EQ(std::string(titles[1].data.begin(), titles[1].data.end()), std::string("ABCD\0", 5));
    std::vector<std::pair<uint32_t, uint16_t>> styleBits;
    std::vector<uint16_t> kinds;
    // Runs over the records of the first title only; the next index record begins another title.
    for (size_t i = 2; i < titles.size() && titles[i].tag != 0x0026; ++i) {
        if (titles[i].tag != 0x0061) {
            continue;
        }
        const uint8_t* data = titles[i].data.data();
        kinds.push_back(QVX::ReadU16(data));
        // Kind 1 carries the style bits, and the last word is the byte position from which they
        // hold.
        if (QVX::ReadU16(data) == 1) {
            styleBits.emplace_back(QVX::ReadU32(data + 2), QVX::ReadU16(data + 6));
        }
    }
    ASSERT_GE(kinds.size(), 2U);
    EXPECT_EQ(kinds[0], 6);
    EXPECT_EQ(kinds[1], 14);
    // Bold is on from byte 0 and off from byte 2, which matches the text ABCD with its first two
    // letters bold.
    EXPECT_EQ(styleBits, (std::vector<std::pair<uint32_t, uint16_t>>{{1, 0}, {0, 2}}));

    XPtr<CProject> reopened = NewProject();
    ASSERT_EQ(Open(*reopened, saved), ywx::kFileOk);
    XPtr<ywx::XChSubChart> again;
    XPtr<ywx::XChSubTitle> read;
    ASSERT_TRUE(reopened->GetMainSubChart(&again) && again && again->FindSubTitle(1, read) && read);
    ywx::XVariant text;
    read->GetText(text, false);
    rich.SetFormattedText(ywx::CTextStyle(ywx::CTextStyle::kAllFieldsMask), text.Text(), nullptr);
    ywx::CTextStyle first(ywx::CTextStyle::kAllFieldsMask);
    ywx::CTextStyle third(ywx::CTextStyle::kAllFieldsMask);
    QString character;
    ASSERT_TRUE(rich.GetCharAt(0, first, character));
    EXPECT_EQ(character, QStringLiteral("A"));
    ASSERT_TRUE(rich.GetCharAt(2, third, character));
    EXPECT_EQ(character, QStringLiteral("C"));
    // Normal text usually has a weight of 400 and bold text 700, so 550 separates them without
    // tying the test to exact numbers. Characters 0 and 2 lie on either side of the change.
    EXPECT_GE(first.logFont.lfWeight, 550);
    EXPECT_LT(third.logFont.lfWeight, 550);
    ywx::SetDrawingRichText(former);
}

// A fill one byte longer than a data record goes into two, behind its size and number; the
// picture comes back with the same bytes.
TEST_F(QvxFileTest, OldestGenerationFillOfTwoPieces)
{
    // The block holds 62 bytes besides the picture file.
    constexpr int kBlock = 65281;
    constexpr int kJpeg = kBlock - 62;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "JPG"));
    buffer.close();
    ASSERT_LT(jpeg.size(), kJpeg);
    // Bytes after the end of the image are the file's and travel with it.
    for (int i = 0; jpeg.size() < kJpeg; ++i) {
        // The changing pattern makes bytes that are lost or moved show up in the final comparison,
        // which a constant filler would hide.
        jpeg.append(static_cast<char>(i * 7));
    }
    // Ascii85 digits include the characters that XML escapes.
    const QByteArray text =
        QV4::CAscii85::Encode(reinterpret_cast<const uint8_t*>(jpeg.constData()),
                              static_cast<size_t>(jpeg.size()))
            .replace("&", "&amp;")
            .replace("<", "&lt;")
            .replace(">", "&gt;");
    const std::string styles =
        "<qvml:files><qvml:fileInfo id=\"FileInfo_1\" type=\"jpeg\">" + text.toStdString() +
        "</qvml:fileInfo></qvml:files>"
        "<qvml:backgrounds><qvml:backgroundInfo id=\"BackgroundInfo_1\" style=\"picture\" "
        "pictureFileInfoRef=\"FileInfo_1\"/></qvml:backgrounds>"
        "<qvml:boxes><qvml:boxInfo id=\"BoxInfo_1\" backgroundInfoRef=\"BackgroundInfo_1\"/>"
        "</qvml:boxes>";
    const std::string company =
        "<qvml:position id=\"Record_P\" personRef=\"Person_P\">"
        "<qvml:boxView boxInfoRef=\"BoxInfo_1\"/></qvml:position>";
    ASSERT_EQ(Load(OlderTestChart(styles, kOlderNameField, OlderNamedPeople({"P"}), company)),
              ywx::kFileOk);
    const QvxBytes saved = Save(*m_project, 1);
    const std::vector<SQvxItem> items = QvxItems(saved);
    const std::vector<std::vector<SQvxItem>> boxes = OlderBoxRecords(items);
    ASSERT_EQ(boxes.size(), 1U);
    const SQvxItem* named = FindItem(boxes[0], 0x00A1);
    ASSERT_TRUE(named);
    const uint32_t number = QVX::ReadU32(named->data.data());

    std::vector<SQvxItem> fill;
    // Marks are left out, which leaves the size, the number and the pieces in the order in which
    // they were written.
    for (const SQvxItem& item : GroupItems(items, 0x4016)) {
        if (!item.mark) {
            fill.push_back(item);
        }
    }
    ASSERT_EQ(fill.size(), 4U);
    EXPECT_EQ(fill[0].tag, 0x00A4);
    // The block of 65281 bytes and the four bytes of the number.
    EXPECT_EQ(QVX::ReadU32(fill[0].data.data()), 65285U);
    EXPECT_EQ(fill[1].tag, 0x00A3);
    ASSERT_EQ(fill[1].data.size(), 4U);
    EXPECT_EQ(QVX::ReadU32(fill[1].data.data()), number);
    EXPECT_EQ(fill[2].tag, 0x00A3);
    EXPECT_EQ(fill[2].data.size(), 65280U);
    EXPECT_EQ(fill[3].tag, 0x00A3);
    EXPECT_EQ(fill[3].data.size(), 1U);

    XPtr<CProject> reopened = NewProject();
    ASSERT_EQ(Open(*reopened, saved), ywx::kFileOk);
    XPtr<ywx::XChSubChart> main;
    ASSERT_TRUE(reopened->GetMainSubChart(&main) && main);
    XPtr<ywx::XChPosition> box;
    ASSERT_GE(main->GetRootPosition()->GetChild(0, &box), 0);
    ywx::CBoxStyle look(ywx::CBoxStyle::kMaskBackground);
    ASSERT_TRUE(box && box->GetBoxStyle(look, true));
    EXPECT_EQ(look.background.kind, ywx::CBackgroundValue::kPicture);
    auto* picture = dynamic_cast<ywx::CPictureUrl*>(look.background.picture.Get());
    ASSERT_TRUE(picture);
    QByteArray bytes;
    ASSERT_TRUE(picture->ReadBytes(bytes));
    // Compares the whole file, the padding behind the image included, so the two pieces must have
    // been joined in order and without a gap.
    EXPECT_EQ(bytes, jpeg);
}

TEST_F(QvxFileTest, OldestGenerationPageSetupComesBack)
{
    qvtest::CContentChartBuilder builder(3);
    ASSERT_EQ(Load(builder.Generate(30)), ywx::kFileOk);
    XPtr<ywx::XChSubChart> main;
    ASSERT_TRUE(m_project->GetMainSubChart(&main) && main);
    using ywx::CSubChartStyle;
    // Used both for setting and for reading back, so the comparison covers exactly the members
    // that were given a value.
    constexpr uint32_t kPageMask = CSubChartStyle::kMaskOrientation | CSubChartStyle::kMaskPaper |
                                   CSubChartStyle::kMaskPageMargins |
                                   CSubChartStyle::kMaskPageOverlap |
                                   CSubChartStyle::kMaskPageAcross | CSubChartStyle::kMaskPageDown;
    {
        ywx::CDoingScope doing(m_project.Get());
        ywx::XPropAuto<ywx::CPropT<CSubChartStyle, ywx::kPropSubChartStyle>> page(kPageMask);
        page.orientation = CSubChartStyle::kOrientationLandscape;
        page.paperSize = CSubChartStyle::kPaperA4;
        page.pageMargins = ywx::CQuadD{0.5, 0.5, 0.75, 0.75};
        page.pageOverlap = 0.25;
        page.pageAcross = 3;
        page.pageDown = 2;
        m_project->ExecuteCommand(ywx::XCommand::InitKind6WithObject(&page, main->AsDataObject()));
    }
    // A page setup set is a page setup kept.
    const auto expectPage = [](ywx::XChSubChart& chart) {
        CSubChartStyle read(kPageMask);
        ASSERT_TRUE(chart.GetSubChartStyle(read));
        EXPECT_EQ(read.orientation, CSubChartStyle::kOrientationLandscape);
        EXPECT_EQ(read.paperSize, CSubChartStyle::kPaperA4);
        EXPECT_NEAR(read.pageMargins.left, 0.5, 1e-9);
        EXPECT_NEAR(read.pageMargins.top, 0.5, 1e-9);
        EXPECT_NEAR(read.pageMargins.right, 0.75, 1e-9);
        EXPECT_NEAR(read.pageMargins.bottom, 0.75, 1e-9);
        EXPECT_NEAR(read.pageOverlap, 0.25, 1e-9);
        EXPECT_EQ(read.pageAcross, 3);
        EXPECT_EQ(read.pageDown, 2);
    };
    expectPage(*main);
    ASSERT_TRUE(AddUnframedRectangle(*m_project, *main, 1, 1, 3, 2));

    const QvxBytes saved = Save(*m_project, 1);
    const std::vector<SQvxItem> items = QvxItems(saved);
    const SQvxItem* setup = FindItem(items, 0x0022);
    ASSERT_TRUE(setup);
    ASSERT_EQ(setup->data.size(), 45U);
    EXPECT_EQ(QVX::ReadU16(setup->data.data() + 4), 1);
    // A margin of half an inch is 72 in 144ths, and the overlap of a quarter inch at offset 28 is
    // 36.
    EXPECT_EQ(QVX::ReadU32(setup->data.data() + 12), 72U);
    EXPECT_EQ(QVX::ReadU32(setup->data.data() + 28), 36U);
    EXPECT_EQ(QVX::ReadU16(setup->data.data() + 32), CSubChartStyle::kPaperA4);
    const SQvxItem* paging = FindItem(items, 0x009B);
    ASSERT_TRUE(paging);
    EXPECT_EQ(QVX::ReadU16(paging->data.data() + 6), 3);
    EXPECT_EQ(QVX::ReadU16(paging->data.data() + 8), 2);
    // Free objects are stored from the page's corner: (1, 1) in plus the half-inch margins.
    const SQvxItem* head = nullptr;
    const std::vector<SQvxItem> freeObjects = GroupItems(items, 0x400E);
    // Ends with the last head in the group, which is the rectangle, since it was added after the
    // chart was loaded.
    for (const SQvxItem& item : freeObjects) {
        if (item.tag == 0x0083) {
            head = &item;
        }
    }
    ASSERT_TRUE(head);
    // With the half-inch margin, 1 becomes 1.5 inches or 216, 3 becomes 3.5 or 504, and 2 becomes
    // 2.5 or 360.
    EXPECT_EQ(QVX::ReadU32(head->data.data() + 4), 216U);
    EXPECT_EQ(QVX::ReadU32(head->data.data() + 8), 216U);
    EXPECT_EQ(QVX::ReadU32(head->data.data() + 12), 504U);
    EXPECT_EQ(QVX::ReadU32(head->data.data() + 16), 360U);

    XPtr<CProject> reopened = NewProject();
    ASSERT_EQ(Open(*reopened, saved), ywx::kFileOk);
    XPtr<ywx::XChSubChart> again;
    ASSERT_TRUE(reopened->GetMainSubChart(&again) && again);
    expectPage(*again);
    // The shape has to be back at its original place, so the reader must take the margins off
    // again that the writer added.
    ExpectShapeAt(*again, 1, 1, 3, 2);
}

/*
 * Runs whole projects through the .zdx reader and writer, checks that what comes back matches what
 * went in, and that broken input ends with a code. The fixture installs its access filter maker,
 * serializer registry and copy services as globals, so its project is made after them and released
 * before they are restored. Save and Open go through real files in a temporary directory, while
 * WriteDirect runs the writer on a memory filter. CZdxRecords builds plain streams by hand for
 * exact or broken cases. Records unpacks a saved file so that two saves can be compared record by
 * record.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../../bench/ChartXmlGenerator.h"
#include "ObjectRecordsDump.h"
#include "platform/io/MemoryByteStream.h"
#include "storage/AccessFilter.h"
#include "storage/BuiltInModule.h"
#include "storage/FileResult.h"
#include "storage/SaveServices.h"
#include "storage/XSaveFilter.h"
#include "storage/copy/ObjectSerializers.h"
#include "storage/filters/StreamFilters.h"
#include "storage/xml/ContentChartBuilder.h"
#include "storage/xml/ContentReadFixture.h"
#include "storage/zdx/CStdMarkedOverseer.h"
#include "storage/zdx/CWriter.h"
#include "storage/zdx/ObjectStreamFormat.h"

namespace {

using namespace qvtest;
using ywx::CDataUnknown;
using ywx::CProject;
using ywx::XPtr;
using ZdxBytes = std::vector<uint8_t>;

// Copies the bytes instead of casting the pointer, because the offset need not be aligned for an
// int32_t. There is no bounds check: the caller makes sure that offset + 4 lies within the bytes.
// The value is read in the byte order of the machine.
int32_t Int32At(const ZdxBytes& bytes, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof(value));
    return value;
}

// Builds the records of a plain stream.
class CZdxRecords {
public:
    // Each stream starts with the plain signature, so a test that needs bare records has to cut
    // off the first four bytes.
    CZdxRecords() : m_bytes{'z', 'd', '5', 0} {}

    // A value outside the packed range encodes to size 0 and would add nothing, without any sign
    // of it, so callers stay within -64 to 0x40003FFF.
    CZdxRecords& Packed(int32_t value)
    {
        uint8_t out[ZD5::kPackedMaxSize] = {};
        const size_t size = ZD5::EncodePackedInt(value, out);
        m_bytes.insert(m_bytes.end(), out, out + size);
        return *this;
    }
    // An object is its type code and id, then its properties, the end of properties, its children
    // and the end of the object. The builder does not enforce this order, which lets the tests
    // write broken streams.
    CZdxRecords& Begin(int32_t typeCode, int32_t id) { return Packed(typeCode).Packed(id); }
    // A packed-integer property (kind 10).
    CZdxRecords& Value(int32_t propertyId, int32_t value)
    {
        // The bias moves small ids into the one-byte form: property 26 is written as 26 - 63 =
        // -37, which is the byte 0xE4.
        return Packed(propertyId - ZD5::kPropertyIdBias).Packed(value);
    }
    // A 32-bit property (kind 4).
    CZdxRecords& Int(int32_t propertyId, int32_t value)
    {
        Packed(propertyId - ZD5::kPropertyIdBias);
        // Only the id is packed here. The value follows as four plain bytes, low byte first, so 11
        // becomes 0B 00 00 00.
        return Raw({static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                    static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)});
    }
    // A text stored narrow (kind 11) under a text property.
    CZdxRecords& Text(int32_t propertyId, const std::string& text)
    {
        // The kind bits of the id are swapped for the narrow kind while the rest of the id stays.
        // The name property 3 becomes 11 and is written as 11 - 63 = -52.
        Packed(((propertyId & ~ZD5::kKindMask) | ZD5::kKindNarrowText) - ZD5::kPropertyIdBias);
        Packed(static_cast<int32_t>(text.size()) - ZD5::kLengthBias);
        return Raw(ZdxBytes(text.begin(), text.end()));
    }
    CZdxRecords& EndProperties() { return Packed(-1 - ZD5::kPropertyIdBias); }
    // Two packed -1 values stand where the type code and id of a next child would be, giving the
    // bytes C0 C0. The end of properties is a different mark, the single byte FF.
    CZdxRecords& End() { return Packed(-1).Packed(-1); }
    CZdxRecords& Raw(const ZdxBytes& bytes)
    {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    const ZdxBytes& Bytes() const { return m_bytes; }

private:
    ZdxBytes m_bytes;
};

// The bytes a writer writes, in memory.
class CZdxMemoryFilter final : public ywx::CObj, public ywx::XSaveFilter {
public:
    bool GetObjectsOfType(int32_t, XPtr<ywx::XIterator>& out) override
    {
        // Success with a null iterator: the filter adds no objects of its own and reports no error
        // for it.
        out.ResetObjectPtr();
        return true;
    }
    XObj* GetProject() override { return nullptr; }
    // Answers the full size, as a write that took everything, so the writer sees no failure from
    // this filter.
    int Write(const void* data, int size) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
        return size;
    }
    ZdxBytes m_bytes;
};

// The project as a writer of the format writes it, without the save's bookkeeping (its saved
// date, its copy for older formats).
ZdxBytes WriteDirect(CProject& project, int32_t formatId = ywx::kNewestObjectStreamFormat)
{
    // The format the project is saved as, as a save gives it.
    project.BeginDoing(0, 0, false);
    // This changes the project for good: after the call it keeps the given format. The change sits
    // between BeginDoing and EndDoing, like the other edits made in these tests.
    project.SetCodePair(formatId, -1);
    project.EndDoing(0, false);
    XPtr<CZdxMemoryFilter> filter(new CZdxMemoryFilter);
    XPtr<ZD5::CWriter> writer(new ZD5::CWriter(filter.Get(), formatId));
    const int32_t result = writer->Write(project);
    EXPECT_EQ(result, ywx::kFileOk);
    // A failed write gives empty bytes and fails the expectation above, but the test goes on, so
    // callers that build on the bytes check them first.
    return result == ywx::kFileOk ? filter->m_bytes : ZdxBytes();
}

// The low four bits of a property id give the kind of its value: 26 is 0x1A, so kind 10, a packed
// integer, and 36 is 0x24, so kind 4, a 32-bit number. The builder call used for a property has to
// match its kind.
constexpr int32_t kPropName = 3;
constexpr int32_t kPropOfficeValue = 26;
constexpr int32_t kPropProjectFormat = 36;
constexpr int32_t kUnknownType = 7777;

// Saves and opens .zdx files as the application does: a real access filter runs the reader or
// writer that the registry chooses for the file.
class ZdxFileTest : public ContentReadTest {
protected:
    // Each setter returns the value it replaces, which is kept for the destructor. The registry
    // receives its modules before it is installed, and the project comes last, when everything
    // that loading and saving look up is in place.
    ZdxFileTest()
    {
        m_oldFilterMaker = ywx::SetAccessFilterMaker(&sm::CAccessFilter::Create);
        m_registry.AddModule(&ywx::CreateBuiltInModule);
        m_registry.AddModule(&QVML::CreateXmlModule);
        m_oldRegistry = ywx::SetSerializerRegistry(&m_registry);
        // Saves in older formats write a copy, made by walking the project into a new one.
        ywx::SSaveCopyServices services;
        services.copyProject = &CopyByWalk;
        m_oldServices = ywx::SetSaveCopyServices(services);
        m_project = NewProject();
    }
    // The project is released while the registry and services it was made under are still
    // installed. The globals must then be put back, because m_registry is a member and dies right
    // after this body, which would leave the global pointer dangling.
    ~ZdxFileTest() override
    {
        m_project = {};
        ywx::SetSaveCopyServices(m_oldServices);
        ywx::SetSerializerRegistry(m_oldRegistry);
        ywx::SetAccessFilterMaker(m_oldFilterMaker);
    }

    XPtr<CProject> NewProject()
    {
        XPtr<CProject> project(new CProject(m_host.Get()));
        project->Attach();
        return project;
    }

    // The file the project saves as in the format; empty when the save failed.
    ZdxBytes Save(CProject& project, int32_t formatId, int32_t* result = nullptr)
    {
        // The counter is shared with Open, so each file of a test gets a new name and no save
        // meets the leftovers of an earlier one.
        const QString path = m_dir.filePath(QStringLiteral("saved%1.zdx").arg(++m_files));
        const int32_t code = project.SaveToFile(&path, formatId);
        // Without a result pointer a failed save fails the test. With one, the code goes to the
        // caller, who judges it.
        if (!result) {
            EXPECT_EQ(code, ywx::kFileOk) << "save as " << formatId;
        }
        if (result) {
            *result = code;
        }
        QFile file(path);
        if (code != ywx::kFileOk || !file.open(QIODevice::ReadOnly)) {
            return {};
        }
        const QByteArray bytes = file.readAll();
        return ZdxBytes(bytes.begin(), bytes.end());
    }

    // Returns the code of the load without judging it, since the tests for damaged input expect a
    // failure.
    int32_t Open(CProject& project, const ZdxBytes& bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("open%1.zdx").arg(++m_files));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        // Closing flushes what QFile still buffers; the load below opens the file by its path and
        // would otherwise see it incomplete.
        file.close();
        return project.LoadFromFile(&path, -1);
    }

    // The boxes of the main chart.
    size_t BoxCount(ywx::CPosition* root)
    {
        size_t count = 0;
        // Uses its own stack instead of recursion. Null entries are dropped when they are popped,
        // so a null root simply counts as 0 boxes.
        std::vector<ywx::CPosition*> pending = {root};
        while (!pending.empty()) {
            ywx::CPosition* position = pending.back();
            pending.pop_back();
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

    // The records of a newest-format file that is not protected: the expanded payload behind
    // the 56-byte header and the payload size.
    static ZdxBytes Records(const ZdxBytes& file)
    {
        // 56 bytes of header and 4 of payload size put the payload at offset 60. A file shorter
        // than that has no payload and gives an empty result.
        constexpr size_t kPayloadAt = ZD5::kPackedHeaderSize + sizeof(int32_t);
        if (file.size() < kPayloadAt) {
            return {};
        }
        qvplatform::CMemoryByteStream stream(ZdxBytes(file.begin() + kPayloadAt, file.end()));
        // The stream is expanded in place, so Take below hands out the expanded records. A payload
        // that does not expand gives an empty result, which callers must not mistake for a project
        // without records.
        if (ywx::GzipStream(stream, ywx::kFilterDecode) != ywx::kFileOk) {
            return {};
        }
        return stream.Take();
    }

    // Copies without a file: the new project passes its load storage to the callback, and the
    // source saves itself into it. The source travels through the void pointer because the lambda
    // captures nothing.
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
        // The result is handed out only after a complete walk; on failure the caller's pointer is
        // left as it was.
        out = copy;
        return ywx::kFileOk;
    }

    CSerializer m_registry;
    ywx::SSaveCopyServices m_oldServices;
    ywx::XSerializerRegistry* m_oldRegistry = nullptr;
    ywx::AccessFilterMaker m_oldFilterMaker = nullptr;
    QTemporaryDir m_dir;
    int m_files = 0;
};

TEST_F(ZdxFileTest, GeneratedProjectReopensAndWritesTheSameBytes)
{
    ASSERT_EQ(Load(qvbench::CChartXmlGenerator(7).Generate(30)), ywx::kFileOk);
    const size_t boxes = BoxCount(Root());
    ASSERT_GT(boxes, 1U);
    // The application's save.
    const ZdxBytes first = Save(*m_project, ywx::kFormatByExtension);
    ASSERT_GT(first.size(), ZD5::kPackedHeaderSize);
    EXPECT_EQ(Int32At(first, 4), 31);
    EXPECT_EQ(Int32At(first, 8), 0xB00F2);

    m_project = NewProject();
    ASSERT_EQ(Open(*m_project, first), ywx::kFileOk);
    EXPECT_EQ(BoxCount(Root()), boxes);

    // What a project read from a stream writes reads back into the same bytes.
    const ZdxBytes second = WriteDirect(*m_project);
    m_project = NewProject();
    ASSERT_EQ(Open(*m_project, second), ywx::kFileOk);
    const ZdxBytes third = WriteDirect(*m_project);
    // Second and third are compared, not the first save, because that one went through the save's
    // bookkeeping, which WriteDirect leaves out. The payloads are compared as record dumps, not as
    // compressed bytes.
    EXPECT_EQ(qvtest::DumpObjectRecordsWithoutFreshIds(Records(third)),
              qvtest::DumpObjectRecordsWithoutFreshIds(Records(second)));
    // The first 56 bytes must match exactly. The payload size behind them is outside this range.
    EXPECT_EQ(ZdxBytes(third.begin(), third.begin() + ZD5::kPackedHeaderSize),
              ZdxBytes(second.begin(), second.begin() + ZD5::kPackedHeaderSize));

    // The plain form of the same records reads the same.
    const ZdxBytes records = Records(second);
    // Empty records mean that the payload did not expand; going on would test a stream made of the
    // bare signature.
    ASSERT_FALSE(records.empty());
    // The plain form has no header, payload size or compression: the records follow the four
    // signature bytes directly.
    ZdxBytes plain = {'z', 'd', '5', 0};
    plain.insert(plain.end(), records.begin(), records.end());
    m_project = NewProject();
    ASSERT_EQ(Open(*m_project, plain), ywx::kFileOk);
    EXPECT_EQ(BoxCount(Root()), boxes);
    EXPECT_EQ(qvtest::DumpObjectRecordsWithoutFreshIds(Records(WriteDirect(*m_project))),
              qvtest::DumpObjectRecordsWithoutFreshIds(records));
}

TEST_F(ZdxFileTest, DamagedStreamsGiveACode)
{
    CContentChartBuilder builder(11);
    ASSERT_EQ(Load(builder.Generate(6)), ywx::kFileOk);
    const ZdxBytes packed = Save(*m_project, ywx::kFormatByExtension);
    const ZdxBytes records = Records(packed);
    ASSERT_FALSE(records.empty());
    ZdxBytes plain = {'z', 'd', '5', 0};
    plain.insert(plain.end(), records.begin(), records.end());

    constexpr size_t kSteps = 24;
    for (const ZdxBytes* whole : std::vector<const ZdxBytes*>{&packed, &plain}) {
        for (size_t step = 1; step < kSteps; ++step) {
            // Steps 1 to 23 spread the cuts evenly, so neither an empty nor a complete file is
            // tried. With 2400 bytes the cuts fall at 100, 200 and so on up to 2300.
            const size_t cut = whole->size() * step / kSteps;
            const ZdxBytes truncated(whole->begin(),
                                     whole->begin() + static_cast<std::ptrdiff_t>(cut));
            XPtr<CProject> project = NewProject();
            EXPECT_FALSE(ywx::IsFileSuccess(Open(*project, truncated))) << cut;
        }
        // Bytes after the end of the project are not read.
        ZdxBytes lengthened = *whole;
        lengthened.insert(lengthened.end(), {0x12, 0x34, 0x56});
        XPtr<CProject> project = NewProject();
        EXPECT_EQ(Open(*project, lengthened), ywx::kFileOk);
        for (size_t step = 0; step < kSteps; ++step) {
            ZdxBytes flipped = *whole;
            // Spreads the changed byte over everything behind the signature. Step 0 hits offset 4
            // and the last step stays below the end. The signature itself is kept, so the file
            // still passes for the same form.
            const size_t at =
                ZD5::kSignatureSize + (flipped.size() - ZD5::kSignatureSize) * step / kSteps;
            flipped[at] ^= 0xA5;
            // Each damaged file gets a new project, so that whatever a failed load left behind
            // cannot influence the next one.
            XPtr<CProject> reopened = NewProject();
            // Any code will do, as long as the read ends.
            Open(*reopened, flipped);
        }
    }
}

TEST_F(ZdxFileTest, HeaderCarriesTheFormatOfTheSave)
{
    CContentChartBuilder builder(3);
    ASSERT_EQ(Load(builder.Generate(4)), ywx::kFileOk);
    const ZdxBytes fifteen = Save(*m_project, 15);
    ASSERT_GT(fifteen.size(), ZD5::kPackedHeaderSize);
    EXPECT_EQ(Int32At(fifteen, 4), 15);
    // Format 15 is stored under the lower version 0x700F2 at offset 8, while its true version
    // 0x710F2 stands in the extension at offset 48. For format 31 offset 8 already carries the
    // version of the format itself.
    EXPECT_EQ(Int32At(fifteen, 8), 0x700F2);
    EXPECT_EQ(Int32At(fifteen, 48), 0x710F2);
    EXPECT_EQ(Int32At(fifteen, 52), 0);
    // The size field counts only the payload: the whole file less 56 bytes of header and the 4
    // bytes of this field.
    EXPECT_EQ(Int32At(fifteen, 56), static_cast<int32_t>(fifteen.size() - 60));
    XPtr<CProject> reopened = NewProject();
    ASSERT_EQ(Open(*reopened, fifteen), ywx::kFileOk);
    // The project's format property carries the format of the save.
    EXPECT_EQ(reopened->GetFormatId(), 15);

    for (int32_t formatId : {7, 11}) {
        const ZdxBytes old = Save(*m_project, formatId);
        ASSERT_GT(old.size(), 52U) << formatId;
        // The header of formats 7 and 11 ends at offset 48, where later formats put the true
        // version. With the 4-byte size there, the payload starts at 52.
        EXPECT_EQ(Int32At(old, 8), ZD5::VersionForFormat(formatId));
        // No extension: the payload size follows the view record.
        EXPECT_EQ(Int32At(old, 48), static_cast<int32_t>(old.size() - 52)) << formatId;
    }
    // Those formats have no place for a protection: the save is refused.
    const uint8_t key[] = {1, 2, 3, 4};
    // The key is set only now, because the saves above must succeed without it.
    m_project->SetProperty(CProject::kPropProtectionKey, key, 4);
    for (int32_t formatId : {7, 11}) {
        // The writer runs on a memory filter because Save answers empty bytes for any failed save.
        // Here the filter shows whether something was written before the refusal.
        XPtr<CZdxMemoryFilter> filter(new CZdxMemoryFilter);
        XPtr<ZD5::CWriter> writer(new ZD5::CWriter(filter.Get(), formatId));
        m_project->BeginDoing(0, 0, false);
        m_project->SetCodePair(formatId, -1);
        m_project->EndDoing(0, false);
        EXPECT_EQ(writer->Write(*m_project), ywx::kFileWriteFailed) << formatId;
        EXPECT_TRUE(filter->m_bytes.empty()) << formatId;
    }
}

TEST_F(ZdxFileTest, UnknownObjectsAreSkippedAndOfficesLandInTheMap)
{
    // The project opened first is closed by the very last End, so everything between is its child.
    // Constant 40 sits inside the unknown object, constant 41 after it.
    CZdxRecords stream;
    stream.Begin(ywx::kTypeProject, 0)
        .EndProperties()
        // An object that nothing can make, with a child: both are passed over.
        .Begin(kUnknownType, 1)
        .Text(kPropName, "lost")
        .EndProperties()
        .Begin(ywx::kTypeConstant, 40)
        .EndProperties()
        .End()
        .End()
        // Offices reuse one stand-in; each value lands under its own id.
        .Begin(ywx::kTypeOffice, 5)
        .Value(kPropOfficeValue, 77)
        .Text(kPropName, "North")
        .EndProperties()
        .End()
        .Begin(ywx::kTypeOffice, 6)
        .Value(kPropOfficeValue, 88)
        .EndProperties()
        .End()
        .Begin(ywx::kTypeConstant, 41)
        .EndProperties()
        .End()
        .End();
    ASSERT_EQ(Open(*m_project, stream.Bytes()), ywx::kFileOk);
    // Constant 40 has a known type but is lost together with its unknown parent. Finding 41 shows
    // that the skipping stopped at the End belonging to that parent and did not swallow its
    // neighbours.
    EXPECT_FALSE(m_project->FindObject(ywx::kTypeConstant, 40));
    EXPECT_TRUE(m_project->FindObject(ywx::kTypeConstant, 41));
    EXPECT_EQ(m_project->GetOfficeMap(), (std::map<int32_t, int32_t>{{5, 77}, {6, 88}}));
}

TEST_F(ZdxFileTest, BrokenRecordsGive180)
{
    // Each row has the plain signature from the builder, so the file gets as far as the records
    // and breaks there. In the row with narrow text, writing minus the bias stands for a length of
    // 0. The array row announces 1000 and then ends, and the last row lacks only the End of the
    // project.
    const struct {
        const char* what;
        ZdxBytes bytes;
    } cases[] = {
        {"first object no project", CZdxRecords().Begin(ywx::kTypeConstant, 1).Bytes()},
        {"end with nothing open", CZdxRecords().End().Bytes()},
        {"narrow text of length 0",
         CZdxRecords()
             .Begin(ywx::kTypeProject, 0)
             .Packed((kPropName & ~ZD5::kKindMask) + ZD5::kKindNarrowText - ZD5::kPropertyIdBias)
             .Packed(-ZD5::kLengthBias)
             .Bytes()},
        {"packed form never written", CZdxRecords().Raw({0x40, 0, 0, 0}).Bytes()},
        {"array longer than the data", CZdxRecords()
                                           .Begin(ywx::kTypeProject, 0)
                                           .Packed(1 - ZD5::kPropertyIdBias)
                                           .Packed(1000)
                                           .Bytes()},
        {"a project inside the project", CZdxRecords()
                                             .Begin(ywx::kTypeProject, 0)
                                             .EndProperties()
                                             .Begin(ywx::kTypeProject, 0)
                                             .EndProperties()
                                             .End()
                                             .End()
                                             .Bytes()},
        {"no end", CZdxRecords().Begin(ywx::kTypeProject, 0).EndProperties().Bytes()},
    };
    for (const auto& c : cases) {
        XPtr<CProject> project = NewProject();
        EXPECT_EQ(Open(*project, c.bytes), ywx::kFileObjectStreamDamaged) << c.what;
    }
}

// A constant whose property setter throws.
class CThrowingConstant final : public CFakeEntity<XNoInterface> {
public:
    using CFakeEntity::CFakeEntity;
    // Throws a plain int, which a handler for std::exception would not catch, so the reader has to
    // stop exceptions of other types as well.
    int32_t SetPropertyById(int32_t, const void*, int32_t) override { throw 1; }
};

TEST_F(ZdxFileTest, SetterExceptionGives121)
{
    XPtr<CDataUnknown> root(new CThrowingConstant(m_project.Get(), 12, ywx::kTypeConstant));
    CZdxRecords stream;
    // The records carry the type and id of the object they are read into. One property is enough
    // to reach the throwing setter; 0x2A is of kind 10, which matches the packed value.
    stream.Begin(ywx::kTypeConstant, 12).Value(0x2A, 1).EndProperties().End();
    XPtr<ywx::XObj> readerObject;
    ASSERT_TRUE(m_project->MakeStreamReaderSerializer(readerObject));
    auto* reader = dynamic_cast<ywx::XObjectReader*>(readerObject.Get());
    ASSERT_TRUE(reader);
    // The records of one object, without the signature of a stream.
    const ZdxBytes records(stream.Bytes().begin() + ZD5::kSignatureSize, stream.Bytes().end());
    // Bytes() returns a reference, so both iterators used above belong to one vector. If it
    // returned a copy, they would point into two different ones.
    EXPECT_EQ(reader->ReadObject(root.Get(), records.data(), static_cast<int32_t>(records.size())),
              121);
}

TEST_F(ZdxFileTest, OlderProjectsAreConverted)
{
    // A project of format 11: a top-level group with an id whose name another group bears is
    // renamed to "Group11", and to "Group12" when that is taken too.
    CZdxRecords stream;
    // The format stands among the project's own properties, ahead of the groups in the stream. It
    // is of kind 4 and therefore written with Int, not Value.
    stream.Begin(ywx::kTypeProject, 0).Int(kPropProjectFormat, 11).EndProperties();
    for (const auto& [id, name] :
         {std::pair<int32_t, const char*>{3, "Sales"}, {4, "Sales"}, {5, "Group11"}}) {
        stream.Begin(ywx::kTypeRefGroup, id).Text(kPropName, name).EndProperties().End();
    }
    stream.End();
    ASSERT_EQ(Open(*m_project, stream.Bytes()), ywx::kFileOk);
    // Group 3 keeps its name. Group 4 clashes with it and takes Group11, and group 5, which
    // arrived as Group11, has to move on to Group12.
    const std::pair<int32_t, const char*> expected[] = {
        {3, "Sales"}, {4, "Group11"}, {5, "Group12"}};
    for (const auto& [id, name] : expected) {
        XPtr<CDataUnknown> group;
        ASSERT_TRUE(m_project->FindObject(ywx::kTypeRefGroup, id, &group)) << id;
        QString text;
        group->GetDisplayName(text);
        EXPECT_EQ(text, QString::fromLatin1(name)) << id;
    }
}

TEST_F(ZdxFileTest, SingleObjectWritesAndReadsBack)
{
    CContentChartBuilder builder(5);
    ASSERT_EQ(Load(builder.Generate(3)), ywx::kFileOk);
    XPtr<ywx::XObj> writerObject;
    ASSERT_TRUE(m_project->MakeStreamWriterSerializer(writerObject));
    auto* writer = dynamic_cast<ywx::XObjectWriter*>(writerObject.Get());
    ASSERT_TRUE(writer);
    XPtr<ywx::XObj> readerObject;
    ASSERT_TRUE(m_project->MakeStreamReaderSerializer(readerObject));
    auto* reader = dynamic_cast<ywx::XObjectReader*>(readerObject.Get());
    ASSERT_TRUE(reader);

    // No data object: nothing is written.
    qvplatform::CMemoryByteStream untouched;
    // The reader is a valid object but not a data object, and it is answered with the same code as
    // null.
    EXPECT_EQ(writer->WriteObject(reader, untouched), ywx::kSerializerNoDataObject);
    EXPECT_EQ(writer->WriteObject(nullptr, untouched), ywx::kSerializerNoDataObject);
    EXPECT_TRUE(untouched.Bytes().empty());

    XPtr<CDataUnknown> field;
    ASSERT_TRUE(
        m_project->FindObject(ywx::kTypeFieldDef, CContentChartBuilder::kFieldName, &field));
    QString name;
    field->GetDisplayName(name);
    ASSERT_FALSE(name.isEmpty());
    qvplatform::CMemoryByteStream buffer;
    ASSERT_EQ(writer->WriteObject(field.Get(), buffer), ywx::kFileOk);
    ASSERT_FALSE(buffer.Bytes().empty());

    const QString other = QStringLiteral("Renamed");
    m_project->BeginDoing(0, 0, false);
    // The size of a text property counts UTF-16 units, not bytes: 7 for this name.
    field->SetProperty(kPropName, other.utf16(), static_cast<int32_t>(other.size()));
    m_project->EndDoing(0, false);
    QString renamed;
    field->GetDisplayName(renamed);
    // Without this stop, a rename that had no effect would let the final comparison pass although
    // the read restored nothing.
    ASSERT_EQ(renamed, other);
    const ZdxBytes& bytes = buffer.Bytes();
    m_project->BeginDoing(0, 0, false);
    // The records are read into the object that already exists, so its earlier name replaces the
    // new one and no second field is involved.
    EXPECT_EQ(reader->ReadObject(field.Get(), bytes.data(), static_cast<int32_t>(bytes.size())),
              ywx::kFileOk);
    m_project->EndDoing(0, false);
    QString back;
    field->GetDisplayName(back);
    EXPECT_EQ(back, name);

    // Empty data counts as damaged records. A missing object has its own code, given even though
    // bytes are passed along.
    EXPECT_EQ(reader->ReadObject(field.Get(), nullptr, 0), ywx::kFileObjectStreamDamaged);
    EXPECT_EQ(reader->ReadObject(nullptr, bytes.data(), 4), ywx::kSerializerNoDataObject);
}

TEST_F(ZdxFileTest, ProjectCopiesThroughTheLoadStorage)
{
    ASSERT_EQ(Load(qvbench::CChartXmlGenerator(4).Generate(8)), ywx::kFileOk);
    const size_t boxes = BoxCount(Root());
    // The walk of one project, forwarded into the load storage of another, and of that copy
    // into a third: the copies hold the same objects and write the same bytes.
    XPtr<CProject> copy;
    ASSERT_EQ(CopyByWalk(copy, *m_project), ywx::kFileOk);
    XPtr<CProject> again;
    ASSERT_EQ(CopyByWalk(again, *copy), ywx::kFileOk);
    const ZdxBytes first = WriteDirect(*copy);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(qvtest::DumpObjectRecordsWithoutFreshIds(Records(WriteDirect(*again))),
              qvtest::DumpObjectRecordsWithoutFreshIds(Records(first)));
    // The project is swapped so that Root() leads to the second copy. Its box count is compared
    // with that of the original, two walks earlier.
    m_project = again;
    EXPECT_EQ(BoxCount(Root()), boxes);
}

TEST_F(ZdxFileTest, ValuesWithoutPackedFormRefuseTheWrite)
{
    XPtr<ywx::XObj> made;
    ASSERT_TRUE(m_project->MakeStreamWriterSerializer(made));
    auto* writer = dynamic_cast<ywx::XObjectWriter*>(made.Get());
    ASSERT_TRUE(writer);
    // The id is one above 0x40003FFF, the largest value with a packed form. Since an id is written
    // packed, this object cannot be written at all.
    XPtr<CDataUnknown> far(
        new CFakeEntity<XNoInterface>(m_project.Get(), 0x40004000, ywx::kTypeConstant));
    qvplatform::CMemoryByteStream buffer;
    EXPECT_EQ(writer->WriteObject(far.Get(), buffer), ywx::kFileWriteFailed);
    // The refusal leaves no half-written record in the caller's stream.
    EXPECT_TRUE(buffer.Bytes().empty());
}

TEST_F(ZdxFileTest, RootsComeInTheirOrder)
{
    CContentChartBuilder builder(2);
    ASSERT_EQ(Load(builder.Generate(3)), ywx::kFileOk);
    ywx::CStdMarkedOverseer overseer(m_project.Get());
    std::vector<XPtr<CDataUnknown>> roots;
    ASSERT_TRUE(overseer.CollectRoots(roots));
    std::vector<int32_t> types;
    for (const XPtr<CDataUnknown>& root : roots) {
        types.push_back(root->GetTypeCode());
    }
    // Gives the index of the first root of a type, or the number of roots when there is none.
    auto first = [&](int32_t type) {
        return std::find(types.begin(), types.end(), type) - types.begin();
    };
    // Counts back from the reverse end to get a forward index: for the types A, B, A the last A is
    // 3 - 0 - 1 = 2. A type that does not occur gives -1.
    auto last = [&](int32_t type) {
        return types.rend() - std::find(types.rbegin(), types.rend(), type) - 1;
    };
    // These types must occur, because the -1 of a missing type would satisfy the order checks
    // below without proving anything.
    for (int32_t type : {ywx::kTypeConstant, ywx::kTypeFieldDef, ywx::kTypeScenario}) {
        ASSERT_NE(std::count(types.begin(), types.end(), type), 0) << type;
    }
    // The number of roots ahead of the first constant equals the number of authors: with two
    // authors, the first constant has index 2.
    EXPECT_EQ(first(ywx::kTypeConstant), std::count(types.begin(), types.end(), ywx::kTypeAuthor));
    EXPECT_LT(last(ywx::kTypeConstant), first(ywx::kTypeFieldDef));
    if (std::count(types.begin(), types.end(), ywx::kTypeTracking) != 0) {
        EXPECT_LT(last(ywx::kTypeScenario), first(ywx::kTypeTracking));
    }

    // An overseer without a project reports the missing root at both ends of the marking and
    // refuses to collect.
    ywx::CStdMarkedOverseer none(nullptr);
    EXPECT_EQ(none.OnMarkBegin(), ywx::IMarkedOverseer::kNoRoot);
    EXPECT_EQ(none.OnMarkEnd(), ywx::IMarkedOverseer::kNoRoot);
    EXPECT_FALSE(none.CollectRoots(roots));
}

}  // namespace

namespace {

// The chart's tree as the reader sees it: ids, groups, arrangements and assistants groups.
void DumpPositionTree(ywx::CPosition* position, size_t depth, std::string& out)
{
    if (!position) {
        return;
    }
    // The indent shows the parent: a group one level down may read "  12 group arrangement 21".
    // Ids and the order of children are part of the text too, so equal dumps mean the same tree
    // and not just the same number of boxes.
    out += std::string(depth * 2, ' ') + std::to_string(position->GetId()) +
           (position->IsGroup() ? " group" : "") + " arrangement " +
           std::to_string(position->BranchArrangement()) +
           (position->AssistantGroupChild() ? " with assistants" : "") + "\n";
    for (ywx::CPosition* child : position->Children()) {
        DumpPositionTree(child, depth + 1, out);
    }
}

}  // namespace

TEST_F(ZdxFileTest, GroupsAndAssistantsOfTheSampleChartOpenAndCopyWithTheirBoxes)
{
    QFile sample(QDir::cleanPath(QStringLiteral(QV_TEST_DATA "/../../samples/sample.qvml")));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray xml = sample.readAll();
    ASSERT_EQ(Load(std::string(xml.constData(), static_cast<size_t>(xml.size()))), ywx::kFileOk);
    std::string original;
    DumpPositionTree(Root(), 0, original);
    // Makes sure that the sample really contains groups with both arrangements; otherwise the
    // comparisons below would pass without covering them.
    ASSERT_NE(original.find(" group arrangement 21"), std::string::npos);
    ASSERT_NE(original.find(" group arrangement 20"), std::string::npos);

    const ZdxBytes saved = Save(*m_project, ywx::kFormatByExtension);
    // The save and the copy are both taken while m_project is still the original. After the swap
    // below, nothing is left to walk but the reopened project.
    XPtr<CProject> copied;
    ASSERT_EQ(CopyByWalk(copied, *m_project), ywx::kFileOk);

    m_project = NewProject();
    ASSERT_EQ(Open(*m_project, saved), ywx::kFileOk);
    std::string reopened;
    DumpPositionTree(Root(), 0, reopened);
    // The reopened file and the direct copy are each compared with the dump of the original, so a
    // difference points to one of the two paths.
    EXPECT_EQ(reopened, original);

    m_project = copied;
    std::string copy;
    DumpPositionTree(Root(), 0, copy);
    EXPECT_EQ(copy, original);
}

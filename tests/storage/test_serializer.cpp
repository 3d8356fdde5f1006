/*
 * Exercises the serializer registry, which matches a format id or a file extension to a reader or
 * writer, and the tables behind it. The StorageTest cases walk the rows of the fixture's
 * m_registry, then ask it for readers and writers, and judge which rows were tried by the call
 * lists in the shared SFakeFormatState. The id goes in as zero or a wanted format and comes out as
 * the chosen row's id on success. The last two tests use no fixture and check the version names
 * and the built-in rows directly.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "storage/FileResult.h"
#include "storage/ProducerName.h"
#include "storage/ReadFilter.h"
#include "storage/StorageFakes.h"

using namespace ywx;
using namespace qvtest;

namespace {

// Collects matching ids in the order the registry offers them. kFormatAny takes each row, id 0
// selects by extension, ignoring case, and another id needs an exact match.
std::vector<int32_t> OfferedIds(CSerializer& registry, int32_t formatId, const QString* extension)
{
    std::vector<int32_t> ids;
    registry.ForEachEntry([&](const SSerializerEntry& entry) {
        const bool byExtension =
            extension && entry.extension &&
            extension->compare(QLatin1String(entry.extension), Qt::CaseInsensitive) == 0;
        if (formatId == kFormatAny || (formatId == 0 && byExtension) ||
            entry.formatId == formatId) {
            ids.push_back(entry.formatId);
        }
        // False keeps the walk going; the 26 ids expected below could not be gathered if the first
        // match ended it.
        return false;
    });
    return ids;
}

std::unique_ptr<XSerializerModule> ThrowingModule()
{
    throw std::runtime_error("no module");
}

std::unique_ptr<XSerializerModule> NoModule()
{
    return nullptr;
}

}  // namespace

TEST_F(StorageTest, EntriesAreOfferedInModuleAndRowOrder)
{
    const std::vector<int32_t> expected = {30, 26, 22, 18, 14, 10, 6,  2,  1,  5, 9, 13, 17,
                                           21, 25, 29, 31, 27, 23, 19, 15, 11, 7, 3, 8,  4};
    EXPECT_EQ(OfferedIds(m_registry, kFormatAny, nullptr), expected);
    EXPECT_EQ(m_registry.GetMaxHeaderSize(), 56);

    // A factory that throws or makes nothing adds no module.
    m_registry.AddModule(&ThrowingModule);
    m_registry.AddModule(&NoModule);
    EXPECT_EQ(m_registry.ModuleCount(), 2);
}

TEST_F(StorageTest, ReaderLookupByIdAndExtension)
{
    CMemorySource source(FakeProjectFile());
    XPtr<CReadFilter> filter(new CReadFilter(&source, m_registry.GetMaxHeaderSize()));
    XPtr<XDataReader> reader;

    // Id 0 without an extension, and the .qv5 row without a reader, take nothing.
    int32_t id = kFormatByExtension;
    EXPECT_FALSE(m_registry.CreateReader(id, nullptr, *filter, reader));
    EXPECT_EQ(id, kFormatByExtension);
    id = 8;
    EXPECT_FALSE(m_registry.CreateReader(id, nullptr, *filter, reader));
    EXPECT_EQ(id, 8);
    EXPECT_TRUE(SFakeFormatState::Get().projectReaderCalls.empty());

    // ".QVX" in capitals asks only the project rows; the first that accepts wins.
    SFakeFormatState::Get().acceptFromCall = 3;
    const QString upper = QStringLiteral(".QVX");
    id = kFormatByExtension;
    EXPECT_TRUE(m_registry.CreateReader(id, &upper, *filter, reader));
    // Project rows come in the order 1, 5, 9, so a fake that accepts from the third call ends at
    // 9. The call list holds 0 for each try, not the row's own id.
    EXPECT_EQ(id, 9);
    EXPECT_EQ(SFakeFormatState::Get().projectReaderCalls, (std::vector<int32_t>{0, 0, 0}));
    EXPECT_TRUE(SFakeFormatState::Get().streamReaderCalls.empty());
}

TEST_F(StorageTest, WriterLookupByIdAsksOnlyThatRow)
{
    CMemorySink sink;
    XPtr<CProject> project = MakeProject();
    XPtr<CSaveFilter> filter(new CSaveFilter(*project, sink));
    XPtr<XDataWriter> writer;
    int32_t id = 31;
    EXPECT_TRUE(m_registry.CreateWriter(id, nullptr, *filter, writer));
    EXPECT_EQ(id, 31);
    EXPECT_EQ(SFakeFormatState::Get().streamWriterCalls, (std::vector<int32_t>{31}));

    // A template save of a project that is no template finds no template writer; the
    // oldest template id has none at all.
    for (int32_t templateId : {18, 2}) {
        id = templateId;
        // Drops the writer left by the lookup for 31, so that a refused lookup starts from an
        // empty pointer.
        writer = nullptr;
        EXPECT_FALSE(m_registry.CreateWriter(id, nullptr, *filter, writer)) << templateId;
    }
    project->SetCodePair(30, 1);
    id = kFormatByExtension;
    const QString extension = QStringLiteral(".qvxt");
    ASSERT_TRUE(m_registry.CreateWriter(id, &extension, *filter, writer));
    // Without an id a template save takes 18, written by the project writer of 17.
    EXPECT_EQ(id, 30);
    EXPECT_EQ(SFakeFormatState::Get().projectWriterCalls, (std::vector<int32_t>{17}));
}

TEST(ProducerNameTest, VersionTableAndBuiltNames)
{
    struct SCase {
        uint32_t version;
        const char* name;
        int32_t firstId;
    };
    // The hex digits above the low byte carry the numbers: 0xC13F2 reads as 12, 1, 3 and gives
    // 12.1.3, while 0xC00F2 gives 12.0 with the last zero dropped. Names need not follow the
    // digits: 0x605F2 is 7.0, the same as 0x700F2.
    const SCase cases[] = {
        {0x900F2, "Quorvin 9.0", 21},
        {0x605F2, "Quorvin 7.0", 13},
        {0x100F2, "Quorvin 4SE(or previous)", 1},
        {0x110F2, "Quorvin 5.1", 5},
        {0xB00F2, "Quorvin 11.0", 29},
        {0xC00F2, "Quorvin 12.0", 29},
        {0xC13F2, "Quorvin 12.1.3", 29},
    };
    for (const SCase& c : cases) {
        int32_t ids[4] = {};
        QString out;
        EXPECT_EQ(ProducerNameFromVersion(&out, c.version, ids), QLatin1String(c.name))
            << c.version;
        EXPECT_EQ(out, QLatin1String(c.name));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(ids[i], c.firstId + i) << c.version;
        }
    }
    // Both output pointers may be null; the name still comes back as the return value.
    EXPECT_EQ(ProducerNameFromVersion(nullptr, 0x700F2, nullptr), QStringLiteral("Quorvin 7.0"));
}

TEST(BuiltInModuleTest, RowsOfTheProgram)
{
    std::unique_ptr<XSerializerModule> module = CreateBuiltInModule();
    // Fatal on a mismatch, since the raw row pointer is read up to index 23 below.
    ASSERT_EQ(module->Count(), 24);
    const SSerializerEntry* rows = module->Entries();
    EXPECT_EQ(rows[0].formatId, 30);
    EXPECT_STREQ(rows[0].extension, ".qvxt");
    EXPECT_EQ(rows[0].headerSize, 4);
    EXPECT_EQ(rows[8].formatId, 1);
    EXPECT_EQ(rows[8].headerSize, 10);
    EXPECT_EQ(rows[22].headerSize, 56);
    EXPECT_EQ(rows[23].formatId, 3);
    EXPECT_EQ(rows[23].headerSize, 1);
    EXPECT_STREQ(rows[23].extension, ".zdx");
}

/*
 * Checks how the change records of a step pass between the live form, which names objects by
 * memory handles, and the stored form, which names them by unids. ExportDoing turns the buffer of
 * a closed CDoing into stored bytes, SetStoredData checks such bytes and takes them into a keeper,
 * and GetLiveDoing resolves them to handles again. Reading is mostly done by a second keeper,
 * because each keeper has its own unid cache and the first one's could answer in place of the
 * project. Tests that look into the bytes walk the records from the end, where each record holds
 * its length.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "TrackingFixture.h"
#include "undo/CRecordHandles.h"
#include "undo/CUndoKeeper.h"
#include "undo/ChangeRecordFormat.h"
#include "undo/Unid.h"

namespace qvtest {
namespace {

std::vector<uint8_t> BytesOf(const std::shared_ptr<CUndoBuf>& buffer)
{
    // A null buffer gives an empty vector.
    return buffer ? std::vector<uint8_t>(buffer->GetBytes(), buffer->GetBytes() + buffer->GetSize())
                  : std::vector<uint8_t>();
}

// The objects named by the records of a step, in record order.
std::vector<CDataUnknown*> ObjectsOf(const CDoing& doing)
{
    std::vector<SRecordView> records;
    // The reference size must fit the form of the buffer: handles here, kUnidSize for stored
    // bytes. With the wrong one the records would be cut at the wrong places.
    ListRecordsBackward(doing.GetBuffer(), static_cast<size_t>(doing.GetBufferLength()),
                        kMemoryReferenceSize, records);
    std::vector<CDataUnknown*> objects;
    // The records come listed last first, so walking the list in reverse gives the order in which
    // they were recorded.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        // A reference that names no object gives nullptr and keeps its place in the result.
        objects.push_back(CRecordHandles::Instance().Resolve(ReadRecordWord(it->object)));
    }
    return objects;
}

class UndoKeeperTest : public TrackingTest {
protected:
    UndoKeeperTest() { m_boxes = BuildChart(*m_project, 3); }

    // A closed step: a value change of each box given, in that order.
    static std::unique_ptr<CDoing> StepOver(const std::vector<CPosition*>& boxes)
    {
        auto doing = std::make_unique<CDoing>(QString(), QString());
        // A redo of the step sets a box to 1, which the test with the vanished box relies on.
        const int32_t before = 0;
        const int32_t after = 1;
        for (CPosition* box : boxes) {
            doing->WritePropertyRecord(kSidesBoth, box, kPosPropCombineNumber, &before, 0, &after,
                                       0);
        }
        // The step is closed before anyone reads its buffer.
        doing->DetachStream();
        return doing;
    }
};

TEST_F(UndoKeeperTest, UnidsAreThreeKeysLowWordFirstOrderedAsSignedNumbers)
{
    const SUnid unid{MakeObjectKey(kTypePosition, 5), 0, MakeObjectKey(kTypeChart, 700)};
    uint8_t bytes[kUnidSize];
    WriteUnid(unid, bytes);
    // The id 5 comes first, low byte first, then the type code in the upper half of the key. D9 FF
    // FF FF is -39 as a signed 32-bit number.
    const uint8_t own[8] = {5, 0, 0, 0, 0xD9, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(bytes, own, 8), 0);
    EXPECT_EQ(ReadUnid(bytes), unid);
    // Negative type codes sort first; every key compares as a signed number.
    EXPECT_LT(SUnid{MakeObjectKey(-1, 0)}, SUnid{MakeObjectKey(1, 0)});
    // The first two keys are equal, so the last one decides. Compared as unsigned, -1 would be the
    // largest key and the order would turn around.
    EXPECT_LT((SUnid{1, 0, -1}), (SUnid{1, 0, 0}));
    EXPECT_EQ(MakeUnid(m_boxes[0]).own, MakeObjectKey(kTypePosition, m_boxes[0]->GetId()));
    EXPECT_EQ(MakeUnid(m_boxes[0]).second, MakeObjectKey(kTypeChart, 700));
}

TEST_F(UndoKeeperTest, StoredFormReversesTheRecordsAndGrowsEachReference)
{
    // Box 0 appears twice, so that references and distinct objects differ in number.
    const auto step = StepOver({m_boxes[0], m_boxes[1], m_boxes[0]});
    CUndoKeeper keeper(m_project.Get());
    std::shared_ptr<CUndoBuf> stored;
    std::shared_ptr<CUndoBuf> snapshot;
    const int32_t length =
        keeper.ExportDoing(stored, snapshot, step->GetBuffer(), step->GetBufferLength());
    // One marker byte comes first, and each of the three references grows from a 4-byte handle to
    // a 24-byte unid, which is 20 bytes more.
    ASSERT_EQ(length, 1 + step->GetBufferLength() + 3 * 20);
    EXPECT_EQ(stored->GetBytes()[0], 1);
    // Two objects in the snapshot, though three references were converted.
    EXPECT_EQ(snapshot->GetSize(), 2 * CUndoKeeper::kSnapshotEntrySize);
    // Records start after the marker byte, so the walk gets the data from offset 1 and one byte
    // less.
    std::vector<SRecordView> records;
    ASSERT_TRUE(
        ListRecordsBackward(stored->GetBytes() + 1, stored->GetSize() - 1, kUnidSize, records));
    ASSERT_EQ(records.size(), 3u);
    // Listed last first: the stored form's last record is the first one recorded.
    EXPECT_EQ(ReadUnid(records[0].object), MakeUnid(m_boxes[0]));
    EXPECT_EQ(ReadUnid(records[1].object), MakeUnid(m_boxes[1]));

    // Back to handles: the recorded order again, found in the project without a cache.
    CUndoKeeper reader(m_project.Get());
    ASSERT_TRUE(reader.SetStoredData(stored->GetBytes(), static_cast<int32_t>(stored->GetSize())));
    const std::shared_ptr<CDoing> live = reader.GetLiveDoing();
    ASSERT_TRUE(live);
    EXPECT_EQ(ObjectsOf(*live), (std::vector<CDataUnknown*>{m_boxes[0], m_boxes[1], m_boxes[0]}));
    // Resolving the three references filled the reader's cache with one entry for each of the two
    // boxes.
    EXPECT_EQ(reader.GetUnidCache().size(), 2u);
}

TEST_F(UndoKeeperTest, ATwinIsStoredApartAndFoundAgainOnceItIsNoTwin)
{
    m_boxes[2]->SetStoredStateBits(kStateTwin, true);
    // Taken while the twin bit is set, so its own key carries the twin type code instead of the
    // plain box type.
    const SUnid twin = MakeUnid(m_boxes[2]);
    EXPECT_EQ(KeyType(twin.own), kUnidTwinPosition);
    CUndoKeeper keeper(m_project.Get());
    EXPECT_EQ(keeper.FindObject(twin, true).Get(), m_boxes[2]);
    m_boxes[2]->SetStoredStateBits(kStateTwin, false);
    CUndoKeeper later(m_project.Get());
    // The box now has a plain key of its own, yet the unid stored while it was a twin must still
    // lead to it.
    EXPECT_EQ(later.FindObject(twin, true).Get(), m_boxes[2]);
    // Cached under the plain box key.
    EXPECT_EQ(later.FindObject(MakeUnid(m_boxes[2]), false).Get(), m_boxes[2]);
}

TEST_F(UndoKeeperTest, UnidsThatNameNothingResolveToNothing)
{
    CUndoKeeper keeper(m_project.Get());
    // In order: a criteria key, a box id that no box has, a real box under a chart that is not its
    // own, and a zero own key with the other keys filled. The third shows that a matching box id
    // is not enough.
    const SUnid unknown[] = {
        {MakeObjectKey(kTypeCriteria, 1), 0, 0},
        {MakeObjectKey(kTypePosition, 999), 0, MakeObjectKey(kTypeChart, 700)},
        {MakeObjectKey(kTypePosition, m_boxes[0]->GetId()), 0, MakeObjectKey(kTypeChart, 1)},
        {0, 5, 5},
    };
    for (const SUnid& unid : unknown) {
        EXPECT_FALSE(keeper.FindObject(unid, true)) << unid.own;
    }
    // A chart is found by its own key alone, with the other two left at zero.
    const SUnid chart{MakeObjectKey(kTypeChart, 700), 0, 0};
    EXPECT_TRUE(keeper.FindObject(chart, true));
}

TEST_F(UndoKeeperTest, AStepNamingAVanishedBoxKeepsANullReferenceThatIsNotReplayed)
{
    const int32_t initial = m_boxes[0]->StoredCombineNumber();
    const auto step = StepOver({m_boxes[0], m_boxes[1]});
    CUndoKeeper keeper(m_project.Get());
    std::shared_ptr<CUndoBuf> stored;
    std::shared_ptr<CUndoBuf> snapshot;
    keeper.ExportDoing(stored, snapshot, step->GetBuffer(), step->GetBufferLength());
    std::vector<uint8_t> bytes = BytesOf(stored);
    // The first box's id becomes one that no box has.
    std::vector<SRecordView> records;
    ASSERT_TRUE(ListRecordsBackward(bytes.data() + 1, bytes.size() - 1, kUnidSize, records));
    // The record pointers count from behind the marker, so adding 1 gives the offset in the whole
    // array. Entry 0 is the last stored record, which is the first one recorded and names box 0.
    const auto offset = static_cast<size_t>(records[0].object - (bytes.data() + 1)) + 1;
    // The low word of the own key is the id, so only the id changes while the type and the chart
    // stay valid.
    WriteRecordWord(bytes.data() + offset, 999);

    CUndoKeeper reader(m_project.Get());
    ASSERT_TRUE(reader.SetStoredData(bytes.data(), static_cast<int32_t>(bytes.size())));
    const std::shared_ptr<CDoing> live = reader.GetLiveDoing();
    ASSERT_TRUE(live);
    EXPECT_EQ(ObjectsOf(*live), (std::vector<CDataUnknown*>{nullptr, m_boxes[1]}));
    // The record with the null reference is passed over and the replay goes on: box 0 keeps its
    // number and box 1 becomes 1.
    Edit([&] { live->Replay(CDoing::kReplayRedo); });
    EXPECT_EQ(m_boxes[0]->StoredCombineNumber(), initial);
    EXPECT_EQ(m_boxes[1]->StoredCombineNumber(), 1);
}

TEST_F(UndoKeeperTest, StoredDataIsCheckedWholeBeforeItIsKept)
{
    const auto step = StepOver({m_boxes[0]});
    CUndoKeeper keeper(m_project.Get());
    std::shared_ptr<CUndoBuf> stored;
    std::shared_ptr<CUndoBuf> snapshot;
    keeper.ExportDoing(stored, snapshot, step->GetBuffer(), step->GetBufferLength());
    const std::vector<uint8_t> good = BytesOf(stored);

    // Starts each case from a fresh copy of the good bytes, so the changes do not add up.
    auto with = [&](const std::function<void(std::vector<uint8_t>&)>& change) {
        std::vector<uint8_t> bytes = good;
        change(bytes);
        return bytes;
    };
    // The last four bytes are the length of the last record, which is where the backward walk
    // begins.
    const size_t lengthWord = good.size() - 4;
    struct SCase {
        const char* name;
        std::vector<uint8_t> bytes;
        bool accepted;
    };
    // Markers 0 and 1 pass and 2 does not. A marker without records is a valid empty step, but no
    // bytes at all are refused. A length of 4096 reaches back past the start, and 16 is too short
    // for a record, whose unid alone takes 24 bytes. The word after the marker is the kind of the
    // first stored record.
    const SCase cases[] = {
        {"as written", good, true},
        {"marker 0", with([](auto& b) { b[0] = 0; }), true},
        {"marker only", {1}, true},
        {"marker 2", with([](auto& b) { b[0] = 2; }), false},
        {"truncated", with([](auto& b) { b.pop_back(); }), false},
        {"length past the start",
         with([&](auto& b) { WriteRecordWord(b.data() + lengthWord, 4096); }), false},
        {"length below a record",
         with([&](auto& b) { WriteRecordWord(b.data() + lengthWord, 16); }), false},
        {"callback kind", with([](auto& b) { WriteRecordWord(b.data() + 1, 0x403); }), false},
        {"unknown kind", with([](auto& b) { WriteRecordWord(b.data() + 1, 0x703); }), false},
        {"empty", {}, false},
    };
    for (const SCase& entry : cases) {
        CUndoKeeper reader(m_project.Get());
        EXPECT_EQ(
            reader.SetStoredData(entry.bytes.data(), static_cast<int32_t>(entry.bytes.size())),
            entry.accepted)
            << entry.name;
        // Refused bytes leave no stored data behind in the reader.
        EXPECT_EQ(static_cast<bool>(reader.GetStoredData()), entry.accepted) << entry.name;
    }
}

TEST_F(UndoKeeperTest, TheUnidCacheLoadsWholeEntriesOfLiveObjectsOnly)
{
    CUndoKeeper keeper(m_project.Get());
    uint8_t unid[kUnidSize];
    keeper.CacheUnid(m_boxes[0], unid);
    keeper.CacheUnid(m_boxes[0], unid);
    keeper.CacheUnid(nullptr, unid);
    // The second call for the same box adds no entry, and neither does the null object.
    EXPECT_EQ(keeper.GetUnidCache().size(), 1u);
    // A snapshot names its objects by handle: one must be live.
    const uint32_t handle = CRecordHandles::Instance().Acquire(m_boxes[0]);
    std::shared_ptr<CUndoBuf> saved;
    // One entry is a 24-byte unid followed by a 4-byte handle.
    ASSERT_EQ(keeper.SaveUnidCache(saved), 28);
    std::vector<uint8_t> bytes = BytesOf(saved);
    // Two surplus bytes make 30, which is one whole entry and a rest that loading ignores.
    bytes.push_back(0);
    bytes.push_back(0);
    CUndoKeeper loaded(m_project.Get());
    EXPECT_TRUE(loaded.LoadUnidCache(bytes.data(), 30));
    ASSERT_EQ(loaded.GetUnidCache().size(), 1u);
    EXPECT_EQ(loaded.GetUnidCache().begin()->second.Get(), m_boxes[0]);
    // An entry whose handle now names another object is passed over.
    WriteUnid(MakeUnid(m_boxes[1]), bytes.data());
    // The unid now names box 1 while the handle behind it still means box 0. Loading succeeds
    // without the entry, and the empty cache shows that the entry loaded before was dropped too.
    EXPECT_TRUE(loaded.LoadUnidCache(bytes.data(), 28));
    EXPECT_TRUE(loaded.GetUnidCache().empty());
    // Gives back the handle acquired above, which had to stay live for both loads.
    CRecordHandles::Instance().Release(handle);
    CUndoKeeper empty(m_project.Get());
    // An empty cache is reported as -1, not as a length of zero.
    EXPECT_EQ(empty.SaveUnidCache(saved), -1);
    EXPECT_FALSE(empty.LoadUnidCache(nullptr, 0));
}

}  // namespace
}  // namespace qvtest

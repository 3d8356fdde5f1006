// Souls of deleted objects: the stored block, its checks, resurrection order and id reservation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TrackingFixture.h"
#include "platform/io/ByteStream.h"
#include "storage/copy/ObjectSerializers.h"
#include "undo/CSoulManager.h"

namespace qvtest {
namespace {

// Writes "type:id" as an object's body; an object whose id is in the refused list does not
// serialise.
class CFakeSoulWriter final : public XObjectWriter, public CObj {
public:
    // Returns 0 once the body is written. The two other results come before anything is written,
    // so a failed call adds no bytes to the buffer.
    int32_t WriteObject(XObj* object, qvplatform::ByteStream& buffer) override
    {
        CDataUnknown* data = object ? object->AsDataObject() : nullptr;
        if (!data) {
            return kSerializerNoDataObject;
        }
        for (int32_t id : m_refused) {
            if (id == data->GetId()) {
                return 105;
            }
        }
        // A box with id 7 gives "-39:7", five bytes. The length grows with the digits of the id,
        // so the tests work out offsets from the body size instead of fixing them.
        const std::string text =
            std::to_string(data->GetTypeCode()) + ":" + std::to_string(data->GetId());
        buffer.Write(text.data(), static_cast<int64_t>(text.size()));
        return 0;
    }
    std::vector<int32_t> m_refused;
};

// Logs which body was read under which owner.
class CFakeSoulReader final : public XObjectReader, public CObj {
public:
    // Logs "owner/object<body", for example "4/7<-39:7", and puts 0 for a missing object or owner.
    // Having the ids of the made object beside the text of the body shows whether a body reached
    // the object it was written from.
    int32_t ReadObject(XObj* object, const uint8_t* bytes, int32_t count) override
    {
        CDataUnknown* made = object ? object->AsDataObject() : nullptr;
        CDataUnknown* owner = made ? made->GetOwner() : nullptr;
        m_log.push_back(
            std::to_string(owner ? owner->GetId() : 0) + "/" +
            std::to_string(made ? made->GetId() : 0) + "<" +
            std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count)));
        return 0;
    }
    std::vector<std::string> m_log;
};

class CLoggingHandler final : public CSoulManager::IResurrectHandler {
public:
    // A null extra is logged as size 0, the same as an empty one.
    void PreResurect(int64_t key, CDataUnknown*, std::shared_ptr<CUndoBuf>& extra) override
    {
        m_log.push_back("pre " + std::to_string(KeyId(key)) + " extra " +
                        std::to_string(extra ? extra->GetSize() : 0));
    }
    void PostResurect(int64_t key, CDataUnknown*, std::shared_ptr<CUndoBuf>&) override
    {
        m_log.push_back("post " + std::to_string(KeyId(key)));
    }
    std::vector<std::string> m_log;
};

// A null or empty buffer gives an empty vector, so its bytes are not touched in either case.
std::vector<uint8_t> Bytes(const std::shared_ptr<CUndoBuf>& buffer)
{
    return buffer && buffer->GetSize()
               ? std::vector<uint8_t>(buffer->GetBytes(), buffer->GetBytes() + buffer->GetSize())
               : std::vector<uint8_t>{};
}

// Reads four bytes, lowest first; the caller must make sure that at + 3 is inside the vector. The
// top byte is shifted as unsigned, because shifting it into the sign bit of an int is avoided that
// way. The bytes D9 FF FF FF give -39.
int32_t WordAt(const std::vector<uint8_t>& bytes, size_t at)
{
    return static_cast<int32_t>(bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
                                (static_cast<uint32_t>(bytes[at + 3]) << 24));
}

class SoulTest : public TrackingTest {
protected:
    SoulTest() : m_writer(new CFakeSoulWriter), m_reader(new CFakeSoulReader)
    {
        m_boxes = BuildChart(*m_project, 3);
    }

    // A block with a soul of each box under the box's owner, as it stands now.
    std::vector<uint8_t> BlockOf(const std::vector<CPosition*>& boxes)
    {
        CSoulManager manager{XPtr<XObjectWriter>(m_writer.Get())};
        for (CPosition* box : boxes) {
            EXPECT_TRUE(manager.AddSoul(box, nullptr));
        }
        std::shared_ptr<CUndoBuf> block;
        manager.WriteSouls(block);
        return Bytes(block);
    }

    XPtr<CFakeSoulWriter> m_writer;
    XPtr<CFakeSoulReader> m_reader;
};

TEST_F(SoulTest, ABlockHoldsTheMarkerThenEachSoulWithItsOwnerKeyBodyAndExtra)
{
    CSoulManager empty{XPtr<XObjectWriter>(m_writer.Get())};
    std::shared_ptr<CUndoBuf> block;
    empty.WriteSouls(block);
    EXPECT_EQ(Bytes(block), std::vector<uint8_t>{0x01});
    // A lone marker is a whole block with no souls, so it is accepted and makes nothing. The
    // handler may be null.
    CSoulManager::ResurrectSouls(m_project.Get(), block->GetBytes(), 1, nullptr, m_reader.Get());
    EXPECT_TRUE(m_reader->m_log.empty());

    CSoulManager manager{XPtr<XObjectWriter>(m_writer.Get())};
    const uint8_t extra[] = {7, 8, 9};
    ASSERT_TRUE(manager.AddSoul(m_boxes[0], std::make_shared<CUndoBuf>(extra, 3)));
    ASSERT_TRUE(manager.AddSoul(m_boxes[1], nullptr));
    // The block still holds the marker from the first write. The size checked below has room for
    // one marker only, so WriteSouls must replace the content and not append to it.
    manager.WriteSouls(block);
    const std::vector<uint8_t> bytes = Bytes(block);
    const std::string body0 = "-39:" + std::to_string(m_boxes[0]->GetId());
    const std::string body1 = "-39:" + std::to_string(m_boxes[1]->GetId());
    // The 40 fixed bytes of a soul are 24 for the owner, then 4 each for id, type, body length and
    // extra length. With two five-byte bodies the block takes 1 + 48 + 45 = 94 bytes.
    ASSERT_EQ(bytes.size(), 1 + (40 + body0.size() + 3) + (40 + body1.size()));
    EXPECT_EQ(ReadUnid(bytes.data() + 1), MakeUnid(m_boxes[0]->GetOwner()));
    // The first soul starts at 1, after the marker, and its 24-byte owner ends at 25. Id, type and
    // body length follow at 25, 29 and 33, and the body starts at 37.
    EXPECT_EQ(WordAt(bytes, 25), m_boxes[0]->GetId());
    EXPECT_EQ(WordAt(bytes, 29), kTypePosition);
    EXPECT_EQ(WordAt(bytes, 33), static_cast<int32_t>(body0.size()));
    EXPECT_EQ(std::string(bytes.begin() + 37, bytes.begin() + 37 + body0.size()), body0);
    EXPECT_EQ(WordAt(bytes, 37 + body0.size()), 3);
    // The second soul's empty extra is stored as a length of 0 and read back empty.
    EXPECT_EQ(WordAt(bytes, bytes.size() - 4), 0);
    std::vector<CSoulManager::SSoul> souls;
    ASSERT_TRUE(CSoulManager::ParseSouls(bytes.data(), static_cast<int32_t>(bytes.size()), souls));
    ASSERT_EQ(souls.size(), 2u);
    EXPECT_EQ(Bytes(souls[0].extra), (std::vector<uint8_t>{7, 8, 9}));
    // A length of 0 comes back as a null pointer, not as an empty buffer.
    EXPECT_FALSE(souls[1].extra);
    EXPECT_EQ(KeyId(souls[1].key), m_boxes[1]->GetId());

    // An object that does not serialise leaves no soul.
    m_writer->m_refused = {m_boxes[2]->GetId()};
    EXPECT_FALSE(manager.AddSoul(m_boxes[2], nullptr));
    EXPECT_FALSE(manager.AddSoul(nullptr, nullptr));
    EXPECT_EQ(manager.Souls().size(), 2u);
}

// The souls come back in block order under their owner; only while their key is free, and
// only from a block that is whole.
TEST_F(SoulTest, SoulsReturnInBlockOrderAndOnlyFromAWholeBlock)
{
    CPosition* root = m_boxes[0]->GetOwnerPosition();
    ASSERT_NE(root, nullptr);
    // The boxes go in against their order in m_boxes, so the logs can tell block order from chart
    // order.
    std::vector<uint8_t> block = BlockOf({m_boxes[1], m_boxes[0]});
    const int32_t first = m_boxes[1]->GetId();
    const int32_t second = m_boxes[0]->GetId();
    // The boxes still stand: nothing is read over them.
    CLoggingHandler handler;
    CSoulManager::ResurrectSouls(m_project.Get(), block.data(), static_cast<int32_t>(block.size()),
                                 &handler, m_reader.Get());
    EXPECT_TRUE(m_reader->m_log.empty());

    // Removing the boxes frees their keys, which is what lets the same block work this time.
    Edit([&] {
        m_project->RemoveObject(m_boxes[1]);
        m_project->RemoveObject(m_boxes[0]);
    });
    CSoulManager::ResurrectSouls(m_project.Get(), block.data(), static_cast<int32_t>(block.size()),
                                 &handler, m_reader.Get());
    const std::string owner = std::to_string(root->GetId());
    // Each object is made under its owner with its key and filled from its own body.
    const std::string firstText = std::to_string(first);
    const std::string secondText = std::to_string(second);
    EXPECT_EQ(m_reader->m_log,
              (std::vector<std::string>{owner + "/" + firstText + "<-39:" + firstText,
                                        owner + "/" + secondText + "<-39:" + secondText}));
    // Each soul is finished before the next one starts: pre and post alternate instead of all the
    // pre calls coming first.
    EXPECT_EQ(handler.m_log, (std::vector<std::string>{
                                 "pre " + std::to_string(first) + " extra 0",
                                 "post " + std::to_string(first),
                                 "pre " + std::to_string(second) + " extra 0",
                                 "post " + std::to_string(second),
                             }));

    // Another marker, a truncated soul or a length past the end: nothing at all is read.
    std::vector<std::vector<uint8_t>> damaged;
    damaged.push_back(block);
    damaged.back()[0] = 0x02;
    // One byte less leaves three of the four bytes of the last extra length.
    damaged.emplace_back(block.begin(), block.end() - 1);
    damaged.push_back(block);
    // Offset 33 is the low byte of that length, so the body now claims at least 255 bytes, more
    // than the block holds.
    damaged.back()[33] = 0xFF;  // the first body's length
    damaged.push_back(block);
    // A byte left over after the last soul counts as damage too: the souls must end exactly where
    // the block ends.
    damaged.back().push_back(0);
    for (const std::vector<uint8_t>& bytes : damaged) {
        m_reader->m_log.clear();
        CSoulManager::ResurrectSouls(m_project.Get(), bytes.data(),
                                     static_cast<int32_t>(bytes.size()), nullptr, m_reader.Get());
        EXPECT_TRUE(m_reader->m_log.empty());
        std::vector<CSoulManager::SSoul> souls;
        // The parser has to refuse the same bytes by itself, with no project or reader involved.
        EXPECT_FALSE(
            CSoulManager::ParseSouls(bytes.data(), static_cast<int32_t>(bytes.size()), souls));
    }
}

TEST_F(SoulTest, ReservedSoulIdsAreNeverGivenToNewBoxes)
{
    CPosition* root = m_boxes[0]->GetOwnerPosition();
    // Souls of ids far above anything the project has handed out.
    std::vector<uint8_t> block{0x01};
    const SUnid owner = MakeUnid(root);
    // The higher id comes first, so reserving by the last soul alone would stop at 40 and fail the
    // check at the end.
    for (int32_t id : {900, 40}) {
        // After the owner come id, type, body length and extra length, 16 bytes, and one byte of
        // body. The vector starts zeroed, so bytes not written below, such as the extra length,
        // are 0.
        std::vector<uint8_t> soul(kUnidSize + 16 + 1);
        WriteUnid(owner, soul.data());
        // Two bytes are enough for these ids: 900 is 0x0384 and is stored as 84 03 00 00.
        soul[kUnidSize] = static_cast<uint8_t>(id);
        soul[kUnidSize + 1] = static_cast<uint8_t>(id >> 8);
        const auto type = static_cast<uint32_t>(kTypePosition);
        // The type code is negative, so all four bytes have to be written; the upper ones are not
        // 0.
        for (int i = 0; i < 4; ++i) {
            soul[kUnidSize + 4 + i] = static_cast<uint8_t>(type >> (8 * i));
        }
        soul[kUnidSize + 8] = 1;  // a one-byte body
        soul[kUnidSize + 12] = 'x';
        block.insert(block.end(), soul.begin(), soul.end());
    }
    std::vector<uint8_t> damaged = block;
    // The cut falls in the second soul, yet the first one, whole and with id 900, must not be
    // reserved either.
    damaged.pop_back();
    CSoulManager::ReserveSoulIds(m_project.Get(), damaged.data(),
                                 static_cast<int32_t>(damaged.size()));
    EXPECT_LT(m_project->PeekNextId(kTypePosition), 900);
    CSoulManager::ReserveSoulIds(m_project.Get(), block.data(), static_cast<int32_t>(block.size()));
    XPtr<XChHierarchy> hierarchy;
    ASSERT_TRUE(root->GetHierarchy(&hierarchy));
    XPtr<XChPosition> made;
    Edit([&] {
        // kNextFreeId leaves the choice of the id to the project, which is where the reservation
        // has to show.
        hierarchy->InsertSubordinate(&made, static_cast<detail::CPositionChAdaptor*>(root),
                                     kNextFreeId);
    });
    ASSERT_TRUE(made);
    EXPECT_GT(dynamic_cast<CPosition*>(made.Get())->GetId(), 900);
}

}  // namespace
}  // namespace qvtest

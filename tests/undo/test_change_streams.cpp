/*
 * Checks the change streams and the pool that lends them out. The tests build their own manager,
 * take streams from it into an XPtr and hand them back by resetting that pointer, which leaves the
 * stream in the pool, empty but with its buffer. A sweep goes by how often acquisitions have
 * passed a free stream by, so the number and order of acquisitions matter in the sweep tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "undo/CQvStreamManager.h"

using namespace nmStream;
using ywx::XPtr;

namespace {

CQvStream* AsStream(const XPtr<IQvStream>& stream)
{
    return dynamic_cast<CQvStream*>(stream.Get());
}

TEST(ChangeStreamTest, CapacityDoublesFromOneAsBytesArrive)
{
    CQvStreamManager manager;
    XPtr<IQvStream> stream;
    ASSERT_TRUE(manager.AcquireStream(&stream));
    EXPECT_EQ(AsStream(stream)->GetCapacity(), 1u);
    // Capacity doubles until the total fits: 4 bytes take it through 1, 2 and 4, the fifth byte
    // gives 8, a total of 8 still fits, and the ninth byte gives 16. An empty write succeeds and
    // grows nothing.
    const struct {
        size_t length;
        size_t capacity;
        uint32_t size;
    } steps[] = {{0, 1, 0}, {4, 4, 4}, {1, 8, 5}, {3, 8, 8}, {1, 16, 9}};
    const char bytes[] = "abcd";
    for (const auto& step : steps) {
        size_t written = 99;
        EXPECT_EQ(stream->Write(bytes, step.length, &written), kStreamOk);
        EXPECT_EQ(written, step.length);
        EXPECT_EQ(AsStream(stream)->GetCapacity(), step.capacity) << "after " << step.length;
        EXPECT_EQ(stream->GetSize(), step.size);
    }
}

TEST(ChangeStreamTest, AWriteBeyondTheLargestStreamFailsAndChangesNothing)
{
    CQvStreamManager manager;
    XPtr<IQvStream> stream;
    ASSERT_TRUE(manager.AcquireStream(&stream));
    const char bytes[] = "xyz";
    ASSERT_EQ(stream->Write(bytes, 3, nullptr), kStreamOk);
    size_t written = 7;
    // With 3 bytes held, this asks for a total of kMaxSize + 1. The SIZE_MAX write below would
    // wrap a plain sum to 2, so a check on that sum alone would let it through. A failed write
    // leaves the caller's count at 7.
    EXPECT_EQ(stream->Write(bytes, CQvStream::kMaxSize - 2, &written), kStreamFailed);
    EXPECT_EQ(stream->Write(bytes, SIZE_MAX, &written), kStreamFailed);
    EXPECT_EQ(written, 7u);
    EXPECT_EQ(stream->GetSize(), 3u);
    EXPECT_EQ(AsStream(stream)->GetCapacity(), 4u);
}

TEST(ChangeStreamTest, ReadsTakeBytesFromTheFrontInOrder)
{
    CQvStreamManager manager;
    XPtr<IQvStream> stream;
    ASSERT_TRUE(manager.AcquireStream(&stream));
    ASSERT_EQ(stream->Write("abcdef", 6, nullptr), kStreamOk);
    char out[8] = {};
    size_t read = 0;
    EXPECT_EQ(stream->Read(out, 2, &read), kStreamOk);
    EXPECT_EQ(std::string(out, read), "ab");
    EXPECT_EQ(stream->GetSize(), 4u);
    ASSERT_EQ(stream->Write("g", 1, nullptr), kStreamOk);
    // Asking for 8 bytes with 5 left is a short read, not a failure; the count tells how much of
    // the buffer is valid.
    EXPECT_EQ(stream->Read(out, sizeof out, &read), kStreamOk);
    EXPECT_EQ(std::string(out, read), "cdefg");
    EXPECT_EQ(stream->GetSize(), 0u);
    EXPECT_EQ(stream->Read(out, sizeof out, &read), kStreamOk);
    EXPECT_EQ(read, 0u);
}

TEST(ChangeStreamTest, AReleasedStreamGoesBackEmptyWithItsBuffer)
{
    CQvStreamManager manager;
    XPtr<IQvStream> stream;
    ASSERT_TRUE(manager.AcquireStream(&stream));
    ASSERT_EQ(stream->Write("0123456789", 10, nullptr), kStreamOk);
    // The raw pointer is used after the last counted reference is gone, which works because the
    // pool still owns the stream.
    IQvStream* first = stream.Get();
    EXPECT_EQ(stream->AddRef(), 2);
    EXPECT_EQ(stream->Release(), 1);
    stream.ResetObjectPtr();
    EXPECT_EQ(first->GetSize(), 0u);
    EXPECT_EQ(first->Release(), 0);  // nothing counted any more
    ASSERT_TRUE(manager.AcquireStream(&stream));
    EXPECT_EQ(stream.Get(), first);
    EXPECT_EQ(AsStream(stream)->GetCapacity(), 16u);
    EXPECT_EQ(manager.GetPoolSize(), 1u);
    EXPECT_FALSE(manager.AcquireStream(nullptr));
}

// Two streams are made and given back; then every acquisition takes the first and passes the
// second by.
TEST(ChangeStreamTest, AFreeStreamPassedByMoreThanTenTimesIsSwept)
{
    for (int passes : {10, 11}) {
        CQvStreamManager manager;
        XPtr<IQvStream> taken;
        XPtr<IQvStream> idle;
        ASSERT_TRUE(manager.AcquireStream(&taken));
        ASSERT_TRUE(manager.AcquireStream(&idle));
        const IQvStream* idleStream = idle.Get();
        taken.ResetObjectPtr();
        idle.ResetObjectPtr();
        for (int i = 0; i < passes; ++i) {
            // Both streams are free here and the first one is taken again, so each round adds one
            // pass to the idle stream. Ten passes are tolerated, the eleventh is too many.
            ASSERT_TRUE(manager.AcquireStream(&taken));
            taken.ResetObjectPtr();
        }
        manager.SweepStreams(false);
        EXPECT_EQ(manager.HoldsStream(idleStream), passes == 10) << passes << " passes";
        EXPECT_EQ(manager.GetPoolSize(), passes == 10 ? 2u : 1u);
    }
}

TEST(ChangeStreamTest, ThePoolSweepsItselfEveryEleventhAcquisition)
{
    CQvStreamManager manager;
    XPtr<IQvStream> taken;
    XPtr<IQvStream> idle;
    ASSERT_TRUE(manager.AcquireStream(&taken));
    ASSERT_TRUE(manager.AcquireStream(&idle));
    taken.ResetObjectPtr();
    idle.ResetObjectPtr();
    // The twelfth acquisition sweeps with the idle stream passed by 10 times: it stays. The
    // next sweep, eleven acquisitions later, frees it.
    for (int acquisition = 3; acquisition <= 23; ++acquisition) {
        ASSERT_TRUE(manager.AcquireStream(&taken));
        taken.ResetObjectPtr();
        EXPECT_EQ(manager.GetPoolSize(), acquisition < 23 ? 2u : 1u) << acquisition;
    }
}

}  // namespace

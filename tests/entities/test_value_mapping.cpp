/*
 * Checks that a score, which is a value kind with a list of old and new value pairs and a list of
 * removed pairs, survives being packed into bytes and read back, with and without its history.
 * Other tests pin down how pairs are added, changed and removed, and which buffers the reader
 * rejects. Reading happens in the constructor, so IsDamaged() is the way to learn whether it
 * worked.
 */
#include <gtest/gtest.h>

#include <vector>

#include "entities/ValueMapping.h"

namespace qvtest {
namespace {

using namespace ywx;
using nsField::Score;
using nsField::ScoreItem;

XVariant Text(const char* text)
{
    return XVariant::InitString(QString::fromUtf8(text));
}

std::vector<uint8_t> Pack(const Score& score, bool withHistory)
{
    // Write with a null buffer only measures. Both calls need the same withHistory, since it
    // changes the size.
    std::vector<uint8_t> bytes(static_cast<size_t>(score.Write(nullptr, withHistory)));
    EXPECT_EQ(score.Write(bytes.data(), withHistory), static_cast<int>(bytes.size()));
    return bytes;
}

TEST(ValueMapping, MeasuresAndRoundTripsWithHistory)
{
    Score score(kVarText);
    score.AddItem(0);
    *score.GetItem(0) = ScoreItem(Text("A"));
    // Replacing the value turns A into the pair's old value. Of the 28 bytes, 13 are the frame: 4
    // for the version, 1 for the kind, 4 for the pair count and 4 for the removed count. The other
    // 15 hold this pair.
    score.GetItem(0)->SetNewValue(Text("B"));
    EXPECT_EQ(score.Write(nullptr, true), 28);

    score.AddItem(1)->SetNewValue(Text("C"));
    // A removed pair is not dropped but moves to Removed(), and with history it is written as
    // well.
    score.RemoveItem(1);
    const std::vector<uint8_t> bytes = Pack(score, true);
    Score back(bytes.data(), bytes.size());
    ASSERT_FALSE(back.IsDamaged());
    EXPECT_EQ(back.GetKind(), kVarText);
    ASSERT_EQ(back.GetCount(), 1);
    XVariant old;
    ASSERT_TRUE(back.GetItem(0)->GetOldValue(old));
    EXPECT_EQ(old.Text(), QStringLiteral("A"));
    EXPECT_EQ(back.GetItem(0)->NewValue().Text(), QStringLiteral("B"));
    ASSERT_EQ(back.Removed().size(), 1u);
    EXPECT_EQ(back.Removed()[0]->NewValue().Text(), QStringLiteral("C"));
}

TEST(ValueMapping, WithoutHistoryWritesNewValuesAndNoRemovedPairs)
{
    Score score(kVarNumber);
    score.AddItem(0)->SetNewValue(XVariant::InitTypedDouble(2.0, kVarNumber));
    score.AddItem(1);
    score.RemoveItem(1);
    const std::vector<uint8_t> bytes = Pack(score, false);
    // Version, kind, pair count, then the pair: one byte saying there is no old value, and 9 for a
    // tag and an 8-byte double. The last 4 are a removed count of zero, 23 bytes in all.
    EXPECT_EQ(bytes.size(), 4u + 1 + 4 + (1 + 9) + 4);
    Score back(bytes.data(), bytes.size());
    EXPECT_EQ(back.GetCount(), 1);
    EXPECT_TRUE(back.Removed().empty());
    XVariant old;
    EXPECT_FALSE(back.GetItem(0)->GetOldValue(old));
}

TEST(ValueMapping, AddItemClampsItsPlace)
{
    Score score(kVarInt);
    // A negative place becomes 0. The new pair starts with a zero value of the score's own kind.
    auto first = score.AddItem(-5);
    EXPECT_EQ(score.GetItem(0), first);
    EXPECT_EQ(first->NewValue().Kind(), kVarInt);
    EXPECT_EQ(first->NewValue().GetInt(), 0);
    score.AddItem(1);
    // With two pairs present, 99 is cut back to the end, which is index 2.
    auto third = score.AddItem(99);
    EXPECT_EQ(score.GetItem(2), third);
    auto front = score.AddItem(0);
    EXPECT_EQ(score.GetItem(0), front);
    // The index equals the count, one past the last pair, so nothing is removed and all four stay.
    score.RemoveItem(score.GetCount());
    EXPECT_EQ(score.GetCount(), 4);
    score.RemoveItem(0);
    EXPECT_EQ(score.Removed().back(), front);
    EXPECT_EQ(score.GetItem(7), nullptr);
}

TEST(ValueMapping, SetNewValueKeepsTheFirstOldValue)
{
    ScoreItem item(Text("A"));
    XVariant old;
    EXPECT_FALSE(item.GetOldValue(old));
    item.SetNewValue(Text("B"));
    // The second change replaces B but keeps A as the old value, so a pair spans from the first
    // value to the latest.
    item.SetNewValue(Text("C"));
    ASSERT_TRUE(item.GetOldValue(old));
    EXPECT_EQ(old.Text(), QStringLiteral("A"));
    EXPECT_EQ(item.NewValue().Text(), QStringLiteral("C"));
}

TEST(ValueMapping, ConverterWithoutDefinitionOnlyResetsTheKind)
{
    nsField::CTypeFieldDefConverter converter(nullptr);
    Score score(kVarText);
    score.AddItem(0)->SetNewValue(Text("x"));
    // With no definition to convert to, the score loses its kind while the stored text stays as it
    // was.
    score.ApplyConverter(&converter);
    EXPECT_EQ(score.GetKind(), kVarEmpty);
    EXPECT_EQ(score.GetItem(0)->NewValue().Text(), QStringLiteral("x"));
}

TEST(ValueMapping, NegativeTextCountIsEmptyAndReadingGoesOn)
{
    // version, kind 3, one pair without history: text tag, count -1; then removed count 0.
    const std::vector<uint8_t> bytes = {0, 1, 0, 0, 3, 1, 0, 0, 0, 0, 3,
                                        0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    // The count of -1 is taken as no characters, so the last four bytes are still read as the
    // removed count and the buffer ends exactly there.
    Score score(bytes.data(), bytes.size());
    ASSERT_FALSE(score.IsDamaged());
    ASSERT_EQ(score.GetCount(), 1);
    EXPECT_EQ(score.GetItem(0)->NewValue().Kind(), kVarText);
    EXPECT_TRUE(score.GetItem(0)->NewValue().Text().isEmpty());
}

TEST(ValueMapping, TruncatedOrOverCountedBuffersAreDamaged)
{
    Score score(kVarText);
    *score.AddItem(0) = ScoreItem(Text("Alpha"));
    score.GetItem(0)->SetNewValue(Text("Beta"));
    const std::vector<uint8_t> bytes = Pack(score, true);
    // Every shorter length must fail, even 0 bytes at a valid address. A null buffer of size 0,
    // checked at the end, is an empty score and not a damaged one.
    for (size_t size = 0; size < bytes.size(); ++size) {
        Score cut(bytes.data(), size);
        EXPECT_TRUE(cut.IsDamaged()) << size;
        EXPECT_EQ(cut.GetCount(), 0);
    }
    // Bytes 5 to 8 follow the 4-byte version and the 1-byte kind. Low byte first they become
    // 0x7FFFFFFF, still positive, so a test for negative counts alone would let it through.
    std::vector<uint8_t> huge = bytes;
    huge[5] = 0xFF;  // pair count far beyond the buffer
    huge[6] = 0xFF;
    huge[7] = 0xFF;
    huge[8] = 0x7F;
    EXPECT_TRUE(Score(huge.data(), huge.size()).IsDamaged());
    EXPECT_FALSE(Score(nullptr, 0).IsDamaged());
}

}  // namespace
}  // namespace qvtest

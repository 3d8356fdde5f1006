/*
 * Checks the element count that CArchive writes before a list: a 16-bit word, or 0xFFFF followed
 * by a 32-bit word, low byte first. ReadCount is told the size of an element and fails when the
 * bytes left cannot hold that many.
 */
#include <gtest/gtest.h>

#include <QByteArray>

#include "util/Archive.h"

using ywx::CArchive;

TEST(ArchiveCount, ShortAndLongFormsRoundTrip)
{
    struct SCase {
        uint32_t count;
        QByteArray bytes;
    };
    const SCase cases[] = {
        {0, QByteArray::fromHex("0000")},
        {0xFFFE, QByteArray::fromHex("feff")},
        // 0xFFFF itself marks the long form.
        {0xFFFF, QByteArray::fromHex("ffffffff0000")},
        {70000, QByteArray::fromHex("ffff70110100")},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.count);
        CArchive out;
        out.WriteCount(c.count);
        EXPECT_EQ(out.Bytes(), c.bytes);
        CArchive in(out.Bytes());
        // With an element size of 0 the count is not held against the bytes left, of which there
        // are none here.
        EXPECT_EQ(in.ReadCount(0), c.count);
        EXPECT_FALSE(in.Failed());
    }
}

TEST(ArchiveCount, ACountLargerThanTheBytesLeftIsRefused)
{
    CArchive out;
    out.WriteCount(3);
    for (uint32_t v : {1u, 2u, 3u}) {
        out.WriteUInt32(v);
    }
    const QByteArray whole = out.Bytes();
    CArchive fits(whole);
    EXPECT_EQ(fits.ReadCount(4), 3u);
    EXPECT_FALSE(fits.Failed());

    // One element short, and a long count that claims four billion elements.
    CArchive shortOne(QByteArrayView(whole).first(whole.size() - 1));
    // Three elements need 12 bytes and 11 are left, so the count reads as 0 and the archive is
    // marked failed.
    EXPECT_EQ(shortOne.ReadCount(4), 0u);
    EXPECT_TRUE(shortOne.Failed());
    const QByteArray huge = QByteArray::fromHex("ffffffffffff01020304");
    CArchive hostile(huge);
    EXPECT_EQ(hostile.ReadCount(4), 0u);
    EXPECT_TRUE(hostile.Failed());
    // A truncated long count fails too.
    const QByteArray truncated = QByteArray::fromHex("ffff01");
    CArchive cut(truncated);
    EXPECT_EQ(cut.ReadCount(1), 0u);
    EXPECT_TRUE(cut.Failed());
}

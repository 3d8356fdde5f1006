/*
 * Checks the stored form of chart hyperlinks and the helpers around it. Links are written to a
 * byte block and rebuilt through the factory, which gives back an inner or an outside link
 * according to the record, or null when the block is damaged. The other tests cover how the prefix
 * of an inner target becomes a kind, when two areas meet, and which link strings the factory adds
 * to a drawing context. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <cstring>
#include <limits>

#include "scene/CXHLink.h"
#include "scene/CXHLinkUtils.h"
#include "scene/CXInnerLink.h"
#include "scene/ChartDrawContext.h"

namespace {

using ywx::CDRect;
using ywx::CXHLink;
using ywx::CXInnerLink;
using ywx::IXHLink;

double HlinkRecordDouble(const QByteArray& bytes, qsizetype at)
{
    // Copied bytewise because the offset need not be aligned for a double. The caller must make
    // sure that eight bytes follow it.
    double value = 0;
    std::memcpy(&value, bytes.constData() + at, sizeof value);
    return value;
}

TEST(HyperlinkRecord, BytesAndRoundTripKeepEveryBit)
{
    // 0.1 and 1/3 have no exact binary form, and the others are huge or the smallest positive
    // double, so a detour through float or rounded text would show.
    const CDRect rect(0.1, -1e300, std::numeric_limits<double>::denorm_min(), 1.0 / 3.0);
    const CXInnerLink link(QStringLiteral("sbi::12345"), rect);
    const QByteArray record = link.Store();
    // Stops here if the record is too short, since the reads below reach byte 40: the rectangle
    // starts at 8 and its fourth double at 8 + 3 * 8 = 32.
    ASSERT_GT(record.size(), 40);
    EXPECT_EQ(record.left(4), QByteArray("YA1\0", 4));
    EXPECT_EQ(record.mid(4, 4), QByteArray("\x01\0\0\0", 4));
    EXPECT_EQ(HlinkRecordDouble(record, 8), rect.left);
    EXPECT_EQ(HlinkRecordDouble(record, 32), rect.bottom);

    const auto factory = ywx::CreateLinkFactory();
    const std::unique_ptr<IXHLink> back = factory->CreateFromData(record);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetKind(), IXHLink::kKindInner);
    EXPECT_EQ(back->GetTarget(), QStringLiteral("sbi::12345"));
    // Compares bit patterns, as == would let 0.0 pass for -0.0.
    EXPECT_EQ(std::memcmp(&back->GetRect(), &rect, sizeof rect), 0);

    const CXHLink outside(QStringLiteral("https://example.com/ä"), rect);
    const std::unique_ptr<IXHLink> web = factory->CreateFromData(outside.Store());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->GetKind(), IXHLink::kKindOutside);
    EXPECT_EQ(web->GetTarget(), outside.GetTarget());
    // The old text proves that an outside link empties the output.
    QString out = QStringLiteral("old");
    EXPECT_EQ(web->GetTargetKind(out), IXHLink::kTargetOutside);
    EXPECT_TRUE(out.isEmpty());

    // A clone keeps its class.
    const std::unique_ptr<IXHLink> copy = back->Clone();
    EXPECT_EQ(copy->GetKind(), IXHLink::kKindInner);
    EXPECT_EQ(copy->GetTarget(), back->GetTarget());
}

TEST(HyperlinkRecord, DamagedAndForeignRecordsAreRefused)
{
    const auto factory = ywx::CreateLinkFactory();
    const QByteArray good = CXHLink(QStringLiteral("a.pdf"), CDRect(1, 2, 3, 4)).Store();

    // The right magic and kind, but no more: 8 bytes are never a link.
    EXPECT_EQ(factory->CreateFromData(good.left(8)), nullptr);
    EXPECT_EQ(factory->CreateFromData(QByteArray()), nullptr);
    QByteArray magic = good;
    // One byte of a good record changes at a time, so the refusal can only come from that byte.
    magic[0] = 'Z';
    EXPECT_EQ(factory->CreateFromData(magic), nullptr);
    QByteArray kind = good;
    kind[4] = 2;
    EXPECT_EQ(factory->CreateFromData(kind), nullptr);
    // Tries each shorter length, up to one byte less than the whole record.
    for (qsizetype cut = 9; cut < good.size(); ++cut) {
        EXPECT_EQ(factory->CreateFromData(good.left(cut)), nullptr) << cut;
    }
    // A target length far beyond the block.
    QByteArray huge = good.left(40);
    huge.append("\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 9);
    EXPECT_EQ(factory->CreateFromData(huge), nullptr);

    // Targets beyond the cap are neither written nor read.
    const QString longTarget(CXHLink::kMaxTargetLength + 1, QLatin1Char('x'));
    // An empty block is how Store reports that it wrote nothing.
    EXPECT_TRUE(CXHLink(longTarget, CDRect()).Store().isEmpty());
    const QString atCap(CXHLink::kMaxTargetLength, QLatin1Char('x'));
    const auto capped = factory->CreateFromData(CXHLink(atCap, CDRect()).Store());
    ASSERT_NE(capped, nullptr);
    EXPECT_EQ(capped->GetTarget().size(), CXHLink::kMaxTargetLength);

    // Load leaves a link as it was when the record is bad.
    CXHLink kept(QStringLiteral("kept"), CDRect(1, 1, 2, 2));
    // This is the good record with its first byte changed above.
    EXPECT_FALSE(kept.Load(magic));
    EXPECT_EQ(kept.GetTarget(), QStringLiteral("kept"));
}

TEST(HyperlinkRecord, InnerTargetKinds)
{
    // Only sub-chart targets hand on the text after the prefix: "sbi::12345" gives "12345", while
    // "tit::x" drops its x. "sbi:" lacks the second colon and matches no prefix.
    const struct {
        const char* target;
        int kind;
        const char* out;
    } cases[] = {
        {"sbi::12345", IXHLink::kTargetSubChart, "12345"},
        {"cnt::", IXHLink::kTargetContents, ""},
        {"idx::", IXHLink::kTargetIndex, ""},
        {"tit::x", IXHLink::kTargetTitle, ""},
        {"abc::9", IXHLink::kTargetNone, ""},
        {"sbi:", IXHLink::kTargetNone, ""},
        {"", IXHLink::kTargetNone, ""},
    };
    for (const auto& c : cases) {
        // Stale text shows that the output is overwritten in the cases without a match too.
        QString out = QStringLiteral("stale");
        const CXInnerLink link(QString::fromLatin1(c.target), CDRect());
        EXPECT_EQ(link.GetTargetKind(out), c.kind) << c.target;
        EXPECT_EQ(out, QString::fromLatin1(c.out)) << c.target;
    }
    // Ids above 2^32 keep all their digits.
    EXPECT_EQ(CXInnerLink::SubChartTarget(8589934593LL), QStringLiteral("sbi::8589934593"));
    QString out;
    EXPECT_EQ(CXInnerLink(CXInnerLink::SubChartTarget(8589934593LL), CDRect()).GetTargetKind(out),
              IXHLink::kTargetSubChart);
    EXPECT_EQ(out, QStringLiteral("8589934593"));
}

TEST(HyperlinkRecord, AreasMeetUnlessOneLiesWhollyBeside)
{
    const CDRect area(0, 0, 2, 2);
    EXPECT_TRUE(ywx::RectsMeet(area, CDRect(1, 1, 3, 3)));
    EXPECT_TRUE(ywx::RectsMeet(area, CDRect(2, 0, 3, 2)));  // edges touching
    EXPECT_TRUE(ywx::RectsMeet(area, CDRect(0.5, 0.5, 1, 1)));
    EXPECT_FALSE(ywx::RectsMeet(area, CDRect(2.001, 0, 3, 2)));
    // The x ranges overlap, so the y axis alone must keep these apart.
    EXPECT_FALSE(ywx::RectsMeet(area, CDRect(0, -3, 2, -0.5)));
}

TEST(HyperlinkRecord, FactoryWritesTheBookLinksIntoTheDrawing)
{
    ywx::ChartDrawContext context;
    const auto factory = ywx::CreateLinkFactory();
    // The corners come in reverse order, and the drawing must get them sorted: from (3, 4) and (1,
    // 2) to x 1, y 2, width 2 and height 2.
    factory->WriteSubChartLink(context, 4294967297LL, CDRect(3, 4, 1, 2));
    factory->WriteContentsLink(context, CDRect(0, 0, 1, 1));
    factory->WriteIndexLink(context, CDRect(0, 0, 1, 1));
    factory->WriteTitleLink(context, CDRect(0, 0, 1, 1));
    // Must hold before the regions are indexed below.
    ASSERT_EQ(context.linkRegions.size(), 4u);
    EXPECT_EQ(context.linkRegions[0].link, QStringLiteral("sbi::4294967297"));
    EXPECT_EQ(context.linkRegions[0].pageRect, QRectF(1, 2, 2, 2));
    EXPECT_EQ(context.linkRegions[1].link, QStringLiteral("cnt::"));
    EXPECT_EQ(context.linkRegions[2].link, QStringLiteral("idx::"));
    EXPECT_EQ(context.linkRegions[3].link, QStringLiteral("tit::"));
}

}  // namespace

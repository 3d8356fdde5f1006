/*
 * Covers the decoding of older file codes: number tables, colours, shadows, narrow text, design
 * codes and fill blocks. The fill tests work on one byte layout, made either by BuildFillBlock or
 * by hand with HandBlock, and read it back through Decode, ParseFillBlock or a FillEntry that
 * collects it in pieces. Damaged or incomplete fill blocks are expected to turn into plain white,
 * not into an error, which is why many checks compare with 0xFFFFFF.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <cstdint>
#include <vector>

#include "storage/qvx/FillBlock.h"
#include "storage/qvx/OlderCodes.h"
#include "styles/CShadowStyle.h"

namespace {

using OlderBytes = std::vector<uint8_t>;
using BV = ywx::CBackgroundValue;

uint32_t WordAt(const QByteArray& block, int at)
{
    const auto* p = reinterpret_cast<const uint8_t*>(block.constData()) + at;
    // Words are stored low byte first. Each byte is widened to unsigned before shifting, because a
    // byte of 0x80 or more shifted by 24 would not fit a signed int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void AppendWord(OlderBytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// A block laid out by hand: nine words, two counted texts, two words, then the items.
OlderBytes HandBlock(std::vector<uint32_t> words, OlderBytes textureName = {},
                     OlderBytes tail = {0, 0, 0, 0, 0, 0, 0, 0})
{
    OlderBytes out;
    for (uint32_t w : words) {
        AppendWord(out, w);
    }
    out.push_back(static_cast<uint8_t>(textureName.size()));
    out.insert(out.end(), textureName.begin(), textureName.end());
    out.push_back(0);
    AppendWord(out, 1);
    AppendWord(out, 0xFFFFFF);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

TEST(QvxOlderCodes, TablesGiveTheirCodesAndDefaults)
{
    struct SCase {
        const char* what;
        int got;
        int expected;
    };
    // Unknown codes don't share one default: an arrangement falls back to 0, a branch code to 21,
    // a border to 1. The order isn't always kept either: patterns 3 and 4 become 0x12002 and
    // 0x12001. Adding a table entry must leave these fallbacks as they are.
    const std::vector<SCase> cases = {
        {"arrangement 0/0", QVX::ArrangementFromFile(0, 0), 0},
        {"arrangement 0/1", QVX::ArrangementFromFile(0, 1), 2},
        {"arrangement 1/2", QVX::ArrangementFromFile(1, 2), 4},
        {"arrangement 1/7", QVX::ArrangementFromFile(1, 7), 3},
        {"arrangement 22", QVX::ArrangementFromFile(22, 0), 13},
        {"arrangement unknown", QVX::ArrangementFromFile(23, 0), 0},
        {"branch code 29", QVX::BranchCodeFromFile(29), 53},
        {"branch code unknown", QVX::BranchCodeFromFile(1), 21},
        {"branch kind 1", QVX::BranchKindFromFile(1), 3},
        {"branch kind 23", QVX::BranchKindFromFile(23), 21},
        {"branch kind 33", QVX::BranchKindFromFile(33), 245},
        {"branch kind 34", QVX::BranchKindFromFile(34), 20},
        {"branch kind 0", QVX::BranchKindFromFile(0), 0},
        {"shadow 9", QVX::ShadowTypeFromFile(9), 9},
        {"shadow 10", QVX::ShadowTypeFromFile(10), 0},
        {"frame 0", QVX::FrameKindFromFile(0), 1},
        {"frame 2", QVX::FrameKindFromFile(2), 3},
        {"border 0", QVX::BorderKindFromFile(0), 0},
        {"border 51", QVX::BorderKindFromFile(51), 9},
        {"border unknown", QVX::BorderKindFromFile(2), 1},
        {"pattern 2", static_cast<int>(QVX::PatternFromFile(2)), 0x12000},
        {"pattern 3", static_cast<int>(QVX::PatternFromFile(3)), 0x12002},
        {"pattern 4", static_cast<int>(QVX::PatternFromFile(4)), 0x12001},
        {"pattern 0", static_cast<int>(QVX::PatternFromFile(0)), 5},
        {"line end 0", QVX::LineEndFlagFromFile(0), 1},
        {"line end 7", QVX::LineEndFlagFromFile(7), 0},
        {"name 7", QVX::NameFormatFromFile(7), 0},
        {"name 28", QVX::NameFormatFromFile(28), 28},
        {"title 5", QVX::TitleKindFromIndex(5), 6},
        {"title 6", QVX::TitleKindFromIndex(6), 0},
        {"aux end 6", QVX::AuxEndFromFile(6), 0},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(c.got, c.expected) << c.what;
    }
}

TEST(QvxOlderCodes, ColourShadowAndNarrowText)
{
    const uint8_t colour[] = {0x11, 0x22, 0x33};
    // The file stores red, blue, green, while the result has red in the low byte, then green, then
    // blue.
    EXPECT_EQ(QVX::ColourFromFile(colour), 0x223311U);  // red 0x11, green 0x33, blue 0x22

    struct SShadow {
        double x, y;
        int direction;
    };
    for (const SShadow& c : std::vector<SShadow>{{1, 2, 0}, {-1, 2, 1}, {-1, -2, 2}, {1, -2, 3}}) {
        ywx::CShadowStyle shadow(0);
        shadow.offsetX = c.x;
        shadow.offsetY = c.y;
        // The signs of the two offsets choose the direction, counted 0 to 3, and the offsets are
        // then made positive. For example (-1, -2) becomes direction 2 with offsets 1 and 2, so
        // the sign is not kept twice.
        QVX::ShadowDirectionFromOffsets(shadow);
        EXPECT_EQ(shadow.direction, c.direction) << c.x << "," << c.y;
        EXPECT_EQ(shadow.offsetX, 1.0);
        EXPECT_EQ(shadow.offsetY, 2.0);
        EXPECT_TRUE(shadow.mask & ywx::CShadowStyle::kMaskDirection);
    }

    const OlderBytes text = {'A', '\r', '\n', 'B', '\r', 'C', '\n', 'D', 0, 'E'};
    // With a replacement given, a CR LF pair becomes one space and a lone CR or LF one each; the
    // zero byte ends the text before 'E'. Without a replacement, as in the next check, line breaks
    // stay.
    EXPECT_EQ(QVX::ReadNarrowText(text.data(), text.size(), ' '), QByteArray("A B C D"));
    EXPECT_EQ(QVX::ReadNarrowText(text.data(), 4), QByteArray("A\r\nB"));
    const OlderBytes western = {0x80, 'e'};
    // Byte 0x80 is the euro sign in code page 1252. The expected literal is split in two because
    // 'e' is a hex digit and would otherwise be read as part of the \xAC escape.
    EXPECT_EQ(QVX::NarrowToWideText(QByteArray(reinterpret_cast<const char*>(western.data()), 2)),
              QString::fromUtf8("\xE2\x82\xAC"
                                "e"));
    EXPECT_EQ(QVX::CodePageOfFontCharset(0), 1252);
    EXPECT_EQ(QVX::CodePageOfFontCharset(1), 1252);
    EXPECT_EQ(QVX::CodePageOfFontCharset(204), 1251);
}

TEST(QvxOlderCodes, DesignCodesBuildRows)
{
    // The decoder asks this function which numbers are real fields, so 255 in the codes below
    // counts as no field.
    const auto onlyField3 = [](int id) { return id == 3; };
    // A trailing item without field is dropped.
    const OlderBytes trailing = {1, 3, 1, 255, 6};
    auto rows = QVX::DecodeDesignCodes(trailing.data(), trailing.size(), onlyField3);
    ASSERT_EQ(rows.size(), 1U);
    ASSERT_EQ(rows[0].items.size(), 1U);
    EXPECT_EQ(rows[0].items[0].field, 3);

    // Too few widths for the row: ignored; enough: taken, and the row says so.
    const OlderBytes fewWidths = {4, 8, 2, 10, 20, 1, 3, 1, 3, 1, 3, 6};
    rows = QVX::DecodeDesignCodes(fewWidths.data(), fewWidths.size(), onlyField3);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].flags, 0U);
    for (const QVX::SDesignItem& item : rows[0].items) {
        EXPECT_EQ(item.width, 0);
    }
    const OlderBytes widths = {4, 8, 2, 10, 20, 1, 3, 1, 3, 6};
    rows = QVX::DecodeDesignCodes(widths.data(), widths.size(), onlyField3);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].flags, uint32_t{QVX::SDesignRow::kFlagWidths});
    EXPECT_EQ(rows[0].items[1].width, 20);

    // Sections, separators, line codes and columns.
    const OlderBytes sections = {1, 3, 3, 0, 1, 3, 4,        // first section, separator 1
                                 1, 3, 2, 0, 1, 3, 3, 7, 6,  // normal row: vertical 1, line below
                                 1, 3, 1, 3, 5,              // normal row
                                 1, 3, 6, 0, 1, 3};          // second section; 0 ends the codes
    rows = QVX::DecodeDesignCodes(sections.data(), sections.size(), onlyField3);
    ASSERT_EQ(rows.size(), 4U);
    EXPECT_EQ(rows[0].flags, uint32_t{QVX::SDesignRow::kFlagFirstSection});
    EXPECT_EQ(rows[0].separator, 1);
    EXPECT_EQ(rows[0].items[1].column, 1);
    EXPECT_EQ(rows[1].flags, 0U);
    EXPECT_EQ(rows[1].items[0].vertical, 1);
    EXPECT_EQ(rows[1].items[1].horizontal, 3);
    EXPECT_EQ(rows[1].items[1].column, 1);
    EXPECT_EQ(rows[2].flags, 0U);
    EXPECT_EQ(rows[3].flags, uint32_t{QVX::SDesignRow::kFlagSecondSection});

    // Cut codes end quietly.
    for (const OlderBytes& cut : {OlderBytes{1}, OlderBytes{8, 5, 1}, OlderBytes{1, 3, 2}}) {
        rows = QVX::DecodeDesignCodes(cut.data(), cut.size(), onlyField3);
        EXPECT_LE(rows.size(), 1U);
    }
}

ywx::CBackgroundValue Decode(const OlderBytes& block, bool complete = true)
{
    ywx::CBackgroundValue out;
    // The default context offers no project, so these results depend on the bytes of the block
    // alone.
    QVX::DecodeFill(block.data(), block.size(), complete, QVX::SFillContext{}, out);
    return out;
}

ywx::CBackgroundValue Decode(const QByteArray& block)
{
    return Decode(OlderBytes(block.begin(), block.end()));
}

TEST(QvxFillBlock, PlainAndGradientRoundTrip)
{
    BV red;
    red.kind = BV::kSimpleColor;
    red.color = 0x0000FF;
    const QByteArray block = QVX::BuildFillBlock(red);
    // 36 bytes of words, two empty texts of one length byte each, two words, and two zero words
    // because there are no picture items.
    ASSERT_EQ(block.size(), 54);
    const std::vector<uint32_t> words = {0, 0, 0, 0x0000FF, 0, 0xFFFFFF, 0, 0, 0};
    for (size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(WordAt(block, static_cast<int>(4 * i)), words[i]) << i;
    }
    EXPECT_EQ(block[36], 0);
    EXPECT_EQ(block[37], 0);
    EXPECT_EQ(WordAt(block, 38), 1U);
    EXPECT_EQ(WordAt(block, 46), 0U);
    EXPECT_EQ(WordAt(block, 50), 0U);
    BV back = Decode(block);
    EXPECT_EQ(back.kind, uint32_t{BV::kSimpleColor});
    EXPECT_EQ(back.color, 0x0000FFU);
    EXPECT_EQ(back.flags, 0U);

    BV gradient;
    gradient.kind = BV::kGradient;
    gradient.gradStyle = 0x300;
    gradient.gradType = 0x8000;
    gradient.gradVar = 40;
    gradient.color = 0x00FF00;
    gradient.gradColor2 = 0xFF0000;
    const QByteArray gblock = QVX::BuildFillBlock(gradient);
    // The kind is the second word, 1 for a gradient. The two gradient colours have words of their
    // own at 16 and 20, apart from the plain colour at 12.
    EXPECT_EQ(WordAt(gblock, 4), 1U);
    EXPECT_EQ(WordAt(gblock, 16), 0x00FF00U);
    EXPECT_EQ(WordAt(gblock, 20), 0xFF0000U);
    EXPECT_EQ(WordAt(gblock, 24), 1U);
    EXPECT_EQ(WordAt(gblock, 28), 3U);
    EXPECT_EQ(WordAt(gblock, 32), 40U);
    back = Decode(gblock);
    EXPECT_EQ(back.kind, uint32_t{BV::kGradient});
    EXPECT_EQ(back.gradStyle, 0x300);
    EXPECT_EQ(back.gradType, 0x8000);
    EXPECT_EQ(back.gradVar, 40);
    EXPECT_EQ(back.color, 0x00FF00U);
    EXPECT_EQ(back.gradColor2, 0xFF0000U);

    // A second colour with a high byte reads as the first colour's inverse.
    back = Decode(HandBlock({0, 1, 1, 0xFFFFFF, 0x00FF00, 0x01000000, 0, 0, 0}));
    // The first colour is 0x00FF00, so flipping its 24 colour bits gives 0xFF00FF; the low bits of
    // the stored second colour, all 0 here, are not used.
    EXPECT_EQ(back.gradColor2, 0xFF00FFU);
    EXPECT_EQ(back.flags, uint32_t{BV::kFlagBoxAligned});
}

TEST(QvxFillBlock, BadBlocksReadAsPlainWhite)
{
    BV red;
    red.kind = BV::kSimpleColor;
    red.color = 0x0000FF;
    const QByteArray full = QVX::BuildFillBlock(red);
    struct SCase {
        const char* what;
        OlderBytes block;
        bool complete;
    };
    OlderBytes badBitmap = HandBlock({0, 3, 0, 0xFFFFFF, 0, 0xFFFFFF, 0, 0, 0}, {},
                                     {1, 0, 0, 0, 0, 0, 0, 0, 44, 0, 0, 0});
    badBitmap.resize(badBitmap.size() + 44, 0);  // a header that says it is 0 bytes long
    // Blocks that carry red (0xFF) can turn white only through the fallback, since a decoder that
    // ignored the defect would return red. The second case is a valid block whose bytes are all
    // there; the complete flag alone makes it bad.
    const std::vector<SCase> cases = {
        {"one byte short", OlderBytes(full.begin(), full.end() - 1), true},
        {"not collected whole", OlderBytes(full.begin(), full.end()), false},
        {"first word not 0", HandBlock({1, 0, 0, 0xFF, 0, 0xFFFFFF, 0, 0, 0}), true},
        {"kind above 3", HandBlock({0, 4, 0, 0xFF, 0, 0xFFFFFF, 0, 0, 0}), true},
        {"item of kind 2",
         HandBlock({0, 3, 0, 0xFFFFFF, 0, 0xFFFFFF, 0, 0, 0}, {}, {1, 0, 0, 0, 2, 0, 0, 0}), true},
        {"item passing the end",
         HandBlock({0, 3, 0, 0xFFFFFF, 0, 0xFFFFFF, 0, 0, 0}, {},
                   {1, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}),
         true},
        {"bitmap with a bad header", badBitmap, true},
        {"long text length 0xFFFE",
         [] {
             OlderBytes b = HandBlock({0, 0, 0, 0xFF, 0, 0xFFFFFF, 0, 0, 0});
             // A length byte of 255 announces a two-byte length behind it, here 0xFFFE, far more
             // than the block holds.
             b[36] = 255;
             b.insert(b.begin() + 37, {0xFE, 0xFF});
             return b;
         }(),
         true},
    };
    for (const SCase& c : cases) {
        const BV back = Decode(c.block, c.complete);
        EXPECT_EQ(back.kind, uint32_t{BV::kSimpleColor}) << c.what;
        EXPECT_EQ(back.color, 0xFFFFFFU) << c.what;
        EXPECT_EQ(back.flags, 0U) << c.what;
    }
    // Plain kinds: none, a colour, a colour with a high byte.
    EXPECT_EQ(Decode(HandBlock({0, 0, 0, 0xFF000000, 0, 0xFFFFFF, 0, 0, 0})).kind,
              uint32_t{BV::kNone});
    // A high byte of 0xFF means no fill, as above, but 0x02 gives white, not the black that the
    // lower 24 bits would spell.
    EXPECT_EQ(Decode(HandBlock({0, 0, 0, 0x02000000, 0, 0xFFFFFF, 0, 0, 0})).color, 0xFFFFFFU);
}

TEST(QvxFillBlock, PicturesWithoutAProjectOrBytesFallBackToTheirColour)
{
    // A texture whose picture cannot be saved is written without bytes and reads back plain.
    BV texture;
    texture.kind = BV::kTexture;
    texture.color = 0x123456;
    const QByteArray block = QVX::BuildFillBlock(texture, nullptr);
    EXPECT_EQ(WordAt(block, 4), 2U);
    // The word at 42 holds the colour to use when the picture has no bytes, which is what decoding
    // returns below.
    EXPECT_EQ(WordAt(block, 42), 0x123456U);
    BV back = Decode(block);
    EXPECT_EQ(back.kind, uint32_t{BV::kSimpleColor});
    EXPECT_EQ(back.color, 0x123456U);

    // A picture free to change its proportions stores 0 at 38.
    BV picture;
    picture.kind = BV::kPicture;
    picture.placement = BV::kPlacementKeepAspect;
    EXPECT_EQ(WordAt(QVX::BuildFillBlock(picture, nullptr), 38), 0U);

    // Parsing a stored bitmap puts a file header in front.
    OlderBytes dib(40, 0);
    dib[0] = 40;
    dib[4] = 1;   // width
    dib[8] = 1;   // height
    dib[12] = 1;  // planes
    // 24 bits per pixel: one pixel takes 3 bytes, and bitmap rows are padded to a multiple of 4,
    // hence 40 + 4 = 44 bytes.
    dib[14] = 24;
    dib.resize(44, 0);  // one row of 4 bytes
    // One item, kind 0 for a bitmap, 44 bytes long; the bitmap follows and then a last zero word.
    OlderBytes tail = {1, 0, 0, 0, 0, 0, 0, 0, 44, 0, 0, 0};
    tail.insert(tail.end(), dib.begin(), dib.end());
    tail.insert(tail.end(), {0, 0, 0, 0});
    const OlderBytes withBitmap = HandBlock({0, 3, 0, 0xFFFFFF, 0, 0xFFFFFF, 0, 0, 0}, {}, tail);
    const auto parsed = QVX::ParseFillBlock(withBitmap.data(), withBitmap.size());
    ASSERT_TRUE(parsed.has_value());
    ASSERT_TRUE(parsed->picture.has_value());
    EXPECT_TRUE(parsed->picture->fromBitmap);
    // The stored bitmap has no file header, so 14 bytes are added in front. The word at offset 10
    // of that header says where the pixels start: 14 + 40 = 54.
    EXPECT_EQ(parsed->picture->bytes.size(), 14 + 44);
    EXPECT_EQ(parsed->picture->bytes.left(2), QByteArray("BM"));
    EXPECT_EQ(WordAt(parsed->picture->bytes, 10), 54U);
}

TEST(QvxFillBlock, EntriesDecodeOnceAndDropOverflow)
{
    BV red;
    red.kind = BV::kSimpleColor;
    red.color = 0x0000FF;
    const QByteArray block = QVX::BuildFillBlock(red);
    const auto* bytes = reinterpret_cast<const uint8_t*>(block.constData());

    // The size is announced first and the bytes arrive in pieces; decoding waits until Decoded is
    // called and needs exactly the announced number.
    QVX::FillEntry whole(54);
    whole.Append(bytes, 30);
    whole.Append(bytes + 30, 24);
    EXPECT_EQ(whole.Decoded({}).color, 0x0000FFU);
    EXPECT_TRUE(whole.IsDecoded());

    QVX::FillEntry shortOne(54);
    // Four bytes are missing, so the red that has already arrived is not used.
    shortOne.Append(bytes, 50);
    EXPECT_EQ(shortOne.Decoded({}).color, 0xFFFFFFU);

    // The second piece would bring the total to 54 where 40 were announced. The entry then gives
    // white instead of decoding a cut block.
    QVX::FillEntry overflow(40);
    overflow.Append(bytes, 30);
    overflow.Append(bytes + 30, 24);
    EXPECT_EQ(overflow.Decoded({}).color, 0xFFFFFFU);

    // An announced size no file can hold keeps nothing.
    QVX::FillEntry huge(0xFFFFFFFFULL - 4 + (uint64_t{1} << 32));
    huge.Append(bytes, 54);
    EXPECT_EQ(huge.Decoded({}).color, 0xFFFFFFU);
}

}  // namespace

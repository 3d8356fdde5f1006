/*
 * Builds a file as one byte stream in memory: COlderQvxData lays out the fields of a record,
 * COlderQvxWriter puts the tag and length before them, and bare tags open and close sections. A
 * section opened by 0x4xxx is closed by 0x6xxx with the same low digits, so the two must stay
 * paired and nested. OlderQvxFile runs the full sequence and OlderQvxChain a short one, and both
 * finish with Take. The layout, fill and tree steps draw from one random generator, so their order
 * decides which bytes a seed gives.
 */
#pragma once

// Files of the oldest .qvx generation, written record by record from a seed: fonts, fills, box
// layouts, field definitions, the chart group with its style blocks, titles, the box tree with
// its persons' values, free objects and auxiliary lines. Used by the benchmarks, by tests and to
// seed the project-file fuzz target. Standard library only.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace qvbench {

class COlderQvxWriter {
public:
    // The stream starts with these four bytes, before the first tag, so a writer that has written
    // nothing still yields them.
    COlderQvxWriter() : m_bytes{'U', 'O', 'C', 'F'} {}
    void Mark(uint16_t tag) { Word(tag); }
    // The length word counts the data alone, not the tag or itself. It has 16 bits, so data may
    // hold at most 65535 bytes; WriteOlderQvxFill splits longer blocks for this reason.
    void Record(uint16_t tag, const std::vector<uint8_t>& data)
    {
        Word(tag);
        Word(static_cast<uint16_t>(data.size()));
        m_bytes.insert(m_bytes.end(), data.begin(), data.end());
    }
    // Moves the buffer out, and the four starting bytes go with it. Call it once, as the last
    // step.
    std::vector<uint8_t> Take() { return std::move(m_bytes); }

private:
    // Low byte first, whatever the host's byte order: 0x4006 is stored as 06 40.
    void Word(uint16_t v)
    {
        m_bytes.push_back(static_cast<uint8_t>(v));
        m_bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    std::vector<uint8_t> m_bytes;
};

// Little-endian fields of one record.
class COlderQvxData {
public:
    COlderQvxData& W16(uint32_t v)
    {
        m_b.push_back(static_cast<uint8_t>(v));
        m_b.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    // Low word first, which together with W16 gives plain little-endian order: 0x336699 becomes 99
    // 66 33 00.
    COlderQvxData& W32(uint32_t v)
    {
        W16(v & 0xFFFF);
        return W16(v >> 16);
    }
    COlderQvxData& Text(const std::string& s)
    {
        // Byte by byte: gcc's optimiser misreads a ranged insert of chars after a resize.
        for (const char c : s) {
            m_b.push_back(static_cast<uint8_t>(c));
        }
        return *this;
    }
    COlderQvxData& Raw(const std::vector<uint8_t>& bytes)
    {
        m_b.insert(m_b.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // The record's length is at least n, and its first word says so.
    COlderQvxData& Stated(size_t n)
    {
        if (m_b.size() < n) {
            m_b.resize(n, 0);
        }
        m_b[0] = static_cast<uint8_t>(n);
        m_b[1] = static_cast<uint8_t>(n >> 8);
        return *this;
    }
    // Offsets count from the start of the record, including the length word that Stated puts at 0,
    // so fields begin at 2. A write past the end grows the record with zeros; a write inside it
    // replaces what was there.
    COlderQvxData& At16(size_t at, uint32_t v)
    {
        if (m_b.size() < at + 2) {
            m_b.resize(at + 2, 0);
        }
        m_b[at] = static_cast<uint8_t>(v);
        m_b[at + 1] = static_cast<uint8_t>(v >> 8);
        return *this;
    }
    COlderQvxData& At32(size_t at, uint32_t v)
    {
        At16(at, v & 0xFFFF);
        return At16(at + 2, v >> 16);
    }
    // Lets a chain of calls be passed straight to Record. It returns a copy, so the builder keeps
    // its bytes.
    operator std::vector<uint8_t>() const { return m_b; }

private:
    std::vector<uint8_t> m_b;
};

// The defaults give 1000 boxes, ten layouts, ten plain fills and one 4 MiB picture fill. Set
// fields between 1 and 255: OlderQvxFile takes a remainder by it and stores field numbers of the
// layouts in one byte.
struct SOlderQvxShape {
    int persons = 1000;
    int fields = 29;
    int fonts = 30;
    // A fill and a layout per this many persons.
    int personsPerTable = 100;
    // One fill of this many picture bytes (0 for none).
    size_t largeFillBytes = size_t{4} << 20;
    // Subordinates per manager in the box tree.
    int fanOut = 8;
};

// Box keys are 16-bit: a file holds at most this many boxes besides the root.
inline constexpr int kOlderQvxMostBoxes = 0xFFFE;

// The records of one box: its reference, format, frame, spacing and shadow.
inline void WriteOlderQvxBoxFormat(COlderQvxWriter& w, uint32_t key, uint32_t kind, uint32_t layout,
                                   uint32_t colour)
{
    // This key is what later 0x41 records name as the parent, so it must fit in 16 bits.
    w.Record(0x50, COlderQvxData().W16(key));
    // The remainders have different divisors so that neighbouring boxes get different mixes of
    // values. Key 6, for example, gives 0 at offset 6, 6 at offset 20, 1 at offset 24 and 69 at
    // offset 34. Offsets not set here stay zero.
    w.Record(0x51, COlderQvxData()
                       .Stated(36)
                       .At16(2, kind)
                       .At16(6, key % 2)
                       .At32(20, key % 7)
                       .At32(24, key % 5)
                       .At32(28, colour)
                       .At16(32, layout)
                       .At16(34, key % 3 == 0 ? 69 : 0));
    w.Record(0x53, COlderQvxData().Stated(14).At16(2, 1 + key % 4).At16(4, 1).At16(8, 1 + key % 5));
    w.Record(0x54, COlderQvxData().Stated(18).At16(6, 216).At16(8, 108).At16(10, 20).At16(12, 10));
    w.Record(0x92, COlderQvxData().Stated(16).At16(2, 1).At16(4, 4).At16(6, 4));
}

// A picture record of one piece holding a small JPEG-like block.
inline std::vector<uint8_t> OlderQvxPictureRecord(uint32_t seed)
{
    COlderQvxData d;
    std::vector<uint8_t> bytes(256);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The cast keeps the low byte, so the pattern repeats after 256 steps and depends on the
        // seed alone, without a draw from the random generator.
        bytes[i] = static_cast<uint8_t>(seed * 31 + i * 7);
    }
    // FF D8 is the marker that starts a JPEG; the bytes after it are filler and do not decode as
    // an image.
    bytes[0] = 0xFF;
    bytes[1] = 0xD8;
    // Sixteen bytes of header come before the 256 picture bytes, 272 in all. The second word is
    // the size of the piece and must follow the size of the vector.
    d.W16(0).W16(static_cast<uint32_t>(bytes.size())).W16(1).W16(0).W32(0).W16(48).W16(64);
    d.Raw(bytes);
    return d;
}

// The box tree: every manager's subordinates as one branch, breadth first, each box with its
// formats and the values of every field; a picture for every hundredth box.
inline void WriteOlderQvxTree(COlderQvxWriter& w, const SOlderQvxShape& shape, int tables,
                              std::mt19937& random)
{
    const int boxes = std::min(shape.persons, kOlderQvxMostBoxes);
    const int fanOut = std::max(1, shape.fanOut);
    // Box keys 2 to boxes + 1 below the root's key 1; the first box heads the chart.
    auto parentOf = [fanOut](int key) { return key == 2 ? 1 : 2 + (key - 3) / fanOut; };
    w.Mark(0x4006);
    int next = 2;
    // parentOf does not decrease as keys rise, so the subordinates of one manager are a run of
    // neighbouring keys and next moves through all boxes just once. With no persons the loop is
    // skipped and the tree section stays empty.
    for (int manager = 1; next <= boxes + 1; ++manager) {
        const int first = next;
        while (next <= boxes + 1 && parentOf(next) == manager) {
            ++next;
        }
        if (next == first) {
            continue;
        }
        w.Record(0x41, COlderQvxData().Stated(17).At16(8, static_cast<uint32_t>(manager)));
        w.Record(0x42, COlderQvxData()
                           .Stated(18)
                           .At32(2, 10)
                           .At32(6, 20)
                           .At16(12, static_cast<uint32_t>(manager % 4))
                           .At16(14, 1)
                           .At16(16, manager % 2 ? 0xFFFF : 0));
        w.Mark(0x4007);
        for (int key = first; key < next; ++key) {
            const auto k = static_cast<uint32_t>(key);
            // The remainder keeps the layout number within the layouts OlderQvxFile wrote, 0 to
            // tables - 1, so tables must be at least 1. One random number is drawn per box for the
            // colour.
            WriteOlderQvxBoxFormat(w, k, 0, k % static_cast<uint32_t>(tables),
                                   static_cast<uint32_t>(random() & 0xFFFFFF));
            w.Mark(0x4008);
            for (int f = 1; f <= shape.fields; ++f) {
                w.Record(0x11, COlderQvxData().W16(static_cast<uint32_t>(f)));
                // Must be the same formula as the 0x12 record of the field definitions in
                // OlderQvxFile, or the values would not fit the declared kinds.
                const int kind = 1 + f % 6;
                if (kind == 4) {
                    // Other boxes still get the 0x11 field reference, but with no value record
                    // behind it.
                    if (key % 100 == 0) {
                        w.Record(0x85, OlderQvxPictureRecord(k));
                    }
                    continue;
                }
                if (kind == 3) {
                    COlderQvxData number;
                    const double value = key * 1.5 + f;
                    uint64_t bits = 0;
                    std::memcpy(&bits, &value, sizeof(bits));
                    // The eight bytes of the double, low half first. Key 2 and field 2 give 5.0,
                    // whose bits are 0x4014000000000000, so the first half is zero and the second
                    // is 0x40140000.
                    number.W32(static_cast<uint32_t>(bits)).W32(static_cast<uint32_t>(bits >> 32));
                    w.Record(0x70, number);
                    continue;
                }
                w.Record(0x60, COlderQvxData().Text("Value " + std::to_string(key) + "\r\nof " +
                                                    std::to_string(f)));
                // Number and picture fields have already left through continue. Of 29 fields, 5,
                // 10 and 25 get style records, while 15 is a picture and 20 a number.
                if (f % 5 == 0) {
                    w.Mark(0x4010);
                    w.Record(0x61, COlderQvxData().W16(3).W32(0x336699).W16(0));
                    w.Record(0x61, COlderQvxData().W16(2).W32(f % 3).W16(4));
                    w.Mark(0x6010);
                }
            }
            w.Mark(0x6008);
        }
        w.Mark(0x6007);
        w.Mark(0x400C);
        w.Record(0x56, COlderQvxData().Stated(12).At16(2, 1).At16(4, 2).At16(6, 0));
        w.Mark(0x600C);
    }
    w.Mark(0x6006);
}

// Free objects (a text box, a line and a picture frame per hundred boxes) and auxiliary lines.
inline void WriteOlderQvxFreeObjects(COlderQvxWriter& w, const SOlderQvxShape& shape)
{
    const int boxes = std::min(shape.persons, kOlderQvxMostBoxes);
    // At least one group is written even when there are fewer than 100 boxes or none; 1000 boxes
    // give ten groups.
    const int each = std::max(1, boxes / 100);
    w.Mark(0x400E);
    for (int i = 0; i < each; ++i) {
        // Moves each group 300 units further along both axes, so the 200 by 100 frames of the
        // first kind do not overlap.
        const auto at = static_cast<uint32_t>(i * 300);
        w.Record(0x83, COlderQvxData()
                           .Stated(22)
                           .At16(2, 2)
                           .At32(4, at)
                           .At32(8, at)
                           .At32(12, at + 200)
                           .At32(16, at + 100));
        w.Record(0x53, COlderQvxData().Stated(14).At16(2, 3).At16(4, 2).At16(8, 1));
        w.Mark(0x4010);
        w.Record(0x61, COlderQvxData().W16(9).W32(12).W16(0));
        w.Mark(0x6010);
        w.Record(0x60, COlderQvxData().Text("Note " + std::to_string(i)));
        w.Record(0x83, COlderQvxData()
                           .Stated(22)
                           .At16(2, 3)
                           .At32(4, at)
                           .At32(8, at + 50)
                           .At32(12, at)
                           .At32(16, at));
        w.Record(0x56, COlderQvxData().Stated(12).At16(2, 1).At16(4, 3));
        w.Record(0x94, COlderQvxData().Stated(12).At16(8, 1).At16(4, 20).At16(6, 20));
        w.Record(0x83, COlderQvxData()
                           .Stated(22)
                           .At16(2, 6)
                           .At32(4, at)
                           .At32(8, at)
                           .At32(12, at + 80)
                           .At32(16, at + 80));
        w.Record(0x97, COlderQvxData().W32(0).W16(static_cast<uint32_t>(2 + i)).W32(at).W32(at));
    }
    w.Mark(0x600E);
    w.Mark(0x4012);
    // The second key, 3 + i, must not pass the last box key, boxes + 1. A single box therefore
    // gets no line, while 1000 boxes give ten, from keys 2 and 3 up to 11 and 12.
    for (int i = 0; i + 3 <= boxes + 1 && i < each; ++i) {
        w.Record(0x55, COlderQvxData()
                           .Stated(26)
                           .At16(2, static_cast<uint32_t>(2 + i))
                           .At16(6, 1)
                           .At16(8, static_cast<uint32_t>(3 + i))
                           .At16(12, 2)
                           .At32(14, 10)
                           .At32(18, 20)
                           .At32(22, 30));
        w.Record(0x56, COlderQvxData().Stated(12).At16(2, 3).At16(4, 2));
    }
    w.Mark(0x6012);
}

// A chain of boxes as deep as keys allow (the root keyed 0, then each box below the one
// before), with formats only.
inline std::vector<uint8_t> OlderQvxChain(int depth)
{
    COlderQvxWriter w;
    w.Mark(0x4001);
    w.Record(0x0001, COlderQvxData().W16(4).W16(0));
    w.Mark(0x4006);
    // The box written in the last round has key last, so 0xFFFF is the highest that still fits in
    // 16 bits.
    const int last = std::min(depth, 0xFFFF);
    for (int key = 0; key < last; ++key) {
        // Depth comes from the parent key alone. Every branch is closed before the next opens, so
        // the marks stay flat however deep the chain is: a depth of 3 writes boxes 1, 2 and 3
        // under 0, 1 and 2.
        w.Record(0x41, COlderQvxData().Stated(17).At16(8, static_cast<uint32_t>(key)));
        w.Record(0x42, COlderQvxData().Stated(18));
        w.Mark(0x4007);
        WriteOlderQvxBoxFormat(w, static_cast<uint32_t>(key + 1), 0, 0xFFFF, 0x808080);
        w.Mark(0x6007);
        w.Mark(0x400C);
        w.Mark(0x600C);
    }
    w.Mark(0x6006);
    w.Mark(0x6001);
    return w.Take();
}

// A fill block: a plain colour, or a picture fill carrying `pictureBytes` bytes of a file.
inline std::vector<uint8_t> OlderQvxFillBlock(uint32_t colour, const std::vector<uint8_t>& picture)
{
    COlderQvxData d;
    d.W32(0).W32(picture.empty() ? 0 : 3).W32(0).W32(picture.empty() ? colour : 0xFFFFFF);
    d.W32(0).W32(0xFFFFFF).W32(0).W32(0).W32(0);
    // The braces make a vector of two zero bytes, not an empty one or a count and a value. These
    // two bytes leave the fields after them off a four-byte boundary.
    d.Raw({0, 0}).W32(1).W32(colour & 0xFFFFFF);
    // A plain block comes to 54 bytes in all, and a picture block to 62 plus the size of the
    // picture.
    if (picture.empty()) {
        d.W32(0);
    } else {
        d.W32(1).W32(1).W32(static_cast<uint32_t>(picture.size())).Raw(picture);
    }
    d.W32(0);
    return d;
}

// Splits the block into 0xA3 records small enough for the 16-bit length. The total in the 0xA4
// record is four more than the block because the id at the front of the first piece counts too. A
// plain block of 54 bytes states 58 and fits in one piece.
inline void WriteOlderQvxFill(COlderQvxWriter& w, uint32_t id, const std::vector<uint8_t>& block)
{
    constexpr size_t kPiece = 0xFF00;
    w.Mark(0x4020);
    w.Record(0xA4, COlderQvxData().W32(static_cast<uint32_t>(block.size() + 4)));
    size_t at = 0;
    bool first = true;
    do {
        // The first piece gives up four bytes to the id, so it carries 65276 block bytes and later
        // ones up to 65280. The default picture fill, 4194366 bytes as a block, takes 65 pieces,
        // the last of 16450 bytes.
        const size_t count = std::min(kPiece - (first ? 4 : 0), block.size() - at);
        COlderQvxData piece;
        if (first) {
            piece.W32(id);
        }
        piece.Raw(std::vector<uint8_t>(block.begin() + static_cast<std::ptrdiff_t>(at),
                                       block.begin() + static_cast<std::ptrdiff_t>(at + count)));
        w.Record(0xA3, piece);
        at += count;
        first = false;
    } while (at < block.size());
    w.Mark(0x6020);
}

inline std::vector<uint8_t> OlderQvxFile(const SOlderQvxShape& shape, uint32_t seed)
{
    std::mt19937 random(seed);
    // Takes a plain remainder because the output of mt19937 is fixed by the standard, whereas the
    // library distributions may differ between implementations. n must be above zero.
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Both limits matter: the inner one avoids a division by zero, and the outer one keeps at
    // least one layout and fill for the tree's remainder.
    const int tables = std::max(1, shape.persons / std::max(1, shape.personsPerTable));
    COlderQvxWriter w;
    w.Mark(0x4001);
    w.Record(0x0001, COlderQvxData().W16(4).W16(0));

    w.Mark(0x400B);
    for (int f = 0; f < shape.fonts; ++f) {
        w.Record(0x25, COlderQvxData()
                           .W16(static_cast<uint32_t>(f))
                           .Text(f % 3 == 0   ? "Arial"
                                 : f % 3 == 1 ? "Times New Roman"
                                              : "Tahoma"));
        w.Record(0x9C, COlderQvxData().W16(static_cast<uint32_t>(f)).W16(f % 5 == 4 ? 204 : 0));
    }
    w.Mark(0x600B);

    w.Mark(0x4005);
    for (int f = 1; f <= shape.fields; ++f) {
        w.Mark(0x4008);
        w.Record(0x11, COlderQvxData().W16(static_cast<uint32_t>(f)));
        w.Record(0x12, COlderQvxData().W16(static_cast<uint32_t>(1 + f % 6)));
        w.Record(0x60, COlderQvxData().Text("Field " + std::to_string(f)));
        // A remainder of 2 is the number kind and 3 the picture kind, the same two that
        // WriteOlderQvxTree handles separately.
        if (f % 6 == 2) {
            w.Record(0x71, COlderQvxData().Stated(18).At16(12, 2).At16(16, 0x13));
        }
        if (f % 6 == 3) {
            w.Record(0x80, COlderQvxData().Stated(40).At32(10, 144).At32(14, 180).At16(36, 1));
        }
        if (f == shape.fields) {
            // The stated word stays 2 although the text follows it, so it covers the head and not
            // the whole record. The record's own length counts both.
            w.Record(0x13, COlderQvxData().Stated(2).Text(std::string("xxx@sum(all,\x01\x01)")));
        }
        w.Mark(0x6008);
    }
    w.Record(0xFFD, COlderQvxData().Stated(20).At16(14, 1).At16(18, 29));
    w.Mark(0x6005);

    w.Mark(0x400A);
    for (int l = 0; l < tables; ++l) {
        COlderQvxData layout;
        layout.W16(static_cast<uint32_t>(l)).W16(4).W16(4).W16(4).W16(4);
        // Each of three rows holds two pairs of 1 and a random field number, then a closing code,
        // 15 bytes in all. The same field may be picked more than once.
        std::vector<uint8_t> codes;
        for (int row = 0; row < 3; ++row) {
            for (int item = 0; item < 2; ++item) {
                codes.push_back(1);
                codes.push_back(static_cast<uint8_t>(1 + pick(shape.fields)));
            }
            codes.push_back(row == 0 ? 4 : 6);
        }
        layout.Raw(codes);
        w.Record(0x23, layout);
    }
    w.Mark(0x600A);

    w.Mark(0x4003);
    w.Record(0x21, COlderQvxData().Stated(8).At16(4, 144).At16(6, 100));
    w.Record(0x22, COlderQvxData()
                       .Stated(44)
                       .At16(4, 1)
                       .At32(12, 36)
                       .At32(16, 36)
                       .At32(20, 36)
                       .At32(24, 36)
                       .At32(32, 9));
    w.Record(0x20, COlderQvxData().Stated(36).At32(24, 72).At32(28, 72).At32(20, 20));
    w.Record(0x53, COlderQvxData().Stated(14).At16(2, 1).At16(4, 1).At16(8, 1));
    w.Record(0x54, COlderQvxData().Stated(18).At16(6, 216).At16(8, 108).At16(10, 20));
    w.Record(0x56, COlderQvxData().Stated(12).At16(2, 1).At16(4, 2));
    w.Record(0x92, COlderQvxData().Stated(16).At16(2, 1).At16(4, 4).At16(6, 4));
    w.Mark(0x4010);
    w.Record(0x61, COlderQvxData().W16(9).W32(10).W16(0));
    w.Record(0x61, COlderQvxData().W16(2).W32(1).W16(0));
    w.Record(0x61, COlderQvxData().W16(1).W32(1).W16(0));
    w.Mark(0x6010);
    w.Mark(0x4016);
    for (int f = 0; f < tables; ++f) {
        WriteOlderQvxFill(w, static_cast<uint32_t>(f),
                          OlderQvxFillBlock(static_cast<uint32_t>(random() & 0xFFFFFF), {}));
    }
    // The picture's id, tables, follows the plain fills numbered 0 to tables - 1. The size must be
    // 0 or at least 2, as the first two bytes are overwritten. Each byte takes one draw, so a
    // different size also changes the box colours that the tree draws later from the same seed.
    if (shape.largeFillBytes > 0) {
        std::vector<uint8_t> picture(shape.largeFillBytes);
        for (uint8_t& b : picture) {
            b = static_cast<uint8_t>(random());
        }
        picture[0] = 0xFF;
        picture[1] = 0xD8;
        WriteOlderQvxFill(w, static_cast<uint32_t>(tables), OlderQvxFillBlock(0xFFFFFF, picture));
    }
    w.Mark(0x6016);
    w.Record(0xA1, COlderQvxData().W32(0));
    w.Record(0x24, COlderQvxData().W16(1));
    w.Mark(0x6003);

    w.Mark(0x4009);
    for (uint32_t t = 0; t < 6; ++t) {
        w.Record(0x26, COlderQvxData().W16(t));
        w.Record(0x60, COlderQvxData().Text("Title " + std::to_string(t)));
        w.Mark(0x4010);
        w.Record(0x61, COlderQvxData().W16(9).W32(14).W16(0));
        w.Record(0x61, COlderQvxData().W16(2).W32(t % 3).W16(3));
        w.Mark(0x6010);
    }
    w.Mark(0x6009);
    // The tree comes after the layouts whose numbers it uses, and takes the generator where the
    // fills left it.
    WriteOlderQvxTree(w, shape, tables, random);
    WriteOlderQvxFreeObjects(w, shape);
    w.Mark(0x6001);
    return w.Take();
}

}  // namespace qvbench

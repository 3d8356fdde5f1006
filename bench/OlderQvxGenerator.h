#pragma once

// Files of the oldest .qvx generation, written record by record from a seed: fonts, fills, box
// layouts, field definitions, the chart group with its style blocks, and titles. Used by the
// benchmarks, by tests and to seed the project-file fuzz target. Standard library only.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace qvbench {

class COlderQvxWriter {
public:
    COlderQvxWriter() : m_bytes{'U', 'O', 'C', 'F'} {}
    void Mark(uint16_t tag) { Word(tag); }
    void Record(uint16_t tag, const std::vector<uint8_t>& data)
    {
        Word(tag);
        Word(static_cast<uint16_t>(data.size()));
        m_bytes.insert(m_bytes.end(), data.begin(), data.end());
    }
    std::vector<uint8_t> Take() { return std::move(m_bytes); }

private:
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
    operator std::vector<uint8_t>() const { return m_b; }

private:
    std::vector<uint8_t> m_b;
};

struct SOlderQvxShape {
    int persons = 1000;
    int fields = 29;
    int fonts = 30;
    // A fill and a layout per this many persons.
    int personsPerTable = 100;
    // One fill of this many picture bytes (0 for none).
    size_t largeFillBytes = size_t{4} << 20;
};

// A fill block: a plain colour, or a picture fill carrying `pictureBytes` bytes of a file.
inline std::vector<uint8_t> OlderQvxFillBlock(uint32_t colour, const std::vector<uint8_t>& picture)
{
    COlderQvxData d;
    d.W32(0).W32(picture.empty() ? 0 : 3).W32(0).W32(picture.empty() ? colour : 0xFFFFFF);
    d.W32(0).W32(0xFFFFFF).W32(0).W32(0).W32(0);
    d.Raw({0, 0}).W32(1).W32(colour & 0xFFFFFF);
    if (picture.empty()) {
        d.W32(0);
    } else {
        d.W32(1).W32(1).W32(static_cast<uint32_t>(picture.size())).Raw(picture);
    }
    d.W32(0);
    return d;
}

inline void WriteOlderQvxFill(COlderQvxWriter& w, uint32_t id, const std::vector<uint8_t>& block)
{
    constexpr size_t kPiece = 0xFF00;
    w.Mark(0x4020);
    w.Record(0xA4, COlderQvxData().W32(static_cast<uint32_t>(block.size() + 4)));
    size_t at = 0;
    bool first = true;
    do {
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
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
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
        if (f % 6 == 2) {
            w.Record(0x71, COlderQvxData().Stated(18).At16(12, 2).At16(16, 0x13));
        }
        if (f % 6 == 3) {
            w.Record(0x80, COlderQvxData().Stated(40).At32(10, 144).At32(14, 180).At16(36, 1));
        }
        if (f == shape.fields) {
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
    w.Mark(0x6001);
    return w.Take();
}

}  // namespace qvbench

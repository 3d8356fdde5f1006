#pragma once

#include <QRectF>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ywx {

// What a text measurement depends on: the font (as a number its user gives it), the layout
// choices packed into one word, the rectangle and the text. The text is only viewed.
struct STextMeasureKey {
    STextMeasureKey(uint32_t fontNumber, uint32_t formatBits, const QRectF& layoutRect,
                    QStringView measuredText);

    uint32_t font = 0;
    uint32_t format = 0;
    QRectF rect;
    QStringView text;
    uint64_t hash = 0;
};

// What a text measurement found: the laid-out text's bounds and its number of lines.
struct SKeptTextMeasure {
    QRectF bounds;
    int lines = 0;
};

// Text measurements kept for a thread, found by key. A chart measures many texts once and a
// few again and again, so the table is bounded: the measurements live in two generations of at
// most `generation` entries each. A new one joins the young generation; when that is full, the
// old one is dropped and the young one becomes old. One found in the old generation moves back
// to the young one, so the texts a chart keeps measuring (captions, titles, repeated values)
// stay while one-off texts pass through.
//
// Each generation is an open-addressed table over its entries, with the texts side by side in
// one buffer: a lookup touches a slot and an entry (whose stored hash rules out nearly every
// other key) instead of walking list nodes, keeping adds no heap block per text, and a dropped
// generation's memory serves the next one. The entries lie in blocks that never move, so a
// growing generation neither copies them nor touches fresh memory for a copy.
class CTextMeasureTable {
public:
    static constexpr size_t kDefaultGeneration = 25000;
    // Text characters a generation holds at most, and the longest text kept at all.
    static constexpr size_t kTextRoom = size_t(1) << 21;
    static constexpr size_t kLongestKeptText = kTextRoom / 8;

    explicit CTextMeasureTable(size_t generation = kDefaultGeneration);

    // False when the key is not kept.
    bool Find(const STextMeasureKey& key, SKeptTextMeasure& out);
    // Keeps a measurement not kept yet (a text longer than kLongestKeptText is not kept).
    void Keep(const STextMeasureKey& key, const SKeptTextMeasure& measure);
    // Forgets every measurement.
    void Clear();
    // How many measurements are kept (for tests).
    size_t GetCount() const;

private:
    struct SEntry {
        uint64_t hash;
        uint32_t font;
        uint32_t format;
        QRectF rect;
        SKeptTextMeasure measure;
        uint32_t textAt;
        uint32_t textLength;
    };

    class CGeneration {
    public:
        const SEntry* Find(const STextMeasureKey& key) const;
        // Whether one more entry with a text of this length fits.
        bool HasRoom(size_t capacity, size_t textLength) const;
        void Add(size_t capacity, const STextMeasureKey& key, const SKeptTextMeasure& measure);
        void Clear();
        size_t GetCount() const { return m_count; }

    private:
        static constexpr size_t kFirstSlots = 1024;
        static constexpr size_t kBlockEntries = 512;

        SEntry& At(size_t index) { return m_blocks[index / kBlockEntries][index % kBlockEntries]; }
        const SEntry& At(size_t index) const
        {
            return m_blocks[index / kBlockEntries][index % kBlockEntries];
        }

        bool Matches(const SEntry& entry, const STextMeasureKey& key) const;
        // More slots (at most twice the capacity, rounded up to a power of two), the entries
        // placed again.
        void Grow(size_t capacity);
        void Place(size_t index);

        std::vector<std::unique_ptr<SEntry[]>> m_blocks;
        size_t m_count = 0;
        struct SSlot {
            // 0 empty, else the entry's index plus one.
            uint32_t entry = 0;
            // Bits of the entry's hash.
            uint32_t tag = 0;
        };
        // Power-of-two many, at least twice the capacity.
        std::vector<SSlot> m_slots;
        std::vector<char16_t> m_text;
    };

    void MakeRoom(size_t textLength);

    size_t m_generation;
    CGeneration m_young;
    CGeneration m_old;
};

}  // namespace ywx

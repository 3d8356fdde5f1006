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
// One open-addressed table of slots serves both generations, so a text not kept costs one
// search, which reads only slots: a slot holds bits of its entry's hash besides the entry's
// place, and an entry is read only when those match. An entry fills two cache lines with the
// key, the measurement and, for the short texts most lookups are for (words, captions, names),
// the text itself; longer texts lie side by side in one buffer per generation. Keeping adds no
// heap block per text, and a dropped generation's memory serves the next one. The entries lie
// in blocks that never move, so a growing generation neither copies them nor touches fresh
// memory for a copy.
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
    // Texts up to this many UTF-16 units lie in their entry.
    static constexpr size_t kInlineText = 18;

    struct alignas(64) SEntry {
        uint64_t hash;
        uint32_t font;
        uint32_t format;
        uint32_t textLength;
        // Where a longer text begins in its generation's buffer.
        uint32_t textAt;
        QRectF rect;
        QRectF bounds;
        int32_t lines;
        char16_t text[kInlineText];
    };
    static_assert(sizeof(SEntry) == 128);

    class CGeneration {
    public:
        // Whether one more entry with a text of this length fits.
        bool HasRoom(size_t capacity, size_t textLength) const;
        // The new entry's index.
        uint32_t Add(const STextMeasureKey& key, const SKeptTextMeasure& measure);
        bool Matches(uint32_t index, const STextMeasureKey& key) const;
        void Clear();
        size_t GetCount() const { return m_count; }
        const SEntry& At(size_t index) const
        {
            return m_blocks[index / kBlockEntries][index % kBlockEntries];
        }

    private:
        static constexpr size_t kBlockEntries = 512;

        std::vector<std::unique_ptr<SEntry[]>> m_blocks;
        size_t m_count = 0;
        std::vector<char16_t> m_text;
    };

    struct SSlot {
        // 0 empty, else kGenerationBit for the entries of m_generations[1] or'ed with the
        // entry's index plus one.
        uint32_t entry = 0;
        // Bits of the entry's hash.
        uint32_t tag = 0;
    };
    static constexpr uint32_t kGenerationBit = 0x80000000u;
    static constexpr size_t kFirstSlots = 1024;

    CGeneration& Young() { return m_generations[m_young]; }
    CGeneration& Old() { return m_generations[1 - m_young]; }
    // The slot a search for the key stops at: the key's, or the empty one that ends the search.
    size_t Search(const STextMeasureKey& key) const;
    // Adds to the young generation, which has room, and places the entry.
    void AddYoung(const STextMeasureKey& key, const SKeptTextMeasure& measure);
    // Drops the old generation; the young one becomes old.
    void Rotate();
    // Enough slots for one more entry.
    void GrowSlots();
    void PlaceAll();
    void Place(uint32_t ref, uint64_t hash);

    size_t m_generation;
    CGeneration m_generations[2];
    // Which of m_generations is young.
    size_t m_young = 0;
    // Power-of-two many, at least twice the entries kept.
    std::vector<SSlot> m_slots;
};

}  // namespace ywx

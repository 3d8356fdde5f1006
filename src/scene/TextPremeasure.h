#pragma once

#include <QFont>
#include <QStringView>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "scene/TextDrawing.h"

namespace ywx {

class CQVChart;

// Texts measured ahead on worker threads. Laying a text out costs far more than everything
// else a chart's first layout does for it, and most texts of a large chart (names, addresses,
// numbers) are met once, so no table of kept measurements saves it: the layout's thread instead
// lists, before the layout, the texts it will measure with no width (the words of wrapping
// texts, the whole of texts that do not wrap), and other threads measure them while it goes on.
// The layout finds a measurement here once a worker has made it and measures the text itself
// otherwise, so the answers are the ones it would find alone.
//
// Only copies of fonts and the texts' characters cross threads: each worker lays its texts out
// with fonts of its own, made from the listed ones, and touches nothing of the chart. The list
// is fixed when the workers start; they only write each text's measurement and then mark it
// made, and the layout's thread reads a measurement only after seeing the mark.
class CTextPremeasure {
public:
    // Bounds on what is listed: a chart's texts beyond them are measured by the layout alone.
    static constexpr size_t kMostTexts = size_t(1) << 21;
    static constexpr size_t kMostCharacters = size_t(1) << 24;
    static constexpr size_t kLongestText = 256;
    // Workers at most, whatever the machine offers.
    static constexpr int kMostWorkers = 6;

    CTextPremeasure() = default;
    // Stops the workers and waits for them.
    ~CTextPremeasure();
    CTextPremeasure(const CTextPremeasure&) = delete;
    CTextPremeasure& operator=(const CTextPremeasure&) = delete;

    // ---- Listing, before Start ----
    // The font's number in this table, a new one for a font not met yet.
    uint32_t AddFont(const QFont& font);
    // Lists a text to measure with no width in a font of AddFont and a format; false when it
    // is not listed (a format out of range, a text too long, the table full or started). A
    // text listed already is listed once.
    bool Add(uint32_t font, const STextFormat& format, QStringView text);
    size_t GetCount() const { return m_entries.size(); }

    // Starts up to `workers` threads on the listed texts, fewer when no more can be made;
    // answers how many started. Nothing is listed after.
    int Start(int workers);
    // The workers a machine's processors leave beside the calling thread.
    static int DefaultWorkers();
    // Waits until every listed text is measured, measuring on this thread what no worker took.
    void Finish();
    // Stops the workers where they are and waits for them.
    void Stop();

    // ---- Finding, on the listing thread ----
    // The number of the listed font equal to the font, or -1.
    int32_t FindFont(const QFont& font) const;
    // The measurement of a listed text once made; false when it is not listed or not made yet.
    bool Find(uint32_t font, uint32_t formatBits, QStringView text, SLineMeasure& out) const;
    // How many listed texts have their measurement made.
    size_t GetMadeCount() const;

private:
    struct SEntry {
        uint64_t hash;
        QRectF bounds;
        uint32_t textAt;
        uint32_t format;
        uint16_t textLength;
        uint16_t font;
        int32_t lines;
    };

    static uint64_t HashOf(uint32_t font, uint32_t formatBits, QStringView text);
    QStringView TextOf(const SEntry& entry) const;
    bool Matches(const SEntry& entry, uint32_t font, uint32_t formatBits, QStringView text) const;
    // The slot holding the text's entry, or the empty slot where it would go.
    size_t SlotFor(uint64_t hash, uint32_t font, uint32_t formatBits, QStringView text) const;
    void GrowSlots();
    void Work();
    // Measures the listed texts from the next unclaimed one on, as a worker does.
    void MeasureClaimed(std::vector<QFont>& fonts);

    std::vector<QFont> m_fonts;
    std::vector<SEntry> m_entries;
    std::vector<char16_t> m_text;
    struct SSlot {
        // The entry's number plus one, 0 for an empty slot.
        uint32_t entry = 0;
        // Bits of the entry's hash.
        uint32_t tag = 0;
    };
    // A power of two many.
    std::vector<SSlot> m_slots;

    std::unique_ptr<std::atomic<uint8_t>[]> m_made;
    std::atomic<size_t> m_nextClaim{0};
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_workers;
    bool m_started = false;
};

// Makes a table the one this thread's text measuring looks in, for the scope's life.
class CTextPremeasureScope {
public:
    explicit CTextPremeasureScope(const CTextPremeasure* table);
    ~CTextPremeasureScope();
    CTextPremeasureScope(const CTextPremeasureScope&) = delete;
    CTextPremeasureScope& operator=(const CTextPremeasureScope&) = delete;

private:
    const CTextPremeasure* m_previous;
};

// The table this thread's text measuring looks in, or null.
const CTextPremeasure* ActiveTextPremeasure();

}  // namespace ywx

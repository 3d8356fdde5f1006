#pragma once

#include <QFont>
#include <QString>
#include <QStringView>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "scene/TextDrawing.h"

namespace ywx {

// Texts measured ahead on worker threads. Laying a text out costs far more than anything else
// a chart's first layout does for it, and most texts of a large chart (names, addresses,
// numbers) are met once, so no table of kept measurements saves it. Before the layout the
// layout's thread hands over texts it expects to measure, each with the way it expects to
// measure it (a font, a format and whether the text wraps), and worker threads measure them
// while it goes on. The layout finds a measurement here once a worker has made it and measures
// the text itself otherwise: a text handed over in vain, or in another font, is only a text not
// found, and every answer is the one the layout's thread would find alone. A text the layout
// measures itself is listed here first, so that a worker that comes to it later finds it rather
// than laying it out again: the layout goes through the chart in another order than the workers,
// and overtakes them.
//
// A wrapping text is measured as the layout measures it when nothing widens it: each word on
// its own line, then, unless it is one word, the whole text wrapped at its widest word plus the
// padding of its font. A text that does not wrap is measured whole on one line. Boxes of one
// design give a field the same room, wider than most of its texts need: the widths the layout
// wraps texts at again and again are told back to the table, and the workers then wrap the
// texts of that way at them too.
//
// Only copies of fonts cross threads, and the listed texts' characters, which nobody changes
// while the table lives (the texts the layout lists are copied into the table): each worker lays
// its texts out with fonts of its own, made from the listed ones, and touches nothing else of
// the chart. Workers list what they
// measure in a table of fixed size whose slots, once filled, never change; the layout's thread
// reads a measurement only after its entry is marked made.
class CTextPremeasure {
public:
    // Workers at most, whatever the machine offers.
    static constexpr int kMostWorkers = 6;
    // Bounds on the table: texts beyond them are measured by the layout alone.
    static constexpr size_t kLeastSlots = size_t(1) << 12;
    static constexpr size_t kMostSlots = size_t(1) << 21;
    static constexpr qsizetype kLongestText = 256;

    CTextPremeasure() = default;
    // Stops the workers and waits for them.
    ~CTextPremeasure();
    CTextPremeasure(const CTextPremeasure&) = delete;
    CTextPremeasure& operator=(const CTextPremeasure&) = delete;

    // ---- Listing, before Start ----
    // A way of measuring: the font, the format, whether texts wrap and, for wrapping texts,
    // the padding added to the widest word. Its number, a new one for one not met yet; -1 when
    // the format cannot be kept.
    int AddWay(const QFont& font, const STextFormat& format, bool wraps, double pad);
    // Lists a text to measure in a way of AddWay. The text is neither copied nor shared: it must
    // stay as it is until the table is released or gone (a chart's values do while it is laid
    // out).
    void Add(int way, QStringView text);
    size_t GetTextCount() const { return m_texts.size(); }
    // Makes room for that many texts.
    void Reserve(size_t texts) { m_texts.reserve(texts); }

    // Starts up to `workers` threads; answers how many started. Nothing is listed after.
    int Start(int workers);
    // The workers a machine's processors leave beside the calling thread.
    static int DefaultWorkers();
    // Waits until every listed text is measured, measuring on this thread what no worker took,
    // and ends the workers' wrapping at widths taken up (for tests).
    void Finish();
    // Stops the workers where they are and waits for them.
    void Stop();
    // Stops the workers and gives back what the table holds, the workers' memory included:
    // nothing is found after. The layout's later passes then reuse that memory. The heaps'
    // free pages go back to the system on a thread of its own, beside the layout's later
    // passes; the table waits for it when it goes.
    void Release();
    // A number no other table of this process has, for caches that must not take a table made
    // where a released one was for that one.
    uint64_t GetSerial() const { return m_serial; }

    // ---- Finding, on the listing thread and the threads that measure boxes for it ----
    // The number of the listed font equal to the font, or -1.
    int FindFont(const QFont& font) const;
    // The measurement of a text in a listed font and a packed format, laid out in a rectangle
    // (one with no size, or one at the origin of the measuring height); false when no worker
    // has made it.
    bool Find(uint32_t font, uint32_t formatBits, const QRectF& rect, QStringView text,
              SMeasuredText& out);
    // As Find; and when no one has listed the text yet, lists it as the calling thread's, which
    // lays it out itself and hands the measurement over with KeepClaimed: no worker then lays
    // out the same text again. `claim` is the claim to hand it over with, 0 when none was made
    // (the text is of no listed key, someone else has it in hand, or the table is full).
    bool FindOrClaim(uint32_t font, uint32_t formatBits, const QRectF& rect, QStringView text,
                     SMeasuredText& out, uint32_t& claim);
    // Keeps the measurement of a claimed text, or, for one the claimer could not measure, leaves
    // the text to whoever measures it next.
    void KeepClaimed(uint32_t claim, const SMeasuredText& measured);
    void DropClaim(uint32_t claim);
    // A wrapping text's widest word and its size wrapped at it plus a padding (see
    // MeasureWrappedText), as a measurement whose left is the widest word; false when no worker
    // has made it. Workers make it for the texts of more than one word of a wrapping way.
    bool FindWrapped(uint32_t font, uint32_t formatBits, double pad, QStringView text,
                     SMeasuredText& out);
    // Tells the workers of a width that the layout wrapped a text at in a listed font and a
    // packed format but found no measurement for. A width told often enough is taken up: the
    // workers wrap the other texts of that font and format at it as well.
    void NoteMissedWidth(uint32_t font, uint32_t formatBits, double width);
    // How many measurements were made, and how many lookups found one (for tests).
    size_t GetMadeCount() const;
    size_t GetFoundCount() const { return m_found.load(std::memory_order_relaxed); }
    // How many texts the workers laid out (for tests).
    size_t GetLaidOutCount() const { return m_laidOut.load(std::memory_order_relaxed); }

private:
    struct SWay {
        uint32_t font;
        uint32_t format;
        uint32_t key;
        STextFormat textFormat;
        bool wraps;
        double pad;
    };
    // A listed text in 16 bytes: a large chart lists one for most of its values.
    struct SText {
        const char16_t* text;
        uint32_t length;
        uint32_t way;
    };
    static_assert(sizeof(SText) == 16);
    // A text's key and measurement in 40 bytes: a large chart keeps hundreds of thousands while
    // its layout is at its largest. The key's font and format are one number, that of the pair
    // among those listed. The bounds are kept as floats, which hold a layout's numbers
    // (multiples of 1/128 point) exactly; a measurement they would not hold exactly is not kept.
    struct SEntry {
        const char16_t* text;
        double width;
        float bounds[4];
        uint16_t length;
        int16_t lines;
        uint8_t key;
        // kNotMade, kMade or kNotKept.
        std::atomic<uint8_t> made;
    };
    static_assert(sizeof(SEntry) == 40);
    enum : uint8_t { kNotMade = 0, kMade = 1, kNotKept = 2 };
    // Fonts, and pairs of a font and a format, at most: an entry holds a pair's number in a
    // byte.
    static constexpr size_t kMostFonts = 255;
    static constexpr size_t kMostKeys = 255;
    // What a worker owns: its fonts, and an entry it took a number for and has not placed.
    struct SWorker {
        std::vector<QFont> fonts;
        uint32_t spare = 0;
        // A block the worker's thread allocated last, freed once the table is released.
        void* heapTrimmer = nullptr;
    };
    // Entries are numbered from 1 in the order they are taken, and kept in blocks that never
    // move: a slot holds an entry's number, 0 when empty.
    static constexpr size_t kBlockEntries = 4096;

    SEntry& EntryAt(uint32_t number) const
    {
        const size_t n = number - 1;
        return m_blocks[n / kBlockEntries].load(std::memory_order_acquire)[n % kBlockEntries];
    }
    // A number for a new entry whose block exists; 0 when the table is full or out of memory.
    uint32_t TakeEntry();
    // The number of a pair of a listed font and a packed format, or -1.
    int FindKey(uint32_t font, uint32_t format) const;
    static uint64_t HashOf(uint32_t key, double width, QStringView text);
    // The entry of a key made, or null.
    const SEntry* FindMade(uint32_t font, uint32_t formatBits, double width, QStringView text);
    const SEntry* FindMadeOfKey(uint32_t key, double width, QStringView text) const;
    static bool Matches(const SEntry& entry, uint32_t key, double width, QStringView text);
    // Keeps a measurement in the entry and marks it made, or not kept.
    static void KeepIn(SEntry& entry, const SMeasuredText& measured);
    static SMeasuredText MeasurementOf(const SEntry& entry);
    // What a thread that measures boxes holds to claim texts with: an entry it took a number
    // for and has not placed, and room for copies of the texts it claims.
    struct SClaimer;
    // The number of the entry of a key, listed by this thread when new (then `fresh`), with the
    // thread's spare entry; 0 when the table is full. A worker's texts stay as they are while
    // the table lives; a claimer's are copied into its room first (0 when none is left).
    uint32_t Claim(uint32_t& spare, SClaimer* claimer, uint32_t key, double width, QStringView text,
                   bool& fresh);
    // Room for a copy of a claimed text; null when the table gave out all it gives.
    const char16_t* CopyForClaim(SClaimer& claimer, QStringView text);
    // The calling thread's claimer for this table.
    SClaimer& ThisThreadClaimer() const;
    // Lays a text out as a worker, counted.
    SMeasuredText LayOutAsWorker(SWorker& worker, const SWay& way, double width, QStringView text);
    // Measures a text as a worker: listed and measured when no one has, its bounds answered
    // either way when made. False when not made (the table full or the text too long).
    bool MeasureOne(SWorker& worker, const SWay& way, double width, QStringView text,
                    SMeasuredText& out);
    void MeasureText(SWorker& worker, const SText& text);
    // Wraps a text at the widths taken up for its way that are wider than its own.
    void MeasureAtTakenWidths(SWorker& worker, const SText& text);
    struct STakenWidths;
    // Wraps a text at those of the taken widths that are wider than its own width and do not
    // hold it on one line (line, its measurement unwrapped, when known).
    void MeasureAtWidths(SWorker& worker, const SWay& way, const STakenWidths& taken, double own,
                         QStringView text, const SMeasuredText* line);
    // Measures texts from the next unclaimed one on; then, when asked, waits for widths taken
    // up and wraps the texts at them, until stopped.
    void Work(SWorker& worker, bool waitForWidths);
    // Frees what the workers still own and has their heaps give back what they freed.
    void GiveBackWorkerHeaps();

    std::vector<QFont> m_fonts;
    std::vector<SWay> m_ways;
    // The pairs of a font's number and a packed format the ways measure in.
    std::vector<std::pair<uint32_t, uint32_t>> m_keys;
    std::vector<SText> m_texts;
    // Power of two many; filled by workers, read by the listing thread.
    std::unique_ptr<std::atomic<uint32_t>[]> m_slots;
    // The blocks of entries, made as entries are taken.
    std::unique_ptr<std::atomic<SEntry*>[]> m_blocks;
    size_t m_blockCount = 0;
    size_t m_slotMask = 0;
    size_t m_mostEntries = 0;
    std::atomic<size_t> m_entries{0};
    std::atomic<size_t> m_nextText{0};
    std::atomic<size_t> m_nextWide{0};
    // The widths taken up for each way, written by the listing thread only: a width is stored
    // before the count that shows it.
    static constexpr size_t kTakenWidths = 4;
    static constexpr int kTimesBeforeTaken = 8;
    struct STakenWidths {
        std::atomic<double> width[kTakenWidths];
        std::atomic<size_t> count{0};
    };
    std::unique_ptr<STakenWidths[]> m_takenWidths;
    std::atomic<bool> m_anyTaken{false};
    std::atomic<bool> m_noWidthPass{false};
    static constexpr size_t kMostMissedWidths = 64;
    // Widths missed and not taken up yet, and how often each was missed.
    struct SMissedWidth {
        size_t way;
        double width;
        int times;
    };
    std::vector<SMissedWidth> m_missedWidths;
    std::mutex m_missedLock;
    // Room for the copies of claimed texts, in chunks made as threads need them, up to a
    // bound that follows from the table's size.
    static constexpr size_t kCopyChunkUnits = size_t(1) << 14;
    static constexpr size_t kCopyUnitsPerEntry = 16;
    std::vector<std::unique_ptr<char16_t[]>> m_copyChunks;
    size_t m_mostCopyChunks = 0;
    std::mutex m_copyLock;
    std::atomic<bool> m_stop{false};
    std::vector<std::unique_ptr<SWorker>> m_workerStates;
    std::vector<std::thread> m_workers;
    bool m_started = false;
    bool m_released = false;
    const uint64_t m_serial = NextSerial();

    std::atomic<size_t> m_found{0};
    std::atomic<size_t> m_laidOut{0};

    static uint64_t NextSerial();
};

// Makes a table the one this thread's text measuring looks in, for the scope's life.
class CTextPremeasureScope {
public:
    explicit CTextPremeasureScope(CTextPremeasure* table);
    ~CTextPremeasureScope();
    CTextPremeasureScope(const CTextPremeasureScope&) = delete;
    CTextPremeasureScope& operator=(const CTextPremeasureScope&) = delete;

private:
    CTextPremeasure* m_previous;
};

// The table this thread's text measuring looks in, or null.
CTextPremeasure* ActiveTextPremeasure();

// Releases the table this thread's text measuring looks in, if any, once no more of its texts
// are to be measured: its memory then serves the rest of the layout.
void ReleaseActiveTextPremeasure();

}  // namespace ywx

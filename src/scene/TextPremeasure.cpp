#include "scene/TextPremeasure.h"

#include <QImage>
#include <algorithm>
#include <bit>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <malloc.h>

#include <sys/resource.h>
#include <unistd.h>

#include "platform/PagePrefault.h"
#include "scene/TextHash.h"

namespace ywx {

namespace {

// How much less a worker's claim on a processor weighs than the layout thread's.
constexpr int kWorkerNice = 10;

// A block a worker's thread leaves allocated in its heap when it ends: freeing it later lets that
// heap give back what it holds free (large enough to have malloc look at the heap's top, small
// enough to come from the heap and not from a mapping of its own).
constexpr size_t kHeapTrimmerBytes = 96 << 10;

// Texts a worker takes at a time: few enough that the workers keep near the order of listing.
constexpr size_t kClaim = 32;

thread_local CTextPremeasure* t_active = nullptr;

size_t SlotOf(uint64_t hash, size_t mask)
{
    constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(((hash ^ (hash >> 29)) * kGolden) >> 32) & mask;
}

// The width a key holds: 0 for a rectangle with no size, the width for one at the origin of
// the measuring height; false for any other rectangle, which is never measured ahead.
bool KeyWidth(const QRectF& rect, double& width)
{
    if (rect.x() != 0 || rect.y() != 0) {
        return false;
    }
    if (rect.width() == 0 && rect.height() == 0) {
        width = 0;
        return true;
    }
    if (rect.width() > 0 && rect.height() == kTextMeasureHeight) {
        width = rect.width();
        return true;
    }
    return false;
}

// The width under which an entry keeps what MeasureWrappedText answers for a padding: no text
// is laid out at a negative width, so it names no measurement of one.
double WrappedKeyWidth(double pad)
{
    return -1.0 - pad;
}

QRectF RectOfWidth(double width)
{
    return width > 0 ? QRectF(0, 0, width, kTextMeasureHeight) : QRectF();
}

// A device one dot per inch finer than the layout device.
QPaintDevice* OtherDpiDevice()
{
    thread_local QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        const int dotsPerMeter = static_cast<int>(std::lround(73.0 / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

// A font equal to the given one that shares nothing with it. Copies of a font share what it
// has loaded (its engines), which each thread keeps apart and which a thread laying the font out
// replaces; so every thread lays out fonts of its own. Bound to another resolution and back, the
// font is copied field by field, without what it had loaded, at the layout resolution.
QFont UnsharedFont(const QFont& font)
{
    return QFont(QFont(font, OtherDpiDevice()), TextLayoutDevice());
}

}  // namespace

CTextPremeasure::~CTextPremeasure()
{
    Stop();
    GiveBackWorkerHeaps();
    for (size_t n = 0; n < m_blockCount; ++n) {
        delete[] m_blocks[n].load(std::memory_order_relaxed);
    }
}

int CTextPremeasure::FindFont(const QFont& font) const
{
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        if (m_fonts[i] == font) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int CTextPremeasure::AddWay(const QFont& font, const STextFormat& format, bool wraps, double pad)
{
    uint32_t bits = 0;
    if (m_started || !PackMeasureFormat(format, bits)) {
        return -1;
    }
    int fontNumber = FindFont(font);
    if (fontNumber < 0 && m_fonts.size() >= kMostFonts) {
        return -1;
    }
    if (fontNumber < 0) {
        m_fonts.push_back(UnsharedFont(font));
        fontNumber = static_cast<int>(m_fonts.size() - 1);
    }
    const auto number = static_cast<uint32_t>(fontNumber);
    int key = FindKey(number, bits);
    if (key < 0 && m_keys.size() >= kMostKeys) {
        return -1;
    }
    if (key < 0) {
        m_keys.emplace_back(number, bits);
        key = static_cast<int>(m_keys.size() - 1);
    }
    for (size_t i = 0; i < m_ways.size(); ++i) {
        const SWay& way = m_ways[i];
        if (way.font == number && way.format == bits && way.wraps == wraps &&
            (!wraps || way.pad == pad)) {
            return static_cast<int>(i);
        }
    }
    m_ways.push_back(SWay{number, bits, static_cast<uint32_t>(key), format, wraps, pad});
    return static_cast<int>(m_ways.size() - 1);
}

int CTextPremeasure::FindKey(uint32_t font, uint32_t format) const
{
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i].first == font && m_keys[i].second == format) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void CTextPremeasure::Add(int way, QStringView text)
{
    if (!m_started && way >= 0 && static_cast<size_t>(way) < m_ways.size() && !text.isEmpty() &&
        text.size() <= UINT32_MAX) {
        m_texts.push_back(
            SText{text.utf16(), static_cast<uint32_t>(text.size()), static_cast<uint32_t>(way)});
    }
}

int CTextPremeasure::DefaultWorkers()
{
    const unsigned processors = std::thread::hardware_concurrency();
    if (processors <= 1) {
        return 0;
    }
    return std::min(static_cast<int>(processors) - 1, kMostWorkers);
}

int CTextPremeasure::Start(int workers)
{
    if (m_started) {
        return static_cast<int>(m_workers.size());
    }
    m_started = true;
    // A text gives a word or two, its whole and its whole at the widths taken up, and many
    // words come again: three slots a text hold them, and at most half the slots are taken.
    const size_t slotCount =
        std::clamp(std::bit_ceil(std::max<size_t>(m_texts.size(), 1) * 3), kLeastSlots, kMostSlots);
    m_slots = std::make_unique<std::atomic<uint32_t>[]>(slotCount);
    m_slotMask = slotCount - 1;
    m_mostEntries = slotCount / 2;
    m_blockCount = (m_mostEntries + kBlockEntries - 1) / kBlockEntries;
    m_blocks = std::make_unique<std::atomic<SEntry*>[]>(m_blockCount);
    m_takenWidths = std::make_unique<STakenWidths[]>(std::max<size_t>(m_ways.size(), 1));
    m_mostCopyChunks = m_mostEntries * kCopyUnitsPerEntry / kCopyChunkUnits;
    if (m_texts.empty()) {
        return 0;
    }
    for (int i = 0; i < workers; ++i) {
        try {
            m_workerStates.push_back(std::make_unique<SWorker>());
            SWorker* state = m_workerStates.back().get();
            m_workers.emplace_back([this, state] {
                Work(*state, true);
                state->heapTrimmer = std::malloc(kHeapTrimmerBytes);
            });
        } catch (const std::system_error&) {
            // The texts no worker measures are measured by the layout itself.
            m_workerStates.pop_back();
            break;
        }
    }
    return static_cast<int>(m_workers.size());
}

uint64_t CTextPremeasure::HashOf(uint32_t key, double width, QStringView text)
{
    const uint64_t state = TextHashMix(static_cast<uint64_t>(text.size()), key,
                                       width == 0 ? 0 : std::bit_cast<uint64_t>(width));
    return TextHashUnits(state, text);
}

void CTextPremeasure::KeepIn(SEntry& entry, const SMeasuredText& measured)
{
    const double numbers[4] = {measured.bounds.x(), measured.bounds.y(), measured.bounds.width(),
                               measured.bounds.height()};
    bool exact = measured.lines >= 0 && measured.lines <= INT16_MAX;
    for (int i = 0; i < 4; ++i) {
        entry.bounds[i] = static_cast<float>(numbers[i]);
        exact = exact && static_cast<double>(entry.bounds[i]) == numbers[i];
    }
    entry.lines = static_cast<int16_t>(exact ? measured.lines : 0);
    entry.made.store(exact ? kMade : kNotKept, std::memory_order_release);
}

SMeasuredText CTextPremeasure::MeasurementOf(const SEntry& entry)
{
    return {QRectF(entry.bounds[0], entry.bounds[1], entry.bounds[2], entry.bounds[3]),
            entry.lines};
}

bool CTextPremeasure::Matches(const SEntry& entry, uint32_t key, double width, QStringView text)
{
    return entry.length == static_cast<size_t>(text.size()) && entry.key == key &&
           entry.width == width && std::equal(text.utf16(), text.utf16() + text.size(), entry.text);
}

uint32_t CTextPremeasure::TakeEntry()
{
    const size_t n = m_entries.fetch_add(1, std::memory_order_relaxed);
    if (n >= m_mostEntries) {
        return 0;
    }
    std::atomic<SEntry*>& block = m_blocks[n / kBlockEntries];
    if (block.load(std::memory_order_acquire) == nullptr) {
        // Whoever takes a block's first numbers makes it; a worker that took a later one first
        // makes it as well, and the one that comes second gives its own back.
        SEntry* made = new (std::nothrow) SEntry[kBlockEntries];
        if (made == nullptr) {
            return 0;
        }
        SEntry* expected = nullptr;
        if (!block.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) {
            delete[] made;
        }
    }
    return static_cast<uint32_t>(n + 1);
}

struct CTextPremeasure::SClaimer {
    uint64_t serial = 0;
    uint32_t spare = 0;
    char16_t* room = nullptr;
    size_t left = 0;
};

CTextPremeasure::SClaimer& CTextPremeasure::ThisThreadClaimer() const
{
    thread_local SClaimer claimer;
    if (claimer.serial != m_serial) {
        // What it held belongs to another table (or one gone).
        claimer = SClaimer();
        claimer.serial = m_serial;
    }
    return claimer;
}

const char16_t* CTextPremeasure::CopyForClaim(SClaimer& claimer, QStringView text)
{
    const auto length = static_cast<size_t>(text.size());
    if (claimer.left < length) {
        const std::lock_guard<std::mutex> lock(m_copyLock);
        if (m_copyChunks.size() >= m_mostCopyChunks) {
            return nullptr;
        }
        // The rest of the last chunk is left: texts are short beside a chunk.
        m_copyChunks.push_back(std::make_unique_for_overwrite<char16_t[]>(kCopyChunkUnits));
        claimer.room = m_copyChunks.back().get();
        claimer.left = kCopyChunkUnits;
    }
    char16_t* copy = claimer.room;
    std::copy(text.utf16(), text.utf16() + length, copy);
    claimer.room += length;
    claimer.left -= length;
    return copy;
}

uint32_t CTextPremeasure::Claim(uint32_t& spare, SClaimer* claimer, uint32_t key, double width,
                                QStringView text, bool& fresh)
{
    fresh = false;
    const char16_t* kept = claimer == nullptr ? text.utf16() : nullptr;
    for (size_t i = SlotOf(HashOf(key, width, text), m_slotMask);; i = (i + 1) & m_slotMask) {
        uint32_t found = m_slots[i].load(std::memory_order_acquire);
        if (found == 0) {
            if (spare == 0) {
                spare = TakeEntry();
                if (spare == 0) {
                    return 0;
                }
            }
            if (kept == nullptr) {
                kept = CopyForClaim(*claimer, text);
                if (kept == nullptr) {
                    return 0;
                }
            }
            SEntry& entry = EntryAt(spare);
            entry.text = kept;
            entry.length = static_cast<uint16_t>(text.size());
            entry.key = static_cast<uint8_t>(key);
            entry.width = width;
            entry.made.store(kNotMade, std::memory_order_relaxed);
            const uint32_t number = spare;
            if (m_slots[i].compare_exchange_strong(found, number, std::memory_order_release,
                                                   std::memory_order_acquire)) {
                spare = 0;
                fresh = true;
                return number;
            }
            // Another thread took the slot meanwhile: its entry may be this key's.
        }
        if (Matches(EntryAt(found), key, width, text)) {
            return found;
        }
    }
}

SMeasuredText CTextPremeasure::LayOutAsWorker(SWorker& worker, const SWay& way, double width,
                                              QStringView text)
{
    m_laidOut.fetch_add(1, std::memory_order_relaxed);
    return MeasureTextFresh(worker.fonts[way.font], text, way.textFormat, RectOfWidth(width));
}

bool CTextPremeasure::MeasureOne(SWorker& worker, const SWay& way, double width, QStringView text,
                                 SMeasuredText& out)
{
    bool fresh = false;
    const uint32_t number = Claim(worker.spare, nullptr, way.key, width, text, fresh);
    if (number == 0) {
        return false;
    }
    SEntry* entry = &EntryAt(number);
    if (fresh) {
        out = LayOutAsWorker(worker, way, width, text);
        KeepIn(*entry, out);
        return true;
    }
    const uint8_t made = entry->made.load(std::memory_order_acquire);
    if (made == kNotMade) {
        // Another worker, or a thread that measures boxes, is measuring it now.
        return false;
    }
    if (made == kNotKept) {
        out = LayOutAsWorker(worker, way, width, text);
        return true;
    }
    out = MeasurementOf(*entry);
    return true;
}

void CTextPremeasure::MeasureText(SWorker& worker, const SText& listed)
{
    const QStringView text = QStringView(listed.text, listed.length).trimmed();
    if (text.isEmpty() || text.size() > kLongestText) {
        return;
    }
    const SWay& way = m_ways[static_cast<size_t>(listed.way)];
    if (!way.wraps) {
        // A value that does not wrap is shown on one line: one with line ends is turned into
        // another text first, which is left to the layout.
        if (text.contains(u'\r') || text.contains(u'\n')) {
            return;
        }
        SMeasuredText unused;
        MeasureOne(worker, way, 0, text, unused);
        return;
    }
    double widest = 0;
    bool allMade = true;
    int words = 0;
    int wordLines = 0;
    ForEachMeasuredWord(text, [&](QStringView word) {
        SMeasuredText measured;
        if (MeasureOne(worker, way, 0, word, measured)) {
            widest = std::max(widest, measured.bounds.width());
            wordLines = measured.lines;
        } else {
            allMade = false;
        }
        ++words;
    });
    // A text of one word on one line is measured as that word; any other is laid out wrapped at
    // its widest word and the padding, as when nothing widens it.
    if (!allMade || (words == 1 && wordLines == 1 && IsOneMeasuredWord(text))) {
        return;
    }
    SMeasuredText line;
    bool haveLine = false;
    if (IsOneMeasuredWord(text)) {
        SMeasuredText unused;
        MeasureOne(worker, way, widest + way.pad, text, unused);
    } else {
        // The layout finds such a text with its widest word, as MeasureWrappedText keeps it,
        // and, in a room that holds it on one line, as it lies unwrapped.
        haveLine = MeasureOne(worker, way, 0, text, line);
        bool fresh = false;
        const uint32_t number =
            Claim(worker.spare, nullptr, way.key, WrappedKeyWidth(way.pad), text, fresh);
        if (number != 0 && fresh) {
            // The text at that width is found when the layout's threads have wrapped it so;
            // otherwise it is laid out and kept only in this entry.
            const SEntry* wrapped = FindMadeOfKey(way.key, widest + way.pad, text);
            SMeasuredText own = wrapped != nullptr
                                    ? MeasurementOf(*wrapped)
                                    : LayOutAsWorker(worker, way, widest + way.pad, text);
            own.bounds = QRectF(QPointF(widest, 0), own.bounds.size());
            KeepIn(EntryAt(number), own);
        }
    }
    // The widths taken up by now are the room most boxes give the text: wrapped at them here,
    // the text is ready when the layout comes to it, where the pass over the texts at those
    // widths would come after the layout for most of them.
    MeasureAtWidths(worker, way, m_takenWidths[static_cast<size_t>(listed.way)], widest + way.pad,
                    text, haveLine ? &line : nullptr);
}

void CTextPremeasure::MeasureAtWidths(SWorker& worker, const SWay& way, const STakenWidths& taken,
                                      double own, QStringView text, const SMeasuredText* line)
{
    // A width that holds the text on one line with an em to spare is never asked for: the
    // layout takes the text as it lies unwrapped (see MeasureOneLineText).
    const QFont& font = worker.fonts[way.font];
    const size_t count = taken.count.load(std::memory_order_acquire);
    for (size_t i = 0; i < count; ++i) {
        const double width = taken.width[i].load(std::memory_order_relaxed);
        const bool holds =
            line != nullptr && HoldsOnOneLine(font, line->lines, line->bounds.width(), width);
        if (width > own && !holds) {
            SMeasuredText unused;
            MeasureOne(worker, way, width, text, unused);
        }
    }
}

void CTextPremeasure::MeasureAtTakenWidths(SWorker& worker, const SText& listed)
{
    const SWay& way = m_ways[static_cast<size_t>(listed.way)];
    const STakenWidths& taken = m_takenWidths[static_cast<size_t>(listed.way)];
    const size_t count = taken.count.load(std::memory_order_acquire);
    const QStringView text = QStringView(listed.text, listed.length).trimmed();
    if (!way.wraps || count == 0 || text.isEmpty() || text.size() > kLongestText) {
        return;
    }
    // The words were measured by the first pass: found, not laid out again.
    double widest = 0;
    bool allMade = true;
    int wordLines = 0;
    ForEachMeasuredWord(text, [&](QStringView word) {
        SMeasuredText measured;
        if (MeasureOne(worker, way, 0, word, measured)) {
            widest = std::max(widest, measured.bounds.width());
            wordLines = measured.lines;
        } else {
            allMade = false;
        }
    });
    if (!allMade) {
        return;
    }
    if (IsOneMeasuredWord(text)) {
        // One word on one line is measured as that word in any room that holds it.
        if (wordLines != 1) {
            MeasureAtWidths(worker, way, taken, widest + way.pad, text, nullptr);
        }
        return;
    }
    SMeasuredText line;
    const bool haveLine = MeasureOne(worker, way, 0, text, line);
    MeasureAtWidths(worker, way, taken, widest + way.pad, text, haveLine ? &line : nullptr);
}

void CTextPremeasure::NoteMissedWidth(uint32_t font, uint32_t formatBits, double width)
{
    if (!m_takenWidths || !(width > 0)) {
        return;
    }
    for (size_t way = 0; way < m_ways.size(); ++way) {
        if (m_ways[way].font != font || m_ways[way].format != formatBits || !m_ways[way].wraps) {
            continue;
        }
        STakenWidths& taken = m_takenWidths[way];
        const size_t count = taken.count.load(std::memory_order_relaxed);
        bool known = false;
        for (size_t i = 0; i < count && !known; ++i) {
            known = taken.width[i].load(std::memory_order_relaxed) == width;
        }
        if (known || count >= kTakenWidths) {
            continue;
        }
        // Threads measuring boxes for the listing thread tell their widths too.
        const std::lock_guard<std::mutex> lock(m_missedLock);
        if (taken.count.load(std::memory_order_relaxed) != count) {
            continue;
        }
        auto it =
            std::find_if(m_missedWidths.begin(), m_missedWidths.end(),
                         [&](const SMissedWidth& m) { return m.way == way && m.width == width; });
        if (it == m_missedWidths.end()) {
            // A text's own width is missed once; only the few widths that come back are kept.
            if (m_missedWidths.size() < kMostMissedWidths) {
                m_missedWidths.push_back({way, width, 1});
            }
            continue;
        }
        if (++it->times >= kTimesBeforeTaken) {
            taken.width[count].store(width, std::memory_order_relaxed);
            taken.count.store(count + 1, std::memory_order_release);
            m_anyTaken.store(true, std::memory_order_release);
            m_missedWidths.erase(it);
        }
    }
}

void CTextPremeasure::Work(SWorker& worker, bool waitForWidths)
{
    if (waitForWidths) {
        // Workers yield to other threads: on a busy machine the layout's thread is not put off
        // for them, and a text they did not reach is measured by the layout.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kWorkerNice);
    }
    try {
        worker.fonts.reserve(m_fonts.size());
        for (const QFont& listed : m_fonts) {
            worker.fonts.push_back(UnsharedFont(listed));
        }
        const size_t count = m_texts.size();
        while (!m_stop.load(std::memory_order_relaxed)) {
            const size_t first = m_nextText.fetch_add(kClaim, std::memory_order_relaxed);
            if (first >= count) {
                break;
            }
            const size_t end = std::min(count, first + kClaim);
            for (size_t n = first; n < end && !m_stop.load(std::memory_order_relaxed); ++n) {
                MeasureText(worker, m_texts[n]);
            }
        }
        if (!waitForWidths) {
            return;
        }
        // Then the texts again, wrapped at the widths the layout has taken up by then.
        const auto done = [this] {
            return m_stop.load(std::memory_order_relaxed) ||
                   m_noWidthPass.load(std::memory_order_relaxed);
        };
        while (!done() && !m_anyTaken.load(std::memory_order_acquire)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        while (!done()) {
            const size_t first = m_nextWide.fetch_add(kClaim, std::memory_order_relaxed);
            if (first >= count) {
                return;
            }
            const size_t end = std::min(count, first + kClaim);
            for (size_t n = first; n < end && !done(); ++n) {
                MeasureAtTakenWidths(worker, m_texts[n]);
            }
        }
    } catch (...) {
        // A worker that cannot go on leaves the rest to the others and to the layout.
    }
}

void CTextPremeasure::Finish()
{
    if (!m_started) {
        Start(0);
    }
    if (!m_texts.empty()) {
        m_workerStates.push_back(std::make_unique<SWorker>());
        // No widths are waited for on this thread: they are told by it.
        Work(*m_workerStates.back(), false);
    }
    m_noWidthPass.store(true, std::memory_order_relaxed);
    for (std::thread& worker : m_workers) {
        worker.join();
    }
    m_workers.clear();
}

void CTextPremeasure::Stop()
{
    m_stop.store(true, std::memory_order_relaxed);
    for (std::thread& worker : m_workers) {
        worker.join();
    }
    m_workers.clear();
}

void CTextPremeasure::Release()
{
    Stop();
    std::vector<SText>().swap(m_texts);
    m_slots.reset();
    m_slotMask = 0;
    for (size_t n = 0; n < m_blockCount; ++n) {
        delete[] m_blocks[n].load(std::memory_order_relaxed);
    }
    m_blocks.reset();
    m_blockCount = 0;
    m_takenWidths.reset();
    std::vector<SMissedWidth>().swap(m_missedWidths);
    std::vector<std::unique_ptr<char16_t[]>>().swap(m_copyChunks);
    // The free pages inside the heaps stay with them: given back to the system (a trim), they
    // are the ones the layout's later passes take next, each faulted in again a small page at a
    // time on the layout's thread, and giving them back lowered no peak of a large first view.
    GiveBackWorkerHeaps();
}

void CTextPremeasure::GiveBackWorkerHeaps()
{
    if (m_workerStates.empty()) {
        return;
    }
    for (const auto& worker : m_workerStates) {
        worker->fonts.clear();
        worker->fonts.shrink_to_fit();
    }
    // Each worker thread allocated from a heap of its own (an arena), which outlives the thread.
    // Such a heap keeps what is freed at its top up to the lead malloc is given to keep past its
    // use, and with a large lead that is all a worker ever touched: tens of megabytes across the
    // workers, which the rest of the layout would not reuse. With no lead kept for the moment,
    // freeing a block of a worker's own at the end has malloc cut its heap's top back.
#if defined(__GLIBC__)
    const size_t lead = qvplatform::HeapLead();
    const bool setLead = lead > 0 && lead <= static_cast<size_t>(INT_MAX);
    if (setLead) {
        mallopt(M_TOP_PAD, 0);
    }
#endif
    for (const auto& worker : m_workerStates) {
        std::free(worker->heapTrimmer);
        worker->heapTrimmer = nullptr;
    }
#if defined(__GLIBC__)
    if (setLead) {
        mallopt(M_TOP_PAD, static_cast<int>(lead));
    }
#endif
    m_workerStates.clear();
}

uint64_t CTextPremeasure::NextSerial()
{
    static std::atomic<uint64_t> s_serials{0};
    return s_serials.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool CTextPremeasure::FindWrapped(uint32_t font, uint32_t formatBits, double pad, QStringView text,
                                  SMeasuredText& out)
{
    const SEntry* entry = FindMade(font, formatBits, WrappedKeyWidth(pad), text);
    if (entry == nullptr) {
        return false;
    }
    out = MeasurementOf(*entry);
    m_found.fetch_add(1, std::memory_order_relaxed);
    return true;
}

const CTextPremeasure::SEntry* CTextPremeasure::FindMade(uint32_t font, uint32_t formatBits,
                                                         double width, QStringView text)
{
    if (!m_slots) {
        return nullptr;
    }
    const int key = FindKey(font, formatBits);
    if (key < 0) {
        return nullptr;
    }
    return FindMadeOfKey(static_cast<uint32_t>(key), width, text);
}

const CTextPremeasure::SEntry* CTextPremeasure::FindMadeOfKey(uint32_t key, double width,
                                                              QStringView text) const
{
    for (size_t i = SlotOf(HashOf(key, width, text), m_slotMask);; i = (i + 1) & m_slotMask) {
        const uint32_t number = m_slots[i].load(std::memory_order_acquire);
        if (number == 0) {
            return nullptr;
        }
        const SEntry& entry = EntryAt(number);
        if (Matches(entry, key, width, text)) {
            return entry.made.load(std::memory_order_acquire) == kMade ? &entry : nullptr;
        }
    }
}

bool CTextPremeasure::FindOrClaim(uint32_t font, uint32_t formatBits, const QRectF& rect,
                                  QStringView text, SMeasuredText& out, uint32_t& claim)
{
    claim = 0;
    double width = 0;
    if (!m_slots || m_stop.load(std::memory_order_relaxed) || !KeyWidth(rect, width) ||
        text.isEmpty() || text.size() > kLongestText) {
        return Find(font, formatBits, rect, text, out);
    }
    const int key = FindKey(font, formatBits);
    if (key < 0) {
        return false;
    }
    SClaimer& claimer = ThisThreadClaimer();
    bool fresh = false;
    const uint32_t number =
        Claim(claimer.spare, &claimer, static_cast<uint32_t>(key), width, text, fresh);
    if (number == 0) {
        return false;
    }
    if (fresh) {
        claim = number;
        return false;
    }
    const SEntry& entry = EntryAt(number);
    if (entry.made.load(std::memory_order_acquire) != kMade) {
        return false;
    }
    out = MeasurementOf(entry);
    m_found.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void CTextPremeasure::KeepClaimed(uint32_t claim, const SMeasuredText& measured)
{
    if (claim != 0) {
        KeepIn(EntryAt(claim), measured);
    }
}

void CTextPremeasure::DropClaim(uint32_t claim)
{
    if (claim != 0) {
        EntryAt(claim).made.store(kNotKept, std::memory_order_release);
    }
}

bool CTextPremeasure::Find(uint32_t font, uint32_t formatBits, const QRectF& rect, QStringView text,
                           SMeasuredText& out)
{
    double width = 0;
    if (!KeyWidth(rect, width)) {
        return false;
    }
    const SEntry* entry = FindMade(font, formatBits, width, text);
    if (entry == nullptr) {
        return false;
    }
    out = MeasurementOf(*entry);
    m_found.fetch_add(1, std::memory_order_relaxed);
    return true;
}

size_t CTextPremeasure::GetMadeCount() const
{
    size_t made = 0;
    const size_t taken = std::min(m_entries.load(std::memory_order_acquire), m_mostEntries);
    for (size_t n = 0; n < taken; ++n) {
        const SEntry* block = m_blocks[n / kBlockEntries].load(std::memory_order_acquire);
        if (block != nullptr) {
            made += block[n % kBlockEntries].made.load(std::memory_order_acquire) != kNotMade;
        }
    }
    return made;
}

CTextPremeasureScope::CTextPremeasureScope(CTextPremeasure* table) : m_previous(t_active)
{
    t_active = table;
}

CTextPremeasureScope::~CTextPremeasureScope()
{
    t_active = m_previous;
}

CTextPremeasure* ActiveTextPremeasure()
{
    return t_active;
}

void ReleaseActiveTextPremeasure()
{
    if (t_active != nullptr) {
        t_active->Release();
    }
}

}  // namespace ywx

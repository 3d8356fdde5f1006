#include "scene/TextPremeasure.h"

#include <QHashFunctions>
#include <QImage>
#include <algorithm>
#include <bit>
#include <cmath>
#include <system_error>

namespace ywx {

namespace {

// Texts a worker claims at a time: few enough that the workers keep to the layout's order,
// which follows the order of listing.
constexpr size_t kClaim = 64;
constexpr size_t kFirstSlots = 1024;

thread_local const CTextPremeasure* t_active = nullptr;

// Spreads a hash's bits over the slot number.
size_t SlotOf(uint64_t hash, size_t mask)
{
    constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(((hash ^ (hash >> 29)) * kGolden) >> 32) & mask;
}

// The part of a hash a slot keeps, so that a search reads an entry only when it very likely
// holds the text.
uint32_t TagOf(uint64_t hash)
{
    return static_cast<uint32_t>(hash);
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
}

uint32_t CTextPremeasure::AddFont(const QFont& font)
{
    const int32_t found = FindFont(font);
    if (found >= 0) {
        return static_cast<uint32_t>(found);
    }
    m_fonts.push_back(UnsharedFont(font));
    return static_cast<uint32_t>(m_fonts.size() - 1);
}

int32_t CTextPremeasure::FindFont(const QFont& font) const
{
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        if (m_fonts[i] == font) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

uint64_t CTextPremeasure::HashOf(uint32_t font, uint32_t formatBits, QStringView text)
{
    return qHashMulti(qHash(text), font, formatBits);
}

QStringView CTextPremeasure::TextOf(const SEntry& entry) const
{
    return QStringView(m_text.data() + entry.textAt, entry.textLength);
}

bool CTextPremeasure::Matches(const SEntry& entry, uint32_t font, uint32_t formatBits,
                              QStringView text) const
{
    return entry.font == font && entry.format == formatBits && entry.textLength == text.size() &&
           std::equal(text.utf16(), text.utf16() + text.size(), m_text.data() + entry.textAt);
}

size_t CTextPremeasure::SlotFor(uint64_t hash, uint32_t font, uint32_t formatBits,
                                QStringView text) const
{
    const size_t mask = m_slots.size() - 1;
    const uint32_t tag = TagOf(hash);
    for (size_t i = SlotOf(hash, mask);; i = (i + 1) & mask) {
        const SSlot slot = m_slots[i];
        if (slot.entry == 0) {
            return i;
        }
        if (slot.tag == tag && Matches(m_entries[slot.entry - 1], font, formatBits, text)) {
            return i;
        }
    }
}

void CTextPremeasure::GrowSlots()
{
    // At most half the slots are taken, so a search always ends at an empty one.
    if ((m_entries.size() + 1) * 2 <= m_slots.size()) {
        return;
    }
    std::vector<SSlot> grown(std::max(kFirstSlots, m_slots.size() * 2));
    const size_t mask = grown.size() - 1;
    for (size_t n = 0; n < m_entries.size(); ++n) {
        const uint64_t hash = m_entries[n].hash;
        size_t i = SlotOf(hash, mask);
        while (grown[i].entry != 0) {
            i = (i + 1) & mask;
        }
        grown[i] = SSlot{static_cast<uint32_t>(n + 1), TagOf(hash)};
    }
    m_slots.swap(grown);
}

bool CTextPremeasure::Add(uint32_t font, const STextFormat& format, QStringView text)
{
    uint32_t bits = 0;
    if (m_started || font >= m_fonts.size() || text.isEmpty() || font > 0xffffu ||
        static_cast<size_t>(text.size()) > kLongestText || m_entries.size() >= kMostTexts ||
        m_text.size() + static_cast<size_t>(text.size()) > kMostCharacters ||
        !PackMeasureFormat(format, bits)) {
        return false;
    }
    GrowSlots();
    const uint64_t hash = HashOf(font, bits, text);
    const size_t at = SlotFor(hash, font, bits, text);
    if (m_slots[at].entry != 0) {
        return true;
    }
    SEntry entry{};
    entry.hash = hash;
    entry.textAt = static_cast<uint32_t>(m_text.size());
    entry.format = bits;
    entry.textLength = static_cast<uint16_t>(text.size());
    entry.font = static_cast<uint16_t>(font);
    m_text.insert(m_text.end(), text.utf16(), text.utf16() + text.size());
    m_entries.push_back(entry);
    m_slots[at] = SSlot{static_cast<uint32_t>(m_entries.size()), TagOf(hash)};
    return true;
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
    m_made = std::make_unique<std::atomic<uint8_t>[]>(m_entries.size());
    if (m_entries.empty()) {
        return 0;
    }
    for (int i = 0; i < workers; ++i) {
        try {
            m_workers.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // The texts no worker measures are measured by the layout itself.
            break;
        }
    }
    return static_cast<int>(m_workers.size());
}

void CTextPremeasure::Work()
{
    try {
        std::vector<QFont> fonts;
        MeasureClaimed(fonts);
    } catch (...) {
        // A worker that cannot go on leaves the rest to the others and to the layout.
    }
}

void CTextPremeasure::MeasureClaimed(std::vector<QFont>& fonts)
{
    const size_t count = m_entries.size();
    while (!m_stop.load(std::memory_order_relaxed)) {
        const size_t first = m_nextClaim.fetch_add(kClaim, std::memory_order_relaxed);
        if (first >= count) {
            return;
        }
        const size_t end = std::min(count, first + kClaim);
        for (size_t n = first; n < end; ++n) {
            SEntry& entry = m_entries[n];
            if (fonts.empty()) {
                fonts.reserve(m_fonts.size());
                for (const QFont& listed : m_fonts) {
                    fonts.push_back(UnsharedFont(listed));
                }
            }
            const SLineMeasure measure = MeasureTextLineFresh(fonts[entry.font], TextOf(entry),
                                                              UnpackMeasureFormat(entry.format));
            entry.bounds = measure.bounds;
            entry.lines = measure.lines;
            m_made[n].store(1, std::memory_order_release);
        }
    }
}

void CTextPremeasure::Finish()
{
    if (!m_started) {
        Start(0);
    }
    std::vector<QFont> fonts;
    MeasureClaimed(fonts);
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

bool CTextPremeasure::Find(uint32_t font, uint32_t formatBits, QStringView text,
                           SLineMeasure& out) const
{
    if (!m_started || m_slots.empty()) {
        return false;
    }
    const size_t at = SlotFor(HashOf(font, formatBits, text), font, formatBits, text);
    const uint32_t slot = m_slots[at].entry;
    if (slot == 0 || m_made[slot - 1].load(std::memory_order_acquire) == 0) {
        return false;
    }
    const SEntry& entry = m_entries[slot - 1];
    out.bounds = entry.bounds;
    out.lines = entry.lines;
    return true;
}

size_t CTextPremeasure::GetMadeCount() const
{
    size_t made = 0;
    if (m_made) {
        for (size_t n = 0; n < m_entries.size(); ++n) {
            made += m_made[n].load(std::memory_order_acquire) != 0 ? 1 : 0;
        }
    }
    return made;
}

CTextPremeasureScope::CTextPremeasureScope(const CTextPremeasure* table) : m_previous(t_active)
{
    t_active = table;
}

CTextPremeasureScope::~CTextPremeasureScope()
{
    t_active = m_previous;
}

const CTextPremeasure* ActiveTextPremeasure()
{
    return t_active;
}

}  // namespace ywx

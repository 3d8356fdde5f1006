#include "boxes/content/CQVLabel.h"

#include <QByteArray>
#include <QFont>
#include <QHashFunctions>
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sys/mman.h>

#include "boxes/content/CQVBoxLayoutInfo.h"
#include "boxes/content/CQVField.h"
#include "boxes/content/IContentArranger.h"
#include "boxes/content/IContentBox.h"
#include "boxes/content/IElementLayoutContext.h"
#include "boxes/content/IFieldEditorFactory.h"
#include "core/ChangeStamp.h"
#include "core/XVariant.h"
#include "platform/AlignedMapping.h"
#include "platform/PagePrefault.h"
#include "scene/ChartDrawContext.h"
#include "scene/ChartGeometry.h"
#include "scene/TextDrawing.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/ILSCell.h"
#include "styles/ILSItem.h"
#include "styles/LayoutCellKeys.h"
#include "text/HFTargets.h"

namespace ywx {

namespace {

constexpr double kPointsPerInch = 72.0;
constexpr double kZeroPadFactor = 0.4;
constexpr double kSearchTolerance = 0.001;  // inches
constexpr int kNarrowingSteps = 5;
constexpr float kNarrowingFactor = 0.9f;
constexpr double kEnlargedTextFactor = 1.03;
constexpr double kLineWidthEpsilon = 0.000001;
constexpr double kCellOverlap = 1.0 / 288;
constexpr size_t kFontCacheLimit = 512;
// A longer caption does not keep its copy with the space after it.
constexpr qsizetype kLongestKeptCaption = 256;

// The thread's edited item: a drawing on another thread never sees the UI's editor.
thread_local XPtr<ywxl6::ILSItem> t_editedItem;
thread_local uint64_t t_fieldCodeUses = 0;

IFieldEditorFactory* g_editorFactory = nullptr;

// The text measures kept while a layout pass measures, one for each text element of a box:
// the arrangement measures an element again at the width it places it, and a box widened to
// its level is arranged once more. Each element carries the pass and the place of its entry,
// so a lookup goes straight from the element to its entry; the elements of a box's second
// arrangement take the places of the first one's (see CQVLabel::ShareTextMeasure).
//
// What a text measure reads besides the element's own model objects (the screen resolution is
// one for the whole run).
struct SMemoKey {
    uint64_t modelStamp = 0;
    uint32_t choices = 0;
    int32_t kind = 0;
    // kHaveContext, kFlagA, kFlagB, kEnlarged.
    uint8_t flags = 0;
};
constexpr uint8_t kHaveContext = 1;
constexpr uint8_t kFlagA = 2;
constexpr uint8_t kFlagB = 4;
constexpr uint8_t kEnlarged = 8;

// The fields of a shadow style that adds to a text's size.
struct SMemoShadow {
    uint32_t mask = 0;
    int32_t style = 0;
    double offsetX = 0;
    double offsetY = 0;
    int32_t direction = 0;
    COLORREF shadowColor = 0;
    COLORREF hiliteColor = 0;
};

// One cache line: a pass keeps one for every text element of every box.
struct alignas(64) SMemoEntry {
    // The key's fields.
    uint64_t modelStamp = 0;
    uint32_t choices = 0;
    int32_t kind = 0;
    double room = 0;
    CDPoint innerSize;
    CDPoint captionSize;
    int32_t lines = 1;
    uint8_t flags = 0;
    bool isEmpty = false;
    bool wordWrap = false;
    // The element's shadow style, read once for the measures that finish with it: -1 not read
    // yet, 0 none that adds anything, 1 one kept beside the entries (few texts have one).
    int8_t shadow = -1;

    bool HasKey(const SMemoKey& key) const
    {
        return modelStamp == key.modelStamp && choices == key.choices && kind == key.kind &&
               flags == key.flags;
    }
};
static_assert(sizeof(SMemoEntry) == 64);

// The entries lie side by side in blocks that never move, so growing copies nothing and never
// holds two copies of the entries at once, and an entry's place stays valid for the pass. The
// blocks are mapped apart from the heap: a large chart's pass keeps tens of megabytes of
// entries, and memory handed back to the heap at the end of the pass would stay with the
// process while the later passes take fresh pages for their own objects. A pass that fills its
// first block is a large one: the blocks after it lie on large-page bounds and are offered to
// the kernel for large pages, since faulting tens of megabytes in a small page at a time costs
// the measuring threads more than writing the entries (most of all on a virtual machine).
// The large page the kernel can give anonymous memory in.
constexpr size_t kMemoLargePage = size_t(2) << 20;

template <class TEntry>
class CMemoEntries {
public:
    CMemoEntries() = default;
    CMemoEntries(const CMemoEntries&) = delete;
    CMemoEntries& operator=(const CMemoEntries&) = delete;
    ~CMemoEntries() { Clear(false); }

    TEntry* At(uint32_t index)
    {
        return index < m_count ? &m_blocks[index / kBlockEntries][index % kBlockEntries] : nullptr;
    }

    // The place of a new entry.
    uint32_t Add(const TEntry& entry)
    {
        if (m_count == m_blocks.size() * kBlockEntries) {
            m_blocks.reserve(m_blocks.size() + 1);
            m_blocks.push_back(m_spare != nullptr ? std::exchange(m_spare, nullptr)
                                                  : NewBlock(!m_blocks.empty()));
        } else if (m_count == kBlockEntries / 4 && !m_firstAhead) {
            // A pass that fills a quarter of its first block is a large one, which fills the
            // rest of it too (a measuring thread's share as well): those small pages are made
            // present on another core.
            m_firstAhead = true;
            qvplatform::PrefaultSoon(m_blocks.front() + m_count,
                                     (kBlockEntries - m_count) * sizeof(TEntry));
        } else if (m_mapAhead && m_count % kBlockEntries == kBlockEntries / 2 &&
                   m_count / kBlockEntries + 1 == m_blocks.size() && m_spare == nullptr) {
            // The last block is half full: the next one is mapped now and a helper makes its
            // pages present on another core, where the first touch of each would clear it here.
            try {
                m_spare = NewBlock(true);
                qvplatform::PrefaultSoon(m_spare, kBlockBytes);
            } catch (const std::bad_alloc&) {
                // Only a head start: the block is mapped when it is needed.
            }
        }
        const auto index = static_cast<uint32_t>(m_count);
        ::new (&m_blocks[index / kBlockEntries][index % kBlockEntries]) TEntry(entry);
        ++m_count;
        return index;
    }

    // Whether the next block is mapped and made present ahead of need (see
    // CQVLabel::OpenMeasureMemo).
    void SetMapAhead(bool mapAhead) { m_mapAhead = mapAhead; }

    // Forgets the entries; keep says whether their room stays for the next pass.
    void Clear(bool keep)
    {
        m_count = 0;
        if (!keep) {
            for (TEntry* block : m_blocks) {
                ::munmap(block, kBlockBytes);
            }
            decltype(m_blocks)().swap(m_blocks);
            m_firstAhead = false;
            if (m_spare != nullptr) {
                ::munmap(m_spare, kBlockBytes);
                m_spare = nullptr;
            }
        }
    }

private:
    static_assert(std::is_trivially_copyable_v<TEntry> && std::is_trivially_destructible_v<TEntry>);
    // A block is one large page, whole entries of it used.
    static constexpr size_t kBlockBytes = kMemoLargePage;
    static constexpr size_t kBlockEntries = kBlockBytes / sizeof(TEntry);

    // A block; a large one lies on a large-page bound and is offered for large pages.
    static TEntry* NewBlock(bool large)
    {
        if (!large) {
            void* block = ::mmap(nullptr, kBlockBytes, PROT_READ | PROT_WRITE,
                                 MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (block == MAP_FAILED) {
                throw std::bad_alloc();
            }
            return static_cast<TEntry*>(block);
        }
        char* start = qvplatform::MapAlignedRegion(kBlockBytes, kBlockBytes);
        if (start == nullptr) {
            throw std::bad_alloc();
        }
        return reinterpret_cast<TEntry*>(start);
    }

    std::vector<TEntry*> m_blocks;
    // The block that comes next, mapped ahead; null for none.
    TEntry* m_spare = nullptr;
    size_t m_count = 0;
    bool m_mapAhead = true;
    // The rest of the first block was asked to be made present.
    bool m_firstAhead = false;
};

// What measuring a picture field found, kept for the element as its text measures are: the
// first arrangement measures and places a picture twice, the one at the level's width again.
struct SPictureEntry {
    uint64_t modelStamp = 0;
    int32_t kind = 0;
    CQVLabel::SPictureMeasure found;
};

// Picture places are told from text places by this bit.
constexpr uint32_t kPicturePlace = 0x80000000u;

struct STextMemo {
    CMemoEntries<SMemoEntry> entries;
    CMemoEntries<SPictureEntry> pictures;
    // By entry place.
    std::unordered_map<uint32_t, SMemoShadow> shadows;
    uint64_t pass = 0;
    bool open = false;
};

thread_local STextMemo t_memo;

// The entry a label's text measure was just found or kept in, with the pass and the model's
// state then. The shadow read that finishes the measure follows at once: it takes the entry
// from here instead of checking the label's place and the entry's key again.
struct SJustServed {
    const CQVLabel* label = nullptr;
    uint64_t pass = 0;
    uint64_t modelStamp = 0;
    uint32_t place = 0;
};
thread_local SJustServed t_justServed;

// Every opening of a memo on any thread takes a new number, so an element's entry place is
// never taken for one of another pass or thread.
std::atomic<uint64_t> g_memoPasses{0};

uint32_t PassTag(uint64_t pass)
{
    return static_cast<uint32_t>(pass);
}

// Whether the memo may serve the label now: it is open and no edit is under way.
bool MemoServes(IContentBox* box, IElementLayoutContext* context)
{
    if (!t_memo.open || t_editedItem.Get() != nullptr || box == nullptr ||
        (context != nullptr && context->GetOwner() != nullptr)) {
        return false;
    }
    const CQVElement* element = box->AsElement();
    return element == nullptr || !element->IsEditing();
}

// False when no key can be made: the memo is closed, or an edit is under way.
bool MakeMemoKey(SMemoKey& out, const CQVLabel& label, IContentBox* box, uint32_t choices,
                 IElementLayoutContext* context)
{
    if (!MemoServes(box, context) || label.GetItem() == nullptr) {
        return false;
    }
    out.kind = label.GetKind();
    out.choices = choices;
    out.modelStamp = GetModelChangeStamp();
    out.flags = 0;
    if (context != nullptr) {
        out.flags |= kHaveContext;
        if (context->GetFlagA()) {
            out.flags |= kFlagA;
        }
        if (context->GetFlagB()) {
            out.flags |= kFlagB;
        }
    }
    if (box->IsChartTextEnlarged()) {
        out.flags |= kEnlarged;
    }
    return true;
}

// The shadow style a label's measure finishes with, as the entry kept for its text measure
// holds it, else read (and kept with that entry). The style comes from the element's own model
// objects, so an entry of the same element made while the model stayed as it is holds the
// same answer. A shadow that adds nothing comes back with mask 0.
void ReadMeasureShadow(CQVLabel& label, IContentBox* box, CShadowStyle& out)
{
    uint32_t place = 0;
    SMemoEntry* entry = nullptr;
    const SJustServed served = std::exchange(t_justServed, SJustServed());
    if (served.label == &label && t_memo.open && served.pass == t_memo.pass &&
        served.modelStamp == GetModelChangeStamp() && t_editedItem.Get() == nullptr) {
        place = served.place;
        entry = t_memo.entries.At(place);
    } else if (MemoServes(box, nullptr) && label.GetItem() != nullptr &&
               label.FindTextMeasurePlace(place)) {
        SMemoEntry* found = t_memo.entries.At(place);
        if (found != nullptr && found->kind == label.GetKind() &&
            found->modelStamp == GetModelChangeStamp()) {
            entry = found;
        }
    }
    if (entry != nullptr && entry->shadow == 0) {
        out.mask = 0;
        return;
    }
    if (entry != nullptr && entry->shadow == 1) {
        const SMemoShadow& kept = t_memo.shadows[place];
        out.mask = kept.mask;
        out.style = kept.style;
        out.offsetX = kept.offsetX;
        out.offsetY = kept.offsetY;
        out.direction = kept.direction;
        out.shadowColor = kept.shadowColor;
        out.hiliteColor = kept.hiliteColor;
        return;
    }
    const uint64_t pass = t_memo.pass;
    label.GetShadowStyle(out);
    if (entry == nullptr || !t_memo.open || t_memo.pass != pass) {
        return;
    }
    // Found again: reading the style may have measured or closed the pass meanwhile.
    entry = t_memo.entries.At(place);
    if (entry == nullptr || entry->kind != label.GetKind() ||
        entry->modelStamp != GetModelChangeStamp()) {
        return;
    }
    if (out.mask == 0 || out.style == CShadowStyle::kShadowNone) {
        entry->shadow = 0;
        return;
    }
    t_memo.shadows[place] = {out.mask,      out.style,       out.offsetX,    out.offsetY,
                             out.direction, out.shadowColor, out.hiliteColor};
    entry->shadow = 1;
}

// The font of a text style at its point size and the size of "0" in it, in points.
struct SStyleFont {
    QFont font;
    double zeroWidth = 0;
    double zeroHeight = 0;
};

// What of a font description the font is made from; compared and hashed without building a
// string, since every measured text looks its font up.
struct SStyleFontKey {
    std::array<char16_t, kLogFontFaceSize> face{};
    int32_t height = 0;
    int32_t weight = 0;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;

    explicit SStyleFontKey(const LOGFONTW& lf)
        : height(lf.lfHeight),
          weight(lf.lfWeight),
          italic(lf.lfItalic),
          underline(lf.lfUnderline),
          strikeOut(lf.lfStrikeOut)
    {
        std::copy(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), face.begin());
    }
    bool operator==(const SStyleFontKey&) const = default;
};

struct SStyleFontKeyHash {
    size_t operator()(const SStyleFontKey& k) const
    {
        const size_t seed = qHashBits(k.face.data(), sizeof(k.face));
        return qHashMulti(seed, k.height, k.weight, k.italic, k.underline, k.strikeOut);
    }
};

// The fonts found last: the fields of a box come in a few styles, asked for again and again,
// which are compared before a key is hashed.
constexpr size_t kRecentStyleFonts = 4;
struct SRecentStyleFont {
    SStyleFontKey key{LOGFONTW{}};
    const SStyleFont* font = nullptr;
};
struct SRecentStyleFonts {
    std::array<SRecentStyleFont, kRecentStyleFonts> entries;
    size_t count = 0;
    size_t next = 0;

    void Remember(const SStyleFontKey& key, const SStyleFont* font)
    {
        entries[next] = {key, font};
        next = (next + 1) % kRecentStyleFonts;
        count = std::max(count, next == 0 ? kRecentStyleFonts : next);
    }
};

const SStyleFont& StyleFont(const CTextStyle& style)
{
    thread_local std::unordered_map<SStyleFontKey, SStyleFont, SStyleFontKeyHash> cache;
    thread_local SRecentStyleFonts recent;
    SStyleFontKey key(style.logFont);
    for (size_t i = 0; i < recent.count; ++i) {
        if (recent.entries[i].key == key) {
            return *recent.entries[i].font;
        }
    }
    auto it = cache.find(key);
    if (it != cache.end()) {
        recent.Remember(key, &it->second);
        return it->second;
    }
    if (cache.size() >= kFontCacheLimit) {
        // The fonts kept go, and with them the addresses the recent ones point to.
        cache.clear();
        recent.count = 0;
        recent.next = 0;
    }
    SStyleFont entry;
    // Bound to the device texts are laid out on, as laying out binds it: bound once here, the
    // font keeps the engine it finds, where a font bound afresh for each text looks it up again.
    entry.font = QFont(MakeStyleFont(style, std::fabs(static_cast<double>(style.logFont.lfHeight))),
                       TextLayoutDevice());
    const QSizeF zero = MeasureLaidOutText(entry.font, u"0", STextFormat(), 0);
    entry.zeroWidth = zero.width();
    entry.zeroHeight = zero.height();
    const SStyleFont& made = cache.emplace(key, std::move(entry)).first->second;
    recent.Remember(key, &made);
    return made;
}

// The sizes of the captions measured last. A design's few captions come back in every box, and
// a caption's size depends only on its text, font and format: finding it here spares hashing
// the caption and searching the thread's measurements for it. The fonts and texts are held,
// so a font or text made where a dropped one was is never taken for it.
struct SKeptCaptionSize {
    QFont font;
    uint32_t format = 0;
    QString caption;
    CDPoint size;
};
constexpr size_t kKeptCaptionSizes = 8;
struct SCaptionSizes {
    std::array<SKeptCaptionSize, kKeptCaptionSizes> entries;
    size_t count = 0;
    size_t next = 0;
};
thread_local SCaptionSizes t_captionSizes;

bool FindCaptionSize(const QFont& font, const STextFormat& format, const QString& caption,
                     CDPoint& size)
{
    uint32_t bits = 0;
    if (!PackMeasureFormat(format, bits)) {
        return false;
    }
    const SCaptionSizes& kept = t_captionSizes;
    for (size_t i = 0; i < kept.count; ++i) {
        const SKeptCaptionSize& entry = kept.entries[i];
        if (entry.format == bits && entry.font.isCopyOf(font) && entry.caption == caption) {
            size = entry.size;
            return true;
        }
    }
    return false;
}

void KeepCaptionSize(const QFont& font, const STextFormat& format, const QString& caption,
                     const CDPoint& size)
{
    uint32_t bits = 0;
    if (!PackMeasureFormat(format, bits) || caption.size() > kLongestKeptCaption) {
        return;
    }
    SCaptionSizes& kept = t_captionSizes;
    SKeptCaptionSize& entry = kept.entries[kept.next];
    entry = {font, bits, caption, size};
    kept.next = (kept.next + 1) % kKeptCaptionSizes;
    kept.count = std::max(kept.count, kept.next == 0 ? kKeptCaptionSizes : kept.next);
}

// The tags of the field codes a label's text may hold, after "&[", in the order they are tried.
struct SFieldTag {
    const char16_t* tag;
    int32_t code;
};
constexpr SFieldTag kFieldTags[] = {
    {u"Page#]", kHFPageNumber},
    {u"Pages]", kHFPages},
    {u"Sub-chart#]", kHFSubchartNum},
    {u"Current Time]", kHFCurrentTime},
    {u"Today]", kHFToday},
    {u"Created]", kHFCreated},
    {u"Modified]", kHFModified},
    {u"Last Printed]", kHFLastPrinted},
    {u"Refreshed]", kHFRefreshed},
    {u"Author]", kHFAuthor},
    {u"Author E-mail]", kHFEMail},
    {u"File Name]", kHFFile},
    {u"Chart Name]", kHFChart},
    {u"Sub-chart Name]", kHFSubchart},
    {u"Group]", kHFGroup},
    {u"Path]", kHFPath},
    {u"Sub-chart Path]", kHFSubchartPath},
};

void SetHorizontal(uint8_t& align, uint8_t bits)
{
    align = static_cast<uint8_t>((align & ~CQVLabel::kAlignHorizontalMask) | bits);
}

}  // namespace

void RegisterFieldEditorFactory(IFieldEditorFactory* factory)
{
    g_editorFactory = factory;
}

IFieldEditorFactory* GetFieldEditorFactory()
{
    return g_editorFactory;
}

CQVLabel::CQVLabel(IContentBox* box, ywxl6::ILSItem* item, IContentArranger* arranger)
    : CQVBoxElement(box, item, arranger)
{
}

void CQVLabel::OpenMeasureMemo(bool mapAhead)
{
    CQVBoxLayoutInfo::ForgetCellLooks();
    CQVField::ForgetMeasureCaptions();
    t_memo.entries.Clear(true);
    t_memo.pictures.Clear(true);
    t_memo.entries.SetMapAhead(mapAhead);
    t_memo.pictures.SetMapAhead(mapAhead);
    t_memo.shadows.clear();
    t_memo.pass = g_memoPasses.fetch_add(1, std::memory_order_relaxed) + 1;
    t_memo.open = true;
    t_justServed = SJustServed();
}

uint64_t CQVLabel::GetMeasurePass()
{
    return t_memo.open ? t_memo.pass : 0;
}

void CQVLabel::CloseMeasureMemo()
{
    CQVBoxLayoutInfo::ForgetCellLooks();
    CQVField::ForgetMeasureCaptions();
    t_memo.open = false;
    t_justServed = SJustServed();
    // The memory goes back too: the layout's later passes take it.
    t_memo.entries.Clear(false);
    t_memo.pictures.Clear(false);
    decltype(t_memo.shadows) noShadows;
    t_memo.shadows.swap(noShadows);
}

bool CQVLabel::FindTextMeasurePlace(uint32_t& place) const
{
    if (!t_memo.open || m_memoPass != PassTag(t_memo.pass) ||
        t_memo.entries.At(m_memoPlace) == nullptr) {
        return false;
    }
    place = m_memoPlace;
    return true;
}

void CQVLabel::ShareTextMeasure(const CQVLabel& other)
{
    if (other.GetItem() == GetItem() && other.GetKind() == GetKind() && other.m_box == m_box) {
        m_memoPass = other.m_memoPass;
        m_memoPlace = other.m_memoPlace;
    }
}

bool CQVLabel::FindTextMeasure(double room, uint32_t choices, IElementLayoutContext* context,
                               STextMeasure& out) const
{
    uint32_t place = 0;
    SMemoKey key;
    if (!FindTextMeasurePlace(place) || !MakeMemoKey(key, *this, m_box, choices, context)) {
        return false;
    }
    const SMemoEntry& entry = *t_memo.entries.At(place);
    if (!entry.HasKey(key)) {
        return false;
    }
    // Unwrapped text takes its own width whatever the room. Wrapped text that kept to one line
    // keeps to it, at the same size, in any wider room: a box widened to its level is arranged
    // again, and its texts need not be laid out again. A shortened text (choices) may fit
    // whole in more room, so it is measured again.
    const bool oneLineInMore = choices == 0 && entry.lines == 1 && std::isfinite(room) &&
                               std::isfinite(entry.room) && room > entry.room;
    if (entry.wordWrap && entry.room != room && !oneLineInMore) {
        return false;
    }
    out.innerSize = entry.innerSize;
    out.captionSize = entry.captionSize;
    out.lines = entry.lines;
    out.isEmpty = entry.isEmpty;
    out.wordWrap = entry.wordWrap;
    t_justServed = {this, t_memo.pass, key.modelStamp, place};
    return true;
}

void CQVLabel::KeepTextMeasure(double room, uint32_t choices, IElementLayoutContext* context,
                               const STextMeasure& found) const
{
    SMemoKey key;
    if (!MakeMemoKey(key, *this, m_box, choices, context)) {
        return;
    }
    SMemoEntry entry;
    entry.modelStamp = key.modelStamp;
    entry.choices = key.choices;
    entry.kind = key.kind;
    entry.flags = key.flags;
    entry.room = room;
    entry.innerSize = found.innerSize;
    entry.captionSize = found.captionSize;
    entry.lines = found.lines;
    entry.isEmpty = found.isEmpty;
    entry.wordWrap = found.wordWrap;
    uint32_t place = 0;
    if (FindTextMeasurePlace(place)) {
        *t_memo.entries.At(place) = entry;
    } else {
        place = t_memo.entries.Add(entry);
        m_memoPlace = place;
        m_memoPass = PassTag(t_memo.pass);
    }
    t_justServed = {this, t_memo.pass, key.modelStamp, place};
}

bool CQVLabel::FindPictureMeasure(IElementLayoutContext* context, SPictureMeasure& out) const
{
    if (!MemoServes(m_box, context) || GetItem() == nullptr || !t_memo.open ||
        m_memoPass != PassTag(t_memo.pass) || (m_memoPlace & kPicturePlace) == 0) {
        return false;
    }
    const SPictureEntry* entry = t_memo.pictures.At(m_memoPlace & ~kPicturePlace);
    if (entry == nullptr || entry->kind != GetKind() ||
        entry->modelStamp != GetModelChangeStamp()) {
        return false;
    }
    out = entry->found;
    return true;
}

void CQVLabel::KeepPictureMeasure(IElementLayoutContext* context,
                                  const SPictureMeasure& found) const
{
    if (!MemoServes(m_box, context) || GetItem() == nullptr) {
        return;
    }
    const SPictureEntry entry{GetModelChangeStamp(), GetKind(), found};
    if (m_memoPass == PassTag(t_memo.pass) && (m_memoPlace & kPicturePlace) != 0) {
        if (SPictureEntry* kept = t_memo.pictures.At(m_memoPlace & ~kPicturePlace)) {
            *kept = entry;
            return;
        }
    }
    m_memoPlace = t_memo.pictures.Add(entry) | kPicturePlace;
    m_memoPass = PassTag(t_memo.pass);
}

void CQVLabel::SetEditedItem(ywxl6::ILSItem* item)
{
    t_editedItem = item;
}

ywxl6::ILSItem* CQVLabel::GetEditedItem()
{
    return t_editedItem.Get();
}

uint64_t CQVLabel::GetFieldCodeUses()
{
    return t_fieldCodeUses;
}

CDRect& CQVLabel::GetRect(CDRect& rect) const
{
    if (m_box != nullptr) {
        rect = m_box->GetElementRect(*this);
        return rect;
    }
    rect.SetOriginSize(origin.x, origin.y, outerSize.x, outerSize.y);
    return rect;
}

bool CQVLabel::GetEditRect(CDRect& rect) const
{
    GetRect(rect);
    return true;
}

namespace {
bool HalfOpenContains(const CDRect& r, const CDPoint& p)
{
    return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}
}  // namespace

bool CQVLabel::ContainsPoint(const CDPoint& point, ChartDrawContext* /*context*/)
{
    CDRect r;
    return HalfOpenContains(GetRect(r), point);
}

bool CQVLabel::IsInsideRect(const CDRect& rect, ChartDrawContext* /*context*/)
{
    CDRect r;
    GetEditRect(r);
    return HalfOpenContains(rect, r.TopLeft()) && HalfOpenContains(rect, r.BottomRight());
}

CQVEditor* CQVLabel::CreateEditor(CQVView* view)
{
    IFieldEditorFactory* factory = GetFieldEditorFactory();
    return factory != nullptr ? factory->CreateFieldEditor(view, *this) : nullptr;
}

void CQVLabel::GetTextStyle(CTextStyle& style)
{
    if (m_item) {
        style.mask = CTextStyle::kAllFieldsMask;
        if (!m_item->GetStyle(style)) {
            style.mask = 0;
        }
    }
}

void CQVLabel::GetShadowStyle(CShadowStyle& style)
{
    if (m_item) {
        style.mask = CShadowStyle::kAllFieldsMask;
        if (!m_item->GetStyle(style)) {
            style.mask = 0;
        }
    }
}

void CQVLabel::AdjustTextAlignment(CTextStyle& style) const
{
    if (firstInCell == lastInCell || m_arranger == nullptr || !m_arranger->AlignsCellEnds()) {
        return;
    }
    SetHorizontal(style.align, firstInCell ? kAlignRight : kAlignLeft);
}

void CQVLabel::AdjustImageAlignment(CQvImageStyle& style) const
{
    AdjustImageAlign(style.align);
}

void CQVLabel::AdjustImageAlign(uint8_t& align) const
{
    if (firstInCell == lastInCell || m_arranger == nullptr || !m_arranger->AlignsCellEnds()) {
        return;
    }
    SetHorizontal(align, firstInCell ? kAlignRight : kAlignLeft);
}

const CDRect CQVLabel::kNoOutset;
const CDPoint CQVLabel::kNoCaption;

namespace {
// Only plain zeros are left unkept: a negative zero still tells in a sum.
bool IsPlainZero(double v)
{
    return v == 0 && !std::signbit(v);
}
}  // namespace

CQVChart* CQVLabel::GetBoxChart() const
{
    CQVElement* box = m_box != nullptr ? m_box->AsElement() : nullptr;
    return box != nullptr ? box->GetChart() : nullptr;
}

void CQVLabel::SetCaptionSize(const CDPoint& size)
{
    if (IsPlainZero(size.x) && IsPlainZero(size.y)) {
        if (m_rare) {
            m_rare->captionSize = CDPoint();
        }
        return;
    }
    TakeRareState().captionSize = size;
}

void CQVLabel::SetTextOrigin(const CDPoint& at)
{
    // Kept apart only when it is not the origin to the bit.
    const auto same = [](double a, double b) {
        return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
    };
    if (same(at.x, origin.x) && same(at.y, origin.y)) {
        if (m_rare) {
            m_rare->ownTextOrigin = false;
        }
        return;
    }
    SRareState& rare = TakeRareState();
    rare.textOrigin = at;
    rare.ownTextOrigin = true;
}

void CQVLabel::SetShadowOutset(const CDRect& outset)
{
    const auto zero = IsPlainZero;
    if (zero(outset.left) && zero(outset.top) && zero(outset.right) && zero(outset.bottom)) {
        if (m_rare) {
            m_rare->shadowOutset = CDRect();
        }
        return;
    }
    TakeRareState().shadowOutset = outset;
}

void CQVLabel::SetDrawPlacement(const CDPoint& offset)
{
    drawOffset = offset;
}

void CQVLabel::SubstituteFieldCodes(QString& text) const
{
    static const QString kOpen = QStringLiteral("&[");
    CHFTargetList* targets = GetHFTargetList();
    qsizetype from = 0;
    for (int n = 0; n < kMaxFieldCodes; ++n) {
        const qsizetype at = text.indexOf(kOpen, from);
        if (at < 0) {
            return;
        }
        ++t_fieldCodeUses;
        const QStringView rest = QStringView(text).mid(at + kOpen.size());
        const SFieldTag* match = nullptr;
        for (const SFieldTag& tag : kFieldTags) {
            if (rest.startsWith(QStringView(tag.tag))) {
                match = &tag;
                break;
            }
        }
        if (match == nullptr) {
            // An unknown code loses its "&[" and stays as written.
            text.remove(at, kOpen.size());
            from = at;
            continue;
        }
        XChSubChart* owner = m_box != nullptr ? m_box->GetFieldCodeOwner() : nullptr;
        if (m_box != nullptr && (match->code == kHFSubchartNum || match->code == kHFSubchart) &&
            m_box->IsDrillDown()) {
            owner = m_box->GetSubChartObject();
        }
        const QString value =
            targets != nullptr ? targets->ExpandFieldCodeValue(match->code, 0, owner) : QString();
        const qsizetype tagLength = QStringView(match->tag).size();
        text.replace(at, kOpen.size() + tagLength, value);
        // The value is not searched again: a value holding "&[" stays as it is.
        from = at + value.size();
    }
}

CDPoint& CQVLabel::MeasureTextBlock(CDPoint& out, double width, const QString& text,
                                    const QString& caption, const CTextStyle& style, int& lines)
{
    if (!std::isfinite(width)) {
        width = 0;  // an unusable width measures as none given
    }
    const SStyleFont& sf = StyleFont(style);
    const STextFormat format = MakeTextStringFormat(style, nullptr, true, -1, false);
    const double pad = kZeroPadFactor * sf.zeroWidth;
    const double minHeight = sf.zeroHeight;

    CDPoint captionSize;
    if (!caption.isEmpty() && !FindCaptionSize(sf.font, format, caption, captionSize)) {
        // The caption is measured with the space after it, written into a string the thread
        // keeps rather than a new one for every field.
        thread_local QString spaced;
        spaced.resize(caption.size() + 1);
        std::copy(caption.cbegin(), caption.cend(), spaced.begin());
        spaced[caption.size()] = u' ';
        const QSizeF c = MeasureLaidOutText(sf.font, spaced, format, 0);
        if (spaced.capacity() > kLongestKeptCaption) {
            spaced = QString();
        }
        captionSize = CDPoint(c.width() / kPointsPerInch, c.height() / kPointsPerInch);
        KeepCaptionSize(sf.font, format, caption, captionSize);
    }
    SetCaptionSize(captionSize);
    const QString trimmed = text.trimmed();

    double w = 0;
    double h = 0;
    lines = 1;
    if (style.wordWrap != 0) {
        const double room = (width - captionSize.x) * kPointsPerInch;
        double layoutWidth = 0;
        QSizeF size;
        if (!trimmed.isEmpty() && IsOneMeasuredWord(trimmed)) {
            // Half the values are one word (names, numbers, codes, addresses): the word's own
            // measurement gives its widest word and, wrapped at a width that holds it, its size
            // on its one line, so it is looked up once.
            const SMeasuredText word = MeasureOneWord(sf.font, trimmed, format);
            const double wordWidth = word.bounds.width() + pad;
            layoutWidth = room > 0 ? std::max(wordWidth, room) : wordWidth;
            if (!format.noWrap && word.lines == 1 && layoutWidth >= word.bounds.width()) {
                size = word.bounds.size();
            } else {
                size = MeasureLaidOutText(sf.font, trimmed, format, layoutWidth, &lines);
            }
        } else {
            // A text of several words is found with its widest word and its size at that
            // width, not word by word.
            SWrappedText wrapped;
            const bool found = MeasureWrappedText(sf.font, trimmed, format, pad, wrapped);
            const double wordWidth =
                (found ? wrapped.widestWord : WidestWordWidth(sf.font, trimmed, &format)) + pad;
            layoutWidth = room > 0 ? std::max(wordWidth, room) : wordWidth;
            if (found && layoutWidth == wordWidth) {
                size = wrapped.size;
                lines = wrapped.lines;
            } else if (found && MeasureOneLineText(sf.font, trimmed, format, layoutWidth, size)) {
                // A box's room mostly holds the text on one line: it lies there as it does
                // unwrapped.
            } else {
                size = MeasureLaidOutText(sf.font, trimmed, format, layoutWidth, &lines);
            }
        }
        const int maximum = style.wordWrap;
        if (maximum > 1 && lines > maximum) {
            // Search for a width at which the text takes the maximum number of lines; the
            // answer is the narrowest measured width that takes no more.
            const double tolerance = kSearchTolerance * kPointsPerInch;
            double lower = layoutWidth;
            double upper = lower * (lines / maximum + 1);
            int upperLines = 0;
            QSizeF upperSize = MeasureLaidOutText(sf.font, trimmed, format, upper, &upperLines);
            int lowerLines = lines;
            while (upperLines < maximum && lowerLines > maximum && upper - lower > tolerance) {
                const double middle = (lower + upper) / 2;
                int middleLines = 0;
                const QSizeF middleSize =
                    MeasureLaidOutText(sf.font, trimmed, format, middle, &middleLines);
                if (middleLines > maximum) {
                    lower = middle;
                    lowerLines = middleLines;
                } else {
                    upper = middle;
                    upperLines = middleLines;
                    upperSize = middleSize;
                    if (middleLines == maximum) {
                        break;
                    }
                }
            }
            layoutWidth = upper;
            size = upperSize;
            lines = upperLines;
            // Narrow while the text keeps to the maximum; a step that gives more lines is
            // undone, its size with it.
            for (int step = 0; step < kNarrowingSteps; ++step) {
                const double narrower = layoutWidth * static_cast<double>(kNarrowingFactor);
                int narrowLines = 0;
                const QSizeF narrowSize =
                    MeasureLaidOutText(sf.font, trimmed, format, narrower, &narrowLines);
                if (narrowLines > maximum) {
                    break;
                }
                layoutWidth = narrower;
                size = narrowSize;
                lines = narrowLines;
            }
        }
        w = size.width();
        h = size.height();
    } else {
        const QSizeF size = MeasureLaidOutText(sf.font, trimmed, format, 0);
        w = pad + size.width();
        h = size.height();
        lines = 1;
    }
    w = w / kPointsPerInch + captionSize.x;
    h /= kPointsPerInch;
    if (m_box != nullptr && m_box->IsChartTextEnlarged()) {
        w *= kEnlargedTextFactor;
        h *= kEnlargedTextFactor;
    }
    h = std::max(h, minHeight / kPointsPerInch);
    out = CDPoint(w, h);
    return out;
}

void CQVLabel::FinishMeasure(double width)
{
    outerSize = innerSize;
    CDRect outset;
    CShadowStyle shadow(CShadowStyle::kAllFieldsMask);
    ReadMeasureShadow(*this, m_box, shadow);
    if (shadow.mask != 0 && shadow.style != CShadowStyle::kShadowNone) {
        const CDRect text(0, 0, innerSize.x, innerSize.y);
        CDRect grown = text;
        if (ExtendRectByShadow(grown, shadow)) {
            outset.left = std::min(0.0, grown.left);
            outset.top = std::min(0.0, grown.top);
            outset.right = std::max(0.0, grown.right - text.right);
            outset.bottom = std::max(0.0, grown.bottom - text.bottom);
            outerSize =
                CDPoint(std::max(text.right, grown.right) - std::min(text.left, grown.left),
                        std::max(text.bottom, grown.bottom) - std::min(text.top, grown.top));
        }
    }
    SetShadowOutset(outset);
    const float rightLineWidth = GetLineWidth(kLineRight);
    const float leftLineWidth = GetLineWidth(kLineLeft);
    if (rightLineWidth > kLineWidthEpsilon) {
        outerSize.x += rightLineWidth / 2.0;
    }
    if (leftLineWidth > kLineWidthEpsilon) {
        outerSize.x += leftLineWidth / 2.0;
    }
    if (width > outerSize.x) {
        innerSize.x += width - outerSize.x;
        outerSize.x = width;
    }
}

namespace {
QString ItemDisplayText(ywxl6::ILSItem* item)
{
    if (item == nullptr) {
        return {};
    }
    XVariant value;
    item->GetDisplayText(value);
    QString text;
    return value.GetString(text) ? text : QString();
}
}  // namespace

int CQVLabel::MeasureItemText(double width)
{
    STextMeasure kept;
    if (FindTextMeasure(width, 0, nullptr, kept)) {
        if (kept.wordWrap && m_box != nullptr) {
            m_box->SetHasWrappedText(true);
        }
        innerSize = kept.innerSize;
        SetCaptionSize(kept.captionSize);
        return kept.lines;
    }
    CTextStyle style(CTextStyle::kAllFieldsMask);
    GetTextStyle(style);
    if (style.wordWrap != 0 && m_box != nullptr) {
        m_box->SetHasWrappedText(true);
    }
    QString text = ItemDisplayText(m_item.Get());
    const uint64_t codesBefore = t_fieldCodeUses;
    SubstituteFieldCodes(text);
    if (text.isEmpty()) {
        // An empty label keeps the height of one line.
        text = QStringLiteral("|");
    }
    int lines = 1;
    MeasureTextBlock(innerSize, width, text, QString(), style, lines);
    // Field code values come from outside the model: such a text is measured afresh.
    if (t_fieldCodeUses == codesBefore) {
        KeepTextMeasure(width, 0, nullptr,
                        {innerSize, GetCaptionSize(), lines, false, style.wordWrap != 0});
    }
    return lines;
}

CDPoint& CQVLabel::Measure(CDPoint& out, bool& wraps, double width,
                           IElementLayoutContext* /*context*/)
{
    const int lines = MeasureItemText(width);
    FinishMeasure(width);
    wraps = lines > 1;
    out = outerSize;
    return out;
}

void CQVLabel::MeasureText(double width, bool& wraps)
{
    const int lines = MeasureItemText(width);
    outerSize = innerSize;
    wraps = lines > 1;
}

void CQVLabel::Place(const CDRect& rect)
{
    const CDRect& shadowOutset = GetShadowOutset();
    outerSize = CDPoint(rect.Width(), rect.Height());
    innerSize = CDPoint(outerSize.x - (shadowOutset.right - shadowOutset.left),
                        outerSize.y - (shadowOutset.bottom - shadowOutset.top));
    origin = rect.TopLeft();
    SetTextOrigin(CDPoint(origin.x - shadowOutset.left, origin.y - shadowOutset.top));
}

void CQVLabel::SetHeight(double height)
{
    outerSize.y = height;
    const CDRect& shadowOutset = GetShadowOutset();
    innerSize.y = height - (shadowOutset.bottom - shadowOutset.top);
}

CDRect& CQVLabel::GetCellRect(CDRect& out, bool& touchesEdge, bool pad) const
{
    out.SetOriginSize(origin.x + drawOffset.x, origin.y + drawOffset.y, outerSize.x, outerSize.y);
    touchesEdge = false;
    if (m_arranger == nullptr || column < 0) {
        return out;
    }
    int lastRow = row;
    int lastColumn = column;
    if (spansCells && m_item) {
        XPtr<ywxl6::ILSCell> cell;
        if (m_item->GetParentCell(&cell) && cell) {
            const int columnSpan = ywxl6::GetCellSpanKind2(cell.Get());
            const int rowSpan = ywxl6::GetCellSpanKind1(cell.Get());
            if (columnSpan > 1) lastColumn += columnSpan - 1;
            if (rowSpan > 1) lastRow += rowSpan - 1;
        }
    }
    const bool reach = reachBoxEdge && !m_arranger->IsSubBoxArranger() &&
                       (m_box == nullptr || !m_box->DrawsNoFrame());
    CDRect boxInner;
    if (m_box != nullptr) {
        boxInner = m_box->GetInnerRect();
        const double inset = m_box->GetLineOffset();
        boxInner.Inflate(-inset, -inset);
    }
    const int rowCount = m_arranger->GetRowCount();
    const int columnCount = m_arranger->GetColumnCount();
    const double overlap = pad ? kCellOverlap : 0.0;

    if (row > 0) {
        out.top -= m_arranger->GetRowGap(row - 1) / 2 + overlap;
    } else if (reach) {
        out.top = boxInner.top;
        touchesEdge = true;
    } else {
        out.top -= GetLineWidth(kLineTop) / 2.0;
    }
    if (lastRow < rowCount - 1) {
        out.bottom += m_arranger->GetRowGap(lastRow) / 2 + overlap;
    } else if (reach) {
        out.bottom = boxInner.bottom;
        touchesEdge = true;
    } else {
        out.bottom += GetLineWidth(kLineBottom) / 2.0;
    }
    if (firstInCell) {
        if (column > 0) {
            out.left -= m_arranger->GetColumnGap(column - 1) / 2;
        } else if (reach) {
            out.left = boxInner.left;
            touchesEdge = true;
        } else {
            out.left -= GetLineWidth(kLineLeft) / 2.0;
        }
    }
    if (pad && (column > 0 || !firstInCell)) {
        out.left -= kCellOverlap;
    }
    if (lastInCell) {
        if (lastColumn < columnCount - 1) {
            out.right += m_arranger->GetColumnGap(lastColumn) / 2;
        } else if (reach) {
            out.right = boxInner.right;
            touchesEdge = true;
        } else {
            out.right += GetLineWidth(kLineRight) / 2.0;
        }
    }
    if (pad && (lastColumn < columnCount - 1 || !lastInCell)) {
        out.right += kCellOverlap;
    }
    return out;
}

void CQVLabel::DrawCellBackground(qvplatform::CGraphics& g, ChartDrawContext* context)
{
    ywxl6::ILSItem* source = IsEditing() ? GetEditedItem() : m_item.Get();
    if (source == nullptr || m_box == nullptr) {
        return;
    }
    CDRect rect;
    bool touchesEdge = false;
    GetCellRect(rect, touchesEdge, true);
    m_box->DrawCellBackground(g, context, source, rect, touchesEdge && !m_box->DrawsNoFrame());
}

bool CQVLabel::PrepareDrawText(SDrawText& out, CTextStyle& style, CShadowStyle& shadow,
                               ChartDrawContext* /*context*/)
{
    if (!m_item) {
        return false;
    }
    GetTextStyle(style);
    AdjustTextAlignment(style);
    GetShadowStyle(shadow);
    out.value = ItemDisplayText(m_item.Get());
    SubstituteFieldCodes(out.value);
    return true;
}

void CQVLabel::Draw(qvplatform::CGraphics& g, ChartDrawContext* context)
{
    const bool hideSelection = context != nullptr && context->hideSelection;
    if (IsEditing() && !hideSelection) {
        if (ownBackground) {
            DrawCellBackground(g, context);
        }
        return;
    }
    DrawText(g, context);
}

void CQVLabel::DrawText(qvplatform::CGraphics& g, ChartDrawContext* context)
{
    CDRect valueRect;
    const CDPoint textOrigin = GetTextOrigin();
    valueRect.SetOriginSize(textOrigin.x + drawOffset.x, textOrigin.y + drawOffset.y, innerSize.x,
                            innerSize.y);
    CTextStyle style(CTextStyle::kAllFieldsMask);
    CShadowStyle shadow(CShadowStyle::kAllFieldsMask);
    if (ownBackground) {
        DrawCellBackground(g, context);
    }
    if (DrawPictureContent(g, context)) {
        return;
    }
    SDrawText text;
    if (!PrepareDrawText(text, style, shadow, context)) {
        return;
    }
    const uint32_t groupFlags = m_box != nullptr ? m_box->GetGroupFlags() : 0;
    if ((groupFlags & 0x2) != 0) {
        if (lastOfGrid) SetHorizontal(style.align, kAlignRight);
    } else if ((groupFlags & 0x1) != 0) {
        if (firstOfGrid) SetHorizontal(style.align, kAlignLeft);
    }
    const CDRect linkRect = valueRect;
    if (!text.caption.isEmpty()) {
        const CDPoint& captionSize = GetCaptionSize();
        const QRectF captionRect(valueRect.left, valueRect.top, captionSize.x, captionSize.y);
        CTextStyle captionStyle = style;
        SetHorizontal(captionStyle.align, kAlignLeft);
        DrawStyledText(g, context, text.caption, captionRect, captionStyle, &shadow, false, -1,
                       false);
        valueRect.left += captionSize.x;
    }
    if (!text.value.isEmpty() && text.draw) {
        bool drawValue = true;
        if (text.clip && m_box != nullptr) {
            const CDRect boxRect = IsInBand() ? m_box->GetLayoutRect() : m_box->GetFrameRect();
            valueRect.right = std::min(valueRect.right, boxRect.right);
            drawValue = valueRect.left <= valueRect.right;
        }
        if (drawValue) {
            STextRange range;
            const STextRange* highlight = nullptr;
            if (text.foundStart >= 0 && text.foundLength > 0) {
                range.first = text.foundStart;
                range.length = text.foundLength;
                highlight = &range;
            }
            DrawStyledText(g, context, text.value.trimmed(), valueRect.ToRectF(), style, &shadow,
                           style.wordWrap != 0, -1, text.clip, highlight);
        }
    }
    AddLinkRegion(g, context, linkRect);
}

}  // namespace ywx

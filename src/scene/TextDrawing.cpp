#include "scene/TextDrawing.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHashFunctions>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/graphics/CGraphics.h"
#include "platform/graphics/GraphicsUnits.h"
#include "scene/ChartDrawContext.h"
#include "scene/TextMeasureTable.h"
#include "scene/TextPremeasure.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/ShadowOffset.h"
#include "util/ScreenDpi.h"

namespace ywx {

namespace {

using qvplatform::CGraphics;

constexpr double kLayoutDpi = 72.0;
constexpr double kPointsPerInch = 72.0;
constexpr int kBoldWeight = 700;
constexpr double kMeasureHeight = kTextMeasureHeight;
constexpr double kZeroMarginFactor = 0.4;
constexpr double kRoundUp = 1.0 - 1e-6;
constexpr double kMainTextExtraHeight = 1.0 / 144.0;
constexpr int kMaxShadowCopies = 256;
constexpr int kDimmedGrey = 170;
constexpr int kDimmedAlpha = 32;
constexpr size_t kFontCacheLimit = 512;
constexpr uint8_t kSymbolCharset = 2;
constexpr char16_t kSymbolPrivateBase = 0xF000;
// Marks the keys of what MeasureWrappedText keeps: above every bit of a packed format.
constexpr uint32_t kWrappedTextFormatBit = 0x80000000u;

// Alignment byte: horizontal in bits 1-2, vertical in bits 3-4.
constexpr uint8_t kAlignHorizontalMask = 0x06;
constexpr uint8_t kAlignHorizontalCenter = 0x06;
constexpr uint8_t kAlignHorizontalFar = 0x02;
constexpr uint8_t kAlignVerticalMask = 0x18;
constexpr uint8_t kAlignVerticalCenter = 0x18;
constexpr uint8_t kAlignVerticalFar = 0x08;

struct SLaidOut {
    QRectF bounds;
    int lines = 0;
};

// The font of a style and the size of "0" in it, kept per font and size.
struct SFontEntry {
    QFont font;
    double zeroWidth = 0;
    double zeroHeight = 0;
};

QString FontKey(const LOGFONTW& lf, double size)
{
    return QString::fromUtf16(
               lf.lfFaceName,
               std::find(lf.lfFaceName, lf.lfFaceName + kLogFontFaceSize, u'\0') - lf.lfFaceName) +
           QStringLiteral("|%1|%2|%3|%4|%5")
               .arg(lf.lfWeight)
               .arg(lf.lfItalic)
               .arg(lf.lfUnderline)
               .arg(lf.lfStrikeOut)
               .arg(size, 0, 'g', 10);
}

// Line breaks become line separators of the same length, so ranges keep their positions.
QString PrepareText(QStringView text)
{
    QString s = text.toString();
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') {
            s[i] = QChar::LineSeparator;
            s[i + 1] = QChar(0x200B);  // zero width
            ++i;
        } else if (c == u'\r' || c == u'\n') {
            s[i] = QChar::LineSeparator;
        }
    }
    return s;
}

double PlacementOffset(int placement, double room, double used)
{
    switch (placement) {
        case kPlaceCenter:
            return (room - used) / 2;
        case kPlaceFar:
            return room - used;
        default:
            return 0;
    }
}

// Lays a text out in a rectangle; a rectangle without width measures at its origin, on one line
// per paragraph.
SLaidOut LayOut(QTextLayout& tl, const QFont& font, const QString& prepared,
                const STextFormat& format, const QRectF& rect)
{
    const bool wraps = !format.noWrap && rect.width() > 0;
    QString text = prepared;
    if (format.trimming == kTrimEllipsis && !wraps && rect.width() > 0 &&
        !text.contains(QChar::LineSeparator)) {
        text =
            QFontMetricsF(font, TextLayoutDevice()).elidedText(text, Qt::ElideRight, rect.width());
    }
    tl.setText(text);
    // The font is bound to the layout device, so its point size is its size in layout units.
    tl.setFont(QFont(font, TextLayoutDevice()));
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    if (format.measureTrailingSpaces) {
        option.setFlags(QTextOption::IncludeTrailingSpaces);
    }
    tl.setTextOption(option);
    tl.setCacheEnabled(true);

    struct SLine {
        double width;
        double height;
    };
    std::vector<SLine> lines;
    tl.beginLayout();
    double total = 0;
    for (QTextLine line = tl.createLine(); line.isValid(); line = tl.createLine()) {
        line.setLineWidth(wraps ? rect.width() : 1e9);
        lines.push_back({line.naturalTextWidth(), line.height()});
        total += line.height();
    }
    tl.endLayout();

    SLaidOut out;
    out.lines = static_cast<int>(lines.size());
    double y = rect.top() + PlacementOffset(format.lineAlign, rect.height(), total);
    for (int i = 0; i < tl.lineCount(); ++i) {
        QTextLine line = tl.lineAt(i);
        const double x = rect.left() + PlacementOffset(format.align, rect.width(), lines[i].width);
        line.setPosition(QPointF(x, y));
        const QRectF r(x, y, lines[i].width, lines[i].height);
        out.bounds = i == 0 ? r : out.bounds.united(r);
        y += lines[i].height;
    }
    return out;
}

// A chart measures the same texts again and again: captions and words repeat from box to box,
// and every layout pass measures each box anew. Laying a text out costs far more than looking it
// up, so measurements are kept, keyed by everything the layout depends on.
//
// A font enters the key as its number among the fonts met so far: hashing a font's description
// on every lookup costs more than the rest of the lookup, while the fonts a chart uses are few
// and come back as the same object, which compares at once.
// The thread keeps fewer measurements (see KeepFewerTextMeasures).
thread_local bool t_fewerMeasures = false;
// A helper's generation: enough for the words a chart repeats from box to box (titles,
// departments, cities), while each helper's tables stay a fraction of a megabyte; the layout's
// peak holds every helper's beside its own.
constexpr size_t kHelperGeneration = 1024;

// A text this thread claimed in its measuring ahead: its measurement is handed over once laid
// out, and the text left to others when the layout fails.
class CAheadClaim {
public:
    CAheadClaim() = default;
    ~CAheadClaim()
    {
        if (m_claim != 0) {
            m_table->DropClaim(m_claim);
        }
    }
    CAheadClaim(const CAheadClaim&) = delete;
    CAheadClaim& operator=(const CAheadClaim&) = delete;

    void Keep(const SLaidOut& out)
    {
        if (m_claim != 0) {
            m_table->KeepClaimed(m_claim, SMeasuredText{out.bounds, out.lines});
            m_claim = 0;
        }
    }

    CTextPremeasure* m_table = nullptr;
    uint32_t m_claim = 0;
};

class CMeasureCache {
public:
    // The font's number, a new one for a font not met yet. Past the limit of fonts every
    // number and measurement is forgotten first.
    uint32_t FontNumber(const QFont& font)
    {
        if (m_lastFont < m_fonts.size() && m_fonts[m_lastFont].isCopyOf(font)) {
            return static_cast<uint32_t>(m_lastFont);
        }
        // The fonts a layout measures in come back as copies of those kept, which are found
        // without comparing their descriptions; a font made afresh is then compared.
        for (size_t i = 0; i < m_fonts.size(); ++i) {
            if (m_fonts[i].isCopyOf(font)) {
                m_lastFont = i;
                return static_cast<uint32_t>(i);
            }
        }
        for (size_t i = 0; i < m_fonts.size(); ++i) {
            if (m_fonts[i] == font) {
                // The copies of this one are found at once from now on.
                m_fonts[i] = font;
                m_lastFont = i;
                return static_cast<uint32_t>(i);
            }
        }
        if (m_fonts.size() >= kFontCacheLimit) {
            // The numbers start again, and what was measured under them goes with them.
            m_fonts.clear();
            m_measures.Clear();
            m_words.Clear();
            m_lastWord.length = kNoLastWord;
            m_premeasuredFonts.clear();
        }
        m_fonts.push_back(font);
        m_lastFont = m_fonts.size() - 1;
        return static_cast<uint32_t>(m_lastFont);
    }

    // Words are kept apart from whole texts: a chart's words (titles, departments, cities) come
    // back box after box while its whole texts mostly do not, and in one table the whole texts
    // would push the words out.
    bool Find(const STextMeasureKey& key, SLaidOut& out, bool word = false)
    {
        SKeptTextMeasure kept;
        if (!Table(word).Find(key, kept)) {
            return false;
        }
        out.bounds = kept.bounds;
        out.lines = kept.lines;
        return true;
    }

    void Keep(const STextMeasureKey& key, const SLaidOut& out, bool word = false)
    {
        Table(word).Keep(key, SKeptTextMeasure{out.bounds, out.lines});
    }

    // The word measured last: a text of one word is measured as its widest word and then as
    // itself, and the second lookup of the same key costs a hash and a search for nothing.
    bool FindLastWord(uint32_t font, uint32_t format, QStringView word, SLaidOut& out) const
    {
        if (m_lastWord.length != static_cast<size_t>(word.size()) || m_lastWord.font != font ||
            m_lastWord.format != format ||
            !std::equal(word.utf16(), word.utf16() + word.size(), m_lastWord.text)) {
            return false;
        }
        out = m_lastWord.out;
        return true;
    }

    void SetLastWord(uint32_t font, uint32_t format, QStringView word, const SLaidOut& out)
    {
        const auto length = static_cast<size_t>(word.size());
        if (length > kLastWordRoom) {
            m_lastWord.length = kNoLastWord;
            return;
        }
        m_lastWord.font = font;
        m_lastWord.format = format;
        m_lastWord.length = length;
        m_lastWord.out = out;
        std::copy(word.utf16(), word.utf16() + length, m_lastWord.text);
    }

    // A measurement that the thread's measuring ahead has made. It is looked up after the kept
    // ones, in place of laying the text out: the texts a chart measures again and again are
    // found among those, and are not searched for twice.
    bool FindAhead(uint32_t fontNumber, uint32_t formatBits, const QRectF& rect, QStringView text,
                   SLaidOut& out)
    {
        CTextPremeasure* ahead = ActiveTextPremeasure();
        const int32_t font = PremeasuredFont(ahead, fontNumber);
        SMeasuredText measure;
        if (font < 0 ||
            !ahead->Find(static_cast<uint32_t>(font), formatBits, rect, text, measure)) {
            return false;
        }
        out.bounds = measure.bounds;
        out.lines = measure.lines;
        return true;
    }

    // As FindAhead; a text not found that no one has in hand yet is claimed for this thread
    // (see CTextPremeasure::FindOrClaim), which lays it out and hands it over through `claim`.
    bool FindOrClaimAhead(uint32_t fontNumber, uint32_t formatBits, const QRectF& rect,
                          QStringView text, SLaidOut& out, CAheadClaim& claim)
    {
        CTextPremeasure* ahead = ActiveTextPremeasure();
        const int32_t font = PremeasuredFont(ahead, fontNumber);
        SMeasuredText measure;
        if (font < 0 || !ahead->FindOrClaim(static_cast<uint32_t>(font), formatBits, rect, text,
                                            measure, claim.m_claim)) {
            claim.m_table = ahead;
            return false;
        }
        out.bounds = measure.bounds;
        out.lines = measure.lines;
        return true;
    }

    // A wrapped text's widest word and size at it, as the thread's measuring ahead has made
    // them (see CTextPremeasure::FindWrapped).
    bool FindWrappedAhead(uint32_t fontNumber, uint32_t formatBits, double pad, QStringView text,
                          SLaidOut& out)
    {
        CTextPremeasure* ahead = ActiveTextPremeasure();
        const int32_t font = PremeasuredFont(ahead, fontNumber);
        SMeasuredText measure;
        if (font < 0 ||
            !ahead->FindWrapped(static_cast<uint32_t>(font), formatBits, pad, text, measure)) {
            return false;
        }
        out.bounds = measure.bounds;
        out.lines = measure.lines;
        return true;
    }

    // Tells the measuring ahead of a text wrapped at a width that it had not measured.
    void NoteMissedWidth(uint32_t fontNumber, uint32_t formatBits, const QRectF& rect)
    {
        CTextPremeasure* ahead = ActiveTextPremeasure();
        if (ahead == nullptr || ahead->GetSerial() != m_premeasuredBy || !(rect.width() > 0) ||
            rect.x() != 0 || rect.y() != 0 || rect.height() != kTextMeasureHeight ||
            fontNumber >= m_premeasuredFonts.size() || m_premeasuredFonts[fontNumber] < 0) {
            return;
        }
        ahead->NoteMissedWidth(static_cast<uint32_t>(m_premeasuredFonts[fontNumber]), formatBits,
                               rect.width());
    }

private:
    static constexpr int32_t kFontNotLooked = -2;

    // The measuring ahead's number of a font of this cache, -1 when it has none (or there is no
    // measuring ahead).
    int32_t PremeasuredFont(const CTextPremeasure* ahead, uint32_t fontNumber)
    {
        if (ahead == nullptr) {
            return -1;
        }
        if (ahead->GetSerial() != m_premeasuredBy) {
            m_premeasuredBy = ahead->GetSerial();
            m_premeasuredFonts.clear();
        }
        if (fontNumber >= m_premeasuredFonts.size()) {
            m_premeasuredFonts.resize(fontNumber + 1, kFontNotLooked);
        }
        int32_t& font = m_premeasuredFonts[fontNumber];
        if (font == kFontNotLooked) {
            font = ahead->FindFont(m_fonts[fontNumber]);
        }
        return font;
    }

    static constexpr size_t kLastWordRoom = 48;
    static constexpr size_t kNoLastWord = ~size_t(0);

    struct SLastWord {
        uint32_t font = 0;
        uint32_t format = 0;
        size_t length = kNoLastWord;
        SLaidOut out;
        char16_t text[kLastWordRoom] = {};
    };

    std::vector<QFont> m_fonts;
    SLastWord m_lastWord;
    size_t m_lastFont = 0;
    CTextMeasureTable m_measures{t_fewerMeasures ? kHelperGeneration
                                                 : CTextMeasureTable::kDefaultGeneration};
    CTextMeasureTable m_words{t_fewerMeasures ? kHelperGeneration
                                              : CTextMeasureTable::kDefaultGeneration};
    // The measuring ahead's number of each font (-1: none), by the font's number here.
    uint64_t m_premeasuredBy = 0;
    std::vector<int32_t> m_premeasuredFonts;

    CTextMeasureTable& Table(bool word) { return word ? m_words : m_measures; }
};

thread_local CMeasureCache t_measureCache;

}  // namespace

void KeepFewerTextMeasures()
{
    // Threads that help measure a chart's boxes meet a share of its texts each, mostly once:
    // several threads keeping as many as the layout's own would only take memory.
    t_fewerMeasures = true;
}

namespace {

SLaidOut LayOutAfresh(const QFont& font, QStringView text, const STextFormat& format,
                      const QRectF& rect)
{
    // One layout of the thread serves every text it measures: a layout of its own for each text
    // costs a text engine made and dropped, and a large chart measures hundreds of thousands.
    // LayOut gives it the text, font and options anew, so nothing of the last text stays.
    thread_local QTextLayout tl;
    const SLaidOut out = LayOut(tl, font, PrepareText(text), format, rect);
    // The text and its lines go; the engine stays for the next one.
    tl.clearLayout();
    return out;
}

SLaidOut Measure(const QFont& font, QStringView text, const STextFormat& format, const QRectF& rect)
{
    CMeasureCache& cache = t_measureCache;
    uint32_t formatBits = 0;
    if (!PackMeasureFormat(format, formatBits)) {
        return LayOutAfresh(font, text, format, rect);
    }
    const uint32_t fontNumber = cache.FontNumber(font);
    SLaidOut out;
    const STextMeasureKey key(fontNumber, formatBits, rect, text);
    if (cache.Find(key, out)) {
        return out;
    }
    CAheadClaim claim;
    if (!cache.FindOrClaimAhead(fontNumber, formatBits, rect, text, out, claim)) {
        cache.NoteMissedWidth(fontNumber, formatBits, rect);
        out = LayOutAfresh(font, text, format, rect);
        claim.Keep(out);
    }
    cache.Keep(key, out);
    return out;
}

// One word on one line, kept in the table of words under the same key as Measure would keep it,
// so the measurement is the one Measure gives.
SLaidOut MeasureWord(const QFont& font, QStringView word, const STextFormat& format)
{
    CMeasureCache& cache = t_measureCache;
    uint32_t formatBits = 0;
    if (!PackMeasureFormat(format, formatBits)) {
        return Measure(font, word, format, QRectF());
    }
    const uint32_t fontNumber = cache.FontNumber(font);
    SLaidOut out;
    if (cache.FindLastWord(fontNumber, formatBits, word, out)) {
        return out;
    }
    const STextMeasureKey key(fontNumber, formatBits, QRectF(), word);
    if (!cache.Find(key, out, true)) {
        CAheadClaim claim;
        if (!cache.FindOrClaimAhead(fontNumber, formatBits, QRectF(), word, out, claim)) {
            out = LayOutAfresh(font, word, format, QRectF());
            claim.Keep(out);
        }
        cache.Keep(key, out, true);
    }
    cache.SetLastWord(fontNumber, formatBits, word, out);
    return out;
}

double MeasureWordWidth(const QFont& font, QStringView word, const STextFormat& format)
{
    return MeasureWord(font, word, format).bounds.width();
}

const SFontEntry& FontEntry(const CTextStyle& style, double size)
{
    thread_local std::unordered_map<QString, SFontEntry> cache;
    const QString key = FontKey(style.logFont, size);
    auto it = cache.find(key);
    if (it != cache.end()) {
        return it->second;
    }
    if (cache.size() >= kFontCacheLimit) {
        cache.clear();
    }
    SFontEntry entry;
    entry.font = MakeStyleFont(style, size);
    STextFormat plain;
    const SLaidOut zero = Measure(entry.font, u"0", plain, QRectF());
    entry.zeroWidth = zero.bounds.width();
    entry.zeroHeight = zero.bounds.height();
    return cache.emplace(key, entry).first->second;
}

double StylePoints(const CTextStyle& style)
{
    return std::fabs(static_cast<double>(style.logFont.lfHeight));
}

double DeviceDpiY(const QPaintDevice* dc)
{
    if (dc != nullptr && dc->logicalDpiY() > 0) {
        return dc->logicalDpiY();
    }
    return GetScreenDpi().y;
}

int RoundUp(double v)
{
    return static_cast<int>(std::trunc(v + kRoundUp));
}

QColor FromColorref(COLORREF c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QColor Dim(QColor c, const ChartDrawContext* context)
{
    if (context == nullptr || !context->dimmed) {
        return c;
    }
    if (context->offScreen || context->hideSelection) {
        return QColor(kDimmedGrey, kDimmedGrey, kDimmedGrey);
    }
    c.setAlpha(kDimmedAlpha);
    return c;
}

// Offsets of a shadow's copies, in inches: one at the full offset for a drop shadow, else a
// trail one device pixel apart.
std::vector<QPointF> ShadowTrail(const CGraphics& g, int kind, double dx, double dy, double scale)
{
    if (!std::isfinite(dx) || !std::isfinite(dy)) {
        return {};
    }
    if (kind == CShadowStyle::kShadowDrop) {
        return {QPointF(dx, dy)};
    }
    const double px = std::max(std::fabs(dx) * g.GetDpiX(), std::fabs(dy) * g.GetDpiY()) * scale;
    if (!(px > 0) || !std::isfinite(px)) {
        return {};
    }
    const double n = std::trunc(px + 0.5);
    const QPointF step(dx / px, dy / px);
    const int count = static_cast<int>(std::min(n, double(kMaxShadowCopies)));
    const double spacing = count > 0 ? n / count : 0;
    std::vector<QPointF> copies;
    copies.reserve(count);
    for (int k = 1; k <= count; ++k) {
        copies.push_back(step * (k * spacing));
    }
    return copies;
}

}  // namespace

bool PackMeasureFormat(const STextFormat& format, uint32_t& bits)
{
    static_assert(kWrappedTextFormatBit > (1u << 25));
    const auto fits = [](int v) { return v >= 0 && v <= 0xff; };
    if (!fits(format.align) || !fits(format.lineAlign) || !fits(format.trimming)) {
        return false;
    }
    // Each choice is a small enumeration; eight bits each keep them apart.
    bits = (static_cast<uint32_t>(format.align) & 0xffu) |
           ((static_cast<uint32_t>(format.lineAlign) & 0xffu) << 8) |
           ((static_cast<uint32_t>(format.trimming) & 0xffu) << 16) |
           (format.measureTrailingSpaces ? 1u << 24 : 0u) | (format.noWrap ? 1u << 25 : 0u);
    return true;
}

SMeasuredText MeasureTextFresh(const QFont& font, QStringView text, const STextFormat& format,
                               const QRectF& rect)
{
    const SLaidOut out = LayOutAfresh(font, text, format, rect);
    return {out.bounds, out.lines};
}

bool IsOneMeasuredWord(QStringView text)
{
    // Anything at which a line may break or end (spaces, tabs, line ends and separators) makes
    // more than one word.
    // Every text measured is scanned: most of its units are letters below the first of the
    // rarer ones, and pass after two tests.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u <= u' ') {
            return false;
        }
        if (u >= 0x85 && (u == 0x85 || u == 0xA0 || u == 0x2028 || u == 0x2029)) {
            return false;
        }
    }
    return true;
}

QPaintDevice* TextLayoutDevice()
{
    thread_local QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        const int dotsPerMeter = static_cast<int>(std::lround(kLayoutDpi / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

int FontStyleFromLogFont(const LOGFONTW& lf)
{
    int bits = kFontRegular;
    if (lf.lfWeight >= kBoldWeight) bits |= kFontBold;
    if (lf.lfItalic) bits |= kFontItalic;
    if (lf.lfUnderline) bits |= kFontUnderline;
    if (lf.lfStrikeOut) bits |= kFontStrikeout;

    const QString family = QString::fromUtf16(
        lf.lfFaceName,
        std::find(lf.lfFaceName, lf.lfFaceName + kLogFontFaceSize, u'\0') - lf.lfFaceName);
    const QStringList styles = QFontDatabase::styles(family);
    if (styles.isEmpty()) {
        return bits;
    }
    bool offered[4] = {false, false, false, false};
    for (const QString& s : styles) {
        const int b = (QFontDatabase::bold(family, s) ? kFontBold : 0) |
                      (QFontDatabase::italic(family, s) ? kFontItalic : 0);
        offered[b] = true;
    }
    if (offered[bits & (kFontBold | kFontItalic)]) {
        return bits;
    }
    for (int b = 0; b < 4; ++b) {
        if (offered[b]) return b;
    }
    return bits;
}

QFont MakeStyleFont(const CTextStyle& style, double size)
{
    const int bits = FontStyleFromLogFont(style.logFont);
    QFont font(style.FaceName());
    font.setPointSizeF(size > 0 ? size : 1.0);
    font.setBold((bits & kFontBold) != 0);
    font.setItalic((bits & kFontItalic) != 0);
    font.setUnderline((bits & kFontUnderline) != 0);
    font.setStrikeOut((bits & kFontStrikeout) != 0);
    font.setKerning(false);
    return font;
}

STextFormat MakeTextStringFormat(const CTextStyle& style, const ChartDrawContext* context,
                                 bool allowWrap, int lineAlignment, bool ellipsis)
{
    STextFormat f;
    const uint8_t h = style.align & kAlignHorizontalMask;
    f.align = h == kAlignHorizontalCenter ? kPlaceCenter
              : h == kAlignHorizontalFar  ? kPlaceFar
                                          : kPlaceNear;
    f.noClip = true;
    f.measureTrailingSpaces = f.align != kPlaceFar && style.wordWrap == 0;
    f.noWrap = !allowWrap && (context == nullptr || !context->offScreen);
    if (lineAlignment == -1) {
        const uint8_t v = style.align & kAlignVerticalMask;
        f.lineAlign = v == kAlignVerticalCenter ? kPlaceCenter
                      : v == kAlignVerticalFar  ? kPlaceFar
                                                : kPlaceNear;
    } else {
        f.lineAlign = lineAlignment;
    }
    f.trimming = ellipsis ? kTrimEllipsis : kTrimWord;
    return f;
}

void DrawStyledText(CGraphics& g, const ChartDrawContext* context, QStringView text,
                    const QRectF& layout, const CTextStyle& style, const CShadowStyle* shadow,
                    bool allowWrap, int lineAlignment, bool ellipsis, const STextRange* highlight)
{
    const bool offScreen = context != nullptr && context->offScreen;
    const double scale = context != nullptr ? context->scale : 1.0;
    const double textScale = context != nullptr ? context->EffectiveTextScale() : 1.0;

    QString prepared = PrepareText(text);
    if (offScreen && style.logFont.lfCharSet == kSymbolCharset) {
        for (QChar& c : prepared) {
            const char16_t u = c.unicode();
            if ((u & 0xF0) != 0 && (u & 0xFF00) == 0) {
                c = QChar(char16_t(kSymbolPrivateBase + u));
            }
        }
    }
    const QColor textColour = Dim(FromColorref(style.color), context);
    const STextFormat format =
        MakeTextStringFormat(style, context, allowWrap, lineAlignment, ellipsis);

    CGraphics::State saved = g.Save();
    const bool inches = g.GetPageUnit() == qvplatform::kUnitInch;
    QRectF rect = layout;
    if (inches) {
        qvplatform::InchesToPointsRect(g, &rect);
    }
    // The shadow's inch offsets move the rectangle in the units it was given in.
    const double offsetFactor = inches ? kPointsPerInch : 1.0;
    const double fontSize = StylePoints(style) * textScale * (g.GetDpiY() / kPointsPerInch) *
                            g.GetPageScale() / g.PageToDeviceY();
    const QFont font = FontEntry(style, fontSize).font;

    rect.setHeight(rect.height() + kMainTextExtraHeight);
    QTextLayout tl(QString(), font, TextLayoutDevice());
    const QRectF local(0, 0, rect.width(), rect.height());
    LayOut(tl, font, prepared, format, local);
    QPainter& painter = g.Painter();

    if (shadow != nullptr && shadow->style != CShadowStyle::kShadowNone) {
        const QColor first = Dim(FromColorref(shadow->shadowColor), context);
        const QColor second = Dim(FromColorref(shadow->hiliteColor), context);
        const int kind = shadow->style;
        const CDPoint d = ShadowOffset(*shadow);
        const std::vector<QPointF> trail = ShadowTrail(g, kind, d.x, d.y, scale);
        const bool twoPasses =
            kind == CShadowStyle::kShadowRaised || kind == CShadowStyle::kShadowSunken;
        const QColor passColour[2] = {kind == CShadowStyle::kShadowDrop ||
                                              kind == CShadowStyle::kShadowCont ||
                                              kind == CShadowStyle::kShadowRaised
                                          ? first
                                          : second,
                                      kind == CShadowStyle::kShadowSunken ? first : second};
        for (int pass = 0; pass < (twoPasses ? 2 : 1); ++pass) {
            painter.setPen(passColour[pass]);
            const double sign = pass == 0 ? 1.0 : -1.0;
            for (const QPointF& offset : trail) {
                tl.draw(&painter, rect.topLeft() + offset * (sign * offsetFactor));
            }
        }
    }

    painter.setPen(textColour);
    tl.draw(&painter, rect.topLeft());

    if (highlight != nullptr && highlight->length > 0) {
        const int first = highlight->first;
        const int end = first + highlight->length;
        for (int i = 0; i < tl.lineCount(); ++i) {
            const QTextLine line = tl.lineAt(i);
            const int from = std::max(first, line.textStart());
            const int to = std::min(end, line.textStart() + line.textLength());
            if (from >= to) {
                continue;
            }
            const double x1 = line.cursorToX(from);
            const double x2 = line.cursorToX(to);
            painter.fillRect(QRectF(rect.left() + std::min(x1, x2), rect.top() + line.y(),
                                    std::fabs(x2 - x1), line.height()),
                             QColor(0, 255, 0, 80));
        }
    }
    g.Restore(saved);
}

void DrawStyledTextOnDC(CGraphics& dc, const ChartDrawContext* context, QStringView text,
                        const QRect& rect, const CTextStyle& style, const CShadowStyle* shadow,
                        bool allowWrap, int lineAlignment, bool ellipsis)
{
    qvplatform::CGraphicsStateScope scope(dc);
    QRectF layout(rect);
    if (context != nullptr) {
        DrawStyledText(dc, context, text, layout, style, shadow, allowWrap, lineAlignment,
                       ellipsis);
        return;
    }
    ChartDrawContext local;
    local.InitFromScale(1.0, nullptr);
    QPaintDevice* device = dc.Painter().device();
    local.referenceDC = device;
    if (device != nullptr && device->devType() == QInternal::Printer) {
        local.hideSelection = true;
        local.textScale = GetScreenDpi().y / dc.GetDpiY();
        const QTransform t = dc.GetTransform();
        dc.SetPageUnit(qvplatform::kUnitInch);
        dc.SetTransform(QTransform(t.m11(), t.m12(), t.m21(), t.m22(), t.dx() / dc.GetDpiX(),
                                   t.dy() / dc.GetDpiY()));
        layout = QRectF(layout.x() / dc.GetDpiX(), layout.y() / dc.GetDpiY(),
                        layout.width() / dc.GetDpiX(), layout.height() / dc.GetDpiY());
    }
    DrawStyledText(dc, &local, text, layout, style, shadow, allowWrap, lineAlignment, ellipsis);
}

double WidestWordWidth(const QFont& font, QStringView text, const STextFormat* format)
{
    STextFormat plain;
    const STextFormat& f = format != nullptr ? *format : plain;
    double widest = 0;
    ForEachMeasuredWord(text, [&](QStringView word) {
        widest = std::max(widest, MeasureWordWidth(font, word, f));
    });
    return widest;
}

QRect MeasureTextBounds(const QPaintDevice* dc, const QRect& layout, QStringView text,
                        const CTextStyle& style)
{
    const SFontEntry& e = FontEntry(style, StylePoints(style) * DeviceDpiY(dc) / kPointsPerInch);
    const STextFormat format = MakeTextStringFormat(style, nullptr, true, -1, false);
    const QRectF b = Measure(e.font, text, format, QRectF(layout)).bounds;
    const int left = static_cast<int>(std::trunc(b.x()));
    const int top = static_cast<int>(std::trunc(b.y()));
    const int right = RoundUp(b.x() + b.width());
    const int bottom = RoundUp(b.y() + b.height());
    const int height = std::max(bottom - top, static_cast<int>(std::trunc(e.zeroHeight)));
    return QRect(left, top, right - left, height);
}

QSize MeasureTextSize(const QPaintDevice* dc, int minWidth, QStringView text,
                      const CTextStyle& style)
{
    const SFontEntry& e = FontEntry(style, StylePoints(style) * DeviceDpiY(dc) / kPointsPerInch);
    const STextFormat format = MakeTextStringFormat(style, nullptr, true, -1, false);
    const double margin = kZeroMarginFactor * e.zeroWidth;
    double width = 0;
    double height = 0;
    if (style.wordWrap != 0) {
        double layoutWidth = WidestWordWidth(e.font, text, &format) + margin;
        if (minWidth > 0) layoutWidth = std::max(layoutWidth, double(minWidth));
        const QRectF b =
            Measure(e.font, text, format, QRectF(0, 0, layoutWidth, kMeasureHeight)).bounds;
        width = b.width();
        height = b.height();
    } else {
        const QRectF b = Measure(e.font, text, format, QRectF()).bounds;
        width = b.width() + margin;
        height = b.height();
    }
    height = std::max(height, e.zeroHeight);
    return {RoundUp(width), RoundUp(height)};
}

CDSize MeasureTextSizeInches(QStringView text, const CTextStyle& style, double width,
                             int* lineCount)
{
    // Laid out in points, then turned into inches.
    const SFontEntry& e = FontEntry(style, StylePoints(style));
    const STextFormat format = MakeTextStringFormat(style, nullptr, true, -1, false);
    const double margin = kZeroMarginFactor * e.zeroWidth;
    const double minWidth = width > 1e-6 ? width * kPointsPerInch : 0.0;
    double w = 0;
    double h = 0;
    int lines = 1;
    if (style.wordWrap != 0) {
        double layoutWidth = WidestWordWidth(e.font, text, &format) + margin;
        if (minWidth > 0) layoutWidth = std::max(layoutWidth, minWidth);
        const SLaidOut m = Measure(e.font, text, format, QRectF(0, 0, layoutWidth, kMeasureHeight));
        w = m.bounds.width();
        h = m.bounds.height();
        lines = m.lines;
    } else {
        const QRectF b = Measure(e.font, text, format, QRectF()).bounds;
        w = b.width() + margin;
        h = b.height();
    }
    h = std::max(h, e.zeroHeight);
    if (lineCount != nullptr) *lineCount = lines;
    return {w / kPointsPerInch, h / kPointsPerInch};
}

int MeasureTextHeight(const QPaintDevice* dc, int wrapWidth, QStringView text,
                      const CTextStyle& style)
{
    const SFontEntry& e = FontEntry(style, StylePoints(style) * DeviceDpiY(dc) / kPointsPerInch);
    const STextFormat format = MakeTextStringFormat(style, nullptr, true, -1, false);
    const QRectF rect = style.wordWrap != 0 ? QRectF(0, 0, wrapWidth, kMeasureHeight) : QRectF();
    const double h = std::max(Measure(e.font, text, format, rect).bounds.height(), e.zeroHeight);
    return static_cast<int>(std::trunc(h)) + 1;
}

bool MeasureOneWordText(const QFont& font, QStringView text, const STextFormat& format,
                        double width, QSizeF& size)
{
    if (text.isEmpty() || format.noWrap || !IsOneMeasuredWord(text)) {
        return false;
    }
    // Wrapped at a width that holds it, a word lies on one line exactly as it does unwrapped.
    const SLaidOut word = MeasureWord(font, text, format);
    if (word.lines != 1 || !(width >= word.bounds.width())) {
        return false;
    }
    size = word.bounds.size();
    return true;
}

SMeasuredText MeasureOneWord(const QFont& font, QStringView word, const STextFormat& format)
{
    const SLaidOut out = MeasureWord(font, word, format);
    return {out.bounds, out.lines};
}

bool HoldsOnOneLine(const QFont& font, int lines, double lineWidth, double width)
{
    const double em = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
    return lines == 1 && em > 0 && lineWidth + em <= width;
}

bool MeasureOneLineText(const QFont& font, QStringView text, const STextFormat& format,
                        double width, QSizeF& size)
{
    uint32_t formatBits = 0;
    if (text.isEmpty() || format.noWrap || !(width > 0) || !PackMeasureFormat(format, formatBits)) {
        return false;
    }
    CMeasureCache& cache = t_measureCache;
    const uint32_t fontNumber = cache.FontNumber(font);
    const STextMeasureKey key(fontNumber, formatBits, QRectF(), text);
    SLaidOut line;
    if (!cache.Find(key, line)) {
        if (!cache.FindAhead(fontNumber, formatBits, QRectF(), text, line)) {
            return false;
        }
        cache.Keep(key, line);
    }
    if (!HoldsOnOneLine(font, line.lines, line.bounds.width(), width)) {
        return false;
    }
    size = line.bounds.size();
    return true;
}

bool MeasureWrappedText(const QFont& font, QStringView text, const STextFormat& format, double pad,
                        SWrappedText& out)
{
    uint32_t formatBits = 0;
    if (text.isEmpty() || IsOneMeasuredWord(text) || !PackMeasureFormat(format, formatBits)) {
        return false;
    }
    CMeasureCache& cache = t_measureCache;
    const uint32_t fontNumber = cache.FontNumber(font);
    // Kept among the whole texts under a format bit that no packed format has, with the
    // padding as the rectangle's height. The measurement's left holds the widest word.
    const STextMeasureKey key(fontNumber, formatBits | kWrappedTextFormatBit, QRectF(0, 0, 0, pad),
                              text);
    SLaidOut kept;
    if (!cache.Find(key, kept)) {
        if (!cache.FindWrappedAhead(fontNumber, formatBits, pad, text, kept)) {
            // Measured as the label measures it: the words, then the whole at the widest.
            const double widest = WidestWordWidth(font, text, &format);
            int lines = 0;
            const QSizeF size = MeasureLaidOutText(font, text, format, widest + pad, &lines);
            kept.bounds = QRectF(QPointF(widest, 0), size);
            kept.lines = lines;
        }
        cache.Keep(key, kept);
    }
    out.widestWord = kept.bounds.x();
    out.size = kept.bounds.size();
    out.lines = kept.lines;
    return true;
}

QSizeF MeasureLaidOutText(const QFont& font, QStringView text, const STextFormat& format,
                          double width, int* lines)
{
    const QRectF rect = width > 0 ? QRectF(0, 0, width, kMeasureHeight) : QRectF();
    const SLaidOut m = Measure(font, text, format, rect);
    if (lines != nullptr) *lines = m.lines;
    return m.bounds.size();
}

bool IsBrightColour(COLORREF c)
{
    return int(c & 0xFF) + int((c >> 8) & 0xFF) + int((c >> 16) & 0xFF) > 600;
}

}  // namespace ywx

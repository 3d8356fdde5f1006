#include "platform/text/RtfReader.h"

#include <QColor>
#include <QTextBlock>
#include <QTextBlockFormat>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/text/CodePages.h"
#include "platform/text/QtTextFormats.h"
#include "platform/text/TextUnits.h"

namespace qvplatform {
namespace {

// A longer word is cut to this length but consumed whole. The longest names in the keyword table
// have ten letters, so a cut word matches nothing.
constexpr int kMaxKeywordLength = 32;
// Ten digits give at most 9999999999, which int64_t holds, so the value cannot overflow before it
// is clamped to kMaxParameter.
constexpr int kMaxParameterDigits = 10;
// The negated limit also fits int32_t, so the sign can be applied after the clamp.
constexpr int64_t kMaxParameter = 0x7FFFFFFF;
// When the font map is full, numbers it already holds can still be updated and new numbers are
// dropped.
constexpr int kMaxFonts = 4096;
// Entries past the limit are dropped at the end of the table, so the indexes of the earlier
// colours stay right.
constexpr int kMaxColors = 4096;
constexpr int kMaxFontNameLength = 256;
constexpr int kMaxUnicodeSkip = 255;
constexpr int kMaxHalfPoints = 3276;           // 1638 points, the largest size text can take
constexpr int32_t kMaxParagraphTwips = 31680;  // 22 inches
constexpr int kMaxByte = 0xFF;
constexpr int kHexRadix = 16;
constexpr int kUnicodeWrap = 65536;

constexpr char16_t kNoBreakSpace = 0x00A0;
constexpr char16_t kSoftHyphen = 0x00AD;
constexpr char16_t kNoBreakHyphen = 0x2011;
constexpr char16_t kTab = u'\t';

// Decides what becomes of the characters in a group. It is part of CState, so the closing brace
// brings back the destination that held outside the group.
enum class EDest { kText, kSkip, kFontTable, kColorTable };

enum class EWord {
    kUnknown,
    // document
    kRtf,
    kAnsi,
    kMac,
    kPc,
    kPca,
    kAnsiCpg,
    kDeff,
    kUc,
    kU,
    kBin,
    // destinations
    kFontTable,
    kColorTable,
    kSkipDestination,
    // fonts and colours in their tables
    kF,
    kFCharset,
    kRed,
    kGreen,
    kBlue,
    // characters
    kPlain,
    kB,
    kI,
    kUl,
    kUlNone,
    kStrike,
    kFs,
    kCf,
    kHighlight,
    kProtect,
    // paragraphs
    kPard,
    kQl,
    kQc,
    kQr,
    kQj,
    kLi,
    kRi,
    kFi,
    kSb,
    kSa,
    // breaks and special characters
    kPar,
    kLine,
    kTab,
    kCell,
    kChar,
};

// Maps a control word, written without its backslash, to an action. Several names can share one
// action, as \par, \page, \row and \sect share kPar.
struct CKeyword {
    std::string_view name;
    EWord word;
    char16_t ch = 0;  // for kChar
};

// Every control word the reader acts on; any other is ignored.
constexpr std::array kKeywords{
    CKeyword{"ansi", EWord::kAnsi},
    CKeyword{"ansicpg", EWord::kAnsiCpg},
    CKeyword{"annotation", EWord::kSkipDestination},
    CKeyword{"atnauthor", EWord::kSkipDestination},
    CKeyword{"atnid", EWord::kSkipDestination},
    CKeyword{"author", EWord::kSkipDestination},
    CKeyword{"b", EWord::kB},
    CKeyword{"bin", EWord::kBin},
    CKeyword{"bkmkend", EWord::kSkipDestination},
    CKeyword{"bkmkstart", EWord::kSkipDestination},
    CKeyword{"blue", EWord::kBlue},
    CKeyword{"bullet", EWord::kChar, 0x2022},
    CKeyword{"buptim", EWord::kSkipDestination},
    CKeyword{"cb", EWord::kHighlight},
    CKeyword{"cell", EWord::kCell},
    CKeyword{"cf", EWord::kCf},
    CKeyword{"colortbl", EWord::kColorTable},
    CKeyword{"comment", EWord::kSkipDestination},
    CKeyword{"creatim", EWord::kSkipDestination},
    CKeyword{"deff", EWord::kDeff},
    CKeyword{"doccomm", EWord::kSkipDestination},
    CKeyword{"emdash", EWord::kChar, 0x2014},
    CKeyword{"emspace", EWord::kChar, 0x2003},
    CKeyword{"endash", EWord::kChar, 0x2013},
    CKeyword{"enspace", EWord::kChar, 0x2002},
    CKeyword{"f", EWord::kF},
    CKeyword{"fcharset", EWord::kFCharset},
    CKeyword{"fi", EWord::kFi},
    CKeyword{"filetbl", EWord::kSkipDestination},
    CKeyword{"fldinst", EWord::kSkipDestination},
    CKeyword{"fonttbl", EWord::kFontTable},
    CKeyword{"footer", EWord::kSkipDestination},
    CKeyword{"footerf", EWord::kSkipDestination},
    CKeyword{"footerl", EWord::kSkipDestination},
    CKeyword{"footerr", EWord::kSkipDestination},
    CKeyword{"footnote", EWord::kSkipDestination},
    CKeyword{"fs", EWord::kFs},
    CKeyword{"ftncn", EWord::kSkipDestination},
    CKeyword{"ftnsep", EWord::kSkipDestination},
    CKeyword{"ftnsepc", EWord::kSkipDestination},
    CKeyword{"green", EWord::kGreen},
    CKeyword{"header", EWord::kSkipDestination},
    CKeyword{"headerf", EWord::kSkipDestination},
    CKeyword{"headerl", EWord::kSkipDestination},
    CKeyword{"headerr", EWord::kSkipDestination},
    CKeyword{"highlight", EWord::kHighlight},
    CKeyword{"i", EWord::kI},
    CKeyword{"info", EWord::kSkipDestination},
    CKeyword{"keywords", EWord::kSkipDestination},
    CKeyword{"ldblquote", EWord::kChar, 0x201C},
    CKeyword{"li", EWord::kLi},
    CKeyword{"lin", EWord::kLi},
    CKeyword{"line", EWord::kLine},
    CKeyword{"listtable", EWord::kSkipDestination},
    CKeyword{"listtext", EWord::kSkipDestination},
    CKeyword{"lquote", EWord::kChar, 0x2018},
    CKeyword{"ltrmark", EWord::kChar, 0x200E},
    CKeyword{"mac", EWord::kMac},
    CKeyword{"nestcell", EWord::kCell},
    CKeyword{"nestrow", EWord::kPar},
    CKeyword{"nonshppict", EWord::kSkipDestination},
    CKeyword{"object", EWord::kSkipDestination},
    CKeyword{"operator", EWord::kSkipDestination},
    CKeyword{"page", EWord::kPar},
    CKeyword{"par", EWord::kPar},
    CKeyword{"pard", EWord::kPard},
    CKeyword{"pc", EWord::kPc},
    CKeyword{"pca", EWord::kPca},
    CKeyword{"pict", EWord::kSkipDestination},
    CKeyword{"plain", EWord::kPlain},
    CKeyword{"pn", EWord::kSkipDestination},
    CKeyword{"pntext", EWord::kSkipDestination},
    CKeyword{"printim", EWord::kSkipDestination},
    CKeyword{"private", EWord::kSkipDestination},
    CKeyword{"protect", EWord::kProtect},
    CKeyword{"qc", EWord::kQc},
    CKeyword{"qj", EWord::kQj},
    CKeyword{"ql", EWord::kQl},
    CKeyword{"qmspace", EWord::kChar, 0x2005},
    CKeyword{"qr", EWord::kQr},
    CKeyword{"rdblquote", EWord::kChar, 0x201D},
    CKeyword{"red", EWord::kRed},
    CKeyword{"revtbl", EWord::kSkipDestination},
    CKeyword{"revtim", EWord::kSkipDestination},
    CKeyword{"ri", EWord::kRi},
    CKeyword{"rin", EWord::kRi},
    CKeyword{"row", EWord::kPar},
    CKeyword{"rquote", EWord::kChar, 0x2019},
    CKeyword{"rtf", EWord::kRtf},
    CKeyword{"rtlmark", EWord::kChar, 0x200F},
    CKeyword{"sa", EWord::kSa},
    CKeyword{"sb", EWord::kSb},
    CKeyword{"sect", EWord::kPar},
    CKeyword{"shp", EWord::kSkipDestination},
    CKeyword{"shppict", EWord::kSkipDestination},
    CKeyword{"strike", EWord::kStrike},
    CKeyword{"striked", EWord::kStrike},
    CKeyword{"stylesheet", EWord::kSkipDestination},
    CKeyword{"subject", EWord::kSkipDestination},
    CKeyword{"tab", EWord::kTab},
    CKeyword{"tc", EWord::kSkipDestination},
    CKeyword{"template", EWord::kSkipDestination},
    CKeyword{"title", EWord::kSkipDestination},
    CKeyword{"txe", EWord::kSkipDestination},
    CKeyword{"u", EWord::kU},
    CKeyword{"uc", EWord::kUc},
    CKeyword{"ul", EWord::kUl},
    CKeyword{"uld", EWord::kUl},
    CKeyword{"uldash", EWord::kUl},
    CKeyword{"uldb", EWord::kUl},
    CKeyword{"ulnone", EWord::kUlNone},
    CKeyword{"ulth", EWord::kUl},
    CKeyword{"ulw", EWord::kUl},
    CKeyword{"ulwave", EWord::kUl},
    CKeyword{"xe", EWord::kSkipDestination},
    CKeyword{"zwj", EWord::kChar, 0x200D},
    CKeyword{"zwnj", EWord::kChar, 0x200C},
};

// Finds a control word by exact, case-sensitive match and returns null for one the reader does not
// act on. The pointer refers to a static table and stays valid after the call.
const CKeyword* FindKeyword(std::string_view name)
{
    // The binary search below needs strict name order, which the source table does not have:
    // "annotation" stands after "ansi" there. Sorting a copy once lets new entries be added
    // anywhere.
    static const std::vector<CKeyword> sorted = [] {
        std::vector<CKeyword> v(kKeywords.begin(), kKeywords.end());
        std::sort(v.begin(), v.end(),
                  [](const CKeyword& a, const CKeyword& b) { return a.name < b.name; });
        return v;
    }();
    const auto it =
        std::lower_bound(sorted.begin(), sorted.end(), name,
                         [](const CKeyword& k, std::string_view n) { return k.name < n; });
    return (it != sorted.end() && it->name == name) ? &*it : nullptr;
}

// The settings that an RTF group can change. An opening brace copies the top state and a closing
// brace drops the copy, so changes made inside a group end with it, and a group nested in a
// skipped one is skipped too.
struct CState {
    EDest dest = EDest::kText;
    QTextCharFormat chars;
    QTextBlockFormat para;
    bool fontSet = false;  // an \f chose the font; otherwise the default font applies
    int codePage = 0;      // code page of the current font; 0 means the document's
    int unicodeSkip = 1;
};

// One font of the font table. An entry can exist with an empty name, because \fcharset may create
// it before the name is read.
struct CFontEntry {
    QString name;
    // -1 means that no \fcharset was seen; 0 is a real charset, so it cannot serve as the marker.
    int charset = -1;
};

// A stretch of text in one character format. Neighbouring text with an equal format is joined to
// it instead of starting a new run.
struct CRun {
    QString text;
    QTextCharFormat format;
};

struct CParagraph {
    std::vector<CRun> runs;
    QTextBlockFormat format;
    // The character format of the paragraph mark. In an empty paragraph it is the sole carrier of
    // the font, as there are no runs.
    QTextCharFormat markFormat;
    bool closed = false;  // ended by a paragraph break
};

// Gives -1 for a character that is not a hex digit, which lets the caller tell a malformed escape
// from the value 0.
int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

// Control words consist of ASCII letters; a Unicode-aware test would run on into text such as an
// accented letter after the word.
bool IsAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Reads one RTF text. Call Run once and then Insert; the object keeps a view of the input, so the
// caller's text must outlive the reading.
class CRtfReader {
public:
    // Opens the first paragraph at once. ParagraphBreak adds a new one whenever it closes one, so
    // m_paragraphs.back() is valid throughout the reading.
    CRtfReader(QStringView rtf, const QTextCharFormat& base, const QTextBlockFormat& basePara)
        : m_in(rtf), m_base(base), m_basePara(basePara)
    {
        m_paragraphs.emplace_back();
    }

    ERtfReadResult Run();
    void Insert(QTextCursor& cursor, bool wholeDocument);

private:
    // Needs a non-empty stack. That holds from the first opening brace until Run returns at the
    // brace that closes the document.
    CState& Top() { return m_states.back(); }
    // The fallback characters after a \u are skipped in text and in face names alike.
    bool Skipping() const
    {
        return m_skip > 0 &&
               (m_states.back().dest == EDest::kText || m_states.back().dest == EDest::kFontTable);
    }
    void ControlWord(std::string_view name, bool hasParam, int32_t param);
    void ControlSymbol(char16_t c);
    void TextUnit(char16_t c);
    void HexByte(int value);
    void AppendChar(char16_t c);
    void FlushBytes();
    void AppendText(const QString& text);
    void ParagraphBreak();
    void CommitFontName();
    void CommitColor();
    int DocumentCodePage() const { return m_codePage; }
    QTextCharFormat RunFormat();

    QStringView m_in;
    qsizetype m_pos = 0;
    QTextCharFormat m_base;
    QTextBlockFormat m_basePara;
    std::vector<CState> m_states;
    int m_codePage = kCodePageWestern;
    // Stored as a number and looked up when text is formatted, because \deff can come before the
    // font table that defines it.
    std::optional<int> m_defaultFont;
    std::map<int, CFontEntry> m_fonts;
    // An entry without a value is one that named no colour components. It still takes up an index,
    // so the numbers used by \cf keep matching.
    std::vector<std::optional<QColor>> m_colors;

    // The font table entry being read.
    int m_fontId = -1;
    // Bytes at the end of the name, not decoded until the entry is complete and its charset can be
    // used.
    QByteArray m_fontNameBytes;
    // The part of the name that is already decoded; it comes before m_fontNameBytes.
    QString m_fontName;
    // The colour table entry being read.
    int m_red = 0, m_green = 0, m_blue = 0;
    // Tells an explicit black, whose parts are all 0, from an entry with no parts.
    bool m_colorHasPart = false;

    // Text bytes not yet decoded, with the state they were read in.
    QByteArray m_bytes;
    // Kept with the bytes because the current font, and with it the code page, may change before
    // they are decoded.
    int m_bytesCodePage = 0;
    QTextCharFormat m_bytesFormat;
    int m_skip = 0;      // fallback characters still to skip after \u
    int m_runCount = 0;  // runs and paragraphs read, each costing memory of its own

    std::vector<CParagraph> m_paragraphs;
    // The paragraph format in force when text or a paragraph break was last stored. Insert needs
    // it for a final paragraph without \par, since the state that held it may be popped by then.
    QTextBlockFormat m_lastPara;
    bool m_sawPara = false;
};

// Builds the format for new text from the top state and fills in the default font when no \f has
// chosen one. It works on a copy, so the state does not record the default as a chosen font.
QTextCharFormat CRtfReader::RunFormat()
{
    QTextCharFormat f = Top().chars;
    if (!Top().fontSet && m_defaultFont) {
        if (const auto it = m_fonts.find(*m_defaultFont); it != m_fonts.end()) {
            if (!it->second.name.isEmpty()) {
                SetFace(f, it->second.name);
            }
            if (it->second.charset >= 0) {
                f.setProperty(kPropCharset, it->second.charset);
            }
        }
    }
    return f;
}

// Adds decoded text to the open paragraph. Text in an equal format extends the last run, so a long
// plain passage counts as one run towards kRtfMaxRuns however many calls deliver it.
void CRtfReader::AppendText(const QString& text)
{
    if (text.isEmpty()) {
        return;
    }
    CParagraph& p = m_paragraphs.back();
    const QTextCharFormat f = m_bytes.isEmpty() ? RunFormat() : m_bytesFormat;
    if (!p.runs.empty() && p.runs.back().format == f) {
        p.runs.back().text += text;
    } else {
        p.runs.push_back(CRun{text, f});
        ++m_runCount;
    }
    m_lastPara = Top().para;
    m_sawPara = true;
}

// Decodes the pending bytes with the code page and format they were read in, then stores them as a
// run. It reads the paragraph format from the top state, so call it before changing or popping
// that state, and not on an empty stack.
void CRtfReader::FlushBytes()
{
    if (m_bytes.isEmpty()) {
        return;
    }
    const QString text = BytesToText(m_bytes, m_bytesCodePage);
    CParagraph& p = m_paragraphs.back();
    if (!p.runs.empty() && p.runs.back().format == m_bytesFormat) {
        p.runs.back().text += text;
    } else {
        p.runs.push_back(CRun{text, m_bytesFormat});
        ++m_runCount;
    }
    m_lastPara = Top().para;
    m_sawPara = true;
    m_bytes.clear();
}

// Takes one byte of a \' escape or of plain text. Bytes are gathered rather than decoded singly
// because a double-byte code page spreads one character over two escapes, which must reach the
// decoder together.
void CRtfReader::HexByte(int value)
{
    CState& s = Top();
    if (s.dest == EDest::kFontTable) {
        if (m_fontNameBytes.size() < kMaxFontNameLength) {
            m_fontNameBytes.append(static_cast<char>(value));
        }
        return;
    }
    if (s.dest != EDest::kText) {
        return;
    }
    // A font without a usable charset leaves the state's code page at 0, and the document's then
    // applies.
    const int cp = s.codePage != 0 ? s.codePage : DocumentCodePage();
    const QTextCharFormat f = RunFormat();
    // One batch has one code page and one format, so a change in either closes the batch first.
    if (!m_bytes.isEmpty() && (cp != m_bytesCodePage || f != m_bytesFormat)) {
        FlushBytes();
    }
    if (m_bytes.isEmpty()) {
        m_bytesCodePage = cp;
        m_bytesFormat = f;
    }
    m_bytes.append(static_cast<char>(value));
}

void CRtfReader::AppendChar(char16_t c)
{
    CState& s = Top();
    if (s.dest == EDest::kFontTable) {
        if (m_fontName.size() < kMaxFontNameLength) {
            // Bytes waiting ahead of this character are decoded first, so the name keeps its
            // order.
            m_fontName += BytesToText(m_fontNameBytes, kCodePageWestern);
            m_fontNameBytes.clear();
            m_fontName += QChar(c);
        }
        return;
    }
    if (s.dest != EDest::kText) {
        return;
    }
    // Pending bytes precede this character in the input, so they must be stored before it.
    FlushBytes();
    AppendText(QString(QChar(c)));
}

// Routes a plain or backslash-escaped character by destination. A semicolon that arrives here ends
// a table entry, while one written as \'3b goes straight to HexByte and stays part of a font name.
void CRtfReader::TextUnit(char16_t c)
{
    CState& s = Top();
    if (s.dest == EDest::kFontTable) {
        if (c == u';') {
            CommitFontName();
        } else if (c <= kMaxByte) {
            HexByte(c);
        } else {
            AppendChar(c);
        }
        return;
    }
    if (s.dest == EDest::kColorTable) {
        if (c == u';') {
            CommitColor();
        }
        return;
    }
    if (s.dest != EDest::kText) {
        return;
    }
    // RTF text is a stream of bytes, so a character up to 0xFF is still in the code page and not
    // yet Unicode. A higher one can only be a Unicode character already.
    if (c <= kMaxByte) {
        HexByte(c);
    } else {
        AppendChar(c);
    }
}

// Stores the gathered name under the current font number. A semicolon, the next \f and a closing
// brace each call it, so one entry may be committed twice; the second call finds nothing gathered
// and leaves the stored name alone.
void CRtfReader::CommitFontName()
{
    if (m_fontNameBytes.isEmpty() && m_fontName.isEmpty()) {
        return;
    }
    if (m_fontId >= 0 && (m_fonts.size() < kMaxFonts || m_fonts.count(m_fontId))) {
        CFontEntry& e = m_fonts[m_fontId];
        // The entry's own charset decodes its name, which works because \fcharset precedes the
        // name. Without a supported code page the document's is used.
        int cp = e.charset >= 0 ? CodePageOfCharset(static_cast<uint8_t>(e.charset)) : 0;
        if (!IsCodePageSupported(cp)) {
            cp = DocumentCodePage();
        }
        QString name = m_fontName;
        // Bytes read after a \u belong behind it; both parts keep their order.
        name += BytesToText(m_fontNameBytes, cp);
        e.name = name.trimmed().left(kMaxFontNameLength);
    }
    m_fontNameBytes.clear();
    m_fontName.clear();
}

// Ends a colour entry at its semicolon. In {\colortbl ;\red255\green0\blue0;} the first semicolon
// stores an empty entry 0 and the second stores red as entry 1, so \cf1 gives red and \cf0 clears
// the colour.
void CRtfReader::CommitColor()
{
    if (m_colors.size() < kMaxColors) {
        if (m_colorHasPart) {
            m_colors.emplace_back(QColor(m_red, m_green, m_blue));
        } else {
            m_colors.emplace_back(std::nullopt);
        }
    }
    // RTF may leave out a component, which then counts as 0, so the parts must not carry over into
    // the next entry.
    m_red = m_green = m_blue = 0;
    m_colorHasPart = false;
}

// Closes the open paragraph and opens the next. The format is read at the break, so a \qc that
// stands after the text but before \par still centres the paragraph.
void CRtfReader::ParagraphBreak()
{
    FlushBytes();
    CParagraph& p = m_paragraphs.back();
    p.format = Top().para;
    p.markFormat = RunFormat();
    p.closed = true;
    m_paragraphs.emplace_back();
    // A paragraph counts even when empty, so a long series of \par also reaches the kRtfMaxRuns
    // limit.
    ++m_runCount;
    m_lastPara = Top().para;
    m_sawPara = true;
}

void CRtfReader::ControlSymbol(char16_t c)
{
    switch (c) {
        case u'\\':
        case u'{':
        case u'}':
            TextUnit(c);
            break;
        case u'~':
            AppendChar(kNoBreakSpace);
            break;
        case u'-':
            AppendChar(kSoftHyphen);
            break;
        case u'_':
            AppendChar(kNoBreakHyphen);
            break;
        case u'*':
            // The star marks a destination that readers may ignore. This reader skips the rest of
            // the group without looking at the word that follows.
            Top().dest = EDest::kSkip;
            break;
        // A backslash before a line end means \par. With a CR LF pair the CR makes the break, and
        // Run then drops the bare LF, so there is one break and not two.
        case u'\r':
        case u'\n':
            if (Top().dest == EDest::kText) {
                ParagraphBreak();
            }
            break;
        case u'\t':
            AppendChar(kTab);
            break;
        default:
            break;
    }
}

void CRtfReader::ControlWord(std::string_view name, bool hasParam, int32_t param)
{
    const CKeyword* k = FindKeyword(name);
    if (!k) {
        return;
    }
    CState& s = Top();
    // A toggle without a number is on: \b and \b1 start bold, \b0 ends it.
    const bool on = !hasParam || param != 0;
    // Inside the tables only their own words count; skipped destinations ignore everything.
    if (s.dest == EDest::kSkip) {
        return;
    }
    if (s.dest == EDest::kFontTable) {
        if (k->word == EWord::kF && hasParam) {
            // The name of the previous font may lack its semicolon, so it is stored before the
            // font number changes.
            CommitFontName();
            m_fontId = param;
        } else if (k->word == EWord::kFCharset && hasParam && m_fontId >= 0) {
            if (m_fonts.size() < kMaxFonts || m_fonts.count(m_fontId)) {
                m_fonts[m_fontId].charset = std::clamp(param, 0, kMaxByte);
            }
        } else if (k->word == EWord::kU && hasParam) {
            AppendChar(static_cast<char16_t>(param < 0 ? param + kUnicodeWrap : param));
            // The fallback after a \u stands in for the same character: without the skip every
            // save and load would add it to the face name again.
            m_skip = s.unicodeSkip;
        } else if (k->word == EWord::kUc && hasParam) {
            s.unicodeSkip = std::clamp(param, 0, kMaxUnicodeSkip);
        } else if (k->word == EWord::kSkipDestination) {
            s.dest = EDest::kSkip;
        }
        return;
    }
    if (s.dest == EDest::kColorTable) {
        const int value = std::clamp(param, 0, kMaxByte);
        switch (k->word) {
            case EWord::kRed:
                m_red = value;
                m_colorHasPart = true;
                break;
            case EWord::kGreen:
                m_green = value;
                m_colorHasPart = true;
                break;
            case EWord::kBlue:
                m_blue = value;
                m_colorHasPart = true;
                break;
            default:
                break;
        }
        return;
    }

    switch (k->word) {
        case EWord::kAnsi:
            m_codePage = kCodePageWestern;
            break;
        case EWord::kMac:
            m_codePage = kCodePageMacRoman;
            break;
        case EWord::kPc:
            m_codePage = kCodePageOem;
            break;
        case EWord::kPca:
            m_codePage = kCodePageOemMultilingual;
            break;
        case EWord::kAnsiCpg:
            if (hasParam && IsCodePageSupported(param)) {
                m_codePage = param;
            }
            break;
        case EWord::kDeff:
            if (hasParam) {
                m_defaultFont = param;
            }
            break;
        case EWord::kUc:
            if (hasParam) {
                s.unicodeSkip = std::clamp(param, 0, kMaxUnicodeSkip);
            }
            break;
        case EWord::kU:
            if (hasParam) {
                AppendChar(static_cast<char16_t>(param < 0 ? param + kUnicodeWrap : param));
                m_skip = s.unicodeSkip;
            }
            break;
        case EWord::kFontTable:
            FlushBytes();
            s.dest = EDest::kFontTable;
            // Text before the first \f of the table belongs to no font, and CommitFontName drops
            // it while the number is -1.
            m_fontId = -1;
            break;
        case EWord::kColorTable:
            FlushBytes();
            s.dest = EDest::kColorTable;
            // A later colour table replaces the earlier one, so indexes start at 0 again.
            m_colors.clear();
            break;
        case EWord::kSkipDestination:
            FlushBytes();
            s.dest = EDest::kSkip;
            break;
        case EWord::kF:
            // A font number missing from the table changes nothing; the font and code page in
            // force stay.
            if (hasParam) {
                if (const auto it = m_fonts.find(param); it != m_fonts.end()) {
                    if (!it->second.name.isEmpty()) {
                        SetFace(s.chars, it->second.name);
                    }
                    const int charset = it->second.charset;
                    if (charset >= 0) {
                        s.chars.setProperty(kPropCharset, charset);
                        const int cp = CodePageOfCharset(static_cast<uint8_t>(charset));
                        s.codePage = IsCodePageSupported(cp) ? cp : 0;
                    } else {
                        s.codePage = 0;
                    }
                    s.fontSet = true;
                }
            }
            break;
        case EWord::kPlain:
            // \plain returns to the caller's base format rather than an empty one. With fontSet
            // off, RunFormat applies the \deff font again.
            s.chars = m_base;
            s.fontSet = false;
            s.codePage = 0;
            break;
        case EWord::kB:
            s.chars.setFontWeight(on ? QFont::Bold : QFont::Normal);
            break;
        case EWord::kI:
            s.chars.setFontItalic(on);
            break;
        case EWord::kUl:
            s.chars.setFontUnderline(on);
            break;
        case EWord::kUlNone:
            s.chars.setFontUnderline(false);
            break;
        case EWord::kStrike:
            s.chars.setFontStrikeOut(on);
            break;
        case EWord::kProtect:
            if (on) {
                s.chars.setProperty(kPropProtected, true);
            } else {
                // Removing the property, rather than storing false, makes the format equal to one
                // that was never protected, so the runs can join.
                s.chars.clearProperty(kPropProtected);
            }
            break;
        case EWord::kFs:
            // The number counts half points: \fs24 gives 12 points. Zero and negative sizes are
            // ignored.
            if (hasParam && param > 0) {
                s.chars.setFontPointSize(static_cast<double>(std::min(param, kMaxHalfPoints)) /
                                         kHalfPointsPerPoint);
            }
            break;
        case EWord::kCf: {
            const int index = hasParam ? param : 0;
            if (index >= 0 && index < static_cast<int>(m_colors.size()) && m_colors[index]) {
                s.chars.setForeground(*m_colors[index]);
            } else {
                s.chars.clearForeground();
            }
            break;
        }
        case EWord::kHighlight: {
            const int index = hasParam ? param : 0;
            // Unlike \cf, index 0 here always means no background, even if entry 0 of the table
            // has a colour.
            if (index > 0 && index < static_cast<int>(m_colors.size()) && m_colors[index]) {
                s.chars.setBackground(*m_colors[index]);
            } else {
                s.chars.clearBackground();
            }
            break;
        }
        case EWord::kPard:
            // \pard goes back to the format of the block that the text is inserted into, not to a
            // blank one.
            s.para = m_basePara;
            break;
        case EWord::kQl:
            // AlignAbsolute keeps the text at the left side in right-to-left paragraphs too, where
            // Qt would otherwise mirror it.
            s.para.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
            break;
        case EWord::kQc:
            s.para.setAlignment(Qt::AlignHCenter);
            break;
        case EWord::kQr:
            s.para.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
            break;
        case EWord::kQj:
            s.para.setAlignment(Qt::AlignJustify);
            break;
        case EWord::kLi:
        case EWord::kRi:
        case EWord::kFi:
        case EWord::kSb:
        case EWord::kSa: {
            const int property = k->word == EWord::kLi   ? kPropLeftIndentTwips
                                 : k->word == EWord::kRi ? kPropRightIndentTwips
                                 : k->word == EWord::kFi ? kPropFirstIndentTwips
                                 : k->word == EWord::kSb ? kPropSpaceBeforeTwips
                                                         : kPropSpaceAfterTwips;
            SetParagraphTwips(
                s.para, property,
                std::clamp(hasParam ? param : 0, -kMaxParagraphTwips, kMaxParagraphTwips));
            break;
        }
        case EWord::kPar:
            ParagraphBreak();
            break;
        case EWord::kLine:
            // A line separator breaks the line inside the same text block, so the paragraph and
            // its format stay whole.
            AppendChar(static_cast<char16_t>(QChar::LineSeparator));
            break;
        case EWord::kTab:
        // Tables are flattened to text: a\cell b\cell\row becomes a, tab, b, tab and a paragraph
        // break.
        case EWord::kCell:
            AppendChar(kTab);
            break;
        case EWord::kChar:
            AppendChar(k->ch);
            break;
        default:
            break;
    }
}

// Scans the input to the brace that closes the document. Whatever the result, the paragraphs read
// so far remain for Insert.
ERtfReadResult CRtfReader::Run()
{
    const qsizetype n = m_in.size();
    // Skip to the opening brace; LooksLikeRtf has checked that it starts an RTF document.
    while (m_pos < n && m_in[m_pos] != u'{') {
        ++m_pos;
    }
    bool started = false;
    while (m_pos < n) {
        // Checked once for each brace, character or control word, so the stored runs can pass the
        // limit only slightly before the scan stops.
        if (m_runCount > kRtfMaxRuns) {
            return ERtfReadResult::kTooLarge;
        }
        const char16_t c = m_in[m_pos].unicode();
        if (c == u'{') {
            ++m_pos;
            m_skip = 0;
            // The bytes read so far belong to the outer state and are stored before the new state
            // covers it.
            FlushBytes();
            if (static_cast<int>(m_states.size()) >= kRtfMaxGroupDepth) {
                return ERtfReadResult::kTooDeep;
            }
            if (m_states.empty()) {
                CState s;
                s.chars = m_base;
                s.para = m_basePara;
                m_states.push_back(s);
                started = true;
            } else {
                m_states.push_back(Top());
            }
            continue;
        }
        if (c == u'}') {
            ++m_pos;
            m_skip = 0;
            FlushBytes();
            // An entry may end with its group instead of a semicolon, as in {\f0 Arial}, and its
            // name must not be lost.
            if (Top().dest == EDest::kFontTable) {
                CommitFontName();
            }
            m_states.pop_back();
            if (m_states.empty()) {
                return ERtfReadResult::kOk;  // what follows the document is not part of it
            }
            continue;
        }
        if (!started) {
            break;
        }
        // Bare line ends merely lay out the file. They are neither text nor counted as fallback
        // characters.
        if (c == u'\r' || c == u'\n') {
            ++m_pos;
            continue;
        }
        if (c != u'\\') {
            ++m_pos;
            if (Skipping()) {
                --m_skip;
                continue;
            }
            TextUnit(c);
            continue;
        }
        // A control word or symbol.
        ++m_pos;
        if (m_pos >= n) {
            break;
        }
        const char16_t first = m_in[m_pos].unicode();
        if (!IsAsciiLetter(first)) {
            ++m_pos;
            if (first == u'\'') {
                int value = -1;
                // Both digits must be present and valid. Otherwise just the backslash and the
                // quote are consumed, and what follows is read as ordinary input.
                if (m_pos + 1 < n) {
                    const int hi = HexValue(m_in[m_pos].unicode());
                    const int lo = HexValue(m_in[m_pos + 1].unicode());
                    if (hi >= 0 && lo >= 0) {
                        value = hi * kHexRadix + lo;
                        m_pos += 2;
                    }
                }
                // An escape counts as one fallback character, whether or not its digits were
                // valid.
                if (Skipping()) {
                    --m_skip;
                    continue;
                }
                if (value >= 0) {
                    HexByte(value);
                }
                continue;
            }
            if (Skipping()) {
                --m_skip;
                continue;
            }
            ControlSymbol(first);
            continue;
        }
        std::string name;
        while (m_pos < n && IsAsciiLetter(m_in[m_pos].unicode())) {
            if (static_cast<int>(name.size()) < kMaxKeywordLength) {
                name.push_back(static_cast<char>(m_in[m_pos].unicode()));
            }
            // Letters beyond the length limit are still consumed, or the rest of the word would
            // show up as text.
            ++m_pos;
        }
        bool negative = false;
        bool hasParam = false;
        int64_t value = 0;
        // The minus sign belongs to the number only if a digit follows; otherwise it is left in
        // the input as text.
        if (m_pos < n && m_in[m_pos] == u'-' && m_pos + 1 < n &&
            IsDigit(m_in[m_pos + 1].unicode())) {
            negative = true;
            ++m_pos;
        }
        int digits = 0;
        while (m_pos < n && IsDigit(m_in[m_pos].unicode())) {
            if (digits < kMaxParameterDigits) {
                value = value * 10 + (m_in[m_pos].unicode() - u'0');
            }
            ++digits;
            hasParam = true;
            ++m_pos;
        }
        // One space after a control word is its delimiter and is dropped. A second space is text.
        if (m_pos < n && m_in[m_pos] == u' ') {
            ++m_pos;
        }
        value = std::min(value, kMaxParameter);
        const auto param = static_cast<int32_t>(negative ? -value : value);
        if (name == "bin") {
            // Binary data: skip it whole, whatever destination it sits in.
            m_pos += std::min<qsizetype>(hasParam && param > 0 ? param : 0, n - m_pos);
            if (m_skip > 0) {
                --m_skip;
            }
            continue;
        }
        if (Skipping()) {
            --m_skip;
            continue;
        }
        // Most words can change the state, so text read before them is stored first. These three
        // leave it alone, and AppendChar flushes when it stores their character.
        if (name != "u" && name != "tab" && name != "line") {
            FlushBytes();
        }
        ControlWord(name, hasParam, param);
    }
    if (!m_states.empty()) {
        FlushBytes();
    }
    // Reaching this point after an opening brace means that the input ended before the document's
    // closing brace.
    return started ? ERtfReadResult::kUnbalanced : ERtfReadResult::kNotRtf;
}

// Writes the paragraphs at the cursor. With wholeDocument each paragraph brings its own format;
// otherwise the text is spliced into an existing paragraph. Call it once, after Run, because it
// completes and may remove the last paragraph.
void CRtfReader::Insert(QTextCursor& cursor, bool wholeDocument)
{
    // Run can stop at the run limit with bytes still pending. The stack test protects FlushBytes,
    // which reads the top state.
    if (!m_bytes.isEmpty() && !m_states.empty()) {
        FlushBytes();
    }
    CParagraph& last = m_paragraphs.back();
    // In {\rtf1 {\qc abc}} the centred state is gone by now, but the flush at the inner closing
    // brace saved it in m_lastPara.
    if (m_sawPara) {
        last.format = m_lastPara;
    } else {
        last.format = m_basePara;
    }
    last.markFormat = last.runs.empty() ? m_base : last.runs.back().format;
    // A document's closing \par ends its last paragraph rather than opening another; put into
    // a text, it breaks the paragraph there.
    if (wholeDocument && m_paragraphs.size() > 1 && last.runs.empty()) {
        // From here on, last refers to a removed element and must not be used.
        m_paragraphs.pop_back();
        m_paragraphs.back().closed = false;
    }
    // Saved first, since the loop below overwrites the block's format.
    const QTextBlockFormat original = cursor.blockFormat();
    // Groups the insertions into a single undo step.
    cursor.beginEditBlock();
    for (size_t i = 0; i < m_paragraphs.size(); ++i) {
        const CParagraph& p = m_paragraphs[i];
        for (const CRun& r : p.runs) {
            QString text = r.text;
            SanitizeDocumentText(text);
            cursor.insertText(text, r.format);
        }
        const bool isLast = i + 1 == m_paragraphs.size();
        if (p.closed || wholeDocument) {
            cursor.setBlockFormat(p.format);
            // No text carries the font of an empty paragraph, so it is set on the block itself.
            if (wholeDocument && p.runs.empty()) {
                cursor.setBlockCharFormat(p.markFormat);
            }
        } else if (isLast && i > 0) {
            // The rest of the paragraph that the text was put into keeps its format.
            cursor.setBlockFormat(original);
        }
        // The new block starts as a copy of this one, and the next pass sets its own format where
        // it has one.
        if (p.closed && !isLast) {
            cursor.insertBlock(cursor.blockFormat(), p.markFormat);
        }
    }
    cursor.endEditBlock();
}

}  // namespace

// Tests the prefix after leading blanks and line ends; it does not check that the document is
// complete or well formed.
bool LooksLikeRtf(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() &&
           (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n')) {
        ++i;
    }
    return text.mid(i).startsWith(u"{\\rtf") || text.mid(i).startsWith(u"{\\urtf");
}

// Reads RTF and inserts it at the cursor. Text refused by the two checks leaves the document
// untouched, while a result such as kTooDeep or kUnbalanced comes back after the part read so far
// has been inserted.
ERtfReadResult ReadRtf(QStringView rtf, QTextCursor& cursor, const QTextCharFormat& base,
                       bool wholeDocument)
{
    if (!LooksLikeRtf(rtf)) {
        return ERtfReadResult::kNotRtf;
    }
    if (rtf.size() > kRtfMaxInputUnits) {
        return ERtfReadResult::kTooLarge;
    }
    // The block format at the cursor becomes the paragraph default, so it must be read before
    // Insert changes the block.
    CRtfReader reader(rtf, base, cursor.blockFormat());
    const ERtfReadResult result = reader.Run();
    reader.Insert(cursor, wholeDocument);
    return result;
}

}  // namespace qvplatform

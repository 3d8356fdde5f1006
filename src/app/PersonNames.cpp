/*
 * Splits a person's name into first, middle, last and suffix and writes it back in one of the
 * numbered formats. FormatPersonNameText evens out white space and calls ComposePersonName, which
 * fixes capitals, has the words split and assigned to parts, and joins the parts that the format's
 * table row names. The word splitter keeps surname particles with the word they precede and turns
 * "Last, First" into first-name order, so later steps can rely on position alone.
 */
#include "app/PersonNames.h"

#include <array>

namespace ywx {

namespace {

// Surname particles by class: 2 may be followed by a class-3 particle (van der), 3 ends a run of
// particles, 1 joins the next word alone. A word takes the first class whose list holds it.
enum EParticleClass : int {
    kNoParticle = 0,
    kSingleParticle = 1,
    kFirstParticle = 2,
    kSecondParticle = 3,
};

// The items are in capitals, so the caller must pass the word in capitals too.
bool InList(const QString& upper, std::initializer_list<const char16_t*> list)
{
    for (const char16_t* item : list) {
        if (upper == QStringView(item)) {
            return true;
        }
    }
    return false;
}

int ParticleClass(const QString& word)
{
    constexpr qsizetype kLongestParticle = 6;  // VANDEN, VONDER …
    // No listed particle is longer, so longer words skip the conversion and the lookups.
    if (word.size() > kLongestParticle) {
        return kNoParticle;
    }
    // The order of the tests settles words found in more than one list: "DE" and "VAN" come out as
    // first particles, "LA" and "DER" as second ones, though the last list holds them as well.
    const QString upper = word.toUpper();
    if (InList(upper, {u"DE", u"VAN", u"VON"})) {
        return kFirstParticle;
    }
    if (InList(upper, {u"LA", u"LOS", u"DER", u"DEN"})) {
        return kSecondParticle;
    }
    if (InList(upper, {u"D'",  u"DA",  u"DAL",    u"DE",     u"DEL",    u"DELA",  u"DELOS",
                       u"DES", u"DEN", u"DI",     u"DU",     u"LA",     u"LE",    u"LOS",
                       u"O'",  u"MC",  u"MAC",    u"ST.",    u"SAN",    u"SANTA", u"SAINT",
                       u"VAN", u"VON", u"VANDEN", u"VANDER", u"VONDEN", u"VONDER"})) {
        return kSingleParticle;
    }
    return kNoParticle;
}

// An apostrophe or hyphen isn't a delimiter, so "O'Brien" stays one word.
bool IsNameDelimiter(QChar c)
{
    return c.isSpace() || c == QLatin1Char(',') || c == QLatin1Char('.');
}

QString TrimEnd(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) {
        --end;
    }
    return text.left(end);
}

// Collects completed words, moving the words after "Last," in front of it.
class CNameWordList {
public:
    // Keeps a reference, so the list must outlive this object; it should be empty at the start, as
    // a comma is judged by the first entry.
    explicit CNameWordList(QStringList& words) : m_words(words) {}

    void Complete(const QString& word, QChar delimiter)
    {
        const QString trimmed = TrimEnd(word);
        if (!m_commaMode) {
            m_words.append(trimmed);
            // A comma counts just after the first completed word. "Doe, Jane" switches the mode
            // on, "Jane Doe, Jr" doesn't.
            if (m_words.size() == 1 && delimiter == QLatin1Char(',')) {
                m_commaMode = true;
            }
            return;
        }
        // Two words at most move to the front: "Doe, Jane Ann Jr" grows as [Doe], [Jane, Doe],
        // [Jane, Ann, Doe], and then "Jr" is appended as usual.
        m_words.insert(m_insertAt, trimmed);
        ++m_insertAt;
        ++m_inserted;
        if (m_insertAt == 2) {
            m_commaMode = false;
        }
    }

    // With one first name after the comma, the middle name is empty.
    void Finish()
    {
        // "Doe, Jane" becomes [Jane, empty, Doe], which keeps the last name at index 2. It has to
        // run after AddLast, because the final word may still be the middle name.
        if (m_inserted == 1) {
            m_words.insert(1, QString());
        }
    }

    // Takes a word ended by the delimiter, holding particles back for the word they belong to.
    void Add(const QString& word, QChar delimiter)
    {
        // The particle keeps a space before the word it joins, except where a period ended it.
        const QString spacer = delimiter == QLatin1Char('.') ? QString() : QStringLiteral(" ");
        if (m_pendingClass == kNoParticle) {
            const int kind = ParticleClass(word);
            if (kind == kNoParticle) {
                Complete(word, delimiter);
            } else {
                m_pending = word + spacer;
                m_pendingClass = kind;
            }
            return;
        }
        // In "van der Berg", "van" waits, "der" extends it to "van der ", and "Berg" then
        // completes "van der Berg" as one word. Since the class moves on to the second, a further
        // particle is taken as the word itself.
        if (m_pendingClass == kFirstParticle && ParticleClass(word) == kSecondParticle) {
            m_pending += word + spacer;
            m_pendingClass = kSecondParticle;
            return;
        }
        // The delimiter is that of the joined word, so "van der Berg, Anna" still starts the comma
        // mode.
        Complete(m_pending + word, delimiter);
        m_pending.clear();
        m_pendingClass = kNoParticle;
    }

    void AddLast(const QString& rest)
    {
        // A particle with no word after it isn't lost: "Anna van," leaves "van " pending, and it
        // becomes a word of its own here. If both pieces are empty, nothing is added.
        const QString word = m_pending + rest;
        m_pending.clear();
        m_pendingClass = kNoParticle;
        if (!TrimEnd(word).isEmpty()) {
            // The null delimiter can't be taken for a comma, so the last word doesn't start the
            // comma mode.
            Complete(word, QChar());
        }
    }

private:
    QStringList& m_words;
    // Particles held back, with the space that separates them from the next word.
    QString m_pending;
    int m_pendingClass = kNoParticle;
    bool m_commaMode = false;
    // Where the next word goes in comma mode; the last name stands right behind this position.
    qsizetype m_insertAt = 0;
    int m_inserted = 0;
};

// Parts of a format, in the order they are joined.
enum ENamePart : uint8_t {
    // Fills the unused places of a format; PartText turns it into an empty string, which
    // JoinNameParts skips.
    kNone,
    kFirst,
    kMiddle,
    kLast,
    kSuffix,
    kFirstInitial,
    kMiddleInitial,
    // Capitals cover the whole last name, particles included: "VAN DER BERG".
    kLastCaps,
    kLastComma,
    kLastCapsComma,
    kSuffixComma,
};

using NameFormat = std::array<ENamePart, 4>;

// The 62 formats; index 0 is format 1.
constexpr std::array<NameFormat, kLastPersonNameFormat> kNameFormats = {{
    {kFirst, kMiddle, kLast, kSuffix},                         // 1
    {kFirst, kMiddleInitial, kLast, kSuffix},                  // 2
    {kFirst, kLast, kSuffix, kNone},                           // 3
    {kFirstInitial, kMiddleInitial, kLast, kSuffix},           // 4
    {kFirstInitial, kLast, kSuffix, kNone},                    // 5
    {kLast, kNone, kNone, kNone},                              // 6
    {kLast, kSuffix, kNone, kNone},                            // 7
    {kFirst, kMiddle, kLastCaps, kSuffix},                     // 8
    {kFirst, kMiddleInitial, kLastCaps, kSuffix},              // 9
    {kFirst, kLastCaps, kSuffix, kNone},                       // 10
    {kFirstInitial, kMiddleInitial, kLastCaps, kSuffix},       // 11
    {kFirstInitial, kLastCaps, kSuffix, kNone},                // 12
    {kLastCaps, kNone, kNone, kNone},                          // 13
    {kLastCaps, kSuffix, kNone, kNone},                        // 14
    {kLastComma, kFirst, kMiddle, kSuffix},                    // 15
    {kLastComma, kFirst, kMiddleInitial, kSuffix},             // 16
    {kLastComma, kFirst, kSuffix, kNone},                      // 17
    {kLastComma, kFirstInitial, kMiddleInitial, kSuffix},      // 18
    {kLastComma, kFirstInitial, kSuffix, kNone},               // 19
    {kLast, kNone, kNone, kNone},                              // 20
    {kLast, kSuffix, kNone, kNone},                            // 21
    {kLastCapsComma, kFirst, kMiddle, kSuffix},                // 22
    {kLastCapsComma, kFirst, kMiddleInitial, kSuffix},         // 23
    {kLastCapsComma, kFirst, kSuffix, kNone},                  // 24
    {kLastCapsComma, kFirstInitial, kMiddleInitial, kSuffix},  // 25
    {kLastCapsComma, kFirstInitial, kSuffix, kNone},           // 26
    {kLastCaps, kNone, kNone, kNone},                          // 27
    {kLastCapsComma, kSuffix, kNone, kNone},                   // 28
    {kFirst, kMiddle, kLast, kNone},                           // 29
    {kFirst, kMiddleInitial, kLast, kNone},                    // 30
    {kFirstInitial, kMiddleInitial, kLast, kNone},             // 31
    {kFirst, kLast, kNone, kNone},                             // 32
    {kFirstInitial, kLast, kNone, kNone},                      // 33
    {kMiddle, kFirst, kLast, kSuffix},                         // 34
    {kMiddle, kLast, kSuffix, kFirst},                         // 35
    {kFirst, kMiddle, kLastCaps, kNone},                       // 36
    {kFirst, kMiddleInitial, kLastCaps, kNone},                // 37
    {kFirstInitial, kMiddleInitial, kLastCaps, kNone},         // 38
    {kFirst, kLastCaps, kNone, kNone},                         // 39
    {kFirstInitial, kLastCaps, kNone, kNone},                  // 40
    {kMiddle, kFirst, kLastCaps, kSuffix},                     // 41
    {kMiddle, kLastCaps, kSuffix, kFirst},                     // 42
    {kLastComma, kFirst, kMiddle, kNone},                      // 43
    {kLastComma, kFirst, kMiddleInitial, kNone},               // 44
    {kLastComma, kFirstInitial, kMiddleInitial, kNone},        // 45
    {kLastComma, kFirst, kNone, kNone},                        // 46
    {kLastComma, kFirstInitial, kNone, kNone},                 // 47
    {kLastCapsComma, kFirst, kMiddle, kNone},                  // 48
    {kLastCapsComma, kFirst, kMiddleInitial, kNone},           // 49
    {kLastCapsComma, kFirstInitial, kMiddleInitial, kNone},    // 50
    {kLastCapsComma, kFirst, kNone, kNone},                    // 51
    {kLastCapsComma, kFirstInitial, kNone, kNone},             // 52
    {kLast, kSuffixComma, kFirst, kMiddle},                    // 53
    {kLast, kSuffixComma, kFirst, kMiddleInitial},             // 54
    {kLast, kSuffixComma, kFirstInitial, kMiddleInitial},      // 55
    {kLast, kSuffixComma, kFirst, kNone},                      // 56
    {kLast, kSuffixComma, kFirstInitial, kNone},               // 57
    {kLastCaps, kSuffixComma, kFirst, kMiddle},                // 58
    {kLastCaps, kSuffixComma, kFirst, kMiddleInitial},         // 59
    {kLastCaps, kSuffixComma, kFirstInitial, kMiddleInitial},  // 60
    {kLastCaps, kSuffixComma, kFirst, kNone},                  // 61
    {kLastCaps, kSuffixComma, kFirstInitial, kNone},           // 62
}};

// The comma is attached to the part itself, so the space that JoinNameParts adds comes after it:
// "Doe," and "Jane" give "Doe, Jane".
QString PartText(const SNameParts& p, ENamePart part)
{
    static const QString kComma = QStringLiteral(",");
    switch (part) {
        case kFirst:
            return p.first;
        case kMiddle:
            return p.middle;
        case kLast:
            return p.last;
        case kSuffix:
            return p.suffix;
        case kFirstInitial:
            return NameInitial(p.first);
        case kMiddleInitial:
            return NameInitial(p.middle);
        case kLastCaps:
            return p.last.toUpper();
        case kLastComma:
            return p.last + kComma;
        case kLastCapsComma:
            return p.last.toUpper() + kComma;
        case kSuffixComma:
            return p.suffix + kComma;
        case kNone:
            break;
    }
    return QString();
}

void CapitalizeFirst(QString& part)
{
    if (!part.isEmpty()) {
        part[0] = part.at(0).toUpper();
    }
}

}  // namespace

// Raises the first character of each word and lowers the rest if the rest holds no lower-case
// letter: "DOE" becomes "Doe", while "McDONALD" keeps its form. The text is changed in place,
// character for character, so positions stay valid during the walk.
void CapitalizeNameWords(QString& text)
{
    qsizetype wordStart = -1;
    bool allCaps = false;
    const auto endWord = [&](qsizetype end) {
        // wordStart is -1 between words, which makes a run of spaces harmless.
        if (wordStart >= 0 && allCaps) {
            for (qsizetype i = wordStart + 1; i < end; ++i) {
                text[i] = text.at(i).toLower();
            }
        }
        wordStart = -1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            endWord(i);
            continue;
        }
        if (wordStart < 0) {
            wordStart = i;
            // The first character isn't tested, so "dOE" also counts as capitals and becomes
            // "Doe".
            allCaps = true;
            text[i] = c.toUpper();
        } else if (c.isLetter() && c.isLower()) {
            allCaps = false;
        }
    }
    // The last word has no space after it to end it.
    endWord(text.size());
}

// Cuts the trimmed text at white space, commas and periods and hands the pieces to CNameWordList.
// A period stays with its word and needs no space after it, so "J.R. Doe" gives "J.", "R." and
// "Doe"; white space and commas are dropped.
void SplitNameWords(const QString& text, QStringList& words)
{
    words.clear();
    const QString s = text.trimmed();
    CNameWordList list(words);
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s.at(i);
        // The first character of a word is taken even when it is a delimiter.
        if (i == start || !IsNameDelimiter(c)) {
            ++i;
            continue;
        }
        const bool period = c == QLatin1Char('.');
        list.Add(s.mid(start, i - start) + (period ? QStringLiteral(".") : QString()), c);
        ++i;
        // White space after a delimiter is swallowed, so "Doe,  Jane" doesn't produce empty words.
        while (i < s.size() && s.at(i).isSpace()) {
            ++i;
        }
        start = i;
    }
    list.AddLast(s.mid(start));
    list.Finish();
}

// Works by position: one word is a last name, two are first and last, three are first, middle and
// last, and further words form the suffix, joined with single spaces.
void AssignNameParts(const QString& text, SNameParts& parts)
{
    parts = SNameParts();
    QStringList words;
    SplitNameWords(text, words);
    switch (words.size()) {
        case 0:
            return;
        case 1:
            parts.last = words.at(0);
            return;
        case 2:
            parts.first = words.at(0);
            parts.last = words.at(1);
            return;
        default:
            parts.first = words.at(0);
            parts.middle = words.at(1);
            parts.last = words.at(2);
            parts.suffix = words.mid(3).join(QLatin1Char(' '));
            return;
    }
}

// An empty part gives an empty string rather than a lone period, so a missing middle name leaves
// no trace in the joined result.
QString NameInitial(const QString& part)
{
    return part.isEmpty() ? QString() : part.left(1) + QLatin1Char('.');
}

// Puts a space just between parts that have text, so an empty part doesn't cause a double space.
QString JoinNameParts(const QString& a, const QString& b, const QString& c, const QString& d)
{
    QString result = a;
    for (const QString* part : {&b, &c, &d}) {
        if (part->isEmpty()) {
            continue;
        }
        if (!result.isEmpty()) {
            result += QLatin1Char(' ');
        }
        result += *part;
    }
    return result;
}

// Rewrites the text in place; an empty text or a format out of range leaves it as it is. The table
// index below relies on that range check.
void ComposePersonName(QString& text, int32_t format)
{
    if (text.isEmpty() || format < kFirstPersonNameFormat || format > kLastPersonNameFormat) {
        return;
    }
    CapitalizeNameWords(text);
    SNameParts parts;
    AssignNameParts(text, parts);
    // Needed for words that no space precedes: in "j.r. doe" the "r" isn't at the start of a
    // spaced word, so CapitalizeNameWords leaves it small, and it becomes a part of its own after
    // the split.
    for (QString* part : {&parts.first, &parts.middle, &parts.last, &parts.suffix}) {
        CapitalizeFirst(*part);
    }
    const NameFormat& f = kNameFormats.at(static_cast<size_t>(format - kFirstPersonNameFormat));
    text = JoinNameParts(PartText(parts, f[0]), PartText(parts, f[1]), PartText(parts, f[2]),
                         PartText(parts, f[3]));
    // With just a last name, format 15 gives "Doe,"; the comma has nothing to introduce and is
    // cut.
    while (text.endsWith(QLatin1Char(','))) {
        text.chop(1);
    }
}

// Works on a copy and returns the name unchanged, white space included, for a format out of range.
// Tabs and line breaks become spaces before the trim, so a name of white space alone ends up
// empty.
QString FormatPersonNameText(const QString& name, int32_t format)
{
    if (format < kFirstPersonNameFormat || format > kLastPersonNameFormat) {
        return name;
    }
    QString text = name;
    for (QChar& c : text) {
        if (c.isSpace()) {
            c = QLatin1Char(' ');
        }
    }
    text = text.trimmed();
    ComposePersonName(text, format);
    return text;
}

}  // namespace ywx

/*
 * Fills and parses text patterns, searches constant id tables, cuts text into lines and formats
 * values for display. The functions keep no state between calls. Copy naming is the longest path:
 * MakeUniqueName gets the number a name already carries from ParseNumberedName, then counts up and
 * builds candidates with FillPattern until one is free. The table lookups walk to the entry with a
 * null name, so a table must end with one.
 */
#include "util/TextUtils.h"

#include <QFont>
#include <QLocale>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "platform/text/CodePages.h"

namespace ywx {

QString FormatPlaceholders(const QString& pattern, const QStringList& args)
{
    QString out;
    out.reserve(pattern.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        if (i + 1 >= pattern.size()) {
            break;
        }
        // Stepping i here consumes the character after the percent sign, whatever it is. One digit
        // is taken, so "%10" is argument 1 followed by "0", and "%0" vanishes.
        const QChar next = pattern[++i];
        if (next == QLatin1Char('%')) {
            out += next;
        } else if (next >= QLatin1Char('1') && next <= QLatin1Char('9')) {
            const int number = next.unicode() - '0';
            if (number <= args.size()) {
                out += args[number - 1];
            }
        }
    }
    return out;
}

QString LookupIdName(const SIdName* table, int32_t id)
{
    // 0 is what the reverse lookups answer for no match, so it is refused here even if an entry
    // holds it.
    if (table == nullptr || id == 0) {
        return {};
    }
    for (const SIdName* e = table; e->name != nullptr; ++e) {
        if (e->id == id) {
            return QString::fromLatin1(e->name);
        }
    }
    return {};
}

QString LookupIdNameW(const SIdNameW* table, int32_t id)
{
    if (table == nullptr || id == 0) {
        return {};
    }
    for (const SIdNameW* e = table; e->name != nullptr; ++e) {
        if (e->id == id) {
            return QString::fromUtf16(e->name);
        }
    }
    return {};
}

int32_t LookupIdByName(const SIdNameW* table, const QString& name)
{
    if (table == nullptr) {
        return 0;
    }
    for (const SIdNameW* e = table; e->name != nullptr; ++e) {
        if (QStringView(e->name) == name) {
            return e->id;
        }
    }
    return 0;
}

int32_t LookupIdByNameA(const SIdName* table, const QString& name)
{
    if (table == nullptr) {
        return 0;
    }
    // Converted once, before the loop, since the table's names are narrow.
    const QByteArray bytes = qvplatform::TextToBytes(name, qvplatform::kCodePageWestern);
    for (const SIdName* e = table; e->name != nullptr; ++e) {
        if (bytes == QByteArrayView(e->name)) {
            return e->id;
        }
    }
    return 0;
}

void SplitLines(const QString& text, QStringList& lines)
{
    lines.clear();
    QString pending;
    int returns = 0;
    // Carriage returns are only counted until a later character settles them: in "a\r\nb" the line
    // feed ends the one line, while in "a\r\rb" the b finds returns = 2 and appends "a" and one
    // empty line.
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) {
            lines.append(pending);
            pending.clear();
            returns = 0;
        } else if (c == QLatin1Char('\r')) {
            ++returns;
        } else {
            if (returns > 0) {
                lines.append(pending);
                for (int i = 1; i < returns; ++i) {
                    lines.append(QString());
                }
                pending.clear();
                returns = 0;
            }
            pending += c;
        }
    }
    lines.append(pending);
}

QString JoinLines(const QStringList& lines)
{
    QString out;
    for (const QString& line : lines) {
        out += line;
        // The last line gets its break too: "a" alone gives "a\r\n", which SplitLines turns into
        // "a" and an empty line.
        out += QLatin1String("\r\n");
    }
    return out;
}

bool SplitAtChar(const QString& text, QChar ch, QString& head, QString& tail)
{
    const qsizetype at = text.indexOf(ch);
    if (at < 0) {
        head = text;
        tail.clear();
        return false;
    }
    // head is written before tail is cut from text, so head must not be the same string as text.
    head = text.left(at);
    tail = text.mid(at + 1);
    return true;
}

namespace {
const QString kNumberMark = QStringLiteral("(%d)");
const QString kNameMark = QStringLiteral("%s");

// Fills "%s" with the name and "%d" with the number, each once, wherever they stand.
QString FillPattern(QString pattern, const QString& name, int number)
{
    // The number goes in first, so a "%d" inside the name is never taken for the mark.
    const qsizetype d = pattern.indexOf(QLatin1String("%d"));
    if (d >= 0) {
        pattern.replace(d, 2, QString::number(number));
    }
    const qsizetype s = pattern.indexOf(kNameMark);
    if (s >= 0) {
        pattern.replace(s, 2, name);
    }
    return pattern;
}
}  // namespace

// With the pattern "Copy(%d) of ", "Copy(3) of Plan" gives 3 and "Copy of Plan" gives 1, both with
// rest "Plan"; a mismatch returns 0 before rest is written.
int ParseNumberedName(const QString& pattern, const QString& name, QString& rest)
{
    const qsizetype mark = pattern.indexOf(kNumberMark);
    if (mark < 0) {
        return 0;
    }
    const QString before = pattern.left(mark);
    const QString after = pattern.mid(mark + kNumberMark.size());
    if (!name.startsWith(before)) {
        return 0;
    }
    qsizetype pos = before.size();
    int number = 1;
    if (pos < name.size() && name[pos] == QLatin1Char('(')) {
        qsizetype end = pos + 1;
        // isDigit also accepts digits of other scripts; the limit of 128 keeps to ASCII.
        while (end < name.size() && name[end].isDigit() && name[end].unicode() < 128) {
            ++end;
        }
        if (end > pos + 1) {
            if (end >= name.size() || name[end] != QLatin1Char(')')) {
                return 0;
            }
            bool ok = false;
            number = name.mid(pos + 1, end - pos - 1).toInt(&ok);
            if (!ok) {
                return 0;
            }
            pos = end + 1;
        }
    }
    if (!QStringView(name).mid(pos).startsWith(after)) {
        return 0;
    }
    rest = name.mid(pos + after.size());
    return number;
}

// The pattern must hold the number mark, which alone makes successive candidates differ and so
// lets the loop end. For "Copy(%d) of %s" and "Plan" the candidates are "Copy of Plan", "Copy(2)
// of Plan" and so on; starting from "Copy(2) of Plan" the first is "Copy(3) of Plan".
QString MakeUniqueName(const QString& pattern, const QString& name, const QStringList& list)
{
    QString withoutName = pattern;
    withoutName.remove(kNameMark);
    QString rest;
    int number = ParseNumberedName(withoutName, name, rest);
    if (number == 0) {
        // A name that carries no copy number is the copy's whole base.
        rest = name;
    }
    QString withoutNumber = pattern;
    withoutNumber.remove(kNumberMark);
    for (;;) {
        ++number;
        const QString candidate =
            number < 2 ? FillPattern(withoutNumber, name, 0) : FillPattern(pattern, rest, number);
        if (!list.contains(candidate)) {
            return candidate;
        }
    }
}

bool IsPlausibleEmailAddress(const QString& text)
{
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    if (at < 1) {
        return false;
    }
    const qsizetype dot = text.indexOf(QLatin1Char('.'), at + 1);
    // The first "." after the "@" decides, so one directly behind the "@" fails even if another
    // follows.
    return dot > at + 1 && dot + 1 < text.size();
}

QString BoolToText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString NumberToText(int32_t value)
{
    return QLocale::system().toString(value);
}

QString NumberToText(uint32_t value)
{
    return QLocale::system().toString(static_cast<double>(value), 'g', 15);
}

QString NumberToText(double value)
{
    return QLocale::system().toString(value, 'g', 15);
}

QString NumberToText(float value)
{
    // Seven digits hide the noise of widening: at 15, 0.1f would read 0.100000001490116.
    return QLocale::system().toString(static_cast<double>(value), 'g', 7);
}

QString DescribeRect(const QRect& rect)
{
    // left + width is used because QRect::right() is one less: left 10 and width 5 print 15, not
    // 14.
    return QStringLiteral("(%1,%2-%3,%4)")
        .arg(rect.left())
        .arg(rect.top())
        .arg(rect.left() + rect.width())
        .arg(rect.top() + rect.height());
}

QString DescribePoint(const QPoint& point)
{
    return QStringLiteral("(%1,%2)").arg(point.x()).arg(point.y());
}

QString DescribePoint(const QSize& size)
{
    return QStringLiteral("(%1,%2)").arg(size.width()).arg(size.height());
}

QString DescribeFont(const QFont* font)
{
    if (font == nullptr) {
        return QStringLiteral("{Bad font handle}");
    }
    return QLatin1Char('"') + font->family() + QLatin1Char('"');
}

}  // namespace ywx

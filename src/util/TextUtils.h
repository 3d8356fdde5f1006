#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

class QFont;
class QPoint;
class QRect;
class QSize;

namespace ywx {

// One entry of a constant {name, id} table; a table ends with an entry whose name is null.
struct SIdName {
    const char* name;
    int32_t id;
};
struct SIdNameW {
    const char16_t* name;
    int32_t id;
};

// The pattern with "%1" to "%9" replaced by the arguments of those numbers (nothing when there
// are fewer), "%%" by "%", and any other "%x", or a "%" that ends the pattern, dropped. An
// inserted argument is not expanded again.
QString FormatPlaceholders(const QString& pattern, const QStringList& args);

// The name of the entry with the id; empty when no entry has it (id 0 included).
QString LookupIdName(const SIdName* table, int32_t id);
QString LookupIdNameW(const SIdNameW* table, int32_t id);
// The id of the entry whose name equals the name exactly; 0 when none does. The narrow form
// compares the name's windows-1252 bytes.
int32_t LookupIdByName(const SIdNameW* table, const QString& name);
int32_t LookupIdByNameA(const SIdName* table, const QString& name);

// Empties lines, then appends every line of the text: CR LF, a lone CR and a lone LF each end
// a line; the last line is always appended, even when empty.
void SplitLines(const QString& text, QStringList& lines);
// The lines, each followed by CR LF.
QString JoinLines(const QStringList& lines);
// True with the text before and after the first ch; false with head = text, tail empty.
bool SplitAtChar(const QString& text, QChar ch, QString& head, QString& tail);

// The copy number a name carries under a pattern holding "(%d)" (and "%s" when given to
// MakeUniqueName): 0 when it does not match, 1 when the number's place holds no "(digits)".
// The rest of the name after the pattern goes to rest.
int ParseNumberedName(const QString& pattern, const QString& name, QString& rest);
// The first copy name made from the pattern, above the number the name carries, that is not in
// the list.
QString MakeUniqueName(const QString& pattern, const QString& name, const QStringList& list);

// Something before the first "@", and after it a "." with something on either side.
bool IsPlausibleEmailAddress(const QString& text);

QString BoolToText(bool value);
// Numbers as text in the user's locale.
QString NumberToText(int32_t value);
QString NumberToText(uint32_t value);
QString NumberToText(double value);
QString NumberToText(float value);

// Short debug texts: "(l,t-r,b)", "(x,y)", a font's family in double quotes.
QString DescribeRect(const QRect& rect);
QString DescribePoint(const QPoint& point);
QString DescribePoint(const QSize& size);
// "{Bad font handle}" for a null font.
QString DescribeFont(const QFont* font);

}  // namespace ywx

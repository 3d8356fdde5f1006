/*
 * Translates between colour words and text through one fixed table, searched from the top so that
 * the first match wins. Both directions fall back to six hex digits when no entry fits. Red is the
 * low byte of a colour word but comes first in the hex text, so each direction has to reverse the
 * byte order.
 */
#include "util/NamedColors.h"

#include <array>

#include "util/StringTable.h"

namespace ywx {

namespace {

// Each part must be 0 to 255, as nothing is masked. Brown, (165, 42, 0), packs to 0x002AA5.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return r | (g << 8) | (b << 16);
}

// The display names have consecutive string ids in table order, so an entry that moves must take
// its offset with it.
constexpr int32_t kFirstColorString = 12345;

// The size must match the number of entries: a slot left over would have a null name and colour 0.
constexpr std::array<SNamedColor, 40> kColors = {{
    {"black", kFirstColorString + 0, Rgb(0, 0, 0)},
    {"brown", kFirstColorString + 1, Rgb(165, 42, 0)},
    {"darkolivegreen", kFirstColorString + 2, Rgb(0, 64, 64)},
    {"darkgreen", kFirstColorString + 3, Rgb(0, 85, 0)},
    {"darkteal", kFirstColorString + 4, Rgb(0, 0, 94)},
    {"darkblue", kFirstColorString + 5, Rgb(0, 0, 139)},
    {"indigo", kFirstColorString + 6, Rgb(75, 0, 130)},
    {"darkgrey", kFirstColorString + 7, Rgb(40, 40, 40)},
    {"darkred", kFirstColorString + 8, Rgb(139, 0, 0)},
    {"orange", kFirstColorString + 9, Rgb(255, 104, 32)},
    {"darkyellow", kFirstColorString + 10, Rgb(139, 139, 0)},
    {"green", kFirstColorString + 11, Rgb(0, 147, 0)},
    {"teal", kFirstColorString + 12, Rgb(56, 142, 142)},
    {"blue", kFirstColorString + 13, Rgb(0, 0, 255)},
    {"blue-grey", kFirstColorString + 14, Rgb(123, 123, 192)},
    {"grey-40", kFirstColorString + 15, Rgb(102, 102, 102)},
    {"red", kFirstColorString + 16, Rgb(255, 0, 0)},
    {"lightorange", kFirstColorString + 17, Rgb(255, 173, 91)},
    {"lime", kFirstColorString + 18, Rgb(50, 205, 50)},
    {"seagreen", kFirstColorString + 19, Rgb(60, 179, 113)},
    {"aqua", kFirstColorString + 20, Rgb(127, 255, 212)},
    {"lightblue", kFirstColorString + 21, Rgb(125, 158, 192)},
    {"violet", kFirstColorString + 22, Rgb(128, 0, 128)},
    {"grey-50", kFirstColorString + 23, Rgb(127, 127, 127)},
    {"pink", kFirstColorString + 24, Rgb(255, 192, 203)},
    {"gold", kFirstColorString + 25, Rgb(255, 215, 0)},
    {"yellow", kFirstColorString + 26, Rgb(255, 255, 0)},
    {"brightgreen", kFirstColorString + 27, Rgb(0, 255, 0)},
    {"turquoise", kFirstColorString + 28, Rgb(64, 224, 208)},
    {"skyblue", kFirstColorString + 29, Rgb(192, 255, 255)},
    {"plum", kFirstColorString + 30, Rgb(72, 0, 72)},
    {"lightgrey", kFirstColorString + 31, Rgb(192, 192, 192)},
    {"rose", kFirstColorString + 32, Rgb(255, 228, 225)},
    {"tan", kFirstColorString + 33, Rgb(210, 180, 140)},
    {"lightyellow", kFirstColorString + 34, Rgb(255, 255, 224)},
    {"palegreen", kFirstColorString + 35, Rgb(152, 251, 152)},
    {"paleturquoise", kFirstColorString + 36, Rgb(175, 238, 238)},
    {"paleblue", kFirstColorString + 37, Rgb(104, 131, 139)},
    {"lavender", kFirstColorString + 38, Rgb(230, 230, 250)},
    {"white", kFirstColorString + 39, Rgb(255, 255, 255)},
}};

// Both sides of a name comparison pass through here, so "Light Orange" and "lightorange" both
// become "LIGHTORANGE". Only the space character goes; a hyphen stays, so "grey 40" does not match
// the key "grey-40".
QString Squeezed(const QString& text)
{
    QString out = text;
    out.remove(QLatin1Char(' '));
    return out.toUpper();
}

// Takes upper case only, which Squeezed has ensured; -1 marks any other character.
int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') {
        return u - '0';
    }
    if (u >= 'A' && u <= 'F') {
        return u - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::span<const SNamedColor> NamedColorTable()
{
    return kColors;
}

bool ColourToName(uint32_t color, QString& name, bool translated)
{
    // The top byte is dropped so that it cannot prevent a match.
    color &= 0xFFFFFF;
    for (const SNamedColor& entry : kColors) {
        if (entry.color == color) {
            name = QString::fromLatin1(entry.name);
            // The key name stays in place when the string table gives no text for the id.
            if (translated && entry.stringId != -1) {
                const QString display = LoadResString(entry.stringId);
                if (!display.isEmpty()) {
                    name = display;
                }
            }
            return true;
        }
    }
    // For 0x002AA4 the bytes from the low end are A4, 2A and 00, giving "A42A00".
    name = QStringLiteral("%1%2%3")
               .arg(color & 0xFF, 2, 16, QLatin1Char('0'))
               .arg((color >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
               .arg((color >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
               .toUpper();
    return false;
}

// Names are tried before hex digits, and color is left alone unless the answer is true.
bool NameToColour(const QString& text, uint32_t& color)
{
    const QString wanted = Squeezed(text);
    for (const SNamedColor& entry : kColors) {
        if (wanted == Squeezed(QString::fromLatin1(entry.name)) ||
            (entry.stringId != -1 && wanted == Squeezed(LoadResString(entry.stringId)))) {
            color = entry.color;
            return true;
        }
    }
    // The spaces are already gone, so "a4 2a 00" also counts as six digits.
    if (wanted.size() != 6) {
        return false;
    }
    uint32_t rgb[3] = {};
    for (int i = 0; i < 3; ++i) {
        const int hi = HexDigit(wanted[2 * i]);
        const int lo = HexDigit(wanted[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        rgb[i] = static_cast<uint32_t>(hi * 16 + lo);
    }
    color = Rgb(rgb[0], rgb[1], rgb[2]);
    return true;
}

}  // namespace ywx

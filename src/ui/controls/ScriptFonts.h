#pragma once

#include <QFont>
#include <cstdint>
#include <map>
#include <memory>

#include "styles/Win32Values.h"

namespace ywx {
class CInstalledFontCatalogue;
}

namespace nmQVUI {

// Fonts kept per code-page set; the map owns them.
using CodePageFontMap = std::map<uint32_t, std::unique_ptr<QFont>>;

// The GDI character set that means "ANSI".
inline constexpr uint8_t kAnsiCharset = 0;
// The key of an entry or cell drawn in its control's own font.
inline constexpr int32_t kNoCodePageKey = -1;

// A 12-pixel, normal-weight TrueType font description whose face and character set suit the
// code-page set, "Calibri" preferred; false when the catalogue has nothing for it. A null
// catalogue is the installed one.
bool FillLogFontForCodePages(ywx::LOGFONTW& font, uint32_t codePages,
                             const ywx::CInstalledFontCatalogue* catalogue = nullptr);

// The font kept for the set; one is made from the description when there is none, or again
// when recreate is set. Null when no font can be made from the description.
QFont* GetCachedFont(CodePageFontMap& fonts, uint32_t codePages, const ywx::LOGFONTW& font,
                     bool recreate);

// The code-page set of the text when its script needs a font of its own (a character set other
// than ANSI), with that font kept in the map; kNoCodePageKey otherwise.
int32_t CodePageKeyOfText(const QString& text, CodePageFontMap& fonts,
                          const ywx::CInstalledFontCatalogue* catalogue = nullptr);

// The font kept for a key; null for kNoCodePageKey or a set without a font.
QFont* FontOfKey(const CodePageFontMap& fonts, int32_t key);

}  // namespace nmQVUI

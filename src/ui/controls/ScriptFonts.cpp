/*
 * Finds and keeps a font for each set of code pages that a text needs. CodePageKeyOfText works out
 * the set, has a font description filled from the catalogue, and stores the font made from it
 * under that set. The key it returns is all a control has to remember, since FontOfKey turns it
 * back into the font. The map owns the fonts, so the pointers handed out last only as long as
 * their entries.
 */
#include "ui/controls/ScriptFonts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "boxes/style/CInstalledFontCatalogue.h"
#include "util/TextEncodings.h"

namespace nmQVUI {

namespace {

constexpr int32_t kFontHeight = 12;
constexpr int32_t kWeightNormal = 400;
const QString kPreferredFace = QStringLiteral("Calibri");

QString FaceOf(const ywx::LOGFONTW& font)
{
    // A name that fills the whole array has no terminating zero, so the array size bounds the
    // search too.
    int length = 0;
    while (length < ywx::kLogFontFaceSize && font.lfFaceName[length] != 0) {
        ++length;
    }
    return QString::fromUtf16(font.lfFaceName, length);
}

}  // namespace

bool FillLogFontForCodePages(ywx::LOGFONTW& font, uint32_t codePages,
                             const ywx::CInstalledFontCatalogue* catalogue)
{
    std::memset(&font, 0, sizeof(font));
    font.lfHeight = kFontHeight;
    font.lfWeight = kWeightNormal;
    font.lfOutPrecision = ywx::kOutPrecisionTrueTypeOnly;
    const ywx::CInstalledFontCatalogue& fonts =
        catalogue ? *catalogue : ywx::GetInstalledFontCatalogue();
    QString face = kPreferredFace;
    // For an empty set the catalogue looks in the character set of the ANSI code page.
    uint8_t charset = kAnsiCharset;
    int codePage = 0;
    if (!fonts.FindFontForCodePages(codePages, face, charset, codePage)) {
        // The face name is still empty here, and GetCachedFont makes no font from such a
        // description.
        return false;
    }
    ywx::SetLogFontFaceName(font, face);
    font.lfCharSet = charset;
    return true;
}

QFont* GetCachedFont(CodePageFontMap& fonts, uint32_t codePages, const ywx::LOGFONTW& font,
                     bool recreate)
{
    auto it = fonts.find(codePages);
    if (it != fonts.end() && it->second && !recreate) {
        return it->second.get();
    }
    if (it != fonts.end()) {
        // This destroys the old font, so pointers handed out for this set end here.
        fonts.erase(it);
    }
    const QString face = FaceOf(font);
    if (face.isEmpty()) {
        return nullptr;
    }
    auto made = std::make_unique<QFont>(face);
    // GDI heights may be negative, and Qt needs a pixel size above 0: -12 gives 12, and 0 gives 1.
    made->setPixelSize(std::max(1, std::abs(font.lfHeight)));
    made->setWeight(QFont::Weight(std::clamp(int(font.lfWeight), 1, 1000)));
    made->setItalic(font.lfItalic != 0);
    made->setUnderline(font.lfUnderline != 0);
    made->setStrikeOut(font.lfStrikeOut != 0);
    QFont* result = made.get();
    fonts[codePages] = std::move(made);
    return result;
}

int32_t CodePageKeyOfText(const QString& text, CodePageFontMap& fonts,
                          const ywx::CInstalledFontCatalogue* catalogue)
{
    const uint32_t set = ywx::GetStringCodePages(text, nullptr, nullptr);
    ywx::LOGFONTW font;
    if (!FillLogFontForCodePages(font, set, catalogue) || font.lfCharSet == kAnsiCharset) {
        return kNoCodePageKey;
    }
    if (!GetCachedFont(fonts, set, font, false)) {
        return kNoCodePageKey;
    }
    // A set with its top bit set becomes a negative key; FontOfKey casts it back to the same set.
    return int32_t(set);
}

QFont* FontOfKey(const CodePageFontMap& fonts, int32_t key)
{
    if (key == kNoCodePageKey) {
        return nullptr;
    }
    const auto it = fonts.find(uint32_t(key));
    return it == fonts.end() ? nullptr : it->second.get();
}

}  // namespace nmQVUI

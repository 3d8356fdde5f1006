/*
 * Checks a font catalogue filled from reported families, each with a name, a flag and its writing
 * systems. Fill turns a family into entries by character set, and the lookups for symbol-only
 * faces and for code page bits then work on those entries. Hand-made lists keep the results
 * independent of the machine; the last test reads the real font database and so checks just rules
 * that hold for whatever is installed.
 */
#include <gtest/gtest.h>

#include <QString>

#include "boxes/style/CInstalledFontCatalogue.h"
#include "platform/text/TestGuiApp.h"

using namespace ywx;

namespace {

using Family = CInstalledFontCatalogue::SReportedFamily;

CInstalledFontCatalogue Catalogue(const QList<Family>& families)
{
    CInstalledFontCatalogue catalogue;
    catalogue.Fill(families);
    return catalogue;
}

}  // namespace

TEST(FontCatalogueTest, ListsOneEntryPerFamilyAndCharacterSet)
{
    const QString longName = QString(40, u'x');
    // Five families give three entries. Devanagari yields no character set, so Arial loses one of
    // three and another family vanishes; a false second field or a leading @ also keeps a family
    // out.
    const CInstalledFontCatalogue catalogue = Catalogue({
        {"Arial", true, {QFontDatabase::Latin, QFontDatabase::Greek, QFontDatabase::Devanagari}},
        {"Fixed Bitmap", false, {QFontDatabase::Latin}},
        {"@MS Mincho", true, {QFontDatabase::Japanese}},
        {"Devanagari Only", true, {QFontDatabase::Devanagari}},
        {longName, true, {QFontDatabase::Cyrillic}},
    });

    ASSERT_EQ(catalogue.GetEntryCount(), 3);
    const struct {
        QString face;
        uint8_t charset;
        uint8_t flags;
    } expected[] = {{"Arial", 0, 0x41}, {"Arial", 161, 0x40}, {longName.left(31), 204, 0x41}};
    for (int i = 0; i < 3; ++i) {
        const CEnumFontInfo* entry = catalogue.GetEntryAt(i);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->faceName, expected[i].face) << i;
        EXPECT_EQ(entry->charset, expected[i].charset) << i;
        EXPECT_EQ(entry->flags, expected[i].flags) << i;
    }
    EXPECT_EQ(catalogue.GetEntryAt(3), nullptr);
    EXPECT_EQ(catalogue.GetEntryAt(-1), nullptr);
}

TEST(FontCatalogueTest, AFamilyOnlyInTheSymbolSetIsSymbolOnly)
{
    const CInstalledFontCatalogue catalogue = Catalogue({
        {"Wingdings", true, {QFontDatabase::Symbol}},
        {"Mixed", true, {QFontDatabase::Latin, QFontDatabase::Symbol}},
        {"Symbol First", true, {QFontDatabase::Symbol, QFontDatabase::Greek}},
        {"Webdings", true, {QFontDatabase::Symbol}},
    });
    EXPECT_TRUE(catalogue.IsSymbolOnlyFont(u"Wingdings"));
    EXPECT_TRUE(catalogue.IsSymbolOnlyFont(u"Webdings"));  // the last family is judged too
    EXPECT_FALSE(catalogue.IsSymbolOnlyFont(u"Mixed"));
    EXPECT_FALSE(catalogue.IsSymbolOnlyFont(u"Symbol First"));
    // This lookup compares case, unlike FindFontForCodePages, which accepts TIMES for Times.
    EXPECT_FALSE(catalogue.IsSymbolOnlyFont(u"wingdings"));
    EXPECT_FALSE(Catalogue({}).IsSymbolOnlyFont(u""));
}

TEST(FontCatalogueTest, FindsAFaceForCodePages)
{
    const CInstalledFontCatalogue catalogue = Catalogue({
        {"Arial", true, {QFontDatabase::Latin, QFontDatabase::Greek}},
        {"Times", true, {QFontDatabase::Latin, QFontDatabase::Greek}},
        {"Only JP", true, {QFontDatabase::Japanese}},
        {"Symbolic", true, {QFontDatabase::Symbol}},
    });
    // The preferred face wins in whichever of the asked code pages it is found: Only JP is taken
    // under 0x20000 although 0x1 would offer Arial. Failing that, the first code page tried
    // supplies its first face, so 0x8 with Calibri gives Arial, 161 and 1253. A failed search
    // keeps the face but leaves the character set and code page last tried, here 178 and 1256.
    const struct {
        const char* name;
        uint32_t codePages;
        const char* face;
        uint8_t charset;
        bool found;
        const char* faceOut;
        uint8_t charsetOut;
        int codePageOut;
    } cases[] = {
        {"preferred face present", 0x1, "TIMES", 0, true, "TIMES", 0, 1252},
        {"first of the set as fallback", 0x8, "Calibri", 0, true, "Arial", 161, 1253},
        {"no set: the character set's code page", 0, "Times", 0, true, "Times", 0, 1252},
        {"preferred face in a later code page", 0x1 | 0x20000, "Only JP", 0, true, "Only JP", 128,
         932},
        {"fallback from the first code page tried", 0x8 | 0x20000, "Nothing", 0, true, "Arial", 161,
         1253},
        {"symbol set", 0x80000000u, "Wingdings", 0, true, "Symbolic", 2, 42},
        {"nothing installed: last tried kept", 0x40 | 0x4, "Arial", 7, false, "Arial", 178, 1256},
        {"bits that name no code page", 0x200, "Arial", 7, false, "Arial", 7, -1},
    };
    for (const auto& c : cases) {
        QString face = QString::fromLatin1(c.face);
        uint8_t charset = c.charset;
        int codePage = -1;
        EXPECT_EQ(catalogue.FindFontForCodePages(c.codePages, face, charset, codePage), c.found)
            << c.name;
        EXPECT_EQ(face, QString::fromLatin1(c.faceOut)) << c.name;
        EXPECT_EQ(charset, c.charsetOut) << c.name;
        EXPECT_EQ(codePage, c.codePageOut) << c.name;
    }
}

TEST(FontCatalogueTest, SetLogFontFaceNameKeepsTheNameTerminated)
{
    LOGFONTW font{};
    SetLogFontFaceName(font, QString(32, u'a'));
    EXPECT_EQ(QStringView(font.lfFaceName, 31), QString(31, u'a'));
    EXPECT_EQ(font.lfFaceName[31], u'\0');

    // The buffer still holds 31 letters from the call above, so the loop below proves that the
    // rest is cleared and not just ended by one null.
    SetLogFontFaceName(font, u"Arial");
    EXPECT_EQ(QStringView(font.lfFaceName, 5), u"Arial");
    for (int i = 5; i < kLogFontFaceSize; ++i) {
        EXPECT_EQ(font.lfFaceName[i], u'\0') << i;
    }
}

TEST(FontCatalogueTest, TheInstalledCatalogueFollowsTheFontDatabase)
{
    // Qt's font database needs a QGuiApplication, so this comes before the catalogue is asked for.
    qvtest::EnsureGuiApp();
    const CInstalledFontCatalogue& catalogue = GetInstalledFontCatalogue();
    EXPECT_EQ(&catalogue, &GetInstalledFontCatalogue());
    QString previous;
    for (int i = 0; i < catalogue.GetEntryCount(); ++i) {
        const CEnumFontInfo* entry = catalogue.GetEntryAt(i);
        ASSERT_NE(entry, nullptr);
        EXPECT_FALSE(entry->faceName.isEmpty());
        EXPECT_FALSE(entry->faceName.startsWith(u'@'));
        EXPECT_LE(entry->faceName.size(), 31);
        // Relies on the entries of a face standing next to each other.
        const bool first = entry->faceName != previous;
        EXPECT_EQ(entry->flags, first ? 0x41 : 0x40) << entry->faceName.toStdString();
        previous = entry->faceName;
    }
}

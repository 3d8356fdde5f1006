/*
 * Checks how combo and list boxes draw entries that need another font than their own. A text's
 * code pages select a face from a font catalogue, and fonts made from such descriptions are cached
 * under a number. Each box holds a key for its entries, where -1 means the box's own font. The
 * tests run from the description and the cache, through the keys kept while entries come and go,
 * to the sizes the item delegate paints. Every box here gets its catalogue before its first entry,
 * and that catalogue is made up, so the chosen face does not depend on the installed fonts.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionViewItem>

#include "RecordingPaintDevice.h"
#include "WidgetTestApp.h"
#include "boxes/style/CInstalledFontCatalogue.h"
#include "ui/controls/CUnicodeComboBox.h"
#include "ui/controls/CUnicodeListBox.h"
#include "ui/controls/ScriptFonts.h"
#include "util/TextEncodings.h"

namespace {

using nmQVUI::CUnicodeComboBox;
using nmQVUI::CUnicodeListBox;

const QString kGreekEntry = QStringLiteral("\u0391\u03b8\u03ae\u03bd\u03b1");

// A machine with a Latin "Calibri" and a Greek-only face.
const ywx::CInstalledFontCatalogue& ScriptBoxCatalogue()
{
    // Built on first use and kept until the program ends, so the address handed to the boxes stays
    // valid in every test.
    static const ywx::CInstalledFontCatalogue catalogue = [] {
        ywx::CInstalledFontCatalogue fonts;
        fonts.Fill({{QStringLiteral("Calibri"), true, {QFontDatabase::Latin}},
                    {QStringLiteral("GreekFace"), true, {QFontDatabase::Greek}}});
        return fonts;
    }();
    return catalogue;
}

TEST(ScriptFontsTest, FontDescriptionForCodePages)
{
    qvtest::EnsureWidgetTestApp();
    ywx::LOGFONTW font;
    ASSERT_TRUE(nmQVUI::FillLogFontForCodePages(
        font, ywx::GetStringCodePages(kGreekEntry, nullptr, nullptr), &ScriptBoxCatalogue()));
    EXPECT_EQ(font.lfHeight, 12);
    EXPECT_EQ(font.lfWeight, 400);
    EXPECT_EQ(font.lfOutPrecision, 7);
    EXPECT_EQ(font.lfCharSet, 161);
    EXPECT_EQ(QString::fromUtf16(font.lfFaceName), QStringLiteral("GreekFace"));
    // Latin text keeps the preferred face in the ANSI set; an empty catalogue finds nothing.
    ASSERT_TRUE(nmQVUI::FillLogFontForCodePages(
        font, ywx::GetStringCodePages(u"Hello", nullptr, nullptr), &ScriptBoxCatalogue()));
    // The same struct is filled a second time, so old values must be overwritten: the set goes
    // from 161 to 0 and the face from GreekFace to Calibri.
    EXPECT_EQ(font.lfCharSet, 0);
    EXPECT_EQ(QString::fromUtf16(font.lfFaceName), QStringLiteral("Calibri"));
    const ywx::CInstalledFontCatalogue empty;
    EXPECT_FALSE(nmQVUI::FillLogFontForCodePages(font, 1, &empty));

    nmQVUI::CodePageFontMap fonts;
    ywx::LOGFONTW greek;
    nmQVUI::FillLogFontForCodePages(greek, 8, &ScriptBoxCatalogue());
    // Setting the face by hand keeps the cache checks below independent of the face the lookup
    // chose.
    ywx::SetLogFontFaceName(greek, u"GreekFace");
    QFont* first = nmQVUI::GetCachedFont(fonts, 8, greek, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->pixelSize(), 12);
    // An equal pointer shows that key 8 was found in the map and no second font was made for it.
    EXPECT_EQ(nmQVUI::GetCachedFont(fonts, 8, greek, false), first);
    ywx::SetLogFontFaceName(greek, u"Other");
    // With the last argument true, a key already in the map gets a font from the changed
    // description, so the family is no longer GreekFace.
    EXPECT_EQ(nmQVUI::GetCachedFont(fonts, 8, greek, true)->family(), QStringLiteral("Other"));
    // No font can be made without a face.
    ywx::LOGFONTW blank{};
    // Key 9 has not been used before, so no earlier font could come back instead of null.
    EXPECT_EQ(nmQVUI::GetCachedFont(fonts, 9, blank, false), nullptr);
}

// The font of the text each entry was drawn with, by the entry's text.
std::map<QString, double> DrawnEntrySizes(QAbstractItemView& view, int rows)
{
    qvtest::CRecordingPaintDevice device(300, 400);
    QPainter painter(&device);
    std::map<QString, double> sizes;
    for (int row = 0; row < rows; ++row) {
        QStyleOptionViewItem option;
        // initFrom copies the view's own rect and does not set the font, so both are assigned
        // after it. Row 1, for example, covers y 20 to 39.
        option.initFrom(&view);
        option.rect = QRect(0, row * 20, 300, 20);
        option.font = view.font();
        view.itemDelegate()->paint(&painter, option, view.model()->index(row, 0));
    }
    painter.end();
    for (const auto& primitive : device.Primitives()) {
        if (primitive.kind == qvtest::EPrimitive::Text) {
            // A text drawn twice keeps its last size. One drawn elided or in pieces would be
            // missing under the full entry text, and at() would then throw in the caller.
            sizes[primitive.text] = primitive.fontPixelSize;
        }
    }
    return sizes;
}

TEST(ScriptBoxesTest, GreekEntryDrawnInItsFontLatinInTheBoxFont)
{
    qvtest::EnsureWidgetTestApp();
    CUnicodeComboBox combo;
    combo.SetFontCatalogue(&ScriptBoxCatalogue());
    QFont boxFont = combo.font();
    // A size other than the catalogue font's 12 pixels lets the drawn size alone tell which font
    // was used.
    boxFont.setPixelSize(20);
    combo.setFont(boxFont);
    combo.addItem(QStringLiteral("Hello"));
    combo.addItem(kGreekEntry);
    EXPECT_EQ(combo.GetItemKey(0), -1);
    EXPECT_NE(combo.GetItemKey(1), -1);
    EXPECT_EQ(combo.DrawFontOf(1).family(), QStringLiteral("GreekFace"));
    EXPECT_EQ(combo.DrawFontOf(0), combo.font());
    // The delegate is painted directly, so the popup never has to open.
    const auto sizes = DrawnEntrySizes(*combo.view(), 2);
    ASSERT_EQ(sizes.count(kGreekEntry), 1u);
    EXPECT_EQ(sizes.at(kGreekEntry), 12);
    EXPECT_EQ(sizes.at(QStringLiteral("Hello")), 20);

    CUnicodeListBox list;
    list.SetFontCatalogue(&ScriptBoxCatalogue());
    list.setFont(boxFont);
    // The Greek entry comes first this time, so the result cannot hang on the row number.
    list.addItem(kGreekEntry);
    list.addItem(QStringLiteral("World"));
    const auto listSizes = DrawnEntrySizes(list, 2);
    EXPECT_EQ(listSizes.at(kGreekEntry), 12);
    EXPECT_EQ(listSizes.at(QStringLiteral("World")), 20);
}

TEST(ScriptBoxesTest, KeysFollowInsertsDeletesAndTextChanges)
{
    qvtest::EnsureWidgetTestApp();
    CUnicodeComboBox combo;
    combo.SetFontCatalogue(&ScriptBoxCatalogue());
    combo.addItem(QStringLiteral("a"));
    combo.addItem(QStringLiteral("b"));
    // Inserting in front shifts the others: the entries are now Greek, a, b, and only index 0 has
    // a key.
    combo.insertItem(0, kGreekEntry);
    ASSERT_EQ(combo.GetKeyCount(), 3);
    EXPECT_NE(combo.GetItemKey(0), -1);
    EXPECT_EQ(combo.GetItemKey(1), -1);
    // An index outside the entries gives the same -1 as an entry without a key, so callers cannot
    // tell the two apart.
    EXPECT_EQ(combo.GetItemKey(3), -1);
    EXPECT_EQ(combo.GetItemKey(-1), -1);
    combo.removeItem(0);
    EXPECT_EQ(combo.GetKeyCount(), 2);
    EXPECT_EQ(combo.GetItemKey(0), -1);
    // Only the text of b changes, with no insert or delete, so its key must be worked out again in
    // place.
    combo.setItemText(1, kGreekEntry);
    EXPECT_NE(combo.GetItemKey(1), -1);
    combo.clear();
    EXPECT_EQ(combo.GetKeyCount(), 0);

    // Indexes outside the entries record and remove nothing.
    EXPECT_FALSE(combo.OnItemAdded(-1, kGreekEntry));
    EXPECT_FALSE(combo.OnItemAdded(5, kGreekEntry));
    combo.OnItemDeleted(0);
    EXPECT_EQ(combo.GetKeyCount(), 0);

    CUnicodeListBox list;
    list.SetFontCatalogue(&ScriptBoxCatalogue());
    list.addItems({QStringLiteral("x"), kGreekEntry, QStringLiteral("y")});
    // takeItem hands the item to the caller, hence the delete. What remains is Greek, y, so the
    // key moves from index 1 to 0 and index 2 is now outside.
    delete list.takeItem(0);
    EXPECT_NE(list.GetItemKey(0), -1);
    EXPECT_EQ(list.GetItemKey(1), -1);
    EXPECT_EQ(list.GetItemKey(2), -1);
}

// The result is not three-way: less and equal both give 0.
TEST(ScriptBoxesTest, CompareItemIsOneOnlyWhenOrdinallyGreater)
{
    struct SCase {
        const char16_t* first;
        const char16_t* second;
        int expected;
    };
    // The order is by code unit, not by alphabet: a (0x61) is above B (0x42), where ignoring case
    // would put it below. When one text begins the other, the longer is greater.
    const SCase cases[] = {
        {u"b", u"a", 1},  {u"a", u"b", 0}, {u"a", u"a", 0},      {u"a", u"B", 1},
        {u"ab", u"a", 1}, {u"", u"a", 0},  {u"\u03b1", u"z", 1},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(
            CUnicodeListBox::CompareItem(QString::fromUtf16(c.first), QString::fromUtf16(c.second)),
            c.expected);
    }
}

}  // namespace

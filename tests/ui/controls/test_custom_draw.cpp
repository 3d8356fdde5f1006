/*
 * Checks how the custom-drawn list, header and tree controls choose colours and fonts, and which
 * drawing hooks they call. Small subclasses and a font provider give fixed answers. The tests then
 * either ask the control for its look directly or render it to a recording device and read back
 * the pen and font size of each text. Fonts come from three sources: a font catalogue matched to
 * the text, a decoration, or a provider asked by keys. Several tests also change, move or delete
 * items after a first lookup, to show that remembered fonts keep up with them.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <map>

#include "RecordingPaintDevice.h"
#include "WidgetTestApp.h"
#include "boxes/style/CInstalledFontCatalogue.h"
#include "ui/controls/CCodePageCustomDrawListCtrl.h"
#include "ui/controls/CCustomDecoratedListCtrl.h"
#include "ui/controls/CCustomDrawHeaderCtrl.h"
#include "ui/controls/CCustomDrawListCtrl.h"
#include "ui/controls/CCustomUnicodeTreeCtrl.h"

namespace {

using nmQVUI::CellStyle;
using nmQVUI::kDefaultColor;
using nmQVUI::ListDecoration;

// Greek letters that the catalogue below offers only through GreekFace.
const QString kGreekTitle = QStringLiteral("\u038c\u03bd\u03bf\u03bc\u03b1");

// Built once and kept for the whole run, because the controls are given its address. Calibri
// covers Latin only and GreekFace Greek only, so the family name alone shows which script was
// matched.
const ywx::CInstalledFontCatalogue& CustomDrawCatalogue()
{
    static const ywx::CInstalledFontCatalogue catalogue = [] {
        ywx::CInstalledFontCatalogue fonts;
        fonts.Fill({{QStringLiteral("Calibri"), true, {QFontDatabase::Latin}},
                    {QStringLiteral("GreekFace"), true, {QFontDatabase::Greek}}});
        return fonts;
    }();
    return catalogue;
}

// What the list painted: the pen colour and font size of each text.
struct SDrawnCustomText {
    QColor pen;
    double size = 0;
};
// Renders the widget and keys the result by text, so a count of 0 means the text was not drawn. If
// a text is painted twice the later one replaces the earlier, so texts must differ within a test.
std::map<QString, SDrawnCustomText> PaintedCustomTexts(QWidget& widget)
{
    qvtest::CRecordingPaintDevice device(widget.width(), widget.height());
    widget.render(&device);
    std::map<QString, SDrawnCustomText> texts;
    for (const auto& primitive : device.Primitives()) {
        if (primitive.kind == qvtest::EPrimitive::Text) {
            texts[primitive.text] = {primitive.penColor, primitive.fontPixelSize};
        }
    }
    return texts;
}

// Pure blue for every row and cell; cells are asked for the even rows only, and the third row
// draws itself.
class CBlueHookList : public nmQVUI::CCustomDrawListCtrl {
public:
    bool WantsItemNotifications() override { return true; }
    uint32_t ItemTextColor(int item, uint32_t, uint32_t) override
    {
        askedRows.push_back(item);
        return kPureBlue;
    }
    // Odd rows refuse cell notifications and so keep the row's own colour, which lets one list
    // show both outcomes.
    bool WantsSubItemNotifications(int item, uint32_t, uint32_t) override { return item % 2 == 0; }
    uint32_t SubItemTextColor(int, int, uint32_t, uint32_t) override { return kPureBlue; }
    bool WantsItemDrawing(int item, uint32_t, uint32_t) override { return item == 2; }
    // Returning true without painting leaves the row empty, which the test sees as a missing text.
    bool OnItemDraw(QPainter&, int, uint32_t, uint32_t) override { return true; }
    std::vector<int> askedRows;
};

TEST(CustomDrawListTest, PureBlueCellsMoveByOneAndOnlyVisibleRowsAreAsked)
{
    qvtest::EnsureWidgetTestApp();
    CBlueHookList list;
    list.InsertColumn(0, QStringLiteral("Name"));
    std::vector<QStringList> rows;
    for (int i = 0; i < 1000; ++i) {
        rows.push_back({QStringLiteral("row%1").arg(i)});
    }
    list.GetListModel()->AppendRows(rows);
    list.resize(300, 200);
    // Colours are held as 0x00BBGGRR. Row 0 is even, so its cell colour is asked for and pure blue
    // 0x00FF0000 comes back as 0x00FE0000. The look of row 1 as a whole is not shifted.
    EXPECT_EQ(list.CellLook(0, 0, list.ItemLook(0)).textColor, 0x00FE0000u);
    EXPECT_EQ(list.ItemLook(1).textColor, 0x00FF0000u);

    // The direct ItemLook calls above were recorded too; clearing leaves only the rows that
    // painting asks about.
    list.askedRows.clear();
    const auto texts = PaintedCustomTexts(list);
    ASSERT_EQ(texts.count(QStringLiteral("row0")), 1u);
    EXPECT_EQ(texts.at(QStringLiteral("row0")).pen, QColor(0, 0, 0xFE));
    EXPECT_EQ(texts.at(QStringLiteral("row1")).pen, QColor(0, 0, 0xFF));
    // A row that draws itself skips the default drawing.
    EXPECT_EQ(texts.count(QStringLiteral("row2")), 0u);
    EXPECT_EQ(texts.count(QStringLiteral("row3")), 1u);
    EXPECT_FALSE(list.askedRows.empty());
    // A list 200 pixels high shows far fewer than 40 of the 1000 rows, so a paint that asked about
    // every row would fail here.
    EXPECT_LT(list.askedRows.size(), 40u);
}

// Red titles for column 1; column 2 draws itself.
class CRedTitleHeader : public nmQVUI::CCustomDrawHeaderCtrl {
public:
    bool WantsItemNotifications() override { return true; }
    // Red is the low byte, so 0x000000FF is pure red. The other titles answer kDefaultColor and
    // keep their usual pen.
    uint32_t ItemTextColor(int item, uint32_t) override
    {
        return item == 1 ? 0x000000FF : kDefaultColor;
    }
    bool WantsItemDrawing(int item, uint32_t) override { return item == 2; }
    bool OnItemDraw(QPainter&, int, uint32_t) override { return true; }
};

// Skips the whole default drawing and counts the post-paint calls.
class CSkippingPaintList : public nmQVUI::CCustomDrawListCtrl {
public:
    bool WantsPaint() override { return true; }
    // True tells the list that painting is done, so no cell is drawn. The test flips skip to
    // compare both paths on one list.
    bool OnCustomPaint(QPainter&, const QRect&) override { return skip; }
    bool WantsPostPaint() override { return true; }
    bool WantsPostPaintDrawing() override { return true; }
    void OnPostPaint(QPainter&, const QRect&) override { ++postPaints; }
    bool skip = true;
    int postPaints = 0;
};

TEST(CustomDrawListTest, PaintStagesAndHeaderHooks)
{
    qvtest::EnsureWidgetTestApp();
    CSkippingPaintList list;
    auto* header = new CRedTitleHeader();
    list.setHeader(header);
    list.InsertColumn(0, QStringLiteral("Zero"));
    list.InsertColumn(1, QStringLiteral("One"));
    list.InsertColumn(2, QStringLiteral("Two"));
    list.InsertItem(0, QStringLiteral("cell"));
    list.resize(400, 200);
    // Three columns of 100 fit into the width of 400, so a missing title means it was not drawn
    // rather than out of view.
    for (int column = 0; column < 3; ++column) {
        list.setColumnWidth(column, 100);
    }
    auto texts = PaintedCustomTexts(list);
    EXPECT_EQ(texts.count(QStringLiteral("cell")), 0u);
    // The post-paint hook runs even though the default drawing was skipped.
    EXPECT_EQ(list.postPaints, 1);
    list.skip = false;
    texts = PaintedCustomTexts(list);
    EXPECT_EQ(texts.count(QStringLiteral("cell")), 1u);
    EXPECT_EQ(list.postPaints, 2);

    const auto titles = PaintedCustomTexts(*header);
    ASSERT_EQ(titles.count(QStringLiteral("One")), 1u);
    EXPECT_EQ(titles.at(QStringLiteral("One")).pen, QColor(255, 0, 0));
    EXPECT_NE(titles.at(QStringLiteral("Zero")).pen, QColor(255, 0, 0));
    EXPECT_EQ(titles.count(QStringLiteral("Two")), 0u);
}

TEST(CustomDrawListTest, DecoratedCellTakesTheStyleThatWins)
{
    qvtest::EnsureWidgetTestApp();
    QFont rowFont;
    QFont columnFont;
    // The order is background, text, font. The styles hold the addresses of the fonts, so the
    // fonts are declared before the list and outlive it.
    const CellStyle rowStyle{0x000000FF, 0x00123456, &rowFont};
    const CellStyle columnStyle{0x0000FF00, 0x00654321, &columnFont};
    auto* decoration = new ListDecoration(true, false, 0);
    decoration->SetRowStyle(1, rowStyle);
    decoration->SetColumnStyle(0, columnStyle);
    // True hands the decoration to the list, which frees it. The test goes on changing it through
    // its own pointer, which is valid until SetDecoration replaces it.
    nmQVUI::CCustomDecoratedListCtrl list(decoration, true);
    list.InsertColumn(0, QStringLiteral("A"));
    list.InsertColumn(1, QStringLiteral("B"));
    for (int i = 0; i < 3; ++i) {
        list.InsertItem(i, QStringLiteral("x%1").arg(i));
    }
    const uint32_t ownText = nmQVUI::RefOfColor(list.palette().color(QPalette::Text));
    const uint32_t ownBk = nmQVUI::RefOfColor(list.palette().color(QPalette::Base));
    struct SCase {
        bool rowsFirst;
        int row;
        int column;
        uint32_t text;
        uint32_t bk;
        const QFont* font;
    };
    // Cell (1, 0) has both a row and a column style, so rowsFirst decides between them. Cells (0,
    // 0) and (1, 1) have only one, which applies whatever the flag says. Cell (2, 1) has none and
    // falls back to the palette colours and a null font.
    const SCase cases[] = {
        {true, 1, 0, 0x00123456, 0x000000FF, &rowFont},
        {false, 1, 0, 0x00654321, 0x0000FF00, &columnFont},
        {true, 0, 0, 0x00654321, 0x0000FF00, &columnFont},
        {false, 1, 1, 0x00123456, 0x000000FF, &rowFont},
        {true, 2, 1, ownText, ownBk, nullptr},
    };
    for (const SCase& c : cases) {
        decoration->m_rowsFirst = c.rowsFirst;
        const auto look = list.CellLook(c.row, c.column, list.ItemLook(c.row));
        EXPECT_EQ(look.textColor, c.text) << c.row << "," << c.column;
        EXPECT_EQ(look.bkColor, c.bk) << c.row << "," << c.column;
        EXPECT_EQ(look.font, c.font) << c.row << "," << c.column;
    }

    // Copies are deep; a replaced owned decoration is freed (the sanitizer sees a leak).
    ListDecoration copy(*decoration);
    decoration->ClearRowStyle(1);
    EXPECT_TRUE(copy.HasRowStyle(1));
    EXPECT_FALSE(decoration->HasRowStyle(1));
    // The old decoration is freed here, so its pointer must not be used below. The new one asks
    // for a blue fill, which makes the list want the paint stage.
    list.SetDecoration(new ListDecoration(false, true, 0x00FF0000), true);
    EXPECT_TRUE(list.WantsPaint());
    // The fill shows where no row is drawn.
    list.resize(200, 200);
    QImage image(list.size(), QImage::Format_ARGB32);
    list.render(&image);
    const QRect area = list.viewport()->geometry();
    // Three rows do not reach the bottom of a 200 pixel list, so a point 3 pixels above the edge
    // shows only the fill.
    EXPECT_EQ(image.pixelColor(area.center().x(), area.bottom() - 3), QColor(0, 0, 255));
}

TEST(CustomDrawListTest, HeaderTitleFontsFollowTheirColumns)
{
    qvtest::EnsureWidgetTestApp();
    nmQVUI::CCustomDecoratedListCtrl list;
    auto* header = list.GetHeader();
    header->SetFontCatalogue(&CustomDrawCatalogue());
    list.InsertColumn(0, QStringLiteral("Name"));
    list.InsertColumn(1, kGreekTitle);
    list.InsertColumn(2, QStringLiteral("Town"));
    // -1 means that the title needs no font of its own, as for plain Latin text. A title matched
    // to a catalogue font has another value.
    EXPECT_EQ(header->GetColumnCodePages(0), -1);
    const int64_t greek = header->GetColumnCodePages(1);
    ASSERT_NE(greek, -1);
    ASSERT_NE(header->ItemFont(1, 0), nullptr);
    EXPECT_EQ(header->ItemFont(1, 0)->family(), QStringLiteral("GreekFace"));
    // A column that does not exist gives a null font.
    EXPECT_EQ(header->ItemFont(7, 0), nullptr);

    list.resize(400, 100);
    list.header()->resizeSection(0, 100);
    list.header()->resizeSection(1, 100);
    const auto drawn = PaintedCustomTexts(*list.header());
    ASSERT_EQ(drawn.count(kGreekTitle), 1u);
    // The substitute font is painted at 12 pixels.
    EXPECT_EQ(drawn.at(kGreekTitle).size, 12);

    // Deleting column 0 moves column 1's title font to column 0.
    EXPECT_TRUE(list.DeleteColumn(0));
    EXPECT_EQ(header->GetColumnCodePages(0), greek);
    EXPECT_EQ(header->GetColumnCodePages(1), -1);
    EXPECT_EQ(header->ItemFont(0, 0)->family(), QStringLiteral("GreekFace"));
    // A column inserted before it moves it on again; a Latin title drops it.
    list.InsertColumn(0, QStringLiteral("First"));
    EXPECT_EQ(header->GetColumnCodePages(0), -1);
    EXPECT_EQ(header->GetColumnCodePages(1), greek);
    EXPECT_TRUE(list.SetColumnTitle(1, QStringLiteral("Plain")));
    EXPECT_EQ(header->GetColumnCodePages(1), -1);
    EXPECT_FALSE(list.DeleteColumn(9));
}

TEST(CustomDrawListTest, CodePageCellsFindTheirFontOnce)
{
    qvtest::EnsureWidgetTestApp();
    nmQVUI::CCodePageCustomDrawListCtrl list;
    list.SetFontCatalogue(&CustomDrawCatalogue());
    list.InsertColumn(0, QStringLiteral("Name"));
    list.InsertItem(0, QStringLiteral("Anna"));
    list.InsertItem(1, kGreekTitle);
    // -2 marks a cell whose text has not been looked at yet. SubItemFont does the lookup and
    // stores the result: 0 or more when a font was found, -1 when none is needed.
    EXPECT_EQ(list.GetCellCodePages(1, 0), -2);
    const QFont* greek = list.SubItemFont(1, 0, 0, 0);
    ASSERT_NE(greek, nullptr);
    EXPECT_EQ(greek->family(), QStringLiteral("GreekFace"));
    EXPECT_GE(list.GetCellCodePages(1, 0), 0);
    // The second call must give the same pointer as the first, not merely an equal font.
    EXPECT_EQ(list.SubItemFont(1, 0, 0, 0), greek);
    EXPECT_EQ(list.SubItemFont(0, 0, 0, 0), nullptr);
    EXPECT_EQ(list.GetCellCodePages(0, 0), -1);
    // A new text is looked at again.
    list.SetItemText(1, 0, QStringLiteral("Plain"));
    EXPECT_EQ(list.SubItemFont(1, 0, 0, 0), nullptr);
    // A row deleted above moves the texts; the fonts follow the texts, not the places.
    list.SetItemText(1, 0, kGreekTitle);
    list.InsertItem(2, QStringLiteral("Bob"));
    // This lookup stores a result for row 1 before the deletion. Deleting "Anna" then moves the
    // Greek text to row 0 and "Bob" to row 1, so a result kept by row number would now be wrong
    // for both.
    EXPECT_NE(list.SubItemFont(1, 0, 0, 0), nullptr);
    list.DeleteItem(0);
    EXPECT_NE(list.SubItemFont(0, 0, 0, 0), nullptr);
    EXPECT_EQ(list.SubItemFont(1, 0, 0, 0), nullptr);
    // A decorated font wins.
    QFont decorated;
    auto* decoration = new ListDecoration();
    decoration->SetColumnStyle(0, {0, 0, &decorated});
    list.SetDecoration(decoration, true);
    // Row 0 still holds the Greek text, so without the decoration GreekFace would be returned.
    EXPECT_EQ(list.SubItemFont(0, 0, 0, 0), &decorated);
}

// Answers a font for column key 5 and row key 9 only.
class CKeyedCustomFontProvider : public nmQVUI::IListFontProvider,
                                 public nmQVUI::ITreeFontProvider {
public:
    // The font is set even when the answer is 1, so a caller that ignores the return value and
    // looks only at the pointer would use it for every key and fail the tests.
    int GetFont(int first, int second, const QFont*& out) override
    {
        if (first == 5 && second == 9) {
            out = &font;
            return 0;
        }
        out = &font;
        return 1;
    }
    QFont font;
};

TEST(CustomDrawListTest, ProviderListFontsByRowAndColumnKeys)
{
    qvtest::EnsureWidgetTestApp();
    CKeyedCustomFontProvider provider;
    nmQVUI::CCPHolderCustomDrawListCtrl list(nullptr, &provider);
    list.InsertColumn(0, QStringLiteral("A"));
    list.InsertColumn(1, QStringLiteral("B"));
    const QString text = QStringLiteral("t");
    // The last two arguments are the row key and the column key; the provider gets them the other
    // way round, column first. A null text is refused and adds no row.
    EXPECT_FALSE(list.SetItem(0, 0, nullptr, 9, 5));
    EXPECT_EQ(list.GetItemCount(), 0);
    // A row past the items is added.
    ASSERT_TRUE(list.SetItem(3, 0, &text, 9, 5));
    EXPECT_EQ(list.GetItemCount(), 1);
    EXPECT_TRUE(list.SetItem(0, 1, &text, 4, 6));
    // Column 7 does not exist, so nothing is set.
    EXPECT_FALSE(list.SetItem(0, 7, &text, 9, 5));
    // The second SetItem passed row key 4, yet this cell still finds the font, so the row is still
    // asked about with key 9.
    EXPECT_EQ(list.SubItemFont(0, 0, 0, 0), &provider.font);
    // The row kept its first key; column 1's key answers 1: the default font.
    EXPECT_EQ(list.SubItemFont(0, 1, 0, 0), nullptr);
    EXPECT_EQ(list.SubItemFont(5, 0, 0, 0), nullptr);
}

TEST(CustomDrawTreeTest, DeletedItemsForgetTheirFonts)
{
    qvtest::EnsureWidgetTestApp();
    nmQVUI::CCustomUnicodeTreeCtrl tree;
    tree.SetFontCatalogue(&CustomDrawCatalogue());
    auto* greek = new QTreeWidgetItem(QStringList{kGreekTitle});
    tree.addTopLevelItem(greek);
    greek->addChild(new QTreeWidgetItem(QStringList{QStringLiteral("child")}));
    tree.expandAll();
    ASSERT_NE(tree.ItemDrawFont(greek), nullptr);
    EXPECT_EQ(tree.ItemDrawFont(greek)->family(), QStringLiteral("GreekFace"));
    EXPECT_EQ(tree.ItemDrawFont(greek->child(0)), nullptr);
    // Both items have been asked for a font, and the child counts although its answer was null.
    EXPECT_EQ(tree.GetRecordCount(), 2);
    // Deleting a tree item also deletes its children, so both records must go.
    delete greek;
    EXPECT_EQ(tree.GetRecordCount(), 0);
    auto* latin = new QTreeWidgetItem(QStringList{QStringLiteral("Plain")});
    tree.addTopLevelItem(latin);
    EXPECT_EQ(tree.ItemDrawFont(latin), nullptr);
    // A renamed item is looked at again.
    latin->setText(0, kGreekTitle);
    // The null answer for "Plain" was already given above; the new text must replace it.
    ASSERT_NE(tree.ItemDrawFont(latin), nullptr);

    // Painting draws the item in its font.
    tree.resize(300, 200);
    const auto drawn = PaintedCustomTexts(tree);
    ASSERT_EQ(drawn.count(kGreekTitle), 1u);
    EXPECT_EQ(drawn.at(kGreekTitle).size, 12);
}

TEST(CustomDrawTreeTest, ProviderTreeAsksOnlyWithBothKeys)
{
    qvtest::EnsureWidgetTestApp();
    CKeyedCustomFontProvider provider;
    // 5 is the key of the whole tree, passed first, and each item brings the second key. Only the
    // item with key 9 makes the pair that the provider accepts.
    nmQVUI::CCPHolderCustomTreeCtrl tree(&provider, 5);
    QTreeWidgetItem* keyed = tree.InsertItem(QStringLiteral("a"), nullptr, nullptr, 9);
    // The second and third item arguments are the parent and the sibling to follow, so "b" lands
    // after "a" at the top level and "c" below it.
    QTreeWidgetItem* other = tree.InsertItem(QStringLiteral("b"), nullptr, keyed, 3);
    QTreeWidgetItem* bare = tree.InsertItem(QStringLiteral("c"), keyed, nullptr, -1);
    EXPECT_EQ(tree.indexOfTopLevelItem(other), 1);
    EXPECT_EQ(keyed->child(0), bare);
    EXPECT_EQ(tree.ItemDrawFont(keyed), &provider.font);
    EXPECT_EQ(tree.ItemDrawFont(other), nullptr);
    EXPECT_EQ(tree.ItemDrawFont(bare), nullptr);
    // Without a tree key even the item with key 9 loses its font, which also shows that the
    // earlier answer is not kept.
    tree.SetProviderKey(-1);
    EXPECT_EQ(tree.ItemDrawFont(keyed), nullptr);
}

}  // namespace

// The context menu popup and the plain-text clipboard helpers.
#include <gtest/gtest.h>

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>

#include "ui/controls/CQVContextMenuPopup.h"
#include "ui/controls/ClipboardText.h"

namespace qvtest {
namespace {

// Qt allows one QApplication per process, so an existing one is reused. The application keeps
// referring to argc and argv, which is why they are static, and it is never deleted.
void EnsurePopupTestApp()
{
    if (QApplication::instance()) {
        return;
    }
    static int argc = 1;
    static char name[] = "qv-popup-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// The entry with id 0 and no text becomes a separator. It still takes up a position, so 103 sits
// at position 3.
constexpr nmQVUI::SQVMenuEntry kPopupTestMenu[] = {
    {101, "&First"},
    {102, "&Second"},
    {0, nullptr},
    {103, "&Third"},
};

// Lists the menu in order, with "-" for a separator, so one comparison checks both the items and
// their places.
QStringList ItemNames(const QMenu& menu)
{
    QStringList names;
    for (const QAction* action : menu.actions()) {
        names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    }
    return names;
}

TEST(ContextMenuPopupTest, LoadsItemsAndRoutesTheChosenCommandToItsOwner)
{
    EnsurePopupTestApp();
    QWidget owner;
    nmQVUI::CQVContextMenuPopup popup;
    EXPECT_FALSE(popup.LoadForWindow(nullptr, kPopupTestMenu));
    ASSERT_TRUE(popup.LoadForWindow(&owner, kPopupTestMenu));
    EXPECT_EQ(ItemNames(popup), QStringList({"id101", "id102", "-", "id103"}));
    EXPECT_EQ(popup.actions().at(1)->text(), QStringLiteral("&Second"));

    std::vector<int> chosen;
    // The handler does not run inside trigger(); the call waits in the event queue until
    // processEvents() delivers it.
    popup.SetCommandHandler([&chosen](int id) { chosen.push_back(id); });
    popup.FindCommand(103)->trigger();
    EXPECT_TRUE(chosen.empty()) << "the command runs once the popup has closed";
    QCoreApplication::processEvents();
    EXPECT_EQ(chosen, std::vector<int>({103}));
}

TEST(ContextMenuPopupTest, RemovesAndMarksItemsByCommandOrPosition)
{
    EnsurePopupTestApp();
    QWidget owner;
    nmQVUI::CQVContextMenuPopup popup;
    ASSERT_TRUE(popup.LoadForWindow(&owner, kPopupTestMenu));

    // The second argument tells whether the number is a command id (true) or a position (false).
    // Position 9 lies past the four entries.
    EXPECT_FALSE(popup.RemoveItem(999, true));
    EXPECT_FALSE(popup.RemoveItem(9, false));
    EXPECT_EQ(ItemNames(popup).size(), 4) << "a missing item changes nothing";
    popup.SetItemMark(999, true, true, true);

    EXPECT_TRUE(popup.RemoveItem(103, true));
    // With 103 gone, position 2 is the separator, now the last entry.
    EXPECT_TRUE(popup.RemoveItem(2, false));
    EXPECT_EQ(ItemNames(popup), QStringList({"id101", "id102"}));

    // The arguments are item, checked, radio and by command. The first call marks 101 as a radio
    // item found by its id; the next one marks position 1, which is 102, with a plain check. Only
    // the radio item gets an exclusive action group.
    popup.SetItemMark(101, true, true, true);
    popup.SetItemMark(1, true, false, false);
    QAction* radio = popup.FindCommand(101);
    QAction* check = popup.FindCommand(102);
    EXPECT_TRUE(radio->isChecked());
    ASSERT_NE(radio->actionGroup(), nullptr);
    EXPECT_TRUE(radio->actionGroup()->isExclusive());
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(check->actionGroup(), nullptr);
    popup.SetItemMark(102, false, false, true);
    EXPECT_FALSE(check->isChecked());
}

TEST(ClipboardTextTest, CellsThatStartWithAQuoteKeepItInASpreadsheetPaste)
{
    // A quote that opens a cell after a tab or a CR LF gets three more quotes before it, so a cell
    // "b" starts with four. The very first cell of the text, a quote inside a cell and a quote
    // after a lone LF stay as they are.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"a\t\"b\"\tc", "a\t\"\"\"\"b\"\tc"},
        {"a\tb\r\n\"c\"\td", "a\tb\r\n\"\"\"\"c\"\td"},
        {"\"first\"\tx", "\"first\"\tx"},
        {"in\"side\tq\"q", "in\"side\tq\"q"},
        {"a\n\"b", "a\n\"b"},
        {"\t\"\r\n\"", "\t\"\"\"\"\r\n\"\"\"\""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(nmQVUI::QuoteCellStarts(QString::fromLatin1(c.text)),
                  QString::fromLatin1(c.expected));
    }
}

TEST(ClipboardTextTest, TheClipboardIsRewrittenOnlyWhenItHoldsText)
{
    EnsurePopupTestApp();
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The text goes onto the clipboard unchanged; the quotes are added only by the separate
    // QuoteClipboardCellStarts call.
    ASSERT_TRUE(nmQVUI::PutTextOnClipboard(QStringLiteral("h1\th2\r\n\"v\"\t\"w"), true));
    EXPECT_EQ(clipboard->text(), QStringLiteral("h1\th2\r\n\"v\"\t\"w"));
    nmQVUI::QuoteClipboardCellStarts();
    EXPECT_EQ(clipboard->text(), QStringLiteral("h1\th2\r\n\"\"\"\"v\"\t\"\"\"\"w"));

    // The bytes hold a tab and a quote, so they would change if the helper treated them as text.
    // The clipboard takes ownership of the QMimeData, so the test does not delete it.
    auto* other = new QMimeData;
    other->setData(QStringLiteral("application/x-qv-test"), QByteArray("\t\"x"));
    clipboard->setMimeData(other);
    nmQVUI::QuoteClipboardCellStarts();
    const QMimeData* now = clipboard->mimeData();
    ASSERT_NE(now, nullptr);
    EXPECT_FALSE(now->hasText());
    EXPECT_EQ(now->data(QStringLiteral("application/x-qv-test")), QByteArray("\t\"x"));
}

TEST(ClipboardTextTest, EditSelectionCoversTheRangeOrClearsIt)
{
    EnsurePopupTestApp();
    QLineEdit line(QStringLiteral("abcdef"));
    // The end is exclusive: 1 to 3 selects "bc". An end of -1 reaches to the end of the text, and
    // 99 is cut to its length.
    nmQVUI::SetEditSelection(&line, 1, 3, false);
    EXPECT_EQ(line.selectedText(), QStringLiteral("bc"));
    nmQVUI::SetEditSelection(&line, 2, -1, true);
    EXPECT_EQ(line.selectedText(), QStringLiteral("cdef"));
    nmQVUI::SetEditSelection(&line, 0, 99, false);
    EXPECT_EQ(line.selectedText(), QStringLiteral("abcdef"));
    // A start of -1 clears the selection, whatever the end is; the whole text is still selected
    // from the call before.
    nmQVUI::SetEditSelection(&line, -1, 0, false);
    EXPECT_FALSE(line.hasSelectedText());

    QPlainTextEdit text(QStringLiteral("one\ntwo"));
    // The line break counts as one position, so 4 is the start of "two".
    nmQVUI::SetEditSelection(&text, 4, -1, true);
    EXPECT_EQ(text.textCursor().selectedText(), QStringLiteral("two"));
    nmQVUI::SetEditSelection(&text, -1, -1, false);
    EXPECT_FALSE(text.textCursor().hasSelection());
}

}  // namespace
}  // namespace qvtest

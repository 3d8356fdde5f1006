/*
 * Exercises property sheets with real clicks and key presses, then compares the notifications sent
 * to the pages, the widget geometry and the stored settings with expected values. The logging
 * pages append name and code pairs to one log owned by the fixture, so the order of calls across
 * pages can be checked; a test clears that log before the step it wants to see alone. The fixture
 * creates the application before any widget exists and points the settings at a temporary file.
 * Pages are declared before the sheet that receives them, so a sheet does not outlive its pages.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

#include "app/AppProfile.h"
#include "panels/info/DialogLayoutMetrics.h"
#include "platform/settings/RegistryStore.h"
#include "ui/dialogs/CExtHelpPropertySheet.h"
#include "ui/dialogs/CExtPropertySheet.h"
#include "ui/dialogs/CQVPropertySheetTabControl.h"
#include "ui/dialogs/DialogUnits.h"
#include "ui/dialogs/WindowPlacement.h"

namespace {

// Widgets need a QApplication, and Qt allows one per process. The first fixture creates it, and
// later calls find it through instance() and return.
void EnsureSheetTestApp()
{
    if (QApplication::instance()) {
        return;
    }
    // QApplication keeps a reference to argc and uses the argv array for as long as it lives, so
    // all three must be static and not locals of this call.
    static int argc = 1;
    static char name[] = "qv-sheet-tests";
    static char* argv[] = {name, nullptr};
    // Created with new and not deleted, so the application is still there for each later test and
    // is not torn down among the other static objects at exit.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

using SheetLog = std::vector<std::pair<QString, int>>;

// A page that records what it hears and answers as told.
class CLoggingPage final : public ywx::CExtPropertyPage {
public:
    // The log is kept by reference and must outlive the page. The size is in dialog units, not
    // pixels; it is converted with the sheet's font when the sheet is laid out.
    CLoggingPage(SheetLog& log, const QString& name, QSize units, const QString& caption = {},
                 const QString& title = {})
        : CExtPropertyPage(units, caption, title), m_log(log), m_name(name)
    {
    }

    // Zero agrees in all three answers. A nonzero kill or cancel answer makes the page refuse,
    // while the apply answer distinguishes two refusals, of which only kPsnRetInvalidNoChangePage
    // keeps the sheet open.
    int killAnswer = 0;
    int applyAnswer = 0;
    int cancelAnswer = 0;
    bool chooseSecond = false;
    // Both edits stay null until OnInitControls runs, so a test may use them only after the page
    // has been selected once.
    QLineEdit* first = nullptr;
    QLineEdit* second = nullptr;

    // The notification is logged before it is answered, so a refused one shows up in the log too.
    // Codes without a configurable answer go on to the base class, which keeps its normal handling
    // of activation, focus and reset.
    int OnNotify(ywx::CPageNotify& notify) override
    {
        m_log.emplace_back(m_name, notify.code);
        switch (notify.code) {
            case ywx::kPsnKillActive:
                return killAnswer;
            case ywx::kPsnApply:
                return applyAnswer;
            case ywx::kPsnQueryCancel:
                return cancelAnswer;
            default:
                return CExtPropertyPage::OnNotify(notify);
        }
    }

protected:
    // Creation order sets Qt's tab order, which makes the upper edit the first tab stop. The page
    // is the parent of both edits and deletes them.
    void OnInitControls() override
    {
        first = new QLineEdit(this);
        second = new QLineEdit(this);
        second->move(0, 30);
    }
    // The second edit is offered on each call, but the return value decides whether the offer
    // counts. On false the sheet falls back to the first tab stop.
    bool GetInitialFocus(QWidget*& focus) override
    {
        focus = second;
        return chooseSecond;
    }

private:
    SheetLog& m_log;
    QString m_name;
};

// A sheet with buttons on both sides.
class CButtonRowSheet final : public ywx::CExtPropertySheet {
public:
    CButtonRowSheet() : CExtPropertySheet(QStringLiteral("Row")) {}

protected:
    void FillButtonInfo(std::vector<ButtonInfo>& buttons) const override
    {
        // The entries cover the special cases of the row: a label wider than the minimum, one far
        // narrower, an empty label that leaves OK with its standard text, a replaced text for
        // Cancel, and a last entry with id 0 that must take no room at the right edge.
        buttons = {{QStringLiteral("&Help"), 9, kAlignLeft},
                   {QStringLiteral("Reset to the values of the template"), 11, kAlignLeft},
                   {QStringLiteral("&A"), 10, kAlignRight},
                   {QString(), kIdOk, kAlignRight},
                   {QStringLiteral("Close"), kIdCancel, kAlignRight},
                   {QString(), 0, kAlignRight}};
    }
};

// A sheet with a window beside its tab area and one below it.
class CSideAndBottomSheet final : public ywx::CExtPropertySheet {
public:
    CSideAndBottomSheet() : CExtPropertySheet(QStringLiteral("Sides"))
    {
        // Only some of these numbers survive the layout: the side window keeps 80 by 60 at first,
        // while the bottom window keeps its height of 40 and has its width of 10 stretched to the
        // sheet.
        side.resize(80, 60);
        bottom.resize(10, 40);
    }
    QWidget side;
    QWidget bottom;

protected:
    // The override is const but has to hand out a pointer the sheet can move and resize, hence the
    // cast. The same goes for the bottom window.
    QWidget* GetSideWindow() const override { return const_cast<QWidget*>(&side); }
    // The percentage applies to growth after the first layout: 100 extra pixels of sheet width
    // give the side window 30 and leave 70 to the tab area.
    int GetSideWidthPercent() const override { return 30; }
    QWidget* GetBottomWindow() const override { return const_cast<QWidget*>(&bottom); }
    int GetBottomHeightPercent() const override { return 20; }
};

// Gives each test its own log and its own settings directory, so a placement stored by one test
// cannot be read by the next.
class PropertySheetTest : public ::testing::Test {
protected:
    PropertySheetTest()
    {
        EnsureSheetTestApp();
        qvplatform::SetSettingsFilePath(m_dir.filePath("settings.ini"));
    }

    // Keyboard focus exists only in the active window, so tests that check hasFocus have to wait
    // here. The ASSERT leaves only this helper when it fails; the calling test goes on.
    static void Activate(QWidget& window)
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Sends the click to the middle of the tab's rectangle, as a user would. The sheet must be
    // shown first so that the tab bar has been laid out.
    static void ClickTab(ywx::CExtPropertySheet& sheet, int index)
    {
        QTabBar* tabs = sheet.TabControl();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    }

    QTemporaryDir m_dir;
    SheetLog m_log;
};

}  // namespace

TEST_F(PropertySheetTest, TabsAreNamedAndPagesMadeOnFirstSelection)
{
    CLoggingPage titled(m_log, "a", QSize(100, 50), QStringLiteral("Caption"),
                        QStringLiteral("Title"));
    CLoggingPage bare(m_log, "b", QSize(100, 50));
    CLoggingPage captioned(m_log, "c", QSize(100, 50), QStringLiteral("Caption"));
    ywx::CExtPropertySheet sheet(QStringLiteral("Sheet"));
    sheet.AddPage(&titled);
    sheet.AddPage(&bare);
    sheet.AddPage(&captioned);
    Activate(sheet);

    QTabBar* tabs = sheet.TabControl();
    ASSERT_EQ(tabs->count(), 3);
    // The title wins over the caption, the caption is used when there is no title, and a page with
    // neither is called Page plus its position counted from 1, so index 1 gives Page2.
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Title"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Page2"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Caption"));
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Sheet"));

    // Showing the sheet makes only the page it starts on; the others wait for their first
    // selection.
    EXPECT_TRUE(titled.IsCreated());
    EXPECT_FALSE(bare.IsCreated());
    EXPECT_EQ(m_log, (SheetLog{{"a", ywx::kPsnSetActive}, {"a", ywx::kPsnQueryInitialFocus}}));
    EXPECT_EQ(titled.geometry(), sheet.GetPageRect());
    EXPECT_EQ(sheet.GetPageRect().top(),
              sheet.GetTabPlaceholder()->geometry().top() + sheet.StripHeight());

    // Clearing here leaves only what the click causes. The old page is asked to let go before the
    // new one is activated and asked for its focus.
    m_log.clear();
    ClickTab(sheet, 1);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_TRUE(bare.IsCreated());
    EXPECT_FALSE(captioned.IsCreated());
    EXPECT_TRUE(bare.isVisible());
    EXPECT_FALSE(titled.isVisible());
    EXPECT_EQ(m_log, (SheetLog{{"a", ywx::kPsnKillActive},
                               {"b", ywx::kPsnSetActive},
                               {"b", ywx::kPsnQueryInitialFocus}}));
    EXPECT_TRUE(bare.first->hasFocus());  // no choice of its own: the first tab stop
}

TEST_F(PropertySheetTest, DisabledPagesNeitherSizeTheSheetNorCanBeChosen)
{
    // Builds a sheet with a small and a big page and returns the page area's size.
    // EnsureInitialized lays the sheet out without showing it.
    const auto sizeWith = [this](bool bigDisabled) {
        CLoggingPage small(m_log, "s", QSize(150, 60));
        CLoggingPage big(m_log, "b", QSize(300, 200));
        ywx::CExtPropertySheet sheet(QStringLiteral("Size"));
        sheet.AddPage(&small);
        sheet.AddPage(&big, bigDisabled);
        sheet.EnsureInitialized();
        return sheet.GetPageRect().size();
    };
    // An empty sheet serves to convert dialog units with a sheet's font, so the expected sizes of
    // 150 by 60 and 300 by 200 units do not depend on the fonts installed.
    ywx::CExtPropertySheet probe(QStringLiteral("Probe"));
    const QSize smallPixels = ywx::MapDialogRect(probe, QRect(0, 0, 150, 60)).size();
    const QSize bigPixels = ywx::MapDialogRect(probe, QRect(0, 0, 300, 200)).size();
    EXPECT_EQ(sizeWith(true), smallPixels);
    EXPECT_EQ(sizeWith(false), bigPixels);

    CLoggingPage first(m_log, "1", QSize(100, 50));
    CLoggingPage second(m_log, "2", QSize(100, 50));
    CLoggingPage third(m_log, "3", QSize(100, 50));
    // The last argument is the index of the start page, so this sheet opens on its third page.
    ywx::CExtPropertySheet sheet(QStringLiteral("Disabled"), nullptr, 2);
    sheet.AddPage(&first);
    sheet.AddPage(&second, true);
    sheet.AddPage(&third);
    Activate(sheet);
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    // A disabled page is out of reach both by mouse and by SetActivePage, and since it is not
    // selected it is not created either.
    ClickTab(sheet, 1);
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    EXPECT_FALSE(sheet.SetActivePage(1));
    EXPECT_FALSE(second.IsCreated());

    // Disabling the shown page moves to the first other page that can be chosen.
    sheet.SetPageDisabled(2, true);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(sheet.TabControl()->currentIndex(), 0);
    EXPECT_FALSE(sheet.TabControl()->isTabEnabled(2));
    sheet.SetPageDisabled(1, false);
    ClickTab(sheet, 1);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);

    // A start page that cannot be chosen gives way to the first that can.
    CLoggingPage a(m_log, "a", QSize(100, 50));
    CLoggingPage b(m_log, "b", QSize(100, 50));
    ywx::CExtPropertySheet startsDisabled(QStringLiteral("Start"), nullptr, 0);
    startsDisabled.AddPage(&a, true);
    startsDisabled.AddPage(&b);
    startsDisabled.show();
    EXPECT_EQ(startsDisabled.GetActiveIndex(), 1);
    EXPECT_FALSE(a.IsCreated());
}

TEST_F(PropertySheetTest, TheButtonRowIsLaidOutUnderTheSeparator)
{
    CLoggingPage page(m_log, "p", QSize(200, 80));
    CButtonRowSheet sheet;
    sheet.AddPage(&page);
    Activate(sheet);

    // Metric 1 is the narrowest button width, 9 the gap between neighbouring buttons and 10 the
    // distance from the separator down to the row.
    const int narrowest = ywx::GetDialogLayoutMetrics().GetPixels(1, &sheet);
    const int gap = ywx::GetDialogLayoutMetrics().GetPixels(9, &sheet);
    const int rowGap = ywx::GetDialogLayoutMetrics().GetPixels(10, &sheet);
    const QRect separator = sheet.Separator()->geometry();
    const int height = sheet.Button(ywx::CExtPropertySheet::kIdCancel)->height();
    // The expected width is the text's advance plus 15 pixels, but at least the narrowest width.
    // The mnemonic ampersand is not measured, which is why the table below lists Help and not
    // &Help.
    const auto widthFor = [&](const QString& text) {
        const QFontMetrics metrics(sheet.Button(ywx::CExtPropertySheet::kIdOk)->font());
        return std::max(narrowest, metrics.horizontalAdvance(text) + 15);
    };
    const struct {
        int id;
        const char* measured;
    } buttons[] = {{9, "Help"},
                   {11, "Reset to the values of the template"},
                   {10, "A"},
                   {ywx::CExtPropertySheet::kIdOk, "OK"},
                   {ywx::CExtPropertySheet::kIdCancel, "Close"}};
    for (const auto& b : buttons) {
        QPushButton* button = sheet.Button(b.id);
        ASSERT_NE(button, nullptr) << b.id;
        EXPECT_TRUE(button->isVisible()) << b.id;
        EXPECT_EQ(button->width(), widthFor(QString::fromLatin1(b.measured))) << b.id;
        EXPECT_EQ(button->height(), height) << b.id;
        EXPECT_EQ(button->y(), separator.y() + separator.height() + rowGap) << b.id;
    }
    // These two make sure both branches of the width rule were met: the long label exceeds the
    // minimum, and the single letter is raised to it.
    EXPECT_GT(sheet.Button(11)->width(), narrowest);
    EXPECT_EQ(sheet.Button(10)->width(), narrowest);
    EXPECT_EQ(sheet.Button(ywx::CExtPropertySheet::kIdCancel)->text(), QStringLiteral("Close"));

    // Left group from the separator's left edge, right group ending at its right edge, each in
    // list order.
    EXPECT_EQ(sheet.Button(9)->x(), separator.x());
    EXPECT_EQ(sheet.Button(11)->x(), sheet.Button(9)->x() + sheet.Button(9)->width() + gap);
    QPushButton* cancel = sheet.Button(ywx::CExtPropertySheet::kIdCancel);
    QPushButton* ok = sheet.Button(ywx::CExtPropertySheet::kIdOk);
    EXPECT_EQ(cancel->x() + cancel->width(), separator.x() + separator.width());
    EXPECT_EQ(ok->x() + ok->width() + gap, cancel->x());
    EXPECT_EQ(sheet.Button(10)->x() + sheet.Button(10)->width() + gap, ok->x());
    EXPECT_EQ(separator.width(), sheet.GetTabPlaceholder()->width());
}

TEST_F(PropertySheetTest, PagesCanRefuseToLeaveToApplyAndToCancel)
{
    CLoggingPage first(m_log, "1", QSize(100, 50));
    CLoggingPage second(m_log, "2", QSize(100, 50));
    CLoggingPage third(m_log, "3", QSize(100, 50));
    ywx::CExtPropertySheet sheet(QStringLiteral("Notify"));
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    sheet.AddPage(&third);
    Activate(sheet);
    // Selecting the second page makes it, so pages 1 and 2 exist and page 3 does not. No later log
    // may therefore contain an entry for page 3.
    ClickTab(sheet, 1);

    // A page that will not let go keeps its tab and refuses OK.
    second.killAnswer = 1;
    m_log.clear();
    ClickTab(sheet, 0);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_EQ(sheet.TabControl()->currentIndex(), 1);
    QTest::mouseClick(sheet.Button(ywx::CExtPropertySheet::kIdOk), Qt::LeftButton);
    EXPECT_TRUE(sheet.isVisible());
    // One kill request comes from the click on the tab and one from OK. As the page refuses, OK
    // stops before any apply is sent.
    EXPECT_EQ(m_log, (SheetLog{{"2", ywx::kPsnKillActive}, {"2", ywx::kPsnKillActive}}));

    // Apply goes to every page made so far, in order; 2 keeps the sheet open.
    second.killAnswer = 0;
    first.applyAnswer = ywx::kPsnRetInvalidNoChangePage;
    m_log.clear();
    QTest::mouseClick(sheet.Button(ywx::CExtPropertySheet::kIdOk), Qt::LeftButton);
    EXPECT_TRUE(sheet.isVisible());
    // The first page's answer ends the round at once, so the second page gets no apply.
    EXPECT_EQ(m_log, (SheetLog{{"2", ywx::kPsnKillActive}, {"1", ywx::kPsnApply}}));

    first.applyAnswer = ywx::kPsnRetInvalid;  // 1 does not stop OK
    m_log.clear();
    QTest::mouseClick(sheet.Button(ywx::CExtPropertySheet::kIdOk), Qt::LeftButton);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(m_log,
              (SheetLog{{"2", ywx::kPsnKillActive}, {"1", ywx::kPsnApply}, {"2", ywx::kPsnApply}}));

    // Cancel: a page that objects keeps the sheet open; else every made page is reset.
    Activate(sheet);
    second.cancelAnswer = 1;
    m_log.clear();
    // Escape takes the same way as the Cancel button. Only the active page is asked whether it
    // agrees, and no kill request is sent on this way out.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(m_log, (SheetLog{{"2", ywx::kPsnQueryCancel}}));
    second.cancelAnswer = 0;
    m_log.clear();
    QTest::mouseClick(sheet.Button(ywx::CExtPropertySheet::kIdCancel), Qt::LeftButton);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
    EXPECT_EQ(
        m_log,
        (SheetLog{{"2", ywx::kPsnQueryCancel}, {"1", ywx::kPsnReset}, {"2", ywx::kPsnReset}}));
}

TEST_F(PropertySheetTest, ArrowKeysMoveAlongTheTabsAndKeepTheFocusThere)
{
    CLoggingPage first(m_log, "1", QSize(100, 50));
    CLoggingPage second(m_log, "2", QSize(100, 50));
    CLoggingPage third(m_log, "3", QSize(100, 50));
    first.chooseSecond = true;
    second.chooseSecond = true;
    ywx::CExtPropertySheet sheet(QStringLiteral("Keys"));
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    sheet.AddPage(&third);
    Activate(sheet);
    // The first page's choice outlasts the focus the window takes as it shows.
    QCoreApplication::processEvents();
    EXPECT_TRUE(first.second->hasFocus());
    ywx::CQVPropertySheetTabControl* tabs = sheet.TabControl();
    tabs->setFocus();
    ASSERT_TRUE(tabs->hasFocus());
    EXPECT_TRUE(tabs->HasFocus());

    // Starting from tab 0, Left stays at 0 and Right stops at 2, so the keys do not wrap around,
    // and Home does nothing. The first two pages ask for the focus themselves, yet a key press
    // leaves it on the tabs.
    const struct {
        Qt::Key key;
        int index;
    } steps[] = {{Qt::Key_Left, 0},  {Qt::Key_Right, 1}, {Qt::Key_Right, 2},
                 {Qt::Key_Right, 2}, {Qt::Key_Left, 1},  {Qt::Key_Home, 1}};
    for (const auto& step : steps) {
        QTest::keyClick(tabs, step.key);
        EXPECT_EQ(sheet.GetActiveIndex(), step.index) << step.key;
        EXPECT_TRUE(tabs->hasFocus()) << step.key;
    }

    // Selected by other means, the page's own choice takes the focus.
    ClickTab(sheet, 0);
    ClickTab(sheet, 1);
    EXPECT_TRUE(second.second->hasFocus());
    EXPECT_FALSE(tabs->HasFocus());
}

TEST_F(PropertySheetTest, PlacementIsKeptOnlyForAResizableSheet)
{
    const QString section = QString::fromLatin1(ywx::kResizableSheets);
    CLoggingPage page(m_log, "p", QSize(120, 60));
    {
        ywx::CExtPropertySheet sheet(QStringLiteral("Kept"), nullptr, 0, true,
                                     QStringLiteral("Kept"));
        sheet.AddPage(&page);
        sheet.show();
        EXPECT_LT(sheet.minimumWidth(), sheet.maximumWidth());
        // The size differs from the natural one by 40 and 30 pixels, so the relayout and the
        // stored rectangle cannot match by accident.
        const QRect place(70, 60, sheet.width() + 40, sheet.height() + 30);
        sheet.setGeometry(place);
        // The pages and the buttons follow the sheet's size.
        EXPECT_EQ(page.geometry(), sheet.GetPageRect());
        QPushButton* cancel = sheet.Button(ywx::CExtPropertySheet::kIdCancel);
        EXPECT_EQ(cancel->x() + cancel->width(),
                  sheet.Separator()->x() + sheet.Separator()->width());
        // Closing the sheet writes its placement under the name given to the constructor, in the
        // section for resizable sheets.
        sheet.reject();
        ywx::CWindowPlacement kept;
        ASSERT_TRUE(ywx::CWindowPlacement::Parse(
            ywx::AppProfile::GetString(section, QStringLiteral("Kept")), kept));
        EXPECT_EQ(kept.normal, place);
    }
    {
        CLoggingPage again(m_log, "p", QSize(120, 60));
        ywx::CExtPropertySheet sheet(QStringLiteral("Kept"), nullptr, 0, true,
                                     QStringLiteral("Kept"));
        sheet.AddPage(&again);
        sheet.show();
        EXPECT_EQ(sheet.geometry().topLeft(), QPoint(70, 60));
        EXPECT_EQ(again.geometry(), sheet.GetPageRect());
        sheet.reject();
    }

    // Not resizable: a fixed border, and the place is neither read nor written.
    ywx::AppProfile::WriteString(section, QStringLiteral("Fixed"),
                                 QStringLiteral("5,5,600,500,1,0"));
    CLoggingPage fixedPage(m_log, "f", QSize(120, 60));
    ywx::CExtHelpPropertySheet fixed(QStringLiteral("Fixed"), nullptr, 0, false,
                                     QStringLiteral("Fixed"), 12);
    fixed.AddPage(&fixedPage);
    fixed.show();
    EXPECT_EQ(fixed.minimumSize(), fixed.maximumSize());
    // The stored text would give 600 - 5 by 500 - 5, that is 595 by 495, if it were read as left,
    // top, right and bottom. Any other size shows that it was ignored.
    EXPECT_NE(fixed.size(), QSize(595, 495));
    // The sheet is moved before closing so that a placement written by mistake would differ from
    // the stored text.
    fixed.move(20, 30);
    fixed.reject();
    EXPECT_EQ(ywx::AppProfile::GetString(section, QStringLiteral("Fixed")),
              QStringLiteral("5,5,600,500,1,0"));
}

TEST_F(PropertySheetTest, AModelessSheetHasNoButtonRow)
{
    CLoggingPage page(m_log, "p", QSize(120, 60));
    ywx::CExtPropertySheet sheet(QStringLiteral("Modeless"));
    sheet.AddPage(&page);
    ASSERT_TRUE(sheet.Create(nullptr, true));
    EXPECT_FALSE(sheet.isModal());
    EXPECT_FALSE(sheet.Separator()->isVisible());
    EXPECT_FALSE(sheet.Button(ywx::CExtPropertySheet::kIdOk)->isVisible());
    EXPECT_FALSE(sheet.Button(ywx::CExtPropertySheet::kIdCancel)->isVisible());
    const QRect area = sheet.GetTabPlaceholder()->geometry();
    // Without the button row the sheet ends one bottom margin, metric 7, below the tab area; no
    // room is kept for the hidden buttons.
    EXPECT_EQ(sheet.height(),
              area.y() + area.height() + ywx::GetDialogLayoutMetrics().GetPixels(7, &sheet));
    EXPECT_TRUE(page.isVisible());
    EXPECT_FALSE(sheet.Create(nullptr, true));  // made once
}

TEST_F(PropertySheetTest, LayoutMetricsConvertOnceAndRefuseIndexesOutsideTheTable)
{
    // Expected dialog units and direction for each metric index. The loop below reads one row per
    // index up to kCount, so a new metric needs a new row here.
    const struct {
        int units;
        bool vertical;
    } table[] = {{14, true}, {50, false}, {10, true}, {10, true}, {10, true}, {14, true},
                 {8, true},  {7, true},   {7, false}, {4, false}, {4, true},  {11, true},
                 {7, true},  {9, false},  {2, false}, {2, true}};
    QWidget narrow;
    QFont small = narrow.font();
    small.setPixelSize(10);
    narrow.setFont(small);
    QWidget wide;
    QFont large = wide.font();
    large.setPixelSize(24);
    wide.setFont(large);
    const ywx::CDialogUnitBase narrowBase = ywx::GetDialogUnitBase(narrow);

    // A separate object is needed because the shared one may already have been fixed by a sheet of
    // an earlier test.
    ywx::DialogLayoutMetrics metrics;
    for (int i = 0; i < ywx::DialogLayoutMetrics::kCount; ++i) {
        EXPECT_EQ(metrics.GetDialogUnits(i), table[i].units) << i;
        // Only the measured direction is filled in. Metric 1 is 50 units across, so it maps a
        // rectangle 50 wide and 0 high and compares the width.
        const QRect units =
            table[i].vertical ? QRect(0, 0, 0, table[i].units) : QRect(0, 0, table[i].units, 0);
        const QRect pixels = ywx::MapDialogRect(narrowBase, units);
        EXPECT_EQ(metrics.GetPixels(i, &narrow),
                  table[i].vertical ? pixels.height() : pixels.width())
            << i;
    }
    // The first dialog to ask fixes the pixels for every later one.
    EXPECT_NE(ywx::GetDialogUnitBase(wide).across, narrowBase.across);
    EXPECT_EQ(metrics.GetPixels(1, &wide), metrics.GetPixels(1, &narrow));

    EXPECT_EQ(metrics.GetPixels(16, &narrow), -1);
    EXPECT_EQ(metrics.GetPixels(-1, &narrow), -1);
    EXPECT_EQ(metrics.GetDialogUnits(-1), -1);
    EXPECT_EQ(metrics.GetDialogUnits(16), -1);
    // A fresh object has no pixels yet, and without a widget there is no font to convert with, so
    // even a valid index gives -1.
    EXPECT_EQ(ywx::DialogLayoutMetrics().GetPixels(1, nullptr), -1);
}

TEST_F(PropertySheetTest, SideAndBottomWindowsWidenAndDeepenTheSheet)
{
    CLoggingPage page(m_log, "p", QSize(150, 80));
    // The same page size without extra windows gives the baseline that the widths and heights
    // below are measured against.
    ywx::CExtPropertySheet plain(QStringLiteral("Plain"));
    plain.AddPage(&page);
    plain.EnsureInitialized();

    CLoggingPage other(m_log, "o", QSize(150, 80));
    CSideAndBottomSheet sheet;
    sheet.AddPage(&other);
    sheet.show();
    ywx::DialogLayoutMetrics& metrics = ywx::GetDialogLayoutMetrics();
    const int sideGap = metrics.GetPixels(14, &sheet);
    const int margin = metrics.GetPixels(8, &sheet);
    const QRect area = sheet.GetTabPlaceholder()->geometry();
    EXPECT_EQ(sheet.width(), plain.width() + 80 + sideGap);
    EXPECT_EQ(sheet.height(), plain.height() + 40 + metrics.GetPixels(7, &sheet));
    EXPECT_EQ(sheet.side.geometry(), QRect(area.x() + area.width() + sideGap, area.y(), 80, 60));
    EXPECT_EQ(sheet.bottom.geometry().topLeft(), QPoint(margin, area.y() + area.height()));
    EXPECT_EQ(sheet.bottom.width(), plain.width() + 80 + sideGap - 2 * margin);
    // The button row sits below the bottom window.
    EXPECT_GE(sheet.Separator()->y(), sheet.bottom.geometry().bottom());

    // Resized, the side window takes its share of the width and the bottom one of the height.
    const QSize before = sheet.size();
    const QRect sideBefore = sheet.side.geometry();
    // Of 100 extra pixels in width the side window gets 30 and moves right by the 70 the tab area
    // gains. Of 50 extra in height the bottom window gets 20 percent, which is 10.
    sheet.resize(before.width() + 100, before.height() + 50);
    EXPECT_EQ(sheet.side.width(), sideBefore.width() + 30);
    EXPECT_EQ(sheet.side.x(), sideBefore.x() + 70);
    EXPECT_EQ(sheet.GetTabPlaceholder()->width(), area.width() + 70);
    EXPECT_EQ(sheet.bottom.height(), 40 + 10);
    sheet.reject();
    // A Qt parent deletes its remaining children, but these two are members of the sheet object.
    // Taking them out leaves their lifetime to that object alone.
    sheet.side.setParent(nullptr);
    sheet.bottom.setParent(nullptr);
}

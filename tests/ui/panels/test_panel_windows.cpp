/*
 * Checks the small widgets and helpers around the panels: keyboard use of the tool bar, background
 * colours taken from the palette, links and their click notices, the program's path and the theme
 * lookup. The tool bar tests share SToolBarRig, which puts a signal spy on each button's action.
 * The other tests build their own widgets and use real mouse or key events where input matters.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include "PaletteHostFakes.h"
#include "ui/UiStyles.h"
#include "ui/panels/CLinkStatic.h"
#include "ui/panels/CPanelLink.h"
#include "ui/panels/CQVPanelBaseWnd.h"
#include "ui/panels/CQVPanelToolBar.h"
#include "ui/panels/ProgramExecutable.h"

using namespace qvtest;

namespace {

// A panel tool bar with count buttons, shown in a window of its own.
struct SToolBarRig {
    explicit SToolBarRig(int count)
    {
        EnsureHostTestApp();
        for (int i = 0; i < count; ++i) {
            // Held by pointer because a QSignalSpy can't be copied or moved when the vector grows.
            spies.emplace_back(std::make_unique<QSignalSpy>(
                bar.addAction(QStringLiteral("B%1").arg(i)), &QAction::triggered));
        }
        bar.show();
    }
    int Triggered() const
    {
        // Adds up the spies, so a test can show that one button ran and no other did.
        int sum = 0;
        for (const auto& spy : spies) {
            sum += static_cast<int>(spy->count());
        }
        return sum;
    }
    ywx::CQVPanelToolBar bar;
    // Declared after bar, so the spies go before the actions they watch.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
};

}  // namespace

TEST(PanelToolBarTest, KeyboardButtonWrapsRound)
{
    struct SCase {
        int start;  // -1: never focused
        int delta;
        int expected;
    };
    // With four buttons the results match (start + delta + 4) % 4. From 3 a step on gives 8 % 4 =
    // 0. The unfocused state counts as position -1, so a step back from it gives 2, not the last
    // button, 3.
    const SCase cases[] = {{-1, 1, 0}, {-1, -1, 2}, {3, 1, 0}, {0, -1, 3}, {1, 2, 3}};
    for (const SCase& c : cases) {
        SToolBarRig rig(4);
        if (c.start >= 0) {
            // A fresh bar stands at -1, so moving by start + 1 lands on start: for 3 it moves 4.
            rig.bar.MoveKeyboardButton(c.start + 1);  // from -1 to start
        }
        EXPECT_EQ(rig.bar.MoveKeyboardButton(c.delta), c.expected) << c.start << " " << c.delta;
    }
    SToolBarRig empty(0);
    // Without buttons there is no position to wrap to, and the answer stays -1.
    EXPECT_EQ(empty.bar.MoveKeyboardButton(1), -1);
}

TEST(PanelToolBarTest, KeysWalkAndRunTheButtons)
{
    SToolBarRig rig(3);
    // Never focused: Space sends nothing.
    QTest::keyClick(&rig.bar, Qt::Key_Space);
    EXPECT_EQ(rig.Triggered(), 0);
    EXPECT_EQ(rig.bar.GetKeyboardButton(), -1);

    rig.bar.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&rig.bar));
    rig.bar.setFocus();
    // Getting the focus moves the keyboard position from none to the first button.
    EXPECT_EQ(rig.bar.GetKeyboardButton(), 0);
    // Left from 0 wraps to 2. The two Right keys then go to 0 and 1, so Space runs button 1.
    QTest::keyClick(&rig.bar, Qt::Key_Left);
    EXPECT_EQ(rig.bar.GetKeyboardButton(), 2);
    QTest::keyClick(&rig.bar, Qt::Key_Right);
    QTest::keyClick(&rig.bar, Qt::Key_Right);
    QTest::keyClick(&rig.bar, Qt::Key_Space);
    EXPECT_EQ(rig.spies[1]->count(), 1);
    EXPECT_EQ(rig.Triggered(), 1);

    // An index out of range is refused and removes nothing.
    EXPECT_FALSE(rig.bar.RemoveButton(-1));
    EXPECT_EQ(rig.bar.ButtonCount(), 3);
    EXPECT_TRUE(rig.bar.RemoveButton(0));
    EXPECT_EQ(rig.bar.ButtonCount(), 2);
    EXPECT_EQ(rig.bar.GetBackgroundColor(), 0xFAFAFAu);
    EXPECT_EQ(rig.bar.GetBorderColor(), 0xD9D9D9u);
}

TEST(PanelWindowTest, BackgroundFollowsThePalette)
{
    EnsureHostTestApp();
    // The constructor's flag picks the palette role: true takes the background from Button, false
    // from Base.
    ywx::CQVPanelBaseWnd face(true);
    QPalette colours = face.palette();
    colours.setColor(QPalette::Button, QColor(1, 2, 3));
    colours.setColor(QPalette::Base, QColor(4, 5, 6));
    face.setPalette(colours);
    // The number holds blue in the high byte and red in the low one, so QColor(1, 2, 3) reads
    // 0x030201.
    EXPECT_EQ(face.GetBackgroundColor(), 0x030201u);

    ywx::CQVPanelBaseWnd window(false);
    window.setPalette(colours);
    EXPECT_EQ(window.GetBackgroundColor(), 0x060504u);
    EXPECT_EQ(window.SetBackgroundColor(0xFFFFFF), 0xFFFFFFu);
    // SetBackgroundColor returns the colour now in force. The default value drops the fixed white
    // and goes back to the palette's Base.
    EXPECT_EQ(window.SetBackgroundColor(ywx::CQVPanelBaseWnd::kDefaultBackground), 0x060504u);

    face.resize(20, 20);
    QImage shot = face.grab().toImage();
    EXPECT_EQ(shot.pixelColor(10, 10), QColor(1, 2, 3));
}

TEST(PanelWindowTest, LinksCentreOnTheirText)
{
    EnsureHostTestApp();
    ywx::CPanelLink link(QStringLiteral("&Open a chart"));
    link.InitLook();
    const QRect extent = link.GetTextExtent();
    // Measured without the mnemonic mark.
    EXPECT_EQ(extent, link.fontMetrics().boundingRect(QRect(), Qt::TextSingleLine,
                                                      QStringLiteral("Open a chart")));
    // The link shrinks to its text and is centred. For a text of 80 by 16 the corner would be 10 +
    // 160 = 170 and 20 + 42 = 62.
    link.CenterInRect(QRect(10, 20, 400, 100));
    EXPECT_EQ(link.geometry(),
              QRect(10 + (400 - extent.width()) / 2, 20 + (100 - extent.height()) / 2,
                    extent.width(), extent.height()));
    QSignalSpy clicks(&link, &QPushButton::clicked);
    link.show();
    QTest::mouseClick(&link, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_TRUE(link.IsVisited());

    // A link label posts its click to its notify window.
    class CNotifyRecorder final : public QWidget {
    public:
        int clicks = 0;
        bool event(QEvent* e) override
        {
            // Counts the notice and reports it as handled; other events take QWidget's usual path.
            if (e->type() == ywx::CLinkNotifyEvent::EventType()) {
                ++clicks;
                return true;
            }
            return QWidget::event(e);
        }
    } receiver;
    // Declared after receiver, so the label is destroyed before the window it notifies.
    ywx::CLinkStatic label;
    label.setText(QStringLiteral("More"));
    label.SetNotifyWindow(&receiver);
    label.show();
    QTest::mouseClick(&label, Qt::LeftButton);
    // The notice is posted, not sent, so it arrives when the event loop runs.
    QApplication::processEvents();
    EXPECT_EQ(receiver.clicks, 1);
}

TEST(PanelWindowTest, ProgramExecutableIsTheRunningProgram)
{
    EnsureHostTestApp();
    QString path = QStringLiteral("unchanged");
    ASSERT_TRUE(ywx::FindProgramExecutable(path));
    // Canonical paths are compared because two spellings or a symbolic link may name the same
    // file.
    EXPECT_EQ(QFileInfo(path).canonicalFilePath(),
              QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
}

TEST(PanelWindowTest, UnknownThemeNumbersShowSchemeZeroWithoutAName)
{
    EnsureHostTestApp();
    EXPECT_EQ(ywx::UiStyleName(5), QStringLiteral("Office 2007 Black"));
    EXPECT_TRUE(ywx::UiStyleName(7).isEmpty());
    EXPECT_TRUE(ywx::UiStyleName(-1).isEmpty());
    // A number without a name still gives a usable palette, the same as number 0.
    EXPECT_EQ(ywx::PaletteForUiStyle(7), ywx::PaletteForUiStyle(0));
}

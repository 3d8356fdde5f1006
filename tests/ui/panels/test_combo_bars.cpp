#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "PaletteHostFakes.h"
#include "panels/info/CRepComboDlg.h"
#include "panels/info/CXBitmapButton.h"
#include "ui/dialogs/DialogUnits.h"
#include "ui/panels/CDirComboDlg.h"
#include "ui/panels/CDisplayModeBtn.h"
#include "ui/panels/CXBasePicker.h"

namespace qvtest {
namespace {

using nmQVUI::CComboBarDlg;
using nmQVUI::CXBasePicker;

class CBarOwner final : public nmQVUI::IComboBarOwner {
public:
    QWidget* GetMenuFocusWindow() override { return m_focus; }
    int ShowDisplayModeMenu() override
    {
        m_log.push_back("menu");
        m_focusAtMenu = QApplication::focusWidget() == m_focus && m_focus != nullptr;
        return 12710;
    }
    void OnComboSelected(int index) override { m_log.push_back("select " + std::to_string(index)); }

    QWidget* m_focus = nullptr;
    bool m_focusAtMenu = false;
    std::vector<std::string> m_log;
};

class ComboBarTest : public ::testing::TestWithParam<bool> {
protected:
    ComboBarTest()
    {
        EnsureHostTestApp();
        m_panel = std::make_unique<QWidget>();
        m_list = new QWidget(m_panel.get());
        m_list->setFocusPolicy(Qt::StrongFocus);
        m_owner.m_focus = m_list;
        m_bar = GetParam()
                    ? static_cast<CComboBarDlg*>(nmQVUI::CreateDirComboBar(&m_owner, m_panel.get()))
                    : nmQVUI::CreateReportComboBar(&m_owner, m_panel.get());
        m_panel->resize(300, 100);
        m_panel->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));
    }

    CBarOwner m_owner;
    std::unique_ptr<QWidget> m_panel;
    QWidget* m_list = nullptr;
    CComboBarDlg* m_bar = nullptr;
};

TEST_P(ComboBarTest, TheBarStartsDisabledAndItsButtonOpensThePanelsMenuAfterFocusingItsList)
{
    EXPECT_TRUE(m_bar->IsInitialized());
    EXPECT_FALSE(m_bar->GetCombo()->isEnabled());
    EXPECT_FALSE(m_bar->GetButton()->isEnabled());
    EXPECT_EQ(m_bar->GetCombo()->objectName(),
              GetParam() ? QStringLiteral("12801") : QStringLiteral("12806"));
    EXPECT_EQ(m_bar->GetButton()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(m_bar->GetButton()->toolTip(), QStringLiteral("Display Mode"));
    EXPECT_TRUE(m_bar->GetCombo()->toolTip().isEmpty());
    EXPECT_TRUE(CComboBarDlg::GetTipText(12801).isEmpty());
    EXPECT_EQ(m_bar->grab().toImage().pixelColor(m_bar->width() / 2 - 1, m_bar->height() - 1),
              QColor(Qt::white));

    m_bar->GetButton()->setEnabled(true);
    m_bar->GetCombo()->setEnabled(true);
    m_bar->GetCombo()->addItems({"One", "Two"});
    m_owner.m_log.clear();
    QTest::mouseClick(m_bar->GetButton(), Qt::LeftButton);
    EXPECT_EQ(m_owner.m_log, std::vector<std::string>{"menu"});
    EXPECT_TRUE(m_owner.m_focusAtMenu);
    m_bar->GetCombo()->setCurrentIndex(1);
    EXPECT_EQ(m_owner.m_log.back(), "select 1");
}

TEST_P(ComboBarTest, WideningThePanelStretchesTheListAndKeepsTheButtonAtTheRight)
{
    m_bar->resize(200, m_bar->height());
    QApplication::processEvents();
    const QSize button = m_bar->GetButton()->size();
    const int combo = m_bar->GetCombo()->width();
    m_bar->resize(320, m_bar->height());
    QApplication::processEvents();
    EXPECT_EQ(m_bar->GetButton()->size(), button);
    EXPECT_EQ(button, ywx::MapDialogRect(*m_bar, QRect(0, 0, 31, 14)).size());
    EXPECT_EQ(m_bar->GetCombo()->width(), combo + 120);
    EXPECT_EQ(m_bar->GetButton()->geometry().right(), m_bar->width() - 1);
}

TEST_P(ComboBarTest, TheMenuOpensBelowTheButtonTowardsTheMiddleOfTheScreen)
{
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    m_bar->resize(200, m_bar->height());
    m_panel->move(0, 0);
    QApplication::processEvents();
    const QRect button = m_bar->GetButton()->geometry();
    EXPECT_EQ(m_bar->GetMenuPoint(), m_bar->mapToGlobal(button.bottomLeft() + QPoint(0, 1)));
    m_panel->move(screenWidth - 220, 0);
    QApplication::processEvents();
    EXPECT_EQ(m_bar->GetMenuPoint(), m_bar->mapToGlobal(button.bottomRight() + QPoint(1, 1)));
    if (!GetParam()) {
        EXPECT_EQ(static_cast<nmQVUI::CRepComboDlg*>(m_bar)->GetDisplayModeMenuPoint(),
                  m_bar->GetMenuPoint());
    }
}

INSTANTIATE_TEST_SUITE_P(Bars, ComboBarTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Directory" : "Reports";
                         });

// ---- Pickers ----

class CPickerHost final : public QWidget, public nmQVUI::ISubjectMenuPicker {
public:
    int ShowSubjectMenu() override
    {
        ++menus;
        return 0;
    }
    int menus = 0;
};

struct SNotice {
    int message;
    int value;
    int id;
    bool operator==(const SNotice&) const = default;
};

TEST(ComboBarPickers, APickerPassesItsPopupsAnswersToItsParent)
{
    EnsureHostTestApp();
    CPickerHost host;
    auto* picker = new CXBasePicker(77, &host);
    std::vector<SNotice> notices;
    picker->SetNotify([&](int message, int value, int id) {
        notices.push_back({message, value, id});
    });
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Down);
    EXPECT_TRUE(picker->IsPressed());
    picker->OnPopupAnswer(CXBasePicker::kMsgAccepted, 7);
    EXPECT_FALSE(picker->IsPressed());
    EXPECT_EQ(notices, (std::vector<SNotice>{{0x949, 7, 77}, {0x94A, 7, 77}, {0x94C, 7, 77}}));
    notices.clear();
    QTest::mouseClick(picker, Qt::LeftButton);
    EXPECT_TRUE(picker->IsPressed());
    picker->OnPopupAnswer(CXBasePicker::kMsgChanged, 3);
    EXPECT_TRUE(picker->IsPressed());
    picker->OnPopupAnswer(CXBasePicker::kMsgCancelled, 3);
    EXPECT_EQ(notices, (std::vector<SNotice>{{0x94C, 3, 77}, {0x949, 3, 77}, {0x94B, 3, 77}}));

    picker->setEnabled(false);
    QTest::keyClick(picker, Qt::Key_Down);
    EXPECT_FALSE(picker->IsPressed());
    EXPECT_EQ(picker->DropButtonRect().width(),
              picker->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, picker));
}

TEST(ComboBarPickers, TheDisplayModePickerShowsItsParentsMenuAndAcceptsWithZero)
{
    EnsureHostTestApp();
    CPickerHost host;
    auto* picker = new nmQVUI::CDsplModePicker(12, &host);
    picker->resize(60, 22);
    std::vector<SNotice> notices;
    picker->SetNotify([&](int message, int value, int id) {
        notices.push_back({message, value, id});
    });
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QTest::mouseClick(picker, Qt::LeftButton);
    EXPECT_EQ(host.menus, 1);
    EXPECT_FALSE(picker->IsPressed());
    EXPECT_EQ(notices, (std::vector<SNotice>{{0x949, 0, 12}, {0x94A, 0, 12}, {0x94C, 0, 12}}));
}

TEST(ComboBarPickers, TheBitmapButtonDrawsItsPictureInTheMiddle)
{
    EnsureHostTestApp();
    nmQVUI::CXBitmapButton button;
    button.resize(40, 30);
    ASSERT_FALSE(button.GetPicture().isNull());
    const QImage shown = button.grab().toImage();
    const QImage picture = button.GetPicture().toImage();
    const QPoint origin((40 - picture.width()) / 2, (30 - picture.height()) / 2);
    // The frame of the picture, drawn in its ink.
    EXPECT_EQ(shown.pixelColor(origin + QPoint(2, 6)), picture.pixelColor(2, 6));
}

}  // namespace
}  // namespace qvtest

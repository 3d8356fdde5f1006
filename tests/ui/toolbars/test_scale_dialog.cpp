/*
 * Drives the zoom dialog with simulated clicks and keys and checks which control ends up checked,
 * what the edit field shows and which zoom the dialog reports. The dialog reads its scales from a
 * provider whose fields a test sets before opening it, and the fixture collects refusal messages
 * in a list while it lives. The provider speaks in factors such as 0.81, the field and the result
 * in percentages such as 81, and the results -1 and -2 stand for Fit to Window and Fit to Width.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <vector>

#include "ui/dialogs/CScaleDialog.h"
#include "ui/toolbars/HolderMessages.h"
#include "view/ViewInterfaces.h"

namespace qvtest {
namespace {

using ywx::CScaleDialog;

// The getters return plain public fields, so a test stages a case by overwriting one. The defaults
// give limits of 10 % and 400 %, fits of 62 % and 81 %, and a current zoom of 100 % that matches
// neither fit.
class CZoomProvider final : public ywx::IScaleProvider {
public:
    double GetFitScale() override { return fit; }
    double GetFitWidthScale() override { return fitWidth; }
    double GetMinScale() override { return minimum; }
    double GetMaxScale() override { return maximum; }
    double GetScale() override { return current; }

    double fit = 0.62;
    double fitWidth = 0.81;
    double minimum = 0.1;
    double maximum = 4.0;
    double current = 1.0;
};

class ScaleDialogTest : public ::testing::Test {
protected:
    // Installing the handler is part of initialising m_old, which is declared after m_shown, so
    // the list already exists when the handler that writes to it goes in.
    ScaleDialogTest()
        : m_old(nmQVUI::ToolBar::SetHolderMessageHandler(
              [this](const QString& text) { m_shown.push_back(text); }))
    {
    }
    // The handler captures this, so the previous one has to be back in place before the members
    // are destroyed.
    ~ScaleDialogTest() override { nmQVUI::ToolBar::SetHolderMessageHandler(std::move(m_old)); }

    // Uses show() rather than a blocking exec(), so the test keeps control and can still read
    // result() and GetZoom() after the dialog has closed. Waiting for exposure gives the later
    // clicks a laid out window to land on.
    std::unique_ptr<CScaleDialog> Open()
    {
        auto dialog = std::make_unique<CScaleDialog>(m_provider);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
    static QPushButton* Ok(CScaleDialog& dialog)
    {
        return dialog.findChild<QPushButton*>(QStringLiteral("1"));
    }
    // The old text is deleted with a key of its own because typing an empty string sends no keys
    // and would leave the selection standing.
    static void Type(CScaleDialog& dialog, const QString& text)
    {
        dialog.Edit()->setFocus();
        dialog.Edit()->selectAll();
        QTest::keyClick(dialog.Edit(), Qt::Key_Delete);
        QTest::keyClicks(dialog.Edit(), text);
    }
    // A radio answers a click on its mark or its text, at its left.
    static void Click(QWidget* radio)
    {
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
    }
    // The checked control's id.
    static int Checked(CScaleDialog& dialog)
    {
        // Each preset carries its id as a number in its object name. The result is 0 when neither
        // a preset nor Custom is checked.
        for (int i = 0; i < CScaleDialog::kPresetCount; ++i) {
            if (dialog.Preset(i)->isChecked()) {
                return dialog.Preset(i)->objectName().toInt();
            }
        }
        return dialog.CustomRadio()->isChecked() ? CScaleDialog::kCustom : 0;
    }

    CZoomProvider m_provider;
    std::vector<QString> m_shown;

private:
    nmQVUI::ToolBar::HolderMessageHandler m_old;
};

TEST_F(ScaleDialogTest, OpeningChecksThePresetOfTheCurrentZoomElseCustom)
{
    struct SCase {
        double current;
        int checked;
        const char* text;
    };
    const SCase cases[] = {
        {0.75, 12038, "75 %"},
        {1.0, 12037, "100 %"},  // never Actual Size
        {1.23, CScaleDialog::kCustom, "123 %"},
        {0.81, CScaleDialog::kFitToWidth, "81 %"},
        {9.0, CScaleDialog::kCustom, ""},  // beyond the maximum: no current zoom
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.current);
        m_provider.current = c.current;
        auto dialog = Open();
        EXPECT_EQ(Checked(*dialog), c.checked);
        EXPECT_EQ(dialog->Edit()->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(dialog->GetHelpContextId(), 269);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Zoom"));
    }
}

TEST_F(ScaleDialogTest, OkTurnsTheFitPercentagesIntoTheFitsAndFitToWindowWins)
{
    auto dialog = Open();
    Click(dialog->Preset(8));  // Fit to Width
    EXPECT_EQ(dialog->Edit()->text(), QStringLiteral("81 %"));
    EXPECT_EQ(Checked(*dialog), CScaleDialog::kFitToWidth);
    QTest::mouseClick(Ok(*dialog), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The field reads 81 %, which equals the provider's width fit of 0.81, so OK reports the fit
    // code and not 81.
    EXPECT_EQ(dialog->GetZoom(), -2);

    dialog = Open();
    Type(*dialog, QStringLiteral("62"));
    EXPECT_EQ(Checked(*dialog), CScaleDialog::kCustom);  // typing checks Custom
    QTest::mouseClick(Ok(*dialog), Qt::LeftButton);
    // A bare 62 is enough: it matches the window fit of 0.62 even though Custom is the checked
    // control.
    EXPECT_EQ(dialog->GetZoom(), -1);

    // Both fits are now 62 %, so the typed number matches either one and the expected -1 shows
    // which takes precedence.
    m_provider.fitWidth = m_provider.fit;
    dialog = Open();
    Type(*dialog, QStringLiteral("62 %"));
    QTest::keyClick(dialog->Edit(), Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->GetZoom(), -1);

    dialog = Open();
    Type(*dialog, QStringLiteral("333"));
    QTest::mouseClick(Ok(*dialog), Qt::LeftButton);
    EXPECT_EQ(dialog->GetZoom(), 333);
    EXPECT_TRUE(m_shown.empty());
}

TEST_F(ScaleDialogTest, ARefusedTextShowsWhyAndKeepsTheDialogOpen)
{
    struct SCase {
        const char* typed;
        bool enter;
        const char* message;  // null: none
        const char* after;
    };
    // A number out of range stays in the field for correction, while text that is no number is
    // replaced by the current zoom. An empty field is also restored, but without a message.
    const SCase cases[] = {
        {"1000", false, "The number must be between 10 and 400.", "1000"},
        {"5%", true, "The number must be between 10 and 400.", "5%"},
        {"abc", true, "This is not a valid measurement.", "100 %"},
        {"", false, nullptr, "100 %"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.typed);
        // The fixture lives through the whole loop, so messages of the previous case must be
        // dropped first.
        m_shown.clear();
        auto dialog = Open();
        Type(*dialog, QString::fromUtf8(c.typed));
        if (c.enter) {
            QTest::keyClick(dialog->Edit(), Qt::Key_Return);
        } else {
            QTest::mouseClick(Ok(*dialog), Qt::LeftButton);
        }
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(m_shown, c.message ? std::vector<QString>{QString::fromUtf8(c.message)}
                                     : std::vector<QString>{});
        EXPECT_EQ(dialog->Edit()->text(), QString::fromUtf8(c.after));
    }
}

TEST_F(ScaleDialogTest, APresetAfterTypingRewritesTheFieldAndTheArrowsStopAtTheLimits)
{
    m_provider.current = 3.99;
    auto dialog = Open();
    Type(*dialog, QStringLiteral("12"));
    EXPECT_EQ(Checked(*dialog), CScaleDialog::kCustom);
    Click(dialog->Preset(1));  // 200 %
    EXPECT_EQ(Checked(*dialog), 12035);
    EXPECT_EQ(dialog->Edit()->text(), QStringLiteral("200 %"));

    // One step below the maximum: the first click up gives 400, the second changes nothing, and
    // one click down returns to 399.
    Type(*dialog, QStringLiteral("399"));
    QTest::mouseClick(dialog->SpinUp(), Qt::LeftButton);
    EXPECT_EQ(dialog->Edit()->text(), QStringLiteral("400 %"));
    QTest::mouseClick(dialog->SpinUp(), Qt::LeftButton);  // beyond the maximum: stays
    EXPECT_EQ(dialog->Edit()->text(), QStringLiteral("400 %"));
    QTest::mouseClick(dialog->SpinDown(), Qt::LeftButton);
    EXPECT_EQ(dialog->Edit()->text(), QStringLiteral("399 %"));
    EXPECT_TRUE(m_shown.empty());
    QTest::mouseClick(Ok(*dialog), Qt::LeftButton);
    EXPECT_EQ(dialog->GetZoom(), 399);
}

}  // namespace
}  // namespace qvtest

/*
 * Checks the warning that comes up before a constant is deleted. The fixture builds a fake project
 * with two constants, a test puts uses of them into fields, groups or charts, and Check runs the
 * reference search over that project. No dialog waits for a user: m_prompts hands it to a callback
 * the test has queued in dialogs beforehand, and what the callback returns counts as the dialog's
 * result.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "ConstantsUiFakes.h"
#include "WidgetTestApp.h"
#include "expressions/ui/CDefineConstantTbl.h"
#include "expressions/ui/CExpressionsWarning.h"
#include "expressions/ui/ConstantReferences.h"

namespace {

using qvtest::CConstUiProject;
using qvtest::CConstUiPrompts;
using ywx::CDefineConstantTbl;
using ywx::CExpressionsWarning;
using ywx::XPtr;

// What a warning shows, top to bottom.
QStringList WarnShown(QDialog& dialog)
{
    // The reference cast throws std::bad_cast for any other kind of dialog, so a wrong one fails
    // the test instead of reading as an empty list.
    auto& warning = dynamic_cast<CExpressionsWarning&>(dialog);
    warning.show();
    QStringList shown;
    QTreeWidget* list = warning.ItemList();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        shown.append(list->topLevelItem(i)->text(0));
    }
    return shown;
}

class ExpressionsWarningTest : public ::testing::Test {
protected:
    ExpressionsWarningTest() : m_project(new CConstUiProject)
    {
        qvtest::EnsureWidgetTestApp();
        m_limit = m_project->AddConstant(1, QStringLiteral("Limit"), 7,
                                         ywx::XVariant::InitTypedDouble(5, ywx::kVarNumber));
        m_spare = m_project->AddConstant(2, QStringLiteral("Spare"), 7,
                                         ywx::XVariant::InitTypedDouble(1, ywx::kVarNumber));
    }

    // Gives Limit two uses, so a check on it lists two lines, while Spare stays without a use.
    void UseInFormulaAndGroup(const QString& groupName = QStringLiteral("G"))
    {
        m_project->fields.emplace_back(static_cast<ywx::XChFieldDef*>(
            new qvtest::CConstUiFormulaField(QStringLiteral("F"), qvtest::ConstUiUse(m_limit))));
        m_project->groups.emplace_back(static_cast<ywx::XChExpGroup*>(
            new qvtest::CConstUiGroup(groupName, qvtest::ConstUiUse(m_limit))));
    }

    // Asks about a list of one constant. When the constant is in use, a callback must already be
    // queued in m_prompts to answer the warning.
    int Check(ywx::XChConstant* constant)
    {
        return CDefineConstantTbl::CheckReferences(
            m_project.Get(), {XPtr<ywx::XChConstant>(constant)}, nullptr, m_prompts);
    }

    XPtr<CConstUiProject> m_project;
    ywx::XChConstant* m_limit;
    ywx::XChConstant* m_spare;
    CConstUiPrompts m_prompts;
};

TEST_F(ExpressionsWarningTest, EachUseIsOneLineTheLastFoundOnTop)
{
    UseInFormulaAndGroup();
    QStringList shown;
    // The callback runs inside Check, while shown is still in scope. It reads the list first,
    // because the click finishes the dialog.
    m_prompts.dialogs.push_back([&](QDialog& dialog) {
        shown = WarnShown(dialog);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Warning"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
        return dialog.result();
    });
    EXPECT_EQ(Check(m_limit), CDefineConstantTbl::kCheckConfirmed);
    EXPECT_EQ(shown, (QStringList{"\"Limit\" will be deleted from Group \"G\"",
                                  "\"Limit\" will be deleted from formula field \"F\""}));
}

TEST_F(ExpressionsWarningTest, CancelOrEscapeKeepsTheConstantAndNoUseAsksNothing)
{
    UseInFormulaAndGroup();
    // Two callbacks for the two checks of Limit: one clicks the button named 2, the other presses
    // Escape, and both must count as cancelled.
    m_prompts.dialogs.push_back([](QDialog& dialog) {
        dialog.show();
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("2")), Qt::LeftButton);
        return dialog.result();
    });
    m_prompts.dialogs.push_back([](QDialog& dialog) {
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        return dialog.result();
    });
    EXPECT_EQ(Check(m_limit), CDefineConstantTbl::kCheckCancelled);
    EXPECT_EQ(Check(m_limit), CDefineConstantTbl::kCheckCancelled);

    EXPECT_EQ(Check(m_spare), CDefineConstantTbl::kCheckNothingFound);
    // Still the two runs for Limit: the check on the unused Spare opened no dialog.
    EXPECT_EQ(m_prompts.modalRuns, 2);
}

TEST_F(ExpressionsWarningTest, ConditionalSubChartingIsNamedWithoutAnOwner)
{
    auto* chart = new qvtest::CConstUiChart;
    chart->m_split = qvtest::ConstUiUse(m_spare);
    auto* scenario = new qvtest::CConstUiScenario;
    scenario->m_charts.emplace_back(static_cast<ywx::XChart*>(chart));
    m_project->scenarios.emplace_back(static_cast<ywx::XChScenario*>(scenario));
    QStringList shown;
    m_prompts.dialogs.push_back([&](QDialog& dialog) {
        shown = WarnShown(dialog);
        // No button is clicked here; the returned code alone makes the check count as confirmed.
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(Check(m_spare), CDefineConstantTbl::kCheckConfirmed);
    EXPECT_EQ(shown, QStringList{"\"Spare\" will be deleted from Conditional sub-charting"});
}

TEST_F(ExpressionsWarningTest, NamesShowAsTypedEvenWithPlaceMarks)
{
    // QString::arg fills the lowest place mark it finds, so a %1 brought in by the first name
    // would take the group's name if the names were put in one after another.
    auto* odd = m_project->AddConstant(3, QStringLiteral("a%1%s"), 3, ywx::XVariant());
    m_project->groups.emplace_back(static_cast<ywx::XChExpGroup*>(
        new qvtest::CConstUiGroup(QStringLiteral("G %2 %s"), qvtest::ConstUiUse(odd))));
    QStringList shown;
    m_prompts.dialogs.push_back([&](QDialog& dialog) {
        shown = WarnShown(dialog);
        return int(QDialog::Accepted);
    });
    Check(odd);
    EXPECT_EQ(shown, QStringList{"\"a%1%s\" will be deleted from Group \"G %2 %s\""});
}

TEST_F(ExpressionsWarningTest, AWalkCutShortDeletesNothing)
{
    // The walk stops at once without a project, and at a callback given no expression.
    EXPECT_EQ(CDefineConstantTbl::CheckReferences(nullptr, {XPtr<ywx::XChConstant>(m_limit)},
                                                  nullptr, m_prompts),
              CDefineConstantTbl::kCheckCancelled);
    ywx::SConstantReferenceSearch search;
    // With the expression null, and then with the search null, the callback answers -1, the code
    // that stops the walk.
    EXPECT_EQ(ywx::CollectConstantReference(nullptr, 1, QString(), &search), -1);
    EXPECT_EQ(
        ywx::CollectConstantReference(qvtest::ConstUiUse(m_limit).Get(), 1, QString(), nullptr),
        -1);
    EXPECT_EQ(m_prompts.modalRuns, 0);
}

}  // namespace

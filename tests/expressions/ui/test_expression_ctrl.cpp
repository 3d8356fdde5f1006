/*
 * Drives the expression editor through its own controls and compares what it builds, as expression
 * text, with what is expected. The main fixture sets up a fake project with fields and a constant;
 * Make creates an editor over it, Row and Choose fill in boxes, and Built commits and returns the
 * text. Loading is tested the other way round: a parsed or hand-built expression goes in and the
 * boxes are read. A fake owner stands in for the search frame in the Enter, Tab and menu tests,
 * and a derived fixture adds formula fields to check which of them can serve groups.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <vector>

#include "ConstantsUiFakes.h"
#include "WidgetTestApp.h"
#include "expressions/CParser.h"
#include "expressions/ExprFakes.h"
#include "expressions/ui/CCriteriaEdit.h"
#include "expressions/ui/CExpressionCtrl.h"
#include "expressions/ui/CSearchCriteriaCtrl.h"
#include "panels/search/ISearchCriteriaCtrl.h"
#include "platform/locale/LocaleNumbers.h"
#include "ui/dialogs/CHelpDlg.h"

namespace {

using ywx::CExpression;
using ywx::CExpressionCtrl;
using ywx::ExpressionCtrlParams;
using ywx::XVariant;

// Fields: 1 Name, 2 Title, 3 Grade (number), 4 Department, 5 Salary (money), 6 Hired (date),
// 7 Code (integer, read as text); constant Limit.
class ExpressionCtrlTest : public ::testing::Test {
protected:
    ExpressionCtrlTest()
    {
        qvtest::EnsureWidgetTestApp();
        m_project.AddField(1, 0x0101, QStringLiteral("Name"));
        m_project.AddField(2, 0x0101, QStringLiteral("Title"));
        m_project.AddField(3, 0x0904, QStringLiteral("Grade"));
        m_project.AddField(4, 0x0101, QStringLiteral("Department"));
        m_project.AddField(5, 0x0A03, QStringLiteral("Salary"));
        m_project.AddField(6, 0x0806, QStringLiteral("Hired"));
        m_project.AddField(7, 0x0102, QStringLiteral("Code"));
        m_project.AddConstant(20, QStringLiteral("Limit"),
                              ywx::XVariant::InitTypedDouble(3, ywx::kVarNumber));
    }

    CExpressionCtrl& Make(int mode, CExpression* expression = nullptr,
                          int options = ExpressionCtrlParams::kOptionIncludeFlagged,
                          QWidget* parent = nullptr)
    {
        ExpressionCtrlParams params;
        params.fieldSource = static_cast<ywx::XChProject*>(&m_project);
        params.mode = mode;
        params.expression = expression;
        params.options = options;
        // Replaces the fixture's editor, so a reference from an earlier Make is dead after this
        // line.
        m_ctrl = std::make_unique<CExpressionCtrl>(params, parent);
        // The prompts are set only once the constructor has run, so a question raised inside it
        // would not reach m_prompts. A test that expects one calls SetExpression afterwards.
        m_ctrl->SetPrompts(&m_prompts);
        m_ctrl->resize(600, 300);
        m_ctrl->show();
        return *m_ctrl;
    }

    // Chooses an entry of a drop-down list as the user does: the list item by its text.
    static void Choose(QComboBox* box, const QString& text)
    {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        // Setting the index from code does not emit activated, which Qt keeps for the user's own
        // choice; without this the editor would not react as it does to a real pick.
        emit box->activated(index);
    }

    // The order matters: choosing a field refills the comparison list, and the comparison decides
    // whether the contents box is enabled. An entry must match its label exactly or Choose fails.
    void Row(int row, const char* field, const char* comparison, const char* contents)
    {
        Choose(m_ctrl->FieldBox(row), QString::fromUtf8(field));
        Choose(m_ctrl->ComparisonBox(row), QString::fromUtf8(comparison));
        m_ctrl->ContentsBox(row)->setEditText(QString::fromUtf8(contents));
    }

    QString Built()
    {
        ywx::XPtr<CExpression> out;
        if (!m_ctrl->GetExpression(out, true)) {
            // A marker in place of the text lets a single comparison tell a refused commit from a
            // wrong expression.
            return QStringLiteral("<failed>");
        }
        QString text;
        out->GetText(text, nullptr);
        return text;
    }

    // Gives the comparison codes in list order rather than the labels.
    static QStringList Items(QComboBox* box)
    {
        QStringList items;
        for (int i = 0; i < box->count(); ++i) {
            items.append(QString::number(box->itemData(i).toInt()));
        }
        return items;
    }

    ywx::XPtr<qvtest::CFakeProject> m_projectHeld{new qvtest::CFakeProject};
    // Refers to the object that m_projectHeld keeps alive, so it must stay declared after it:
    // members are initialized in order of declaration.
    qvtest::CFakeProject& m_project = *m_projectHeld;
    qvtest::CConstUiPrompts m_prompts;
    // Last of the members, so the editor is destroyed before the project and prompts it was given.
    std::unique_ptr<CExpressionCtrl> m_ctrl;
};

TEST_F(ExpressionCtrlTest, RowsCombineLeftToRightAndABlankConnectiveEndsThem)
{
    CExpressionCtrl& ctrl = Make(ExpressionCtrlParams::ModeRows);
    Row(0, "Name", "contains", "Smith");
    // A connective box belongs to the row it leads into: box 1 joins rows 0 and 1, box 2 joins
    // rows 1 and 2.
    Choose(ctrl.ConnectiveBox(1), QStringLiteral("or"));
    Row(1, "Title", "=", "Manager");
    Choose(ctrl.ConnectiveBox(2), QStringLiteral("and"));
    Row(2, "Grade", ">=", "3");
    // The bracket records that the OR pair was joined first and the AND then applied to the
    // result, in row order.
    EXPECT_EQ(
        Built(),
        QStringLiteral("([Name] CONTAINS \"Smith\" OR [Title] = \"Manager\") AND [Grade] >= 3"));

    // A blank after row 2 disables rows 3 and 4, and the commit leaves them out.
    Choose(ctrl.ConnectiveBox(2), QStringLiteral("         "));
    EXPECT_FALSE(ctrl.FieldBox(2)->isEnabled());
    EXPECT_FALSE(ctrl.ContentsBox(3)->isEnabled());
    EXPECT_FALSE(ctrl.ConnectiveBox(3)->isEnabled());
    EXPECT_TRUE(ctrl.FieldBox(1)->isEnabled());
    EXPECT_EQ(Built(), QStringLiteral("[Name] CONTAINS \"Smith\" OR [Title] = \"Manager\""));
}

TEST_F(ExpressionCtrlTest, ComparisonsFollowTheFieldAndTheUsersChoiceComesBack)
{
    CExpressionCtrl& ctrl = Make(ExpressionCtrlParams::ModeRows);
    EXPECT_EQ(Items(ctrl.ComparisonBox(0)).join(','), QStringLiteral("8,0,1,5,3,4,2,6,7,11"));
    Choose(ctrl.FieldBox(0), QStringLiteral("Name"));
    // A text field adds 12, 9 and 10 to the ten codes that "Any Field" offers.
    EXPECT_EQ(Items(ctrl.ComparisonBox(0)).join(','),
              QStringLiteral("8,0,1,5,3,4,2,6,7,11,12,9,10"));
    Choose(ctrl.ComparisonBox(0), QStringLiteral("contains"));
    Choose(ctrl.FieldBox(0), QStringLiteral("Grade"));
    // A number field loses 8, 6 and 7, and with them "contains", so the box falls back to "=". The
    // fallback does not overwrite the user's choice, which returns once Title offers it again.
    EXPECT_EQ(Items(ctrl.ComparisonBox(0)).join(','), QStringLiteral("0,1,5,3,4,2,11,12,9,10"));
    EXPECT_EQ(ctrl.ComparisonBox(0)->currentText(), QStringLiteral("="));
    Choose(ctrl.FieldBox(0), QStringLiteral("Title"));
    EXPECT_EQ(ctrl.ComparisonBox(0)->currentText(), QStringLiteral("contains"));

    // The IS tests need no contents.
    Choose(ctrl.ComparisonBox(0), QStringLiteral("is hidden"));
    EXPECT_FALSE(ctrl.ContentsBox(0)->isEnabled());
}

TEST_F(ExpressionCtrlTest, RowsReadTheirContentsAsTheFieldAsksAndReportWhatIsWrong)
{
    Make(ExpressionCtrlParams::ModeSingleRow);
    // The less plain cases: a field is found whatever its letter case and comes back in the
    // project's spelling, while the constant Limit is not found as "limit", and the message then
    // speaks of a field. A leading "=" in the contents is skipped. A field may be compared with
    // itself but not with one of another type. Code is read as text, so "007" keeps its zeros.
    struct SCase {
        const char* field;
        const char* comparison;
        const char* contents;
        const char* built;    // empty: fails
        const char* message;  // the message of a failure
    } const cases[] = {
        {"Any Field", "is empty", "", "ANYFIELD = \"\"", ""},
        {"Title", "=", "[department]", "[Title] = [Department]", ""},
        {"Grade", "=", " = [$Limit]", "[Grade] = [$Limit]", ""},
        {"Title", "=", "[$limit]", "", "Could not find a field with the given name"},
        {"Title", "=", "[Boss]", "", "Could not find a field with the given name"},
        {"Grade", "<", "[Title]", "", "Type mismatch"},
        {"Grade", "<", "[Grade]", "[Grade] < [Grade]", ""},
        {"Grade", ">", "many", "", "Please enter a number"},
        {"Hired", "=", "soon", "", "Please enter a valid date"},
        {"Code", "=", "007", "[Code] = \"007\"", ""},
    };
    for (const SCase& c : cases) {
        // The prompts are shared by all cases; without clearing, an earlier failure would show up
        // in a later case.
        m_prompts.messages.clear();
        Row(0, c.field, c.comparison, c.contents);
        const QString built = Built();
        if (*c.built != '\0') {
            EXPECT_EQ(built, QString::fromUtf8(c.built))
                << c.contents << " " << built.toStdString();
            EXPECT_TRUE(m_prompts.messages.isEmpty()) << c.contents;
        } else {
            // A failure must give exactly one message, and a success none.
            EXPECT_EQ(built, QStringLiteral("<failed>")) << c.contents;
            EXPECT_EQ(m_prompts.messages, QStringList{QString::fromUtf8(c.message)}) << c.contents;
        }
    }
}

// The constant a single row's contents became.
XVariant RowConstant(CExpressionCtrl& ctrl)
{
    ywx::XPtr<CExpression> out;
    if (!ctrl.GetExpression(out, true)) {
        return XVariant();
    }
    expression::XExprPtr root;
    out->GetRoot(root);
    // The cast gives null for a missing root as well as for another node type. Both end in an
    // empty XVariant, and the caller's check of the kind then fails.
    auto* binary = dynamic_cast<expression::CExprBinaryNode*>(root.Get());
    auto* constant = binary != nullptr
                         ? dynamic_cast<expression::CExprConstNode*>(binary->Right().Get())
                         : nullptr;
    return constant != nullptr ? constant->GetValue() : XVariant();
}

TEST_F(ExpressionCtrlTest, DatesReadDotsAsSlashesInTheUsersLocale)
{
    CExpressionCtrl& ctrl = Make(ExpressionCtrlParams::ModeSingleRow);
    Row(0, "Hired", "=", "1.2.2010");
    double expected = 0;
    // The expected value is computed from the slashed text in the default locale, so the test
    // holds whether that locale puts the day or the month first.
    ASSERT_EQ(qvplatform::VarDateFromStr(QStringLiteral("1/2/2010"), QLocale(), true, expected),
              qvplatform::kConversionOk);
    const XVariant value = RowConstant(ctrl);
    EXPECT_EQ(value.Kind(), ywx::kVarDate);
    EXPECT_EQ(value.GetDouble(), expected);
}

TEST_F(ExpressionCtrlTest, MoneyTheMoneyParserRejectsBecomesANumber)
{
    Make(ExpressionCtrlParams::ModeSingleRow);
    Row(0, "Salary", ">", "1500.5");
    ywx::XPtr<CExpression> out;
    ASSERT_TRUE(m_ctrl->GetExpression(out, true));
    expression::XExprPtr root;
    out->GetRoot(root);
    auto* binary = dynamic_cast<expression::CExprBinaryNode*>(root.Get());
    ASSERT_NE(binary, nullptr);
    auto* constant = dynamic_cast<expression::CExprConstNode*>(binary->Right().Get());
    ASSERT_NE(constant, nullptr);
    // Either kind passes, since the text may be read as money or, where that parser turns it down,
    // as a plain number. What must not happen is a failed commit or a constant of some other kind.
    EXPECT_TRUE(constant->GetValue().Kind() == ywx::kVarAmount ||
                constant->GetValue().Kind() == ywx::kVarNumber);
}

TEST_F(ExpressionCtrlTest, LevelListsJoinTheRowsAndBadListsAreReported)
{
    CExpressionCtrl& ctrl = Make(ExpressionCtrlParams::ModeFull);
    Row(0, "Name", "contains", "Smith");
    // The level box takes input only after "limit to" is checked.
    QTest::mouseClick(ctrl.LimitToBox(), Qt::LeftButton);
    ASSERT_TRUE(ctrl.LevelBox()->isEnabled());
    ctrl.LevelBox()->setText(QStringLiteral("1-3, 5"));
    // The range 1-3 becomes a pair of bounds and 5 an equality, joined by OR. The bracket keeps
    // that OR from reaching the condition of the rows.
    EXPECT_EQ(Built(), QStringLiteral("[Name] CONTAINS \"Smith\" AND (ABSLEVEL >= 1 AND "
                                      "ABSLEVEL <= 3 OR ABSLEVEL = 5)"));

    // With the limit still checked an empty list is an error, not "no limit". Zero and negative
    // levels are refused, and so are an empty item between commas, a missing comma and a word.
    for (const char* bad : {"", "0", "-2", "1,,2", "1 2", "two"}) {
        m_prompts.messages.clear();
        ctrl.LevelBox()->setText(QString::fromLatin1(bad));
        EXPECT_EQ(Built(), QStringLiteral("<failed>")) << bad;
        EXPECT_EQ(m_prompts.messages, QStringList{"Please enter valid level(s)"}) << bad;
    }
    // This kind switches the built condition from ABSLEVEL to RELLEVEL. A lone comparison such as
    // ">= 2" is taken as it is and needs no bracket.
    Choose(ctrl.LevelKindBox(), QStringLiteral("sub-chart"));
    ctrl.LevelBox()->setText(QStringLiteral(">= 2"));
    Row(0, "Any Field", "is empty", "");
    EXPECT_EQ(Built(), QStringLiteral("ANYFIELD = \"\" AND RELLEVEL >= 2"));
}

TEST_F(ExpressionCtrlTest, LoadingShowsRowsLevelsOrTheManualText)
{
    expression::CParser parser(false, nullptr, false, true);
    auto parse = [&](const char* text) {
        ywx::XPtr<CExpression> e = parser.Parse(QString::fromUtf8(text), &m_project);
        // EXPECT rather than ASSERT, because the lambda returns a value and ASSERT works only in
        // functions that return nothing.
        EXPECT_TRUE(e) << text;
        return e;
    };
    // Rows and a level list.
    ywx::XPtr<CExpression> rows = parse("[Title] = \"Manager\" AND ABSLEVEL + 2 >= 5");
    CExpressionCtrl& ctrl = Make(ExpressionCtrlParams::ModeFull, rows.Get());
    EXPECT_TRUE(ctrl.IsWizardMode()) << ctrl.ManualBox()->text().toStdString();
    EXPECT_EQ(ctrl.FieldBox(0)->currentText(), QStringLiteral("Title"));
    EXPECT_EQ(ctrl.ContentsBox(0)->currentText(), QStringLiteral("Manager"));
    EXPECT_TRUE(ctrl.LimitToBox()->isChecked());
    // The added 2 is moved to the other side: ABSLEVEL + 2 >= 5 becomes 5 - 2 = 3, shown as ">=3".
    EXPECT_EQ(ctrl.LevelBox()->text(), QStringLiteral(">=3"));

    // A tree that leans right asks; No gives the manual text, Yes the rows.
    ywx::XPtr<CExpression> odd =
        parse("[Name] = \"A\" AND ([Title] = \"B\" OR [Department] = \"C\")");
    // The answer has to be queued first, as the question is asked while SetExpression runs.
    m_prompts.answers.push_back(QMessageBox::No);
    ctrl.SetExpression(odd.Get(), false);
    EXPECT_EQ(m_prompts.messages,
              QStringList{"Your expression is not standard and needs to be translated. Would "
                          "you like to proceed with the translation?"});
    EXPECT_FALSE(ctrl.IsWizardMode());
    EXPECT_TRUE(ctrl.ManualBox()->isVisible());
    EXPECT_EQ(ctrl.ManualBox()->text(),
              QStringLiteral("[Name] = \"A\" AND ([Title] = \"B\" OR [Department] = \"C\")"));

    // Starts over with a fresh editor, as the last one went to manual mode. The reference ctrl is
    // dead from here on, hence m_ctrl.
    Make(ExpressionCtrlParams::ModeFull);
    m_prompts.answers.push_back(QMessageBox::Yes);
    m_ctrl->SetExpression(odd.Get(), false);
    EXPECT_TRUE(m_ctrl->IsWizardMode());
    const QStringList shown{
        m_ctrl->ContentsBox(0)->currentText(), m_ctrl->ConnectiveBox(1)->currentText(),
        m_ctrl->ContentsBox(1)->currentText(), m_ctrl->ConnectiveBox(2)->currentText(),
        m_ctrl->ContentsBox(2)->currentText()};
    // Rows combine left to right, so these read as (A and B) or C, while the given expression was
    // A and (B or C). That change is what Yes agrees to.
    EXPECT_EQ(shown, (QStringList{"A", "and", "B", "or", "C"}));

    // Values without locale services.
    struct SValue {
        int field;
        XVariant value;
        const char* comparison;
        const char* contents;
    } const values[] = {
        {1, XVariant::InitString(QString()), "is empty", ""},
        {3, XVariant::InitTypedDouble(1500.5, ywx::kVarNumber), "=", "1500.5"},
        {5, XVariant::InitAmount(-500), "=", "-0.05"},
        {5, XVariant::InitAmount(125000), "=", "12.50"},
    };
    for (const SValue& v : values) {
        ywx::XPtr<ywx::XChFieldDef> field;
        m_project.FindFieldDef(v.field, field);
        expression::XExprPtr left(
            new expression::CExprValueNode(static_cast<ywx::XObj*>(field.Get())));
        expression::XExprPtr right(new expression::CExprConstNode(v.value, false));
        // The tree is put together by hand, so each constant has exactly the kind under test; from
        // text the parser would choose it.
        ywx::XPtr<CExpression> e(new CExpression(
            new expression::CExprBinaryNode(left.Get(), right.Get(), expression::kOpEqual),
            nullptr));
        Make(ExpressionCtrlParams::ModeRows, e.Get());
        EXPECT_EQ(m_ctrl->ComparisonBox(0)->currentText(), QString::fromUtf8(v.comparison))
            << v.contents;
        EXPECT_EQ(m_ctrl->ContentsBox(0)->currentText(), QString::fromUtf8(v.contents))
            << v.contents;
    }
}

TEST_F(ExpressionCtrlTest, ManualTextIsParsedAndItsErrorsSelected)
{
    CExpressionCtrl& ctrl = Make(ExpressionCtrlParams::ModeFull);
    // The full mode labels this comparison "equal to" where the row modes show "=", and Choose
    // looks entries up by label.
    Row(0, "Name", "equal to", "Ann");
    // Switching to manual carries the rows over as text, and switching back further down loads the
    // typed text into the rows.
    QTest::mouseClick(ctrl.ManualRadio(), Qt::LeftButton);
    ASSERT_FALSE(ctrl.IsWizardMode());
    EXPECT_EQ(ctrl.ManualBox()->text(), QStringLiteral("[Name] = \"Ann\""));
    // The right operand is missing, so the commit must fail with one message.
    ctrl.ManualBox()->setText(QStringLiteral("[Grade] > "));
    EXPECT_EQ(Built(), QStringLiteral("<failed>"));
    ASSERT_EQ(m_prompts.messages.size(), 1);
    ctrl.ManualBox()->setText(QStringLiteral("[Grade] > 2"));
    ctrl.MatchCaseBox()->setChecked(true);
    ywx::XPtr<CExpression> out;
    ASSERT_TRUE(ctrl.GetExpression(out, true));
    // Match case travels as a flag on the expression, apart from its text.
    EXPECT_TRUE(out->GetMatchCase());
    QTest::mouseClick(ctrl.WizardRadio(), Qt::LeftButton);
    EXPECT_TRUE(ctrl.IsWizardMode());
    EXPECT_EQ(ctrl.FieldBox(0)->currentText(), QStringLiteral("Grade"));
    EXPECT_EQ(ctrl.ContentsBox(0)->currentText(), QStringLiteral("2"));
}

// A dialog with a help topic of its own, holding an editor.
class CCtrlTestHelpDialog final : public ywx::CHelpDlg {
public:
    // Any number other than 0 would do, as 0 is the answer outside a help dialog.
    int GetHelpContextId() const override { return 4242; }
};

TEST_F(ExpressionCtrlTest, TheOwnersSwitchesPlacingAndHelpTopic)
{
    // Without levels the full mode's level line stays hidden; allowed again, it shows.
    CExpressionCtrl& full = Make(ExpressionCtrlParams::ModeFull);
    // Asks for visibility relative to the editor, so the result does not depend on the editor
    // itself being on screen.
    ASSERT_TRUE(full.LevelBox()->isVisibleTo(&full));
    full.SetLevelsAllowed(false);
    EXPECT_FALSE(full.LevelBox()->isVisibleTo(&full));
    EXPECT_FALSE(full.LimitToBox()->isVisibleTo(&full));
    full.SetLevelsAllowed(true);
    EXPECT_TRUE(full.LevelBox()->isVisibleTo(&full));
    // Without the Constants button there is none.
    ASSERT_NE(full.findChild<QPushButton*>(QStringLiteral("13066")), nullptr);
    full.SetShowConstantsButton(false);
    // The button is removed, not hidden, so ConstantsButton can return null and callers have to
    // allow for it.
    EXPECT_EQ(full.ConstantsButton(), nullptr);
    EXPECT_EQ(full.findChild<QPushButton*>(QStringLiteral("13066")), nullptr);

    // Placing: the corner always, the size only with move; shown as asked; no parent, no place.
    QWidget host;
    CExpressionCtrl& rows = Make(ExpressionCtrlParams::ModeRows);
    const QSize own = rows.size();
    // No parent means failure, reported by the return value. The two flags after the parent are
    // whether to take over the size and whether to show the editor.
    EXPECT_FALSE(rows.CreateCtrl({QRect(10, 20, 300, 200), nullptr, true, true}));
    ASSERT_TRUE(rows.CreateCtrl({QRect(10, 20, 300, 200), &host, false, false}));
    EXPECT_EQ(rows.parentWidget(), &host);
    EXPECT_EQ(rows.pos(), QPoint(10, 20));
    // The rectangle asked for 300 by 200, but without the size flag only its corner counts.
    EXPECT_EQ(rows.size(), own);
    EXPECT_TRUE(rows.isHidden());
    ASSERT_TRUE(rows.CreateCtrl({QRect(5, 6, 320, 210), &host, true, true}));
    EXPECT_EQ(rows.geometry(), QRect(5, 6, 320, 210));
    EXPECT_FALSE(rows.isHidden());

    // The help topic is the holding dialog's; a plain window gives 0.
    EXPECT_EQ(rows.GetHelpContextId(), 0);
    CCtrlTestHelpDialog dialog;
    // Declared after the dialog and so destroyed before it; the dialog then no longer has this
    // stack object among the children it would delete.
    QWidget page(&dialog);
    rows.CreateCtrl({QRect(0, 0, 100, 100), &page, false, true});
    EXPECT_EQ(rows.GetHelpContextId(), 4242);
    // A widget deletes its children, so without this page would delete the editor and m_ctrl would
    // delete it a second time.
    rows.setParent(nullptr);  // the fixture owns the editor
}

// Counts the searches and keeps the menu positions so that tests can check them. Both frame
// controls are null until a test sets them, which stands for an editor outside a search frame.
class CCtrlTestOwner final : public ywx::IExpressionCtrlOwner {
public:
    void StartSearch() override { ++searches; }
    bool ShowResultsMenu(const QPoint& globalPos) override
    {
        menus.push_back(globalPos);
        return hasGrid;
    }
    QWidget* FrameSearchButton() const override { return searchButton; }
    QWidget* FrameSearchWhatBox() const override { return searchWhat; }
    int searches = 0;
    bool hasGrid = true;
    std::vector<QPoint> menus;
    QWidget* searchButton = nullptr;
    QWidget* searchWhat = nullptr;
};

TEST_F(ExpressionCtrlTest, EnterInTheFirstContentsRunsTheOwnersSearch)
{
    CExpressionCtrl& ctrl = Make(ExpressionCtrlParams::ModeRows);
    CCtrlTestOwner owner;
    ctrl.SetOwner(&owner);
    QTest::keyClicks(ctrl.ContentsBox(0)->lineEdit(), QStringLiteral("Smith"));
    QTest::keyClick(ctrl.ContentsBox(0)->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(owner.searches, 1);
    // Elsewhere Enter waits for the next choice in row 1.
    QTest::keyClick(ctrl.FieldBox(0), Qt::Key_Return);
    EXPECT_EQ(owner.searches, 1);
    Choose(ctrl.FieldBox(0), QStringLiteral("Name"));
    EXPECT_EQ(owner.searches, 2);
}

TEST_F(ExpressionCtrlTest, TheSearchPanelGetsOneAndFourRowEditors)
{
    // Installs a factory that is global to the program; the last line of the test takes it away
    // again so that it does not reach other tests.
    ywx::RegisterSearchCriteriaCtrl();
    const ywx::SearchCriteriaCtrlFactory& factory = ywx::GetSearchCriteriaCtrlFactory();
    ASSERT_TRUE(factory);
    QWidget parent;
    // Names the way to the XObj base explicitly: from the fake to XChProject, and from there on to
    // XObj.
    auto* project = static_cast<ywx::XObj*>(static_cast<ywx::XChProject*>(&m_project));
    // The second argument picks the form: false gives the editor with one row, true the one with
    // four.
    std::unique_ptr<ywx::ISearchCriteriaCtrl> standard =
        factory(project, false, &parent, QRect(0, 0, 300, 40));
    std::unique_ptr<ywx::ISearchCriteriaCtrl> advanced =
        factory(project, true, &parent, QRect(0, 0, 300, 120));
    ASSERT_TRUE(standard && advanced);
    auto* rows = dynamic_cast<CExpressionCtrl*>(advanced->GetWidget());
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->RowCount(), 4);
    EXPECT_EQ(advanced->GetLastInput(), rows->WholeWordBox());
    EXPECT_TRUE(advanced->ContainsWindow(rows->FieldBox(3)));
    // ContainsWindow does not answer yes for each control inside the editor: a field box counts, a
    // comparison box does not.
    EXPECT_FALSE(advanced->ContainsWindow(rows->ComparisonBox(0)));

    m_ctrl.reset();
    auto* single = dynamic_cast<CExpressionCtrl*>(standard->GetWidget());
    ASSERT_NE(single, nullptr);
    // An editor made by the factory does not come through Make, so the fake prompts must be set
    // here.
    single->SetPrompts(&m_prompts);
    Choose(single->FieldBox(0), QStringLiteral("Title"));
    single->ContentsBox(0)->setEditText(QStringLiteral("Manager"));
    ywx::XPtr<CExpression> criteria;
    ASSERT_TRUE(standard->GetCriteria(criteria, true));
    // Criteria pass from one form to the other: what the single row built fills the first of the
    // four rows.
    advanced->SetCriteria(criteria.Get());
    EXPECT_EQ(rows->FieldBox(0)->currentText(), QStringLiteral("Title"));
    EXPECT_EQ(rows->ContentsBox(0)->currentText(), QStringLiteral("Manager"));

    // The panel's reset: every row back to "Any Field" and empty, then row 1 enabled again.
    advanced->ClearRows();
    // ClearRows leaves even the first row disabled, so it has to be followed by EnableControls.
    EXPECT_FALSE(rows->FieldBox(0)->isEnabled());
    advanced->EnableControls();
    EXPECT_TRUE(rows->FieldBox(0)->isEnabled());
    EXPECT_EQ(rows->FieldBox(0)->currentText(), QStringLiteral("Any Field"));
    EXPECT_EQ(rows->ContentsBox(0)->currentText(), QString());
    // The later rows stay disabled, since the connective that leads to them is blank again.
    EXPECT_FALSE(rows->FieldBox(1)->isEnabled());

    // Destroying the wrapper must also take its widget off the still living parent, which the
    // search for children then confirms.
    standard.reset();
    advanced.reset();
    EXPECT_TRUE(parent.findChildren<CExpressionCtrl*>().isEmpty());
    ywx::SetSearchCriteriaCtrlFactory({});
}

TEST_F(ExpressionCtrlTest, ConstantsOpensTheDefineConstantsDialogOverTheHost)
{
    qvtest::CConstUiHost host;
    ExpressionCtrlParams params;
    params.fieldSource = static_cast<ywx::XChProject*>(&m_project);
    params.mode = ExpressionCtrlParams::ModeFull;
    params.constantsContext = &host;
    // Built without Make, because Make sets no constants context.
    CExpressionCtrl ctrl(params, nullptr);
    ctrl.SetPrompts(&m_prompts);
    QString title;
    // Runs in place of the modal loop: it gets the dialog, notes the title and returns the result
    // the dialog would have ended with.
    m_prompts.dialogs.push_back([&](QDialog& dialog) {
        title = dialog.windowTitle();
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(ctrl.ConstantsButton(), Qt::LeftButton);
    EXPECT_EQ(m_prompts.modalRuns, 1);
    EXPECT_EQ(title, QStringLiteral("Define Constants"));
    EXPECT_TRUE(host.log.isEmpty());

    // Without a host the button does nothing.
    Make(ExpressionCtrlParams::ModeFull);
    QTest::mouseClick(m_ctrl->ConstantsButton(), Qt::LeftButton);
    // Still 1 from the first editor, so the click opened nothing.
    EXPECT_EQ(m_prompts.modalRuns, 1);
}

TEST_F(ExpressionCtrlTest, TabLeavesForTheSearchFramesControlsFromTheEnds)
{
    QWidget window;
    auto* searchButton = new QPushButton(QStringLiteral("Search"), &window);
    auto* searchWhat = new QComboBox(&window);
    CCtrlTestOwner owner;
    owner.searchButton = searchButton;
    owner.searchWhat = searchWhat;
    // The window is the parent because Tab has to move between the editor and its siblings. m_ctrl
    // owns the editor as well, hence the reset at the end.
    CExpressionCtrl& single = Make(ExpressionCtrlParams::ModeSingleRow, nullptr,
                                   ExpressionCtrlParams::kOptionIncludeFlagged, &window);
    single.SetOwner(&owner);
    window.show();

    // Shift+Tab on the first field box goes back to "Search".
    QTest::keyClick(single.FieldBox(0), Qt::Key_Backtab, Qt::ShiftModifier);
    // The window's own focusWidget tells which child has, or would get, the focus in it, so these
    // checks do not need an active window.
    EXPECT_EQ(window.focusWidget(), searchButton);
    // Tab from the contents goes on to "Search What:"; from the comparison only while the
    // contents box is disabled.
    QTest::keyClick(single.ContentsBox(0)->lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(window.focusWidget(), searchWhat);
    // Takes the focus away from "Search What:", or the check after the next Tab would see it left
    // over there.
    single.FieldBox(0)->setFocus();
    QTest::keyClick(single.ComparisonBox(0), Qt::Key_Tab);
    EXPECT_NE(window.focusWidget(), searchWhat);
    // "is empty" needs no contents, which makes the comparison the last usable control of the
    // single row.
    Choose(single.ComparisonBox(0), QStringLiteral("is empty"));
    ASSERT_FALSE(single.ContentsBox(0)->isEnabled());
    QTest::keyClick(single.ComparisonBox(0), Qt::Key_Tab);
    EXPECT_EQ(window.focusWidget(), searchWhat);

    // Four rows: Match Whole Word is the last control.
    CExpressionCtrl& rows = Make(ExpressionCtrlParams::ModeRows, nullptr,
                                 ExpressionCtrlParams::kOptionIncludeFlagged, &window);
    rows.SetOwner(&owner);
    rows.show();
    rows.FieldBox(0)->setFocus();
    // In this form the contents box is not the end, so Tab has to stay inside.
    QTest::keyClick(rows.ContentsBox(0)->lineEdit(), Qt::Key_Tab);
    EXPECT_NE(window.focusWidget(), searchWhat);
    QTest::keyClick(rows.WholeWordBox(), Qt::Key_Tab);
    EXPECT_EQ(window.focusWidget(), searchWhat);

    // Outside a search frame Tab stays in the editor.
    owner.searchWhat = nullptr;
    rows.FieldBox(0)->setFocus();
    QTest::keyClick(rows.WholeWordBox(), Qt::Key_Tab);
    EXPECT_NE(window.focusWidget(), searchWhat);
    // The owner still has its search button; the missing "Search What:" box alone is enough to
    // keep Shift+Tab inside too.
    QTest::keyClick(rows.FieldBox(0), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_NE(window.focusWidget(), searchButton);
    // Must come before window is destroyed: window would delete the editor as its child, and
    // m_ctrl would then delete it again.
    m_ctrl.reset();
}

TEST_F(ExpressionCtrlTest, ARightClickOnTheFormShowsTheOwnersResultMenu)
{
    CExpressionCtrl& ctrl = Make(ExpressionCtrlParams::ModeRows);
    CCtrlTestOwner owner;
    ctrl.SetOwner(&owner);
    auto* form = ctrl.findChild<QWidget*>(QStringLiteral("form"));
    ASSERT_NE(form, nullptr);
    const QPoint empty(form->width() - 2, form->height() - 2);
    // Makes sure the spot, two pixels in from the bottom right corner, is bare form and not one of
    // the controls.
    ASSERT_EQ(form->childAt(empty), nullptr);
    QTest::mouseClick(form, Qt::RightButton, {}, empty);
    // Handing right clicks to the owner is off until it is asked for.
    EXPECT_TRUE(owner.menus.empty());
    ctrl.SetRightClickToOwner(true);
    QTest::mouseClick(form, Qt::RightButton, {}, empty);
    ASSERT_EQ(owner.menus.size(), 1u);
    // The owner gets screen coordinates, so the click position has to be mapped from the form.
    EXPECT_EQ(owner.menus[0], form->mapToGlobal(empty));
    // A click on a box is the box's own.
    QTest::mouseClick(ctrl.MatchCaseBox(), Qt::RightButton);
    EXPECT_EQ(owner.menus.size(), 1u);
}

TEST_F(ExpressionCtrlTest, KeepMinimumSizeScrollsTheRowsInsteadOfShrinkingThem)
{
    CExpressionCtrl& ctrl = Make(ExpressionCtrlParams::ModeRows);
    auto* area = ctrl.findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    // A size far too small for the rows. The posted events are delivered at once, so that layout
    // and scroll bars are settled before they are checked.
    auto shrink = [&] {
        ctrl.resize(60, 30);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };
    shrink();
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    ctrl.SetKeepMinimumSize(true);
    // The editor already has this size, so no new resize comes of it; the call still delivers the
    // pending events.
    shrink();
    EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    // With room enough the bars go away although the setting is still on.
    ctrl.resize(900, 400);
    QCoreApplication::processEvents();
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    ctrl.SetKeepMinimumSize(false);
    shrink();
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());

    // The full mode lays itself out instead.
    Make(ExpressionCtrlParams::ModeFull).SetKeepMinimumSize(true);
    auto* fullArea = m_ctrl->findChild<QScrollArea*>();
    m_ctrl->resize(60, 30);
    QCoreApplication::processEvents();
    EXPECT_FALSE(fullArea->horizontalScrollBar()->isVisible());
}

TEST_F(ExpressionCtrlTest, TheFullModesCheckBoxesFollowTheLevelLineOrKeepToTheBottom)
{
    CExpressionCtrl& ctrl = Make(ExpressionCtrlParams::ModeFull);
    ctrl.resize(700, 600);
    // Needed after each change of size or mode: layouts do their work on posted events, and
    // positions read earlier would be the old ones.
    auto settle = [&] {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };
    // Both helpers map into the editor's coordinates, so that controls with different parents can
    // be compared.
    auto bottomOf = [&](QWidget* widget) {
        return widget->mapTo(&ctrl, QPoint(0, widget->height())).y();
    };
    auto topOf = [&](QWidget* widget) { return widget->mapTo(&ctrl, QPoint(0, 0)).y(); };
    settle();
    // Wizard mode: right below the level line, Constants at the bottom right.
    const int gap = topOf(ctrl.MatchCaseBox()) - bottomOf(ctrl.LevelBox());
    EXPECT_GE(gap, 0);
    EXPECT_LT(gap, 30);
    EXPECT_GT(topOf(ctrl.WholeWordBox()), topOf(ctrl.MatchCaseBox()));
    EXPECT_GT(bottomOf(ctrl.ConstantsButton()), ctrl.height() - 20);
    EXPECT_GT(ctrl.ConstantsButton()->mapTo(&ctrl, QPoint(ctrl.ConstantsButton()->width(), 0)).x(),
              ctrl.width() - 20);

    // Manual mode: the text grows and the check boxes keep to the bottom.
    QTest::mouseClick(ctrl.ManualRadio(), Qt::LeftButton);
    ASSERT_FALSE(ctrl.IsWizardMode());
    settle();
    // Within 20 pixels of the lower edge counts as the bottom.
    EXPECT_GT(bottomOf(ctrl.WholeWordBox()), ctrl.height() - 20);
    EXPECT_GT(ctrl.ManualBox()->height(), 200);
    EXPECT_GT(bottomOf(ctrl.ConstantsButton()), ctrl.height() - 20);

    QTest::mouseClick(ctrl.WizardRadio(), Qt::LeftButton);
    ASSERT_TRUE(ctrl.IsWizardMode());
    settle();
    // The move to the bottom must not outlast manual mode.
    EXPECT_LT(topOf(ctrl.MatchCaseBox()) - bottomOf(ctrl.LevelBox()), 30);
}

TEST_F(ExpressionCtrlTest, AnAutoDeletingEditorGoesWhenItIsClosed)
{
    ExpressionCtrlParams params;
    params.fieldSource = static_cast<ywx::XChProject*>(&m_project);
    // A QPointer turns null when its object is deleted, which lets the test ask about an editor
    // that may be gone.
    QPointer<CExpressionCtrl> kept = new CExpressionCtrl(params, nullptr);
    QPointer<CExpressionCtrl> deleting = new CExpressionCtrl(params, nullptr);
    deleting->SetAutoDelete(true);
    for (CExpressionCtrl* ctrl : {kept.data(), deleting.data()}) {
        ctrl->show();
        ctrl->close();
    }
    // Deferred deletions wait for the event loop to get control back, and a test has no running
    // loop, so they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(deleting.isNull());
    ASSERT_FALSE(kept.isNull());
    // Closing alone did not delete this one and it has no parent, so the test has to.
    delete kept.data();
}

// Formula fields under group check: 30 skips hidden boxes, 31 maps, 32 includes hidden ones
// but uses 30, 33 would pass but is flagged, 34 uses itself.
class ExpressionCtrlGroupTest : public ExpressionCtrlTest {
protected:
    ExpressionCtrlGroupTest()
    {
        ywx::CFormula6 skipsHidden(ywx::CFormula6::kAllFieldsMask);
        Formula(30, 0x0904, "Skips", skipsHidden);
        ywx::CFormula6 map(ywx::CFormula6::kAllFieldsMask);
        map.listKind = 0x6D6170;
        Formula(31, 0x0101, "Mapped", map);
        ywx::CFormula6 usesSkips(ywx::CFormula6::kAllFieldsMask);
        // This field includes hidden boxes itself and fails only through field 30, so the check
        // must follow the fields a formula uses. Field 30 has to be in the project before this
        // entry can point to it.
        usesSkips.flagA = 1;
        usesSkips.entries.push_back({0, XVariant::InitObject(Field(30))});
        Formula(32, 0x0904, "UsesSkips", usesSkips);
        ywx::CFormula6 hidden(ywx::CFormula6::kAllFieldsMask);
        hidden.flagA = 1;
        // Bit 18 of the type word is the flag. Apart from it this formula would pass.
        Formula(33, 0x0904 | (1u << 18), "Flagged", hidden);
        ywx::CFormula6 cycle(ywx::CFormula6::kAllFieldsMask);
        cycle.flagA = 1;
        // A formula can point only to a field that exists, so the field is added first without an
        // entry and then gets the formula that names itself.
        Formula(34, 0x0904, "Cycle", cycle);
        cycle.entries.push_back({0, XVariant::InitObject(Field(34))});
        static_cast<qvtest::CFakeFieldDef*>(Field(34))->SetFormula(cycle);
    }
    // This body runs before the base class destroys m_project, so the field can still be looked up
    // here. Left alone, a field that holds itself would never be released.
    ~ExpressionCtrlGroupTest() override
    {
        // The cycle holds itself: break it.
        static_cast<qvtest::CFakeFieldDef*>(Field(34))
            ->SetFormula(ywx::CFormula6(ywx::CFormula6::kAllFieldsMask));
    }
    void Formula(int id, uint32_t typeWord, const char* name, const ywx::CFormula6& formula)
    {
        static_cast<qvtest::CFakeFieldDef*>(
            m_project.AddField(id, typeWord, QString::fromLatin1(name)))
            ->SetFormula(formula);
    }
    ywx::XChFieldDef* Field(int id)
    {
        ywx::XPtr<ywx::XChFieldDef> field;
        m_project.FindFieldDef(id, field);
        // The local XPtr ends here; the plain pointer stays good because the project still holds
        // the field.
        return field.Get();
    }
    ywx::XPtr<CExpression> ParseFree(const char* text)
    {
        expression::CParser parser(false, nullptr, false, true);
        return parser.Parse(QString::fromUtf8(text), &m_project);
    }
    // Flagged fields are included on purpose: when a flagged formula field is missing from the
    // list, group check is the reason.
    static constexpr int kGroupOptions =
        ExpressionCtrlParams::kOptionGroupCheck | ExpressionCtrlParams::kOptionIncludeFlagged;
};

TEST_F(ExpressionCtrlGroupTest, FormulaFieldsThatCannotServeGroupsAreLeftOut)
{
    // Field 34 comes out usable: a formula that meets itself again must neither loop for ever nor
    // count as a failure.
    const struct {
        int id;
        bool usable;
    } cases[] = {{1, true}, {30, false}, {31, true}, {32, false}, {33, false}, {34, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(CExpressionCtrl::IsGroupUsableField(Field(c.id)), c.usable) << c.id;
    }
    // Flags the data field Title, and the function then refuses it. The list below still offers
    // it, so the editor does not hold data fields to this result.
    static_cast<qvtest::CFakeFieldDef*>(Field(2))->SetTypeWord(0x0101 | (1u << 18));
    EXPECT_FALSE(CExpressionCtrl::IsGroupUsableField(Field(2)));

    CExpressionCtrl& ctrl = Make(ExpressionCtrlParams::ModeRows, nullptr, kGroupOptions);
    QStringList listed;
    for (int i = 0; i < ctrl.FieldBox(0)->count(); ++i) {
        listed.append(ctrl.FieldBox(0)->itemText(i));
    }
    EXPECT_FALSE(listed.contains(QStringLiteral("Skips")));
    EXPECT_FALSE(listed.contains(QStringLiteral("UsesSkips")));
    EXPECT_FALSE(listed.contains(QStringLiteral("Flagged")));
    EXPECT_TRUE(listed.contains(QStringLiteral("Mapped")));
    EXPECT_TRUE(listed.contains(QStringLiteral("Cycle")));
    // Only formula fields are held to it: a flagged data field stays with include flagged.
    EXPECT_TRUE(listed.contains(QStringLiteral("Title")));
    // Nothing has been loaded yet, so there is no field to object to.
    EXPECT_FALSE(ctrl.RefersToExcludedField());

    // Without group check every formula field is offered.
    Make(ExpressionCtrlParams::ModeRows);
    EXPECT_GE(m_ctrl->FieldBox(0)->findText(QStringLiteral("Skips")), 0);
}

TEST_F(ExpressionCtrlGroupTest, ManualCriteriaOnALeftOutFieldKeepTheirTextAndFailToCommit)
{
    const QString notForGroups = QStringLiteral("Can not use this formula field for groups");
    // Ties the expected text to the parser's error code, so the comparisons below stand for this
    // error and no other.
    ASSERT_EQ(expression::CParser::ErrorMessage(expression::kParseFormulaNotForGroups),
              notForGroups);
    // This parser makes no group check, so it accepts a field that the editor will not offer.
    ywx::XPtr<CExpression> given = ParseFree("[Skips] > 1");
    ASSERT_TRUE(given);
    CExpressionCtrl& ctrl = Make(ExpressionCtrlParams::ModeFull, given.Get(), kGroupOptions);
    EXPECT_TRUE(ctrl.RefersToExcludedField());
    ASSERT_FALSE(ctrl.IsWizardMode());
    EXPECT_EQ(ctrl.ManualBox()->text(), QStringLiteral("[Skips] > 1"));
    // Unchanged, the given criteria are handed back as they are.
    ywx::XPtr<CExpression> out;
    ASSERT_TRUE(ctrl.GetExpression(out, true));
    // The same object comes back, not an equal copy: untouched text is not parsed again, so the
    // refused field causes no failure.
    EXPECT_EQ(out.Get(), given.Get());

    // Committed again they fail, for a flagged field too, and nothing replaces them.
    for (const char* text : {"[Skips] > 2", "[UsesSkips] > 2", "[Flagged] > 2"}) {
        m_prompts.messages.clear();
        ctrl.ManualBox()->setText(QString::fromUtf8(text));
        EXPECT_EQ(Built(), QStringLiteral("<failed>")) << text;
        EXPECT_EQ(m_prompts.messages, QStringList{notForGroups}) << text;
    }
    m_prompts.messages.clear();
    ctrl.ManualBox()->setText(QStringLiteral("[Cycle] > 2 AND [Mapped] = 'x'"));
    // Formula fields that can serve groups pass through the same parse. The quotes come back
    // double, since the text is written out anew from the parsed expression.
    EXPECT_EQ(Built(), QStringLiteral("[Cycle] > 2 AND [Mapped] = \"x\""));
    EXPECT_TRUE(m_prompts.messages.isEmpty());
}

}  // namespace

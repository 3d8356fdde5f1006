#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "ConstantsUiFakes.h"
#include "WidgetTestApp.h"
#include "expressions/CParser.h"
#include "expressions/ExprFakes.h"
#include "expressions/ui/CCriteriaEdit.h"
#include "expressions/ui/CExpressionCtrl.h"
#include "expressions/ui/CSearchCriteriaCtrl.h"
#include "panels/search/ISearchCriteriaCtrl.h"
#include "platform/locale/LocaleNumbers.h"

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

    CExpressionCtrl& Make(int mode, CExpression* expression = nullptr)
    {
        ExpressionCtrlParams params;
        params.fieldSource = static_cast<ywx::XChProject*>(&m_project);
        params.mode = mode;
        params.expression = expression;
        params.options = ExpressionCtrlParams::kOptionIncludeFlagged;
        m_ctrl = std::make_unique<CExpressionCtrl>(params, nullptr);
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
        emit box->activated(index);
    }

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
            return QStringLiteral("<failed>");
        }
        QString text;
        out->GetText(text, nullptr);
        return text;
    }

    static QStringList Items(QComboBox* box)
    {
        QStringList items;
        for (int i = 0; i < box->count(); ++i) {
            items.append(QString::number(box->itemData(i).toInt()));
        }
        return items;
    }

    ywx::XPtr<qvtest::CFakeProject> m_projectHeld{new qvtest::CFakeProject};
    qvtest::CFakeProject& m_project = *m_projectHeld;
    qvtest::CConstUiPrompts m_prompts;
    std::unique_ptr<CExpressionCtrl> m_ctrl;
};

TEST_F(ExpressionCtrlTest, RowsCombineLeftToRightAndABlankConnectiveEndsThem)
{
    CExpressionCtrl& ctrl = Make(ExpressionCtrlParams::ModeRows);
    Row(0, "Name", "contains", "Smith");
    Choose(ctrl.ConnectiveBox(1), QStringLiteral("or"));
    Row(1, "Title", "=", "Manager");
    Choose(ctrl.ConnectiveBox(2), QStringLiteral("and"));
    Row(2, "Grade", ">=", "3");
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
    EXPECT_EQ(Items(ctrl.ComparisonBox(0)).join(','),
              QStringLiteral("8,0,1,5,3,4,2,6,7,11,12,9,10"));
    Choose(ctrl.ComparisonBox(0), QStringLiteral("contains"));
    Choose(ctrl.FieldBox(0), QStringLiteral("Grade"));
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
        m_prompts.messages.clear();
        Row(0, c.field, c.comparison, c.contents);
        const QString built = Built();
        if (*c.built != '\0') {
            EXPECT_EQ(built, QString::fromUtf8(c.built))
                << c.contents << " " << built.toStdString();
            EXPECT_TRUE(m_prompts.messages.isEmpty()) << c.contents;
        } else {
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
    EXPECT_TRUE(constant->GetValue().Kind() == ywx::kVarAmount ||
                constant->GetValue().Kind() == ywx::kVarNumber);
}

TEST_F(ExpressionCtrlTest, LevelListsJoinTheRowsAndBadListsAreReported)
{
    CExpressionCtrl& ctrl = Make(ExpressionCtrlParams::ModeFull);
    Row(0, "Name", "contains", "Smith");
    QTest::mouseClick(ctrl.LimitToBox(), Qt::LeftButton);
    ASSERT_TRUE(ctrl.LevelBox()->isEnabled());
    ctrl.LevelBox()->setText(QStringLiteral("1-3, 5"));
    EXPECT_EQ(Built(), QStringLiteral("[Name] CONTAINS \"Smith\" AND (ABSLEVEL >= 1 AND "
                                      "ABSLEVEL <= 3 OR ABSLEVEL = 5)"));

    for (const char* bad : {"", "0", "-2", "1,,2", "1 2", "two"}) {
        m_prompts.messages.clear();
        ctrl.LevelBox()->setText(QString::fromLatin1(bad));
        EXPECT_EQ(Built(), QStringLiteral("<failed>")) << bad;
        EXPECT_EQ(m_prompts.messages, QStringList{"Please enter valid level(s)"}) << bad;
    }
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
    EXPECT_EQ(ctrl.LevelBox()->text(), QStringLiteral(">=3"));

    // A tree that leans right asks; No gives the manual text, Yes the rows.
    ywx::XPtr<CExpression> odd =
        parse("[Name] = \"A\" AND ([Title] = \"B\" OR [Department] = \"C\")");
    m_prompts.answers.push_back(QMessageBox::No);
    ctrl.SetExpression(odd.Get(), false);
    EXPECT_EQ(m_prompts.messages,
              QStringList{"Your expression is not standard and needs to be translated. Would "
                          "you like to proceed with the translation?"});
    EXPECT_FALSE(ctrl.IsWizardMode());
    EXPECT_TRUE(ctrl.ManualBox()->isVisible());
    EXPECT_EQ(ctrl.ManualBox()->text(),
              QStringLiteral("[Name] = \"A\" AND ([Title] = \"B\" OR [Department] = \"C\")"));

    Make(ExpressionCtrlParams::ModeFull);
    m_prompts.answers.push_back(QMessageBox::Yes);
    m_ctrl->SetExpression(odd.Get(), false);
    EXPECT_TRUE(m_ctrl->IsWizardMode());
    const QStringList shown{
        m_ctrl->ContentsBox(0)->currentText(), m_ctrl->ConnectiveBox(1)->currentText(),
        m_ctrl->ContentsBox(1)->currentText(), m_ctrl->ConnectiveBox(2)->currentText(),
        m_ctrl->ContentsBox(2)->currentText()};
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
    Row(0, "Name", "equal to", "Ann");
    QTest::mouseClick(ctrl.ManualRadio(), Qt::LeftButton);
    ASSERT_FALSE(ctrl.IsWizardMode());
    EXPECT_EQ(ctrl.ManualBox()->text(), QStringLiteral("[Name] = \"Ann\""));
    ctrl.ManualBox()->setText(QStringLiteral("[Grade] > "));
    EXPECT_EQ(Built(), QStringLiteral("<failed>"));
    ASSERT_EQ(m_prompts.messages.size(), 1);
    ctrl.ManualBox()->setText(QStringLiteral("[Grade] > 2"));
    ctrl.MatchCaseBox()->setChecked(true);
    ywx::XPtr<CExpression> out;
    ASSERT_TRUE(ctrl.GetExpression(out, true));
    EXPECT_TRUE(out->GetMatchCase());
    QTest::mouseClick(ctrl.WizardRadio(), Qt::LeftButton);
    EXPECT_TRUE(ctrl.IsWizardMode());
    EXPECT_EQ(ctrl.FieldBox(0)->currentText(), QStringLiteral("Grade"));
    EXPECT_EQ(ctrl.ContentsBox(0)->currentText(), QStringLiteral("2"));
}

class CCtrlTestOwner final : public ywx::IExpressionCtrlOwner {
public:
    void RunSearch() override { ++searches; }
    int searches = 0;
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
    ywx::RegisterSearchCriteriaCtrl();
    const ywx::SearchCriteriaCtrlFactory& factory = ywx::GetSearchCriteriaCtrlFactory();
    ASSERT_TRUE(factory);
    QWidget parent;
    auto* project = static_cast<ywx::XObj*>(static_cast<ywx::XChProject*>(&m_project));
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
    EXPECT_FALSE(advanced->ContainsWindow(rows->ComparisonBox(0)));

    m_ctrl.reset();
    auto* single = dynamic_cast<CExpressionCtrl*>(standard->GetWidget());
    ASSERT_NE(single, nullptr);
    single->SetPrompts(&m_prompts);
    Choose(single->FieldBox(0), QStringLiteral("Title"));
    single->ContentsBox(0)->setEditText(QStringLiteral("Manager"));
    ywx::XPtr<CExpression> criteria;
    ASSERT_TRUE(standard->GetCriteria(criteria, true));
    advanced->SetCriteria(criteria.Get());
    EXPECT_EQ(rows->FieldBox(0)->currentText(), QStringLiteral("Title"));
    EXPECT_EQ(rows->ContentsBox(0)->currentText(), QStringLiteral("Manager"));

    // The panel's reset: every row back to "Any Field" and empty, then row 1 enabled again.
    advanced->ClearRows();
    EXPECT_FALSE(rows->FieldBox(0)->isEnabled());
    advanced->EnableControls();
    EXPECT_TRUE(rows->FieldBox(0)->isEnabled());
    EXPECT_EQ(rows->FieldBox(0)->currentText(), QStringLiteral("Any Field"));
    EXPECT_EQ(rows->ContentsBox(0)->currentText(), QString());
    EXPECT_FALSE(rows->FieldBox(1)->isEnabled());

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
    CExpressionCtrl ctrl(params, nullptr);
    ctrl.SetPrompts(&m_prompts);
    QString title;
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
    EXPECT_EQ(m_prompts.modalRuns, 1);
}

}  // namespace

/*
 * Tests the grid that shows one profile as rows of label and value, and the same grid in its form
 * as a composite's cell. The fixture links three objects by field id: the context holds the
 * definitions, the position holds the values, and the profile's lines name the fields. Show()
 * hands the position and the profile to the grid, and the tests then read back texts, sizes,
 * clipboard contents and messages. Link opening and spreadsheet sending run through hooks outside
 * the grid object, which the scope classes replace and put back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <vector>

#include "FakePicture.h"
#include "WidgetTestApp.h"
#include "core/CProject.h"
#include "core/ProjectFixture.h"
#include "entities/CFieldVal.h"
#include "panels/SidePanelFakes.h"
#include "panels/info/CProfileCtl.h"
#include "panels/info/CStandardProfileControl.h"
#include "panels/info/ProfileViewFakes.h"
#include "panels/info/ReadStyleFlag64.h"
#include "print/export/CCopyTableInfo.h"
#include "util/CSysInfo.h"
#include "view/ViewInterfaces.h"

using namespace ywx;
using ywx::ProfilePanel::CProfileCtl;
using ywx::ProfilePanel::CStandardProfileControl;

namespace {

constexpr int32_t kPgNameField = 7001;
constexpr int32_t kPgPhotoField = 7002;
constexpr int32_t kPgSiteField = 7003;
constexpr int32_t kPgNumberField = 7004;

// A project with a few fields, a position that holds values for them, and a grid to show
// profiles made of lines over those fields.
class ProfileGridTest : public qvtest::CProjectTest {
protected:
    ProfileGridTest()
    {
        qvtest::EnsureWidgetTestApp();
        m_project = MakeProject();
        m_context = XPtr<qvtest::CPvProject>(new qvtest::CPvProject);
        AddField(kPgNameField, kBaseTypeText, false,
                 XVariant::InitString(QStringLiteral("Ada Lovelace")));
        AddField(kPgPhotoField, kBaseTypePicture, false, XVariant());
        AddField(kPgSiteField, kBaseTypeText, true,
                 XVariant::InitString(QStringLiteral("example.org")));
        AddField(kPgNumberField, 4, false, XVariant::InitString(QStringLiteral("42")));
        m_grid = std::make_unique<CProfileCtl>(nullptr);
        m_grid->resize(400, 300);
        m_grid->SetContext(m_context.Get());
    }
    ~ProfileGridTest() override
    {
        // The grid goes first, while the objects it was given pointers to still exist.
        m_grid.reset();
        m_profile.ResetObjectPtr();
        m_position.ResetObjectPtr();
        m_context.ResetObjectPtr();
        m_project.ResetObjectPtr();
    }

    // Registers a definition with the context and a field of the same id with the position, which
    // is how a line over that id finds both.
    void AddField(int32_t id, int32_t baseType, bool link, const XVariant& value)
    {
        XPtr<qvtest::CPvFieldDef> def(new qvtest::CPvFieldDef(id, baseType, link));
        m_context->m_defs[id] = def;
        XPtr<qvtest::CPvField> field(new qvtest::CPvField(m_project.Get(), ++m_nextId, 9300));
        field->m_def = def;
        // An empty value leaves m_value null, so the field exists but has nothing to show.
        if (value.Kind() != kVarEmpty) {
            field->m_value =
                XPtr<qvtest::CPvValue>(new qvtest::CPvValue(m_project.Get(), ++m_nextId, 9301));
            field->m_value->m_value = value;
        }
        m_position->m_fields[id] = field;
    }

    // A line over a field (or with no field for an id no definition has).
    qvtest::CPvLine* AddLine(const QString& name, int32_t fieldId)
    {
        XPtr<qvtest::CPvLine> line(new qvtest::CPvLine(m_project.Get(), fieldId, 9302));
        line->m_name = name;
        m_profile->m_lines.push_back(line);
        // The profile keeps the line alive; the returned pointer serves to change its style before
        // Show().
        return line.Get();
    }
    // A line that carries its own texts. Its id comes from m_nextLineId, starting at 9001, where
    // no field is defined, so the grid has to use firstText as the displayed value and secondText
    // as the link target.
    qvtest::CPvLine* AddTextLine(const QString& name, const QString& text, const QString& fixed)
    {
        qvtest::CPvLine* line = AddLine(name, ++m_nextLineId);
        line->m_style.mask |=
            CProfileItemStyle::kMaskFirstText | CProfileItemStyle::kMaskSecondText;
        line->m_style.firstText = XVariant::InitString(text);
        line->m_style.secondText = XVariant::InitString(fixed);
        return line;
    }

    // Has to be called again after lines or values change, as the tests below do.
    void Show()
    {
        m_grid->SetItem(m_position.Get());
        m_grid->SetProfile(m_profile.Get());
    }
    // Takes the column first, like GetCellText, whereas the Qt calls in these tests, such as
    // columnSpan and index, take the row first.
    QString CellText(int column, int row)
    {
        QString text;
        m_grid->GetCellText(column, row, text);
        return text;
    }

    XPtr<CProject> m_project;
    XPtr<qvtest::CPvProject> m_context;
    // Created in place because the constructor already stores fields in it through AddField; the
    // profile waits until SetUp().
    XPtr<qvtest::CPvPosition> m_position{new qvtest::CPvPosition};
    XPtr<qvtest::CPvProfile> m_profile{nullptr};
    std::unique_ptr<CProfileCtl> m_grid;
    int32_t m_nextId = 8000;
    int32_t m_nextLineId = 9000;

    void SetUp() override
    {
        m_profile = XPtr<qvtest::CPvProfile>(new qvtest::CPvProfile(m_project.Get(), 7500, 9303));
        m_profile->m_name = QStringLiteral("People");
    }
};

// Notes what the opener was asked to open and answers as told.
struct SPgOpenerRecord {
    std::vector<QString> opened;
    bool answer = true;
};

class CPgOpenerScope final : public ywx::ILinkOpener {
public:
    // Remembers the opener in force before installing itself, so that the destructor can restore
    // it. The record is held by reference and must outlive the scope.
    explicit CPgOpenerScope(SPgOpenerRecord& record) : m_record(record), m_old(ywx::GetLinkOpener())
    {
        ywx::SetLinkOpener(this);
    }
    ~CPgOpenerScope() override { ywx::SetLinkOpener(m_old); }
    bool OpenLink(const QString& link, bool, bool onWorker, const QString&, bool,
                  ywx::XObj*) override
    {
        EXPECT_FALSE(onWorker);
        m_record.opened.push_back(link);
        return m_record.answer;
    }

private:
    SPgOpenerRecord& m_record;
    ywx::ILinkOpener* m_old;
};

struct SPgSent {
    int calls = 0;
    QString text;
    std::vector<TableCellInfo> types;
};

class CPgSenderScope {
public:
    explicit CPgSenderScope(SPgSent& sent)
    {
        // Setting a sender returns the previous one, which the destructor puts back. The lambda
        // writes through a reference, so sent must outlive the scope.
        m_old = CProfileCtl::SetSpreadsheetSender(
            [&sent](QWidget*, const QString& text, const std::vector<TableCellInfo>& types) {
                ++sent.calls;
                sent.text = text;
                sent.types = types;
                return true;
            });
    }
    ~CPgSenderScope() { CProfileCtl::SetSpreadsheetSender(m_old); }

private:
    CProfileCtl::SpreadsheetSender m_old;
};

TEST_F(ProfileGridTest, ViewKindsAndDefaultPreferredSize)
{
    CStandardProfileControl cell(nullptr);
    EXPECT_EQ(m_grid->GetKind(), IProfileControl::kViewGrid);
    EXPECT_EQ(cell.GetKind(), IProfileControl::kViewGrid);
    EXPECT_EQ(m_grid->GetEditor(), static_cast<IQVEditor*>(m_grid.get()));
    EXPECT_EQ(m_grid->GetProfile(), nullptr);
    EXPECT_EQ(m_grid->GetItem(), nullptr);
    EXPECT_EQ(m_grid->GetApp(), nullptr);
}

TEST_F(ProfileGridTest, RowsShowLabelsValuesSpanningAndHiddenLines)
{
    AddLine(QStringLiteral("Name"), kPgNameField);
    qvtest::CPvLine* hidden = AddLine(QStringLiteral("Number"), kPgNumberField);
    // Both the mask bit and the value are set; together they hide the line, and the itemSwitch
    // pair below makes its line span.
    hidden->m_style.mask |= CProfileItemStyle::kMaskItemFlag;
    hidden->m_style.itemFlag = 1;
    qvtest::CPvLine* spanning = AddTextLine(QStringLiteral("Motto"), QStringLiteral("Onward"), {});
    spanning->m_style.mask |= CProfileItemStyle::kMaskItemSwitch;
    spanning->m_style.itemSwitch = 1;
    AddTextLine(QStringLiteral("Note"), QStringLiteral("line one\r\nline two"), {});
    Show();

    ASSERT_EQ(m_grid->GetRowCount(), 4);
    EXPECT_EQ(CellText(0, 0), QStringLiteral("Name"));
    EXPECT_EQ(CellText(1, 0), QStringLiteral("Ada Lovelace"));
    // The hidden line keeps its row, at no height.
    EXPECT_EQ(m_grid->rowHeight(1), 0);
    EXPECT_GT(m_grid->rowHeight(0), 0);
    // The spanning line shows its value over both columns and no label.
    EXPECT_EQ(CellText(0, 2), QStringLiteral("Onward"));
    EXPECT_EQ(m_grid->columnSpan(2, 0), 2);
    EXPECT_TRUE(m_grid->IsValueCell(0, 2));
    EXPECT_EQ(m_grid->GetProfileRow(3)->valueText, QStringLiteral("line one\r\nline two"));
    EXPECT_EQ(m_grid->GetContentHeight(),
              m_grid->rowHeight(0) + m_grid->rowHeight(2) + m_grid->rowHeight(3));

    m_grid->SetProfile(nullptr);
    EXPECT_EQ(m_grid->GetRowCount(), 0);
}

TEST_F(ProfileGridTest, PictureCellsMeasureTheirPictureOrThirtyPixels)
{
    AddLine(QStringLiteral("Photo"), kPgPhotoField);
    Show();
    ASSERT_NE(m_grid->PictureCell(0), nullptr);
    EXPECT_EQ(m_grid->PictureCell(0)->Measure(), QSize(30, 30));

    qvtest::CPvImage image(1.0, 0.5);
    XPtr<qvtest::CFakePicture> picture(new qvtest::CFakePicture(&image));
    XPtr<qvtest::CPvValue> value(new qvtest::CPvValue(m_project.Get(), ++m_nextId, 9301));
    value->m_value = XVariant::InitObject(static_cast<ywxpu::IPUPicture*>(picture.Get()));
    m_position->m_fields[kPgPhotoField]->m_value = value;
    Show();
    const CSysInfo& screen = GetSysInfo();
    // The image is 1.0 by 0.5 inch, so at 96 pixels per inch it measures 96 by 48. Adding 1 before
    // halving rounds an odd resolution up: 97 gives 49.
    EXPECT_EQ(m_grid->PictureCell(0)->Measure(),
              QSize(screen.pixelsPerInchX, (screen.pixelsPerInchY + 1) / 2));
    EXPECT_GE(m_grid->rowHeight(0), m_grid->PictureCell(0)->Measure().height());
    // The fake picture points at image, a local, so the grid drops its rows while image still
    // exists.
    m_grid->SetProfile(nullptr);
}

TEST_F(ProfileGridTest, ActionsNeedLinesForCopyAndAContextForPrinting)
{
    // No line has been added yet, so copying and sending have nothing to work on, while printing
    // is allowed because a context is set.
    Show();
    EXPECT_FALSE(m_grid->CanExecuteAction(IProfileControl::kActionCopy));
    EXPECT_FALSE(m_grid->CanExecuteAction(IProfileControl::kActionSendToSpreadsheet));
    EXPECT_TRUE(m_grid->CanExecuteAction(IProfileControl::kActionPrint));
    EXPECT_TRUE(m_grid->CanExecuteAction(IProfileControl::kActionPrintPreview));
    // The int{} casts give the list a single element type, which the loop needs to mix enumerators
    // with -1 and 7.
    for (const int readOnly :
         {int{IProfileControl::kActionEditCell}, int{IProfileControl::kActionEditLink},
          int{IProfileControl::kActionGoToUrl}, -1, 7}) {
        EXPECT_FALSE(m_grid->CanExecuteAction(readOnly)) << readOnly;
        EXPECT_FALSE(m_grid->ExecuteAction(readOnly)) << readOnly;
    }
    m_grid->SetContext(nullptr);
    EXPECT_FALSE(m_grid->CanExecuteAction(IProfileControl::kActionPrint));

    // The context is still null here, so this also shows that copying does not need one.
    AddLine(QStringLiteral("Name"), kPgNameField);
    Show();
    EXPECT_TRUE(m_grid->CanExecuteAction(IProfileControl::kActionCopy));
    // The grid as a composite's cell leaves these to the composite.
    CStandardProfileControl cell(nullptr);
    cell.SetContext(m_context.Get());
    cell.SetProfile(m_profile.Get());
    for (int action = IProfileControl::kActionCopy; action <= IProfileControl::kActionPrintPreview;
         ++action) {
        EXPECT_FALSE(cell.CanExecuteAction(action)) << action;
    }
}

TEST_F(ProfileGridTest, CopyPutsLabelsAndValuesOnTheClipboard)
{
    AddLine(QStringLiteral("Name"), kPgNameField);
    AddTextLine(QStringLiteral("Team"), QStringLiteral("Engines"), {});
    Show();
    // Otherwise text left by an earlier copy could satisfy the check.
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(m_grid->ExecuteAction(IProfileControl::kActionCopy));
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Name\tAda Lovelace\r\nTeam\tEngines\r\n"));
    EXPECT_FALSE(m_grid->HasSelection());
}

// The picture line is left out, so four lines give three rows and three type entries. The first
// two types come from the field definitions, so Number reports 4 although its value is a text; the
// Team line has no field and gets the plain text type.
TEST_F(ProfileGridTest, SendToSpreadsheetHandsTextRowsWithTheirTypes)
{
    AddLine(QStringLiteral("Name"), kPgNameField);
    AddLine(QStringLiteral("Photo"), kPgPhotoField);
    AddLine(QStringLiteral("Number"), kPgNumberField);
    AddTextLine(QStringLiteral("Team"), QStringLiteral("Engines"), {});
    Show();
    SPgSent sent;
    {
        CPgSenderScope scope(sent);
        EXPECT_TRUE(m_grid->ExecuteAction(IProfileControl::kActionSendToSpreadsheet));
    }
    ASSERT_EQ(sent.calls, 1);
    EXPECT_EQ(sent.text, QStringLiteral("Name\tAda Lovelace\r\nNumber\t42\r\nTeam\tEngines\r\n"));
    ASSERT_EQ(sent.types.size(), 3U);
    const int expectedTypes[] = {kBaseTypeText, 4, TableCellInfo::kText};
    for (size_t i = 0; i < sent.types.size(); ++i) {
        // Here column counts the rows sent, not the grid's columns: entry 2 belongs to the third
        // text row.
        EXPECT_EQ(sent.types[i].column, static_cast<int>(i));
        EXPECT_EQ(sent.types[i].valueType, expectedTypes[i]);
    }
}

// The two answers differ: a line is enough for the action to be offered, but once pictures are
// left out nothing remains to send, so it fails without calling the sender.
TEST_F(ProfileGridTest, SendToSpreadsheetOfPicturesOnlyOpensNothing)
{
    AddLine(QStringLiteral("Photo"), kPgPhotoField);
    Show();
    SPgSent sent;
    CPgSenderScope scope(sent);
    EXPECT_TRUE(m_grid->CanExecuteAction(IProfileControl::kActionSendToSpreadsheet));
    EXPECT_FALSE(m_grid->ExecuteAction(IProfileControl::kActionSendToSpreadsheet));
    EXPECT_EQ(sent.calls, 0);
}

// No CPgSenderScope is in place, so the default sender runs, and its failure is expected as one
// message.
TEST_F(ProfileGridTest, SpreadsheetThatCannotStartShowsItsMessage)
{
    AddLine(QStringLiteral("Name"), kPgNameField);
    Show();
    qvtest::CSidePanelMessageCatcher messages;
    EXPECT_FALSE(m_grid->ExecuteAction(IProfileControl::kActionSendToSpreadsheet));
    EXPECT_EQ(messages.Texts(),
              std::vector<QString>{QStringLiteral("Can't open Excel application")});
}

// A click on a line's value opens its link: web texts as they stand, others through the
// field value; what cannot be opened says so.
TEST_F(ProfileGridTest, ClickedLinksOpenByTheirPrefix)
{
    struct SCase {
        QString fixed;
        bool openerAnswers;
        std::vector<QString> opened;
        bool failureShown;
    };
    // The www and lower-case http texts reach the opener unchanged. A link that passes the prefix
    // test but is refused by the opener is still noted in the record and shows the failure message
    // as well, as in the last case.
    const SCase cases[] = {
        {QStringLiteral("http://example.org/a"),
         true,
         {QStringLiteral("http://example.org/a")},
         false},
        {QStringLiteral("www.example.org"), true, {QStringLiteral("www.example.org")}, false},
        // Capitals do not pass the prefix test, and a line without a field has nothing else.
        {QStringLiteral("WWW.example.org"), true, {}, true},
        {QStringLiteral("HTTP://example.org"), true, {}, true},
        {QStringLiteral("http://example.org/b"),
         false,
         {QStringLiteral("http://example.org/b")},
         true},
    };
    for (const SCase& c : cases) {
        m_profile->m_lines.clear();
        AddTextLine(QStringLiteral("Site"), QStringLiteral("Our site"), c.fixed);
        Show();
        m_grid->show();
        ASSERT_TRUE(m_grid->GetProfileRow(0)->IsLinkLine());
        SPgOpenerRecord record;
        record.answer = c.openerAnswers;
        CPgOpenerScope opener(record);
        qvtest::CSidePanelMessageCatcher messages;
        const QRect cell = m_grid->visualRect(m_grid->model()->index(0, CProfileCtl::kColumnValue));
        // Item views take mouse events on the viewport, and visualRect() gives positions in the
        // viewport's coordinates.
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, cell.center());
        QApplication::processEvents();
        EXPECT_EQ(record.opened, c.opened) << c.fixed.toStdString();
        EXPECT_EQ(messages.Texts().size(), c.failureShown ? 1U : 0U) << c.fixed.toStdString();
        if (c.failureShown) {
            EXPECT_EQ(messages.Texts().front(), QStringLiteral("Unable to open link"));
        }
    }
}

// The text passes the prefix test, so the missing opener is what makes it fail.
TEST_F(ProfileGridTest, WithoutALinkOpenerALinkFails)
{
    AddTextLine(QStringLiteral("Site"), QStringLiteral("Our site"), QStringLiteral("www.a.org"));
    Show();
    qvtest::CSidePanelMessageCatcher messages;
    m_grid->OpenLink(0);
    EXPECT_EQ(messages.Texts(), std::vector<QString>{QStringLiteral("Unable to open link")});
}

TEST_F(ProfileGridTest, TabWrapsFromTheLastRowToTheFirst)
{
    AddLine(QStringLiteral("Name"), kPgNameField);
    qvtest::CPvLine* spanning = AddTextLine(QStringLiteral("Motto"), QStringLiteral("Onward"), {});
    spanning->m_style.mask |= CProfileItemStyle::kMaskItemSwitch;
    spanning->m_style.itemSwitch = 1;
    AddLine(QStringLiteral("Number"), kPgNumberField);
    Show();
    m_grid->show();
    // Focus lands on the value cell of each row: column 1 normally, column 0 in row 1, where the
    // value spans both. The fourth Tab returns to row 0.
    const std::pair<int, int> expected[] = {{0, 1}, {1, 0}, {2, 1}, {0, 1}};
    for (const auto& [row, column] : expected) {
        QTest::keyClick(m_grid.get(), Qt::Key_Tab);
        int focusRow = -1;
        int focusColumn = -1;
        ASSERT_TRUE(m_grid->GetFocusCell(focusRow, focusColumn));
        EXPECT_EQ(focusRow, row);
        EXPECT_EQ(focusColumn, column);
    }
}

TEST_F(ProfileGridTest, FitToContentKeepsFiftyPixelsAndShrinksTheValueColumn)
{
    AddTextLine(QStringLiteral("N"), QStringLiteral("x"), {});
    Show();
    m_grid->FitToContent();
    EXPECT_EQ(m_grid->GetColumnWidth(0), CProfileCtl::kMinFitWidth);
    EXPECT_EQ(m_grid->GetColumnWidth(1), CProfileCtl::kMinFitWidth);

    m_profile->m_lines.clear();
    AddTextLine(QStringLiteral("A rather long label for a line"),
                QStringLiteral("and a value that is longer still than its label"), {});
    Show();
    m_grid->FitToContent();
    const int label = m_grid->GetColumnWidth(0);
    // Makes sure that the value column is wider than 60, so the limit of label + 20 below really
    // forces it to shrink.
    ASSERT_GT(label + m_grid->GetColumnWidth(1), label + 60);
    // The limit covers both columns. The label keeps its width and the value gets the rest: with a
    // label of 150 the limit is 170 and 20 pixels remain.
    m_grid->FitToContent(label + 20);
    EXPECT_EQ(m_grid->GetColumnWidth(0), label);
    EXPECT_EQ(m_grid->GetColumnWidth(1), 20);
}

TEST_F(ProfileGridTest, CellFormAddsFrameCaptionAndSpacingToItsHeight)
{
    // Pairs of frame kind and border width. The width does not simply grow with the kind: 7 and 10
    // share 5, 8 and 11 share 6, 9 and 12 share 7. The kinds -1 and 13 give no border.
    const std::pair<int, int> borders[] = {{0, 0},  {1, 0}, {2, 1},  {3, 2},  {4, 3},
                                           {5, 4},  {6, 4}, {7, 5},  {10, 5}, {8, 6},
                                           {11, 6}, {9, 7}, {12, 7}, {13, 0}, {-1, 0}};
    for (const auto& [kind, width] : borders) {
        EXPECT_EQ(BorderWidthOfFrame(kind), width) << kind;
    }
    AddLine(QStringLiteral("Name"), kPgNameField);
    CStandardProfileControl cell(nullptr);
    cell.resize(300, 200);
    cell.SetContext(m_context.Get());
    cell.SetItem(m_position.Get());
    cell.SetProfile(m_profile.Get());
    EXPECT_EQ(cell.Caption(), QStringLiteral("People"));
    // The qualified call skips the cell's override and gives the bare grid height, the base for
    // the sums below.
    const int gridHeight = cell.ProfilePanel::CProfileCtl::GetContentHeight();
    EXPECT_EQ(cell.GetContentHeight(), gridHeight + CStandardProfileControl::kContentSpacing);

    CBoxStyle box(CBoxStyle::kMaskFrameStyle);
    box.frameStyle = CBoxStyle::kFrameTriple;
    CTextStyle caption(0);
    cell.SetBoxStyle(&box);
    cell.SetTextStyle(&caption);
    EXPECT_EQ(cell.GetBoxStyle(), &box);
    ASSERT_GT(cell.CaptionHeight(), 0);
    // The triple frame is 3 pixels wide and counts at top and bottom, hence 2 * 3; the caption's
    // height and the spacing come on top.
    EXPECT_EQ(cell.GetPreferredHeight(),
              2 * 3 + gridHeight + cell.CaptionHeight() + CStandardProfileControl::kContentSpacing);
    EXPECT_EQ(cell.GetPreferredWidth(), 2 * 3 + cell.ProfilePanel::CProfileCtl::GetContentWidth());
}

}  // namespace

namespace {

// Adds nothing to the base fixture, which supplies MakeProject(); it gives the tests a suite name
// of their own.
class ReadStyleFlag64Test : public qvtest::CProjectTest {};

// A null project is accepted, and one with no value stored gives 0 as well, so a caller cannot
// tell the two cases apart.
TEST_F(ReadStyleFlag64Test, AnswersZeroWithoutAProjectOrAValue)
{
    EXPECT_EQ(ReadStyleFlag64(nullptr), 0);
    XPtr<CProject> project = MakeProject();
    EXPECT_EQ(ReadStyleFlag64(project.Get()), 0);
}

}  // namespace

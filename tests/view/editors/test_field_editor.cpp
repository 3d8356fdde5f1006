/*
 * Drives a rich-text field editor with simulated key presses and checks what reaches the site that
 * takes its edits. A test picks a field of a sample document by its value, opens an editor over
 * it, types into the editor's control and then reads the log that the recording site kept. The
 * fixture owns all three parts, and the editor has to go before the sample whose view and field it
 * was built on. Settings such as the site, the caret mode, the pending character and the scale are
 * given before Create, which applies them while it makes the control.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QTextDocument>
#include <memory>

#include "EditorTestSupport.h"
#include "entities/XChField.h"
#include "styles/EXProperty.h"
#include "text/ui/CXEmptyFieldRichEdit.h"
#include "text/ui/CXRichEdit.h"
#include "view/CQVFieldRichEditor.h"
#include "view/CSmartEditor.h"
#include "view/EditValidators.h"
#include "view/FieldValueCompare.h"

namespace editortest {
namespace {

using namespace ywx;

// Passes when the value can be read, is of the text kind and is not empty, so a number field fails
// here even though it shows something.
bool FieldHasText(CQVField& field)
{
    XVariant value;
    return ReadFieldValue(field.GetFieldDef(), value) && value.Kind() == kVarText &&
           !value.Text().isEmpty();
}

// A value that cannot be read counts as empty too. This is not the opposite of FieldHasText: a
// number field fails both.
bool FieldIsEmpty(CQVField& field)
{
    XVariant value;
    return !ReadFieldValue(field.GetFieldDef(), value) || value.Kind() == kVarEmpty ||
           (value.Kind() == kVarText && value.Text().isEmpty());
}

class FieldEditorTest : public ::testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so the tests may use the sample
    // without checking again that it opened.
    void SetUp() override
    {
        m_sample = std::make_unique<CEditorSample>();
        ASSERT_TRUE(m_sample->IsOpen());
    }
    // The editor goes first because it works on a view and a field that belong to the sample.
    void TearDown() override
    {
        m_editor.reset();
        m_sample.reset();
    }

    // Opens the field's editor over it, as an owner of edits does.
    CQVFieldRichEditor& Open(CQVField* field)
    {
        m_editor = m_sample->OpenEditor<CQVFieldRichEditor>(*field, m_site);
        EXPECT_NE(m_editor, nullptr);
        return *m_editor;
    }
    // Fetched from the editor on each call, because a change of word wrap makes the control again.
    // A reference kept across ApplyCharFormat could point to the old control.
    CXRichEdit& Control() { return *m_editor->GetRichEdit(); }
    QString ControlText()
    {
        QString text;
        Control().GetText(text, false);
        return text;
    }

    std::unique_ptr<CEditorSample> m_sample;
    // Declared before the editor that reports to it, so it also outlives the editor when members
    // are destroyed in reverse order.
    CRecordingSite m_site;
    std::unique_ptr<CQVFieldRichEditor> m_editor;
};

TEST_F(FieldEditorTest, OpensOverTheFieldTakesTypedTextAndCommitsOnlyTheNewValue)
{
    CQVField* field = m_sample->FindField(FieldHasText);
    ASSERT_NE(field, nullptr);
    // Read before the editor opens, so the control's text is compared with the stored value and
    // not with something the editor has produced.
    XVariant before;
    ReadFieldValue(field->GetFieldDef(), before);
    CQVFieldRichEditor& editor = Open(field);

    // The control lies exactly over the field, shows its value and is the one shown.
    const RECT device = editor.GetDeviceRect();
    EXPECT_EQ(Control().geometry().topLeft(), QPoint(device.left, device.top));
    EXPECT_TRUE(Control().isVisible());
    EXPECT_FALSE(editor.IsPlaceholderShown());
    EXPECT_EQ(ControlText(), before.Text());
    EXPECT_EQ(m_sample->view->GetEditedElement(), field);

    // With everything selected, the first typed character replaces the old text. Without this the
    // new words would be added to the old value and the exact comparison would fail.
    editor.SelectAll();
    QTest::keyClicks(&Control(), QStringLiteral("Head of Works"));
    EXPECT_EQ(ControlText(), QStringLiteral("Head of Works"));

    EXPECT_TRUE(editor.Commit());
    // Values() picks the value calls out of the site's log. One value here and one call in the
    // whole log below together prove that nothing else was sent.
    const std::vector<SSiteCall> values = m_site.Values();
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].value, QStringLiteral("Head of Works"));
    EXPECT_EQ(values[0].target, field->GetFieldDef());
    // The format was not touched: no property goes with the value.
    EXPECT_EQ(m_site.calls.size(), 1u);
}

TEST_F(FieldEditorTest, AnUnchangedEditCommitsNothing)
{
    CQVField* field = m_sample->FindField(FieldHasText);
    ASSERT_NE(field, nullptr);
    CQVFieldRichEditor& editor = Open(field);
    // Moving the caret changes nothing.
    QTest::keyClick(&Control(), Qt::Key_End);
    // Commit answers whether something was handed over, so false is the right result for an edit
    // that left the text as it was.
    EXPECT_FALSE(editor.Commit());
    EXPECT_TRUE(m_site.calls.empty());

    // Without a site nothing is handed over either.
    editor.SelectAll();
    // The text really changes this time, so the false from Commit below can only come from the
    // missing site.
    QTest::keyClicks(&Control(), QStringLiteral("x"));
    editor.SetSite(nullptr);
    EXPECT_FALSE(editor.Commit());
    EXPECT_TRUE(m_site.calls.empty());
}

TEST_F(FieldEditorTest, ANumberFieldCommitsWhatItsValidatorReadsAndKeepsItsValueOtherwise)
{
    // Accepts any kind other than text and empty, so the test does not depend on which of the
    // non-text kinds the sample holds.
    CQVField* field = m_sample->FindField([](CQVField& candidate) {
        XVariant value;
        return ReadFieldValue(candidate.GetFieldDef(), value) && value.Kind() != kVarText &&
               value.Kind() != kVarEmpty;
    });
    ASSERT_NE(field, nullptr);
    CQVFieldRichEditor& editor = Open(field);
    // The cast gives null both for a missing validator and for one of another type, so this one
    // check covers the two cases.
    ASSERT_NE(dynamic_cast<CQVEditFieldValidator*>(editor.GetValidator()), nullptr);

    // A text that is no number hands no value over: the field keeps the one it has.
    editor.SelectAll();
    QTest::keyClicks(&Control(), QStringLiteral("lots"));
    // The result is left unchecked on purpose of the test's scope: what counts is that no value
    // call was logged.
    editor.Commit();
    EXPECT_TRUE(m_site.Values().empty());

    // The same editor goes on after the rejected text, which shows that a failed reading does not
    // block a later good one.
    editor.SelectAll();
    QTest::keyClicks(&Control(), QStringLiteral("55"));
    EXPECT_TRUE(editor.Commit());
    const std::vector<SSiteCall> values = m_site.Values();
    ASSERT_EQ(values.size(), 1u);
    // The typed "55" must arrive converted. Only "not text" is asked for, because the field may be
    // of any non-text kind.
    EXPECT_NE(values[0].variant.Kind(), kVarText);
    EXPECT_EQ(values[0].target, field->GetFieldDef());
}

TEST_F(FieldEditorTest, ALinkFieldOffersItsLinkAndKeepsAnEmptyLinkInStepWithItsValue)
{
    // Replaces the fixture's sample while no editor is open yet. The pair swaps the type of one
    // definition from title to link, which turns the field holding "Chief Executive" into a link
    // field.
    m_sample = std::make_unique<CEditorSample>(
        std::vector<std::pair<QByteArray, QByteArray>>{{R"(uid="2" type="title")",
                                                        R"(uid="2" type="link")"}});
    ASSERT_TRUE(m_sample->IsOpen());
    CQVField* field = m_sample->FindField([](CQVField& candidate) {
        XVariant value;
        return ReadFieldValue(candidate.GetFieldDef(), value) && value.Kind() == kVarText &&
               value.Text() == QStringLiteral("Chief Executive");
    });
    ASSERT_NE(field, nullptr);
    CQVFieldRichEditor& editor = Open(field);
    // Starts with a visible text so that the check below proves the call wrote an empty address
    // and did not just leave the argument alone.
    QString address = QStringLiteral("unset");
    ASSERT_TRUE(editor.GetLinkAddress(address));
    EXPECT_TRUE(address.isEmpty());

    // Declined: nothing changes.
    editor.EditLink();
    EXPECT_EQ(m_site.offeredText, QStringLiteral("Chief Executive"));
    EXPECT_EQ(m_site.links, 0);

    // Accepted with other texts: they are trimmed and stored on the field.
    m_site.acceptLink = true;
    // The blanks on both sides of the answers are there to be trimmed: "  CEO " has to arrive as
    // "CEO".
    m_site.answerText = QStringLiteral("  CEO ");
    m_site.answerAddress = QStringLiteral(" https://example.org/ceo ");
    editor.EditLink();
    ASSERT_EQ(m_site.links, 1);
    EXPECT_EQ(m_site.linkTarget, field->GetFieldDef());
    EXPECT_EQ(m_site.linkText, QStringLiteral("CEO"));
    EXPECT_EQ(m_site.linkAddress, QStringLiteral("https://example.org/ceo"));

    // A new value of a field whose link is empty also becomes the link's value.
    editor.SelectAll();
    QTest::keyClicks(&Control(), QStringLiteral("Chair"));
    EXPECT_TRUE(editor.Commit());
    ASSERT_EQ(m_site.Values().size(), 1u);
    // The whole log is searched, because the order of the property call and the value call is not
    // part of what is promised here.
    bool linkValue = false;
    for (const SSiteCall& call : m_site.calls) {
        linkValue = linkValue || call.propertyKind == kPropFieldValStyle;
    }
    EXPECT_TRUE(linkValue);
}

TEST_F(FieldEditorTest, AnEmptyFieldShowsItsNameUntilTheFirstCharacterAndAgainAfterTheLast)
{
    // The swap takes the text out from between the tags, so the sample gets a field without a
    // value for FieldIsEmpty to find.
    m_sample = std::make_unique<CEditorSample>(
        std::vector<std::pair<QByteArray, QByteArray>>{{">Chief Executive<", "><"}});
    ASSERT_TRUE(m_sample->IsOpen());
    CQVField* field = m_sample->FindField(FieldIsEmpty);
    ASSERT_NE(field, nullptr);
    QString name;
    field->GetValueDefinitionName(name);
    CQVFieldRichEditor& editor = Open(field);

    CXEmptyFieldRichEdit* placeholder = editor.GetPlaceholder();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(editor.IsPlaceholderShown());
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_FALSE(Control().isVisible());
    // The placeholder wraps the definition's name in angle brackets: a definition named Title
    // would show as "<Title>".
    EXPECT_EQ(placeholder->document()->toPlainText(), QStringLiteral("<%1>").arg(name));

    // What is typed on the placeholder reaches the control, which takes its place.
    QTest::keyClick(placeholder, Qt::Key_Q);
    // The key was sent without Shift, hence the small letter. It also shows that the character
    // which triggers the swap is not lost on the way.
    EXPECT_EQ(ControlText(), QStringLiteral("q"));
    EXPECT_FALSE(editor.IsPlaceholderShown());
    EXPECT_TRUE(Control().isVisible());
    EXPECT_FALSE(placeholder->isVisible());
    // Both controls share one place, so swapping them does not make the field jump.
    EXPECT_EQ(placeholder->geometry(), Control().geometry());

    // Removes the only character, which has to bring the placeholder back without the editor being
    // opened again.
    QTest::keyClick(&Control(), Qt::Key_Backspace);
    EXPECT_TRUE(ControlText().isEmpty());
    EXPECT_TRUE(editor.IsPlaceholderShown());
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_FALSE(Control().isVisible());
}

TEST_F(FieldEditorTest, NavigationKeysMoveOnOrBackAndEscapeCancels)
{
    CQVField* field = m_sample->FindField(FieldHasText);
    ASSERT_NE(field, nullptr);
    CQVFieldRichEditor& editor = Open(field);
    EXPECT_EQ(editor.GetKeyMask(), 0x1Fu);
    // Without word wrap Enter moves on like Down.
    CTextStyle noWrap(CTextStyle::kMaskWordWrap);
    noWrap.wordWrap = 0;
    editor.ApplyCharFormat(noWrap, false);
    // The row for Enter in the table below holds only without word wrap, so the test stops here if
    // the format did not take.
    ASSERT_FALSE(editor.WordWraps());

    // Qt reports Shift+Tab as its own key, Key_Backtab, while Ctrl+Tab stays Key_Tab with a
    // modifier. Both have to lead back.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // One entry for each move onwards, and its value tells Tab (true) from Down and Enter
        // (false). An empty list means the key did not move on.
        std::vector<bool> next;
        int previous;
    } cases[] = {
        {Qt::Key_Down, Qt::NoModifier, {false}, 0},
        {Qt::Key_Return, Qt::NoModifier, {false}, 0},
        {Qt::Key_Tab, Qt::NoModifier, {true}, 0},
        {Qt::Key_Up, Qt::NoModifier, {}, 1},
        {Qt::Key_Backtab, Qt::ShiftModifier, {}, 1},
        {Qt::Key_Tab, Qt::ControlModifier, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        // The cases share one site. Without the reset, Enter would find the entry left by Down and
        // the log would read {false, false} instead of {false}.
        m_site.next.clear();
        m_site.previous = 0;
        QTest::keyClick(&Control(), c.key, c.modifiers);
        EXPECT_EQ(m_site.next, c.next);
        EXPECT_EQ(m_site.previous, c.previous);
    }
    QTest::keyClick(&Control(), Qt::Key_Escape);
    // Comparing with a list of one entry checks both that the right editor was cancelled and that
    // it happened once.
    EXPECT_EQ(m_site.cancelled, std::vector<CQVEditor*>{&editor});
}

TEST_F(FieldEditorTest, UpAndDownStayInsideAWrappedTextUntilItsFirstOrLastLine)
{
    CQVField* field = m_sample->FindField(FieldHasText);
    ASSERT_NE(field, nullptr);
    CQVFieldRichEditor& editor = Open(field);
    // Word wrap on: the control is made again, wrapping at its width.
    CTextStyle wrap(CTextStyle::kMaskWordWrap);
    wrap.wordWrap = 1;
    editor.ApplyCharFormat(wrap, false);
    ASSERT_TRUE(editor.WordWraps());
    editor.SelectAll();
    // Has to be long enough to wrap onto at least two lines at the field's width, since the steps
    // below need a line to move to in both directions.
    QTest::keyClicks(&Control(), QStringLiteral("one two three four five six seven eight nine"));
    // Enter is pressed at the very start, so the caret then stands on the second line with the
    // wrapped text still ahead of it.
    QTest::keyClick(&Control(), Qt::Key_Home, Qt::ControlModifier);
    m_site.next.clear();

    // Enter is the control's own when the text wraps.
    const int lengthBefore = Control().GetTextLength();
    QTest::keyClick(&Control(), Qt::Key_Return);
    EXPECT_TRUE(m_site.next.empty());
    EXPECT_GT(Control().GetTextLength(), lengthBefore);

    // From the first line of the wrapped text there is another line below, so the caret moves
    // inside the control and the site hears nothing.
    QTest::keyClick(&Control(), Qt::Key_Down);
    EXPECT_TRUE(m_site.next.empty());
    QTest::keyClick(&Control(), Qt::Key_End, Qt::ControlModifier);
    // From the last line, Up still has a line above it, so the count of moves back stays 0.
    QTest::keyClick(&Control(), Qt::Key_Up);
    EXPECT_EQ(m_site.previous, 0);
    QTest::keyClick(&Control(), Qt::Key_End, Qt::ControlModifier);
    // The caret is back on the last line with nothing below, so this Down leaves the field and
    // logs a single false, like Down in an unwrapped field.
    QTest::keyClick(&Control(), Qt::Key_Down);
    EXPECT_EQ(m_site.next, std::vector<bool>{false});
}

TEST_F(FieldEditorTest, CopyPutsPlainSpacesWhereTheControlKeepsNoBreakSpaces)
{
    CQVField* field = m_sample->FindField(FieldHasText);
    ASSERT_NE(field, nullptr);
    CQVFieldRichEditor& editor = Open(field);
    CTextStyle noWrap(CTextStyle::kMaskWordWrap);
    noWrap.wordWrap = 0;
    editor.ApplyCharFormat(noWrap, false);
    editor.SelectAll();
    QTest::keyClicks(&Control(), QStringLiteral("a b c"));
    // Raw text is needed because toPlainText turns no-break spaces into plain ones. If the
    // document held none, the clipboard check below would prove nothing.
    ASSERT_TRUE(Control().document()->toRawText().contains(QChar(0x00A0)));
    editor.SelectAll();
    editor.Copy();
    // The clipboard keeps ownership of this object, so it is only read here and not deleted.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), QStringLiteral("a b c"));
    EXPECT_TRUE(data->hasFormat(QStringLiteral("text/rtf")));
}

TEST_F(FieldEditorTest, ASmartEditorIsLockedAndOnlyCopies)
{
    CQVField* field = m_sample->FindField(FieldHasText);
    ASSERT_NE(field, nullptr);
    // Built by hand because the class is fixed by the test, not chosen by the field. The site has
    // to be set before Create, as with the other editors.
    m_editor = std::make_unique<CSmartEditor>(m_sample->view.get(), *field);
    m_editor->SetSite(&m_site);
    ASSERT_NE(m_editor->Create(m_sample->view->viewport(), true), nullptr);
    const QString before = ControlText();

    QTest::keyClicks(&Control(), QStringLiteral("xyz"));
    QTest::keyClick(&Control(), Qt::Key_Backspace);
    EXPECT_EQ(ControlText(), before);
    EXPECT_TRUE(m_editor->CanCopy());
    EXPECT_FALSE(m_editor->CanCut());
    EXPECT_FALSE(m_editor->CanPaste());
    EXPECT_FALSE(m_editor->CanUndo());
    EXPECT_FALSE(m_editor->CanRedo());
    // Neither key got through, so there is no change to commit even though a site is set.
    EXPECT_FALSE(m_editor->Commit());
    EXPECT_TRUE(m_site.Values().empty());
}

TEST_F(FieldEditorTest, CaretPlacementFollowsTheModeAndAPendingCharacter)
{
    CQVField* field = m_sample->FindField(FieldHasText);
    ASSERT_NE(field, nullptr);
    // The pending pair means a start and a length in range mode: 1 and 2 select from 1 to 1 + 2 =
    // 3, so the field needs at least three characters.
    const struct {
        int mode;
        int pendingChar;
        int pendingData;
        int start;
        int end;  // -1: the text's end
    } cases[] = {
        {CQVEditor::kCaretClick, 0, 0, 0, 0},
        {CQVEditor::kCaretEnd, 0, 0, -1, -1},
        {CQVEditor::kCaretSelectAll, 0, 0, 0, -1},
        // In range mode the pending pair is a selection, not a character to type.
        {CQVEditor::kCaretRange, 1, 2, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // CreateEditor hands over a raw pointer that the fixture now owns. An editor of another
        // class would come out of the cast as null and stop the test on the next line.
        m_editor.reset(dynamic_cast<CQVFieldRichEditor*>(field->CreateEditor(m_sample->view.get())));
        ASSERT_NE(m_editor, nullptr);
        m_editor->SetSite(&m_site);
        m_editor->SetClickPoint(c.mode, 0, 0);
        m_editor->SetPendingChar(c.pendingChar, c.pendingData);
        ASSERT_NE(m_editor->Create(m_sample->view->viewport(), true), nullptr);
        const int length = Control().GetTextLength();
        int start = 0;
        int end = 0;
        Control().GetSel(start, end);
        // The end of the text is known only once the control exists, so -1 in the table is
        // resolved to the length here.
        EXPECT_EQ(start, c.start < 0 ? length : c.start);
        EXPECT_EQ(end, c.end < 0 ? length : c.end);
        EXPECT_FALSE(m_editor->IsPendingCharSent());
        // Equal lengths show that nothing was typed on opening, not even for the range case, whose
        // pending character is not 0.
        EXPECT_EQ(ControlText().size(), m_editor->GetStartText().size());
    }

    // A pending character is typed into the control when it opens.
    m_editor.reset(dynamic_cast<CQVFieldRichEditor*>(field->CreateEditor(m_sample->view.get())));
    m_editor->SetSite(&m_site);
    m_editor->SetClickPoint(CQVEditor::kCaretSelectAll, 0, 0);
    m_editor->SetPendingChar(u'Z', 1);
    ASSERT_NE(m_editor->Create(m_sample->view->viewport(), true), nullptr);
    EXPECT_TRUE(m_editor->IsPendingCharSent());
    // Select-all mode puts the whole text under the selection before the character is typed, so
    // "Z" replaces it and is all that remains.
    EXPECT_EQ(ControlText(), QStringLiteral("Z"));
}

TEST_F(FieldEditorTest, AScaleOfOneSendsNoZoomAndAnyOtherIsTheControlsZoom)
{
    CQVField* field = m_sample->FindField(FieldHasText);
    ASSERT_NE(field, nullptr);
    for (const double scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        // No site is set, because nothing is edited or committed here.
        m_editor.reset(dynamic_cast<CQVFieldRichEditor*>(field->CreateEditor(m_sample->view.get())));
        m_editor->SetScale(scale);
        ASSERT_NE(m_editor->Create(m_sample->view->viewport(), true), nullptr);
        // Starting from 0 lets the scale of 1.0 be recognised: the control then reports no ratio,
        // and the denominator is 0 after the call.
        uint32_t numerator = 0;
        uint32_t denominator = 0;
        Control().GetZoomRatio(numerator, denominator);
        // Exact comparison is fine because the loop variable holds the very literal 1.0, with no
        // arithmetic in between.
        if (scale == 1.0) {
            EXPECT_EQ(denominator, 0u);
        } else {
            // The scale is sent in thousandths: 1.5 becomes 1500 over 1000.
            EXPECT_EQ(numerator, 1500u);
            EXPECT_EQ(denominator, 1000u);
        }
    }
}

}  // namespace
}  // namespace editortest

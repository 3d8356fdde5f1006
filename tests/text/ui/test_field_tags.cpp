/*
 * Exercises a rich edit whose text can hold tags: grey, protected stretches that show a field's
 * value and carry an id and a format word. A test loads text with field codes, lets CodesToTags
 * put values in their place, then sets a caret or selection and sends key events or direct calls.
 * Results are read as plain text, as ranges from FindTags, and through CodesBack, which turns the
 * tags into codes again and so changes the control. Expected values come from the fixture's own
 * look-up, so no date is written into a test.
 */
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <memory>

#include "FieldTagTestSupport.h"
#include "text/ui/CTagRichEdit.h"

namespace qvtest {
namespace {

using ywx::CFieldTagControl;
using ywx::CTagRange;
using ywx::CTagRichEdit;
using ywx::EProtectedChange;

class FieldTagsTest : public FieldTagTest {
protected:
    // The base set-up must run first: it makes the widget application, without which Qt can't
    // construct the control.
    void SetUp() override
    {
        FieldTagTest::SetUp();
        m_edit = std::make_unique<CTagRichEdit>();
        m_edit->resize(400, 100);
    }
    // The control goes before the base class takes down the project and field codes that its tags
    // were made from.
    void TearDown() override
    {
        m_edit.reset();
        FieldTagTest::TearDown();
    }

    // The control filled with a plain text and its codes made tags.
    bool Load(const QString& text)
    {
        m_edit->SetTextEx(text);
        return m_edit->CodesToTags(SubChart(0));
    }
    QString Today(uint16_t word) { return Value(ywx::kHFToday, word, SubChart(0)); }
    QString Text() const { return TextOf(*m_edit); }
    // Converts the control in place: afterwards it holds codes and no tags, so checks on tags have
    // to come before this call.
    QString CodesBack()
    {
        m_edit->TagsToCodes();
        return Text();
    }

    std::unique_ptr<CTagRichEdit> m_edit;
};

// An id is (type + 1) * 1000 plus a counter from 0 to 999, so the type can be read back from the
// id alone.
TEST_F(FieldTagsTest, TagIdsTakeTheTypeAndACounterThatWrapsAfter999)
{
    const int16_t first = ywx::NextFieldTagId(ywx::kHFToday);
    EXPECT_EQ(ywx::FieldTagType(first), ywx::kHFToday);
    // Other tests in the same process may have drawn ids already, so the counter's start is worked
    // out from the first id, not taken as 0.
    const int counter = first - (ywx::kHFToday + 1) * ywx::kFieldTagIdStep;
    ASSERT_GE(counter, 0);
    ASSERT_LT(counter, 1000);
    int16_t id = first;
    // The loop draws ids of another type, yet the counter runs on, so all types share it. From a
    // first counter of 37, i = 1 gives 38, i = 963 wraps to 0 and i = 999 gives 36.
    for (int i = 1; i < 1000; ++i) {
        id = ywx::NextFieldTagId(ywx::kHFPath);
        EXPECT_EQ(id - (ywx::kHFPath + 1) * 1000, (counter + i) % 1000);
    }
    // The 1001st id reuses the first counter value.
    EXPECT_EQ(ywx::NextFieldTagId(ywx::kHFToday), first);
}

TEST_F(FieldTagsTest, AdjacentCodesBecomeSeparateTagsAndComeBackAsCodes)
{
    const QString code = TagCode(ywx::kHFToday);
    ASSERT_TRUE(Load(QStringLiteral("On ") + code + code + QStringLiteral(".")));
    const QString today = Today(0);
    ASSERT_FALSE(today.isEmpty());
    EXPECT_EQ(Text(), QStringLiteral("On ") + today + today + QStringLiteral("."));
    const std::vector<CTagRange> tags = m_edit->FindTags();
    ASSERT_EQ(tags.size(), 2U);
    // Two neighbours with the same value and format can be told apart by their ids alone; with
    // equal ids they would read as one tag and one code would be lost.
    EXPECT_NE(tags[0].id, tags[1].id);
    EXPECT_EQ(ywx::FieldTagType(tags[0].id), ywx::kHFToday);
    EXPECT_EQ(tags[0].start, 3);
    EXPECT_EQ(tags[0].end, tags[1].start);
    // The tags are grey.
    EXPECT_EQ(m_edit->CharFormatAt(3).background().color(), QColor(190, 190, 190));
    // Both tags have word 0, which is written as no suffix, so the bare codes come back exactly.
    EXPECT_EQ(CodesBack(), QStringLiteral("On ") + code + code + QStringLiteral("."));
    EXPECT_TRUE(m_edit->FindTags().empty());
    EXPECT_FALSE(m_edit->CharFormatAt(3).hasProperty(QTextFormat::BackgroundBrush));
}

// With no text around it, the tag touches both ends of the document. Neither form may gain or lose
// a character there, whether the code stands alone or has a suffix with its format word.
TEST_F(FieldTagsTest, ATextThatIsOneTagComesBackAsExactlyItsCode)
{
    const QString code = TagCode(ywx::kHFToday);
    const uint16_t word = 0x4003;
    for (const QString& text : {code, code + TagSuffix(word)}) {
        SCOPED_TRACE(text.size());
        ASSERT_TRUE(Load(text));
        const std::vector<CTagRange> tags = m_edit->FindTags();
        ASSERT_EQ(tags.size(), 1U);
        EXPECT_EQ(tags[0].start, 0);
        EXPECT_EQ(tags[0].end, m_edit->GetTextLength());
        EXPECT_EQ(CodesBack(), text);
    }
    EXPECT_EQ(m_edit->FindTags().size(), 0U);
}

TEST_F(FieldTagsTest, ADamagedSuffixStaysAsTextAfterATagWithWordZero)
{
    const QString code = TagCode(ywx::kHFToday);
    QString damaged = TagSuffix(12345);
    // One overwritten character keeps the suffix from being read as a word. The code before it
    // still becomes a tag, and since word 0 writes no suffix, the damaged text follows the code
    // again on the way back.
    damaged[4] = u'x';
    ASSERT_TRUE(Load(code + damaged));
    const std::vector<CTagRange> tags = m_edit->FindTags();
    ASSERT_EQ(tags.size(), 1U);
    EXPECT_EQ(tags[0].word, 0);
    EXPECT_EQ(Text(), Today(0) + damaged);
    EXPECT_EQ(CodesBack(), code + damaged);
}

TEST_F(FieldTagsTest, ACodeWithAnEmptyValueDisappears)
{
    ASSERT_TRUE(Value(ywx::kHFAuthor, 0, SubChart(0)).isEmpty());
    // The result tells whether a code was found, not whether a tag remains: it is true here though
    // the empty value leaves no text, and false below for a text without codes.
    EXPECT_TRUE(Load(QStringLiteral("by ") + TagCode(ywx::kHFAuthor) + QStringLiteral("!")));
    EXPECT_EQ(Text(), QStringLiteral("by !"));
    EXPECT_FALSE(Load(QStringLiteral("no codes")));
}

TEST_F(FieldTagsTest, TagsKeepTheirCodesFormatAndOtherBackgroundsSurvive)
{
    const QString code = TagCode(ywx::kHFSubchart);
    ASSERT_FALSE(Value(ywx::kHFSubchart, 0, SubChart(0)).isEmpty());
    m_edit->SetTextEx(QStringLiteral("plain mark ") + code);
    {
        QTextCursor cursor(m_edit->document());
        // In "plain mark " positions 6 to 10 are the word "mark", and the code starts at 11. The
        // highlight is on ordinary text, the bold on the whole code.
        cursor.setPosition(6);
        cursor.setPosition(10, QTextCursor::KeepAnchor);
        QTextCharFormat highlight;
        highlight.setBackground(QColor(255, 255, 0));
        cursor.mergeCharFormat(highlight);
        cursor.setPosition(11);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        cursor.mergeCharFormat(bold);
    }
    ASSERT_TRUE(m_edit->CodesToTags(SubChart(0)));
    const int tagStart = static_cast<int>(QStringLiteral("plain mark ").size());
    EXPECT_EQ(m_edit->CharFormatAt(tagStart).fontWeight(), QFont::Bold);
    m_edit->TagsToCodes();
    // The format has to survive both replacements, code to value and value to code; only the grey
    // is taken off.
    EXPECT_EQ(m_edit->CharFormatAt(tagStart).fontWeight(), QFont::Bold);
    // A highlight of ordinary text is no tag's grey and stays.
    EXPECT_EQ(m_edit->CharFormatAt(6).background().color(), QColor(255, 255, 0));
}

TEST_F(FieldTagsTest, DeleteAndBackspaceNextToATagRemoveTheWholeTag)
{
    const QString code = TagCode(ywx::kHFToday);
    const struct {
        const char* name;
        int caret;  // 0: before the tag, 1: after it
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {"Delete before", 0, Qt::Key_Delete, Qt::NoModifier},
        {"Shift+Delete before", 0, Qt::Key_Delete, Qt::ShiftModifier},
        {"Backspace after", 1, Qt::Key_Backspace, Qt::NoModifier},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Load(QStringLiteral("ab") + code + QStringLiteral("cd")));
        // The tag fills 2 to end, between "ab" and "cd". A caret at either edge is outside the
        // tag, but the character the key would remove is inside it.
        const int end = 2 + static_cast<int>(Today(0).size());
        Place(*m_edit, c.caret == 0 ? 2 : end, c.caret == 0 ? 2 : end);
        QTest::keyClick(m_edit.get(), c.key, c.modifiers);
        EXPECT_EQ(Text(), QStringLiteral("abcd"));
        // From either side the widened range starts at the tag's start, 2, even when Backspace
        // came from the far end.
        EXPECT_EQ(m_edit->GetLastWidenStart(), 2);
        EXPECT_TRUE(m_edit->FindTags().empty());
    }
    // Away from tags the keys remove one character.
    ASSERT_TRUE(Load(QStringLiteral("ab") + code + QStringLiteral("cd")));
    // Delete at 1 removes the "b", which lies right before the tag: touching a tag's edge with the
    // removed range does not widen it.
    Place(*m_edit, 1, 1);
    QTest::keyClick(m_edit.get(), Qt::Key_Delete);
    EXPECT_EQ(Text(), QStringLiteral("a") + Today(0) + QStringLiteral("cd"));
    EXPECT_EQ(m_edit->FindTags().size(), 1U);
}

TEST_F(FieldTagsTest, TypingOverASelectionEndingInATagReplacesTheWholeTag)
{
    const QString code = TagCode(ywx::kHFToday);
    ASSERT_TRUE(Load(QStringLiteral("ab") + code + QStringLiteral("cd")));
    // The selection holds the "b" and the tag's first two characters. It is widened to the tag's
    // end before the "X" goes in, otherwise the rest of the value would stay behind as a broken
    // tag.
    Place(*m_edit, 1, 4);
    QTest::keyClicks(m_edit.get(), "X");
    EXPECT_EQ(Text(), QStringLiteral("aXcd"));
    EXPECT_TRUE(m_edit->FindTags().empty());
}

TEST_F(FieldTagsTest, TypingNextToATagLeavesTheTagAlone)
{
    const QString code = TagCode(ywx::kHFToday);
    const QString today = Today(0);
    const int end = static_cast<int>(today.size());
    // Qt gives typed text the format of the character before the caret, so at the end of a tag a
    // new character would join it unless the control prevents that. The unchanged tag length shows
    // that it stays out.
    for (const int caret : {0, end}) {
        SCOPED_TRACE(caret);
        ASSERT_TRUE(Load(code));
        Place(*m_edit, caret, caret);
        QTest::keyClicks(m_edit.get(), "Z");
        EXPECT_EQ(Text(), caret == 0 ? QStringLiteral("Z") + today : today + QStringLiteral("Z"));
        const std::vector<CTagRange> tags = m_edit->FindTags();
        ASSERT_EQ(tags.size(), 1U);
        EXPECT_EQ(tags[0].end - tags[0].start, end);
        // The typed character is plain text.
        EXPECT_FALSE(ywx::IsProtectedFormat(m_edit->CharFormatAt(caret == 0 ? 0 : end)));
        EXPECT_EQ(CodesBack(),
                  caret == 0 ? QStringLiteral("Z") + code : code + QStringLiteral("Z"));
    }
}

// WidenToTags changes both arguments in place. An edge that falls strictly inside a tag moves out
// to that tag's border, and an edge on a border or in plain text stays. So (3, 3) becomes the
// whole tag, while (1, 3) grows only at its end.
TEST_F(FieldTagsTest, WideningGrowsRangesInsideTagsButNotCaretsNextToThem)
{
    ASSERT_TRUE(Load(QStringLiteral("ab") + TagCode(ywx::kHFToday) + QStringLiteral("cd")));
    const int end = 2 + static_cast<int>(Today(0).size());
    const struct {
        int start, end, wantStart, wantEnd;
    } cases[] = {
        {2, 2, 2, 2},   {end, end, end, end},           {3, 3, 2, end},
        {1, 3, 1, end}, {end - 1, end + 1, 2, end + 1}, {0, 1, 0, 1},
    };
    for (const auto& c : cases) {
        int s = c.start;
        int e = c.end;
        m_edit->WidenToTags(s, e);
        EXPECT_EQ(s, c.wantStart) << c.start << "," << c.end;
        EXPECT_EQ(e, c.wantEnd) << c.start << "," << c.end;
    }
}

TEST_F(FieldTagsTest, OnlySomeChangesOfProtectedTextAreWidened)
{
    // The key press comes first because the answer for KeyDown depends on it: after a Delete,
    // Delete is accepted and Backspace is not.
    QTest::keyClick(m_edit.get(), Qt::Key_Delete);
    EXPECT_TRUE(m_edit->AcceptsProtectedChange(EProtectedChange::KeyDown, Qt::Key_Delete));
    EXPECT_FALSE(m_edit->AcceptsProtectedChange(EProtectedChange::KeyDown, Qt::Key_Backspace));
    QTest::keyClick(m_edit.get(), Qt::Key_Left);
    EXPECT_FALSE(m_edit->AcceptsProtectedChange(EProtectedChange::KeyDown, Qt::Key_Left));
    for (const EProtectedChange always :
         {EProtectedChange::SetText, EProtectedChange::Char, EProtectedChange::StreamIn}) {
        EXPECT_TRUE(m_edit->AcceptsProtectedChange(always, 0));
    }
    // These two are refused, which is why a direct cut() may split a tag while Ctrl+X, which
    // widens the selection itself, takes it whole.
    EXPECT_FALSE(m_edit->AcceptsProtectedChange(EProtectedChange::Cut, 0));
    EXPECT_FALSE(m_edit->AcceptsProtectedChange(EProtectedChange::ReplaceSel, 0));
}

TEST_F(FieldTagsTest, InsertTagPutsTheValueAndASpaceWithTheCaretAfterIt)
{
    m_edit->SetTextEx(QStringLiteral("ab"));
    Place(*m_edit, 1, 1);
    m_edit->InsertTag(ywx::kHFToday, SubChart(0));
    // An inserted tag gets the target's default word, unlike a bare code in a loaded text, which
    // gets word 0. The expected value must be made with the same word.
    const uint16_t word = ywx::GetFieldTarget(ywx::kHFToday)->GetDefaultFormat();
    const QString value = Today(word);
    EXPECT_EQ(Text(), QStringLiteral("a") + value + QStringLiteral(" b"));
    const std::vector<CTagRange> tags = m_edit->FindTags();
    ASSERT_EQ(tags.size(), 1U);
    EXPECT_EQ(tags[0].start, 1);
    EXPECT_EQ(tags[0].end, 1 + value.size());
    EXPECT_EQ(tags[0].word, word);
    // The tag starts at 1, and the value and the added space come before the caret: 1 + size + 1.
    EXPECT_EQ(m_edit->textCursor().position(), 2 + value.size());
    // What is typed next is plain.
    QTest::keyClicks(m_edit.get(), "c");
    EXPECT_EQ(m_edit->FindTags()[0].end, 1 + value.size());
    EXPECT_EQ(CodesBack(), QStringLiteral("a") + TagCode(ywx::kHFToday) + TagSuffix(word) +
                               QStringLiteral(" cb"));
}

TEST_F(FieldTagsTest, ATagInsertedRightAfterAnotherStaysApartFromIt)
{
    ASSERT_TRUE(Load(TagCode(ywx::kHFToday)));
    const int end = m_edit->GetTextLength();
    Place(*m_edit, end, end);
    m_edit->InsertTag(ywx::kHFToday, SubChart(0));
    const std::vector<CTagRange> tags = m_edit->FindTags();
    // The first tag came from a bare code and the second has the default word, so only the second
    // comes back with a suffix. Their ranges meet at end without a gap.
    ASSERT_EQ(tags.size(), 2U);
    EXPECT_EQ(tags[0].end, end);
    EXPECT_EQ(tags[1].start, end);
    // The space after the new tag belongs to neither.
    EXPECT_FALSE(ywx::IsProtectedFormat(m_edit->CharFormatAt(m_edit->GetTextLength() - 1)));
    const uint16_t word = ywx::GetFieldTarget(ywx::kHFToday)->GetDefaultFormat();
    EXPECT_EQ(CodesBack(), TagCode(ywx::kHFToday) + TagCode(ywx::kHFToday) + TagSuffix(word) +
                               QStringLiteral(" "));
}

TEST_F(FieldTagsTest, OneUndoTakesBackAnInsertedTag)
{
    m_edit->SetTextEx(QStringLiteral("ab"));
    EXPECT_FALSE(m_edit->document()->isUndoAvailable());  // a new text starts a new history
    Place(*m_edit, 2, 2);
    m_edit->InsertTag(ywx::kHFToday, SubChart(0));
    ASSERT_EQ(m_edit->FindTags().size(), 1U);
    // Value, space and formatting must form one undo step. A second step would leave undo
    // available after this call, or leave half a tag in the text.
    m_edit->undo();
    EXPECT_EQ(Text(), QStringLiteral("ab"));
    EXPECT_FALSE(m_edit->document()->isUndoAvailable());
}

TEST_F(FieldTagsTest, InsertingATagWithoutTargetOrValueChangesNothing)
{
    m_edit->SetTextEx(QStringLiteral("ab"));
    // Neither call has anything to show: kHFTargetCount has no target and the author's value is
    // empty. The space that normally follows a tag must stay out as well.
    m_edit->InsertTag(ywx::kHFTargetCount, SubChart(0));
    m_edit->InsertTag(ywx::kHFAuthor, SubChart(0));
    EXPECT_EQ(Text(), QStringLiteral("ab"));
}

// Chooses a fixed word, or refuses.
class CFixedDateChooser final : public ywx::XDateFormatChooser {
public:
    // The word is written only on acceptance, so a refusal leaves the caller's value as it was.
    // The counter goes up in both cases, which lets a test see that a refusal was really asked
    // for.
    bool ChooseDateFormat(uint16_t& word) override
    {
        ++asked;
        if (!accept) {
            return false;
        }
        word = chosen;
        return true;
    }
    uint16_t chosen = 0x0005;
    bool accept = true;
    int asked = 0;
};

TEST_F(FieldTagsTest, EditTagFormatRendersTheDateTagWithTheChosenWord)
{
    const QString code = TagCode(ywx::kHFToday);
    ASSERT_TRUE(Load(QStringLiteral("x") + code + QStringLiteral("y")));
    Place(*m_edit, 2, 2);
    EXPECT_TRUE(m_edit->IsOnFormattableTag());
    CFixedDateChooser chooser;
    chooser.accept = false;
    m_edit->EditTagFormat(SubChart(0), &chooser);
    EXPECT_EQ(Text(), QStringLiteral("x") + Today(0) + QStringLiteral("y"));
    chooser.accept = true;
    // The tag to edit is found from the selection, so the caret goes back inside it before the
    // second try.
    Place(*m_edit, 2, 2);
    m_edit->EditTagFormat(SubChart(0), &chooser);
    EXPECT_EQ(Text(), QStringLiteral("x") + Today(chooser.chosen) + QStringLiteral("y"));
    EXPECT_EQ(chooser.asked, 2);
    EXPECT_EQ(CodesBack(),
              QStringLiteral("x") + code + TagSuffix(chooser.chosen) + QStringLiteral("y"));
}

// Being protected and being formattable are separate: the subchart tag is protected but takes no
// format word, the date tag takes one. The last selection reaches into the date tag and is still
// refused, because it touches two tags.
TEST_F(FieldTagsTest, TagsWithoutFormatAreNotFormattable)
{
    ASSERT_TRUE(Load(QStringLiteral("x") + TagCode(ywx::kHFSubchart) + QStringLiteral("y") +
                     TagCode(ywx::kHFToday)));
    Place(*m_edit, 2, 2);
    EXPECT_FALSE(m_edit->IsOnFormattableTag());
    EXPECT_TRUE(m_edit->IsSelectionProtected());
    Place(*m_edit, 0, 0);
    EXPECT_FALSE(m_edit->IsOnFormattableTag());
    EXPECT_FALSE(m_edit->IsSelectionProtected());
    // A selection over two tags is on no one tag.
    Place(*m_edit, 2, m_edit->GetTextLength());
    EXPECT_FALSE(m_edit->IsOnFormattableTag());
}

TEST_F(FieldTagsTest, PasteBringsPlainTextInTheCurrentFormat)
{
    // SetTextEx also takes RTF: the control now holds a bold "ab", which gives the pasted text a
    // format to pick up.
    m_edit->SetTextEx(QStringLiteral("{\\rtf1 \\b ab\\b0}"));
    // The clipboard takes ownership of the data. It offers italic HTML beside the plain text, so a
    // paste that took the richer form would show up as italic.
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<i>it</i>"));
    data->setText(QStringLiteral("it"));
    QGuiApplication::clipboard()->setMimeData(data);
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier},
        {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier},
    };
    int length = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both pastes go in at 1, right after the bold "a": "ab" becomes "aitb", then "aititb".
        Place(*m_edit, 1, 1);
        QTest::keyClick(m_edit.get(), c.key, c.modifiers);
        length += 2;
        ASSERT_EQ(m_edit->GetTextLength(), length);
        EXPECT_EQ(m_edit->CharFormatAt(1).fontWeight(), QFont::Bold);
        EXPECT_FALSE(m_edit->CharFormatAt(1).fontItalic());
    }
    EXPECT_EQ(Text(), QStringLiteral("aititb"));
    // Control with Insert pastes nothing.
    QTest::keyClick(m_edit.get(), Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(Text(), QStringLiteral("aititb"));
}

TEST_F(FieldTagsTest, ControlXCutsWholeTagsButACutFromElsewhereIsNotWidened)
{
    const QString code = TagCode(ywx::kHFToday);
    const QString today = Today(0);
    ASSERT_TRUE(Load(QStringLiteral("ab") + code + QStringLiteral("cd")));
    Place(*m_edit, 1, 4);
    QTest::keyClick(m_edit.get(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Text(), QStringLiteral("acd"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("b") + today);
    // The cut left a caret and no selection, so there is nothing more to cut.
    EXPECT_FALSE(m_edit->IsCutAllowed());

    ASSERT_TRUE(Load(QStringLiteral("ab") + code + QStringLiteral("cd")));
    Place(*m_edit, 1, 4);
    m_edit->cut();
    // Without widening exactly 1 to 4 is removed: the "b" and the first two characters of the
    // value, hence mid(2).
    EXPECT_EQ(Text(), QStringLiteral("a") + today.mid(2) + QStringLiteral("cd"));
}

TEST_F(FieldTagsTest, DeletingASelectionOfTwoOrMoreIsOneUndoableStep)
{
    m_edit->SetTextEx(QStringLiteral("abcd"));
    // With the history cleared, the undo below can only take back the deletion.
    m_edit->document()->clearUndoRedoStacks();
    Place(*m_edit, 1, 3);
    QTest::keyClick(m_edit.get(), Qt::Key_Backspace);
    EXPECT_EQ(Text(), QStringLiteral("ad"));
    m_edit->undo();
    EXPECT_EQ(Text(), QStringLiteral("abcd"));
    // An empty control ignores the keys.
    m_edit->SetTextEx(QStringLiteral(""));
    QTest::keyClick(m_edit.get(), Qt::Key_Delete);
    EXPECT_EQ(Text(), QStringLiteral(""));
}

TEST_F(FieldTagsTest, TextGoesInAndOutAsRtfAndPlainText)
{
    m_edit->StreamInRtf(QStringLiteral("{\\rtf1 one\\par two}"));
    QString text;
    m_edit->StreamOutText(text);
    // Streamed text separates paragraphs with "\r\n", where the fixture's Text() gives '\n'.
    EXPECT_EQ(text, QStringLiteral("one\r\ntwo"));
    QString rtf;
    m_edit->StreamOutRtf(rtf);
    EXPECT_TRUE(rtf.startsWith(QStringLiteral("{\\rtf1")));
    // Emptying the control first makes sure that the second result comes from the written RTF.
    // Equal text also shows that the round trip adds no paragraph at the end.
    m_edit->SetTextEx(QStringLiteral(""));
    m_edit->StreamInRtf(rtf);
    m_edit->StreamOutText(text);
    EXPECT_EQ(text, QStringLiteral("one\r\ntwo"));
}

TEST_F(FieldTagsTest, SubclassingTakesTheDialogControlsPlace)
{
    QWidget dialog;
    auto* control = new QWidget(&dialog);
    control->setGeometry(5, 6, 70, 20);
    // The dialog becomes the parent and deletes the edit with itself, so the test does not. The
    // second edit gets no parent and lives on the stack.
    auto* edit = new CTagRichEdit;
    EXPECT_TRUE(edit->SubclassDlgItem(control));
    EXPECT_EQ(edit->parentWidget(), &dialog);
    EXPECT_EQ(edit->geometry(), QRect(5, 6, 70, 20));
    CTagRichEdit orphan;
    EXPECT_FALSE(orphan.SubclassDlgItem(nullptr));
}

}  // namespace
}  // namespace qvtest

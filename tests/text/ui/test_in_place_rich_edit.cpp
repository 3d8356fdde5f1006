/*
 * Tests the rich edit for editing in place against a fake owner that records navigation keys,
 * scrolling, menus, sizes, format changes and emptiness. Make builds the control as single or
 * multi-line and wrapping or not, because spaces, line breaks and Return are handled differently
 * in these modes. Owner and parent widget last for the whole test while a further Make replaces
 * the control, so recorded reports pile up until a test clears them. TearDown puts back the
 * application-wide settings that tests change.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStyleHints>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <memory>
#include <vector>

#include "WidgetTestApp.h"
#include "platform/text/QtTextFormats.h"
#include "platform/text/RichEditFormats.h"
#include "styles/CTextStyle.h"
#include "text/FieldCodes.h"
#include "text/HFTargets.h"
#include "text/RichTextStartup.h"
#include "text/ThreadAuxRichEdit.h"
#include "text/ui/CXRichEdit.h"
#include "text/ui/IXRichEditOwner.h"
#include "view/EditValidators.h"

namespace qvtest {
namespace {

using ywx::CXRichEdit;
using ywx::IXRichEditOwner;

const QChar kNbsp(0x00A0);

// Stands in for the in-place editor that owns the control.
class CFakeRichEditOwner final : public IXRichEditOwner {
public:
    ywx::CQVElement* GetElement() override { return nullptr; }
    ywx::IEditorSite* GetValidatorValue() override { return nullptr; }
    // Returning true tells the control that the owner has dealt with the key.
    bool OnNavigationKey(uint32_t keyBit) override
    {
        navigationKeys.push_back(keyBit);
        return true;
    }
    void ScrollIntoView(int x, int y) override { scrolls.emplace_back(x, y); }
    void ShowContextMenu(const QPoint&) override { ++menus; }
    bool SupportsFieldCodes() override { return fieldCodes; }
    void OnRequestResize(const QRect& rect, QWidget*) override { resizes.push_back(rect); }
    void OnFormatChanged(bool reported) override { formatChanges.push_back(reported); }
    void OnEmptyChanged(bool empty) override { emptyReports.push_back(empty); }
    bool IsReadOnly() override { return readOnly; }

    std::vector<uint32_t> navigationKeys;
    std::vector<QPoint> scrolls;
    int menus = 0;
    bool fieldCodes = false;
    std::vector<QRect> resizes;
    std::vector<bool> formatChanges;
    std::vector<bool> emptyReports;
    bool readOnly = false;
};

class CCountingEditValidator final : public ywx::CQVEditValidator {
public:
    bool FilterChar(char32_t, int, int) override { return false; }
    bool FilterKey(int, int, int) override { return false; }
    void OnDoubleClick() override { ++doubleClicks; }
    int doubleClicks = 0;
};

class InPlaceRichEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureWidgetTestApp();
        // Rich text support is started once per process, while this runs for each test.
        if (!ywx::IsRichTextStarted()) {
            ywx::RichTextStartup(true);
        }
        ywx::StartFieldCodes();
        m_view = std::make_unique<QWidget>();
        m_view->resize(400, 300);
        m_view->show();
        m_doubleClickTime = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    }
    void TearDown() override
    {
        // The control goes before its parent widget, which would otherwise delete it as a child
        // and leave the pointer dangling.
        m_edit.reset();
        m_view.reset();
        // The double-click time and the page number's fixed text belong to the whole process, so
        // without this a value set here would leak into later tests.
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(m_doubleClickTime);
        ywx::GetHFTargetList()->SetFixedText(ywx::kHFPageNumber, QString());
        ywx::FreeThreadAuxRichEdits();
    }

    // Replaces the control of an earlier call, so references to that one end here. ES_MULTILINE is
    // passed in both modes: what makes a control single-line is the constructor's argument, not
    // the style.
    CXRichEdit& Make(bool multiLine, bool wraps = false)
    {
        m_edit = std::make_unique<CXRichEdit>(&m_owner, multiLine);
        const uint32_t style =
            ywx::WS_CHILD | ywx::ES_MULTILINE | (wraps ? 0U : uint32_t{ywx::ES_AUTOHSCROLL});
        // EXPECT, not ASSERT: the fatal form returns from the function without a value, which does
        // not compile in one that returns a reference.
        EXPECT_TRUE(m_edit->CreateEditWindow(0, style, QRect(10, 10, 200, 40), m_view.get(), 1));
        m_edit->SetStyleWrapsWords(wraps);
        m_edit->show();
        return *m_edit;
    }
    // toPlainText turns no-break spaces into ordinary ones, so only the raw text shows which kind
    // is stored.
    QString Raw() const { return m_edit->document()->toRawText(); }

    CFakeRichEditOwner m_owner;
    std::unique_ptr<QWidget> m_view;
    std::unique_ptr<CXRichEdit> m_edit;
    int m_doubleClickTime = 0;
};

TEST_F(InPlaceRichEditTest, ATypedSpaceIsNoBreakOnlyInASingleLineThatDoesNotWrap)
{
    const struct {
        bool multiLine;
        bool wraps;
        QChar space;
    } cases[] = {{false, false, kNbsp}, {true, false, u' '}, {false, true, u' '}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.multiLine * 2 + c.wraps);
        Make(c.multiLine, c.wraps);
        // The typed tab is dropped in all three modes, so "b" and "c" end up side by side.
        QTest::keyClicks(m_edit.get(), "a b\tc");
        EXPECT_EQ(Raw(), QStringLiteral("a") + c.space + QStringLiteral("bc"));
    }
}

TEST_F(InPlaceRichEditTest, TextsThatDoNotWrapKeepTheirSpacesAsNoBreakSpaces)
{
    // A line break inside or at the end becomes one no-break space, and one at the start is
    // dropped. Reading gives ordinary spaces back but not the breaks, so "one\r\ntwo" returns as
    // "one two".
    const struct {
        const char* in;
        QString stored;
        const char* out;
    } cases[] = {
        {"a b", QStringLiteral("a") + kNbsp + QStringLiteral("b"), "a b"},
        {"one\r\ntwo", QStringLiteral("one") + kNbsp + QStringLiteral("two"), "one two"},
        {"\r\nlead", QStringLiteral("lead"), "lead"},
        {"trail\r\n", QStringLiteral("trail") + kNbsp, "trail "},
    };
    Make(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        m_edit->SetText(QString::fromLatin1(c.in));
        EXPECT_EQ(Raw(), c.stored);
        QString out;
        m_edit->GetText(out, false);
        EXPECT_EQ(out, QString::fromLatin1(c.out));
    }
    // Wrapping or paragraphs: the text passes unchanged.
    for (const bool multiLine : {false, true}) {
        // The two rounds are single-line with wrapping and multi-line without it; either property
        // alone is enough to leave the text as it is.
        Make(multiLine, !multiLine);
        QString text = QStringLiteral("a b\r\nc");
        m_edit->ConvertText(text, true);
        EXPECT_EQ(text, QStringLiteral("a b\r\nc"));
    }
}

TEST_F(InPlaceRichEditTest, ReturnIsANavigationKeyOnlyInASingleLine)
{
    Make(true);
    // Return is in the mask here and still starts a paragraph: in a multi-line control the mask
    // does not decide about it. Escape, from the same mask, does reach the owner.
    m_edit->SetNavKeyMask(IXRichEditOwner::kNavReturn | IXRichEditOwner::kNavEscape);
    QTest::keyClicks(m_edit.get(), "ab");
    QTest::keyClick(m_edit.get(), Qt::Key_Return);
    EXPECT_EQ(m_edit->document()->blockCount(), 2);
    EXPECT_TRUE(m_owner.navigationKeys.empty());
    QTest::keyClick(m_edit.get(), Qt::Key_Escape);
    EXPECT_EQ(m_owner.navigationKeys, std::vector<uint32_t>{IXRichEditOwner::kNavEscape});

    Make(false);
    // The owner still holds the Escape from the first control.
    m_owner.navigationKeys.clear();
    m_edit->SetNavKeyMask(IXRichEditOwner::kNavReturn);
    QTest::keyClick(m_edit.get(), Qt::Key_Return);
    EXPECT_EQ(m_owner.navigationKeys, std::vector<uint32_t>{IXRichEditOwner::kNavReturn});
    EXPECT_EQ(m_edit->document()->blockCount(), 1);
}

TEST_F(InPlaceRichEditTest, DeleteOnTwoOrMoreCharactersLeavesTheFinalMarkAndUndoes)
{
    Make(true);
    m_edit->SetText(QStringLiteral("ab\ncd"));
    m_edit->document()->clearUndoRedoStacks();
    m_edit->SetSel(1, 2);
    QTest::keyClick(m_edit.get(), Qt::Key_Delete);
    EXPECT_EQ(m_edit->toPlainText(), QStringLiteral("a\ncd"));
    m_edit->SetText(QStringLiteral("ab\n"));
    m_edit->document()->clearUndoRedoStacks();
    // The selection takes in the closing paragraph mark, but Delete removes just "ab" and leaves
    // the mark. One undo then brings both letters back.
    m_edit->SetSel(0, -1);
    QTest::keyClick(m_edit.get(), Qt::Key_Delete);
    EXPECT_EQ(m_edit->toPlainText(), QStringLiteral("\n"));
    EXPECT_TRUE(m_edit->Undo());
    EXPECT_EQ(m_edit->toPlainText(), QStringLiteral("ab\n"));
    // A read-only editor ignores the keys.
    m_owner.readOnly = true;
    // The owner was switched to read-only after the control was made, so the state is asked for
    // when the key arrives, not kept from creation.
    m_edit->SetSel(0, 1);
    QTest::keyClick(m_edit.get(), Qt::Key_Delete);
    EXPECT_EQ(m_edit->toPlainText(), QStringLiteral("ab\n"));
}

TEST_F(InPlaceRichEditTest, AClickSoonAfterCreationIsADoubleClickUnlessSynthetic)
{
    // A control opened by the first click of a double click gets just the second one, so a click
    // within this time after creation counts as a double click. 500 ms leaves room for the two
    // clicks below.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(500);
    Make(false);
    CCountingEditValidator validator;
    m_edit->AttachValidator(&validator);
    m_edit->SetSyntheticClick(true);
    QTest::mouseClick(m_edit->viewport(), Qt::LeftButton, {}, QPoint(3, 3));
    // Lets work queued by the click run before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(validator.doubleClicks, 0);
    m_edit->SetSyntheticClick(false);
    QTest::mouseClick(m_edit->viewport(), Qt::LeftButton, {}, QPoint(3, 3));
    QCoreApplication::processEvents();
    EXPECT_EQ(validator.doubleClicks, 1);
    // Past the double-click time a click is a click.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(0);
    QTest::mouseClick(m_edit->viewport(), Qt::LeftButton, {}, QPoint(3, 3));
    QCoreApplication::processEvents();
    EXPECT_EQ(validator.doubleClicks, 1);
    QTest::mouseClick(m_edit->viewport(), Qt::RightButton, {}, QPoint(3, 3));
    EXPECT_EQ(m_owner.menus, 1);
}

TEST_F(InPlaceRichEditTest, FormatChangesAreReportedOnceAndNotFirstAfterAReset)
{
    Make(true);
    // The text is "plain bold": positions 0 to 5 are plain and the bold word starts at 6.
    m_edit->SetRtf(u"{\\rtf1 plain \\b bold\\b0}");
    m_edit->ResetState();
    m_owner.formatChanges.clear();
    m_edit->SetSel(1, 1);
    m_edit->SetSel(2, 2);
    EXPECT_TRUE(m_owner.formatChanges.empty());  // the first change after a reset
    m_edit->SetSel(3, 3);
    m_edit->SetSel(4, 4);
    EXPECT_TRUE(m_owner.formatChanges.empty());  // one format
    // The owner hears of a format only when it differs from the last one: 8 enters the bold word
    // and is reported, 9 stays in it and is not.
    m_edit->SetSel(8, 8);
    m_edit->SetSel(9, 9);
    EXPECT_EQ(m_owner.formatChanges, std::vector<bool>{true});  // onto bold, once
}

TEST_F(InPlaceRichEditTest, OnlyPlainTextIsAcceptedFromTheClipboard)
{
    Make(false);
    QGuiApplication::clipboard()->clear();
    // With an empty clipboard even the query for any format fails. With text on it, that query and
    // the one for text succeed, while another format number is still refused.
    EXPECT_FALSE(m_edit->QueryAcceptData(CXRichEdit::kClipAnyFormat));
    QGuiApplication::clipboard()->setText(QStringLiteral("x"));
    EXPECT_TRUE(m_edit->QueryAcceptData(CXRichEdit::kClipAnyFormat));
    EXPECT_TRUE(m_edit->QueryAcceptData(CXRichEdit::kClipText));
    EXPECT_FALSE(m_edit->QueryAcceptData(2));
    EXPECT_FALSE(m_edit->acceptDrops());
}

TEST_F(InPlaceRichEditTest, PastedTabsBecomeNoBreakSpacesInASingleLine)
{
    Make(false);
    m_edit->SetText(QStringLiteral("ab"));
    m_edit->SetSel(1, 1);
    // A pasted tab becomes a no-break space, whereas a typed one is dropped.
    QGuiApplication::clipboard()->setText(QStringLiteral("x\ty"));
    m_edit->Paste();
    EXPECT_EQ(Raw(), QStringLiteral("ax") + kNbsp + QStringLiteral("yb"));
}

TEST_F(InPlaceRichEditTest, PastedRichTextTakesTheTargetsAlignment)
{
    Make(true);
    // The target is centred and the pasted paragraph is right-aligned, so whichever alignment wins
    // can be seen.
    m_edit->SetRtf(u"{\\rtf1\\qc target}");
    m_edit->SetSel(-1, -1);
    auto* data = new QMimeData;
    // Both forms are offered; the bold checked at the end shows that the RTF was used and kept its
    // character format.
    data->setData(QStringLiteral("text/rtf"), QByteArray("{\\rtf1\\qr \\b pasted\\b0\\par}"));
    data->setText(QStringLiteral("pasted"));
    QGuiApplication::clipboard()->setMimeData(data);
    m_edit->SetSel(m_edit->GetTextLength(), m_edit->GetTextLength());
    m_edit->Paste();
    EXPECT_TRUE(m_edit->toPlainText().contains(QStringLiteral("pasted")));
    // Checks all paragraphs, since the pasted \par may add one that kept its own alignment. The
    // mask leaves out vertical flags, which share the same value.
    for (QTextBlock b = m_edit->document()->begin(); b.isValid(); b = b.next()) {
        EXPECT_EQ(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    }
    const int at = static_cast<int>(m_edit->toPlainText().indexOf(QStringLiteral("pasted")));
    EXPECT_EQ(m_edit->CharFormatAt(at).fontWeight(), QFont::Bold);
}

TEST_F(InPlaceRichEditTest, ReadingAMixedSelectionLeavesWeightOut)
{
    Make(true);
    m_edit->SetRtf(u"{\\rtf1 plain \\b bold\\b0}");
    m_edit->SetSel(0, -1);
    ywx::CTextStyle style(ywx::CTextStyle::kMaskWeight | ywx::CTextStyle::kMaskItalic);
    m_edit->ReadTextStyle(style, false);
    // The mask is both question and answer. The whole text mixes weights, so that bit is cleared,
    // italic is the same throughout and stays, and word wrap is added without being asked for.
    EXPECT_EQ(style.mask, ywx::CTextStyle::kMaskItalic | ywx::CTextStyle::kMaskWordWrap);
    m_edit->SetSel(7, 9);
    // The first read cleared the weight bit, so it has to be set again before the next one.
    style.mask = ywx::CTextStyle::kMaskWeight;
    m_edit->ReadTextStyle(style, false);
    EXPECT_EQ(style.mask, ywx::CTextStyle::kMaskWeight | ywx::CTextStyle::kMaskWordWrap);
    EXPECT_EQ(style.logFont.lfWeight, 700);
    // The selection is now uniformly bold, yet this is true because it looks at the whole text and
    // not at the selection.
    EXPECT_TRUE(m_edit->HasMixedFormatting());
}

TEST_F(InPlaceRichEditTest, MixedFormattingLooksAtTheWholeText)
{
    // Length and number of paragraphs don't count as mixed. A difference in weight, slant or size
    // does, and so does one in paragraph alignment.
    const struct {
        const char16_t* rtf;
        bool mixed;
    } cases[] = {
        {u"", false},
        {u"{\\rtf1 x}", false},
        {u"{\\rtf1 one uniform text}", false},
        {u"{\\rtf1 one\\par two\\par three}", false},
        {u"{\\rtf1\\qc one\\par two}", false},
        {u"{\\rtf1 plain \\b b\\b0}", true},
        {u"{\\rtf1 \\i i\\i0  plain}", true},
        {u"{\\rtf1 one\\par \\fs40 two}", true},
        {u"{\\rtf1\\qc one\\par\\qr two}", true},
    };
    Make(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.rtf).toStdString());
        m_edit->SetRtf(c.rtf);
        EXPECT_EQ(m_edit->HasMixedFormatting(), c.mixed);
    }
    // A plain text given one format, as the editors fill their controls.
    m_edit->SetText(QStringLiteral("first line\nsecond line"));
    ywx::CTextStyle format(ywx::CTextStyle::kMaskWeight | ywx::CTextStyle::kMaskHeight);
    format.logFont.lfWeight = 700;
    // A negative height is the height of the characters themselves, as in a Windows LOGFONT.
    format.logFont.lfHeight = -16;
    m_edit->ApplyTextStyle(format, true);
    EXPECT_FALSE(m_edit->HasMixedFormatting());
    // What is typed at the end takes the format there.
    m_edit->SetSel(-1, -1);
    // New text in any other format would make the whole mixed again.
    QTest::keyClicks(m_edit.get(), QStringLiteral("ab"));
    EXPECT_FALSE(m_edit->HasMixedFormatting());
}

TEST_F(InPlaceRichEditTest, AColourOnACaretChangesOnlyWhatIsTypedNext)
{
    Make(false);
    m_edit->SetText(QStringLiteral("ab"));
    m_edit->SetSel(1, 1);
    ywx::CTextStyle style(ywx::CTextStyle::kMaskColor);
    // Red is in the low byte, as in a COLORREF, so this value has to arrive as QColor(255, 0, 0)
    // with red and blue not swapped.
    style.color = 0x0000FF;  // red
    m_edit->ApplyTextStyle(style, false);
    EXPECT_NE(m_edit->CharFormatAt(0).foreground().color(), QColor(255, 0, 0));
    EXPECT_NE(m_edit->CharFormatAt(1).foreground().color(), QColor(255, 0, 0));
    // The colour waited at the caret: the "x" takes it, and the "b", pushed from 1 to 2, keeps its
    // own.
    QTest::keyClicks(m_edit.get(), "x");
    EXPECT_EQ(Raw(), QStringLiteral("axb"));
    EXPECT_EQ(m_edit->CharFormatAt(1).foreground().color(), QColor(255, 0, 0));
    EXPECT_NE(m_edit->CharFormatAt(2).foreground().color(), QColor(255, 0, 0));
}

TEST_F(InPlaceRichEditTest, UndoingAFormatChangeKeepsTheSelectionInASingleLine)
{
    Make(false);
    m_edit->SetText(QStringLiteral("abcd"));
    m_edit->document()->clearUndoRedoStacks();
    m_edit->SetSel(1, 3);
    ywx::CTextStyle bold(ywx::CTextStyle::kMaskWeight);
    bold.logFont.lfWeight = 700;
    m_edit->ApplyTextStyle(bold, false);
    EXPECT_EQ(m_edit->CharFormatAt(1).fontWeight(), QFont::Bold);
    m_owner.formatChanges.clear();
    EXPECT_TRUE(m_edit->Undo());
    EXPECT_NE(m_edit->CharFormatAt(1).fontWeight(), QFont::Bold);
    int start = 0;
    int end = 0;
    // Taking back a format leaves the text's length alone, so the old selection 1 to 3 still fits
    // and is kept. The owner gets a report with false.
    m_edit->GetSel(start, end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 3);
    EXPECT_EQ(m_owner.formatChanges, std::vector<bool>{false});
    // Undoing typing puts the caret where the typing was.
    m_edit->SetSel(4, 4);
    QTest::keyClicks(m_edit.get(), "e");
    // Selects away from the typed "e" on purpose. If undo kept this selection, the 0 to 2 checked
    // below would still be there.
    m_edit->SetSel(0, 2);
    EXPECT_TRUE(m_edit->Undo());
    EXPECT_EQ(Raw(), QStringLiteral("abcd"));
    m_edit->GetSel(start, end);
    EXPECT_FALSE(start == 0 && end == 2);
}

TEST_F(InPlaceRichEditTest, TheCaretOutsideTheViewScrollsIt)
{
    Make(false);
    m_edit->SetText(QStringLiteral("abc"));
    m_edit->SetSel(0, 0);
    m_edit->EnsureCaretVisible();
    EXPECT_TRUE(m_owner.scrolls.empty());
    // The view is 400 wide, so at 398 the caret lies at or past its right edge. The reported x of
    // at least 395 is in the view's coordinates: in the control's own, a caret before the first
    // letter would be near 0.
    m_edit->move(398, 10);
    m_edit->EnsureCaretVisible();
    ASSERT_EQ(m_owner.scrolls.size(), 1U);
    EXPECT_GE(m_owner.scrolls[0].x(), 395);
}

TEST_F(InPlaceRichEditTest, FieldCodesBecomeTagsOnlyWhenTheEditorSupportsThem)
{
    ywx::GetHFTargetList()->SetFixedText(ywx::kHFPageNumber, QStringLiteral("7"));
    QString code;
    ywx::GetFieldCodeText(ywx::kHFPageNumber, code);
    Make(true);
    m_edit->SetText(QStringLiteral("page ") + code);
    QString out;
    m_owner.fieldCodes = false;
    // Without the owner's support the code is ordinary text and is read back as it was set.
    m_edit->GetText(out, false);
    EXPECT_EQ(out, QStringLiteral("page ") + code);

    m_owner.fieldCodes = true;
    m_edit->SetText(QStringLiteral("page ") + code);
    // No chart is needed, because the page number's value is the fixed text "7".
    EXPECT_TRUE(m_edit->CodesToTags(nullptr));
    EXPECT_EQ(m_edit->toPlainText(), QStringLiteral("page 7"));
    // Delete before the tag takes it whole; undo brings it back.
    m_edit->SetSel(5, 5);
    QTest::keyClick(m_edit.get(), Qt::Key_Delete);
    EXPECT_EQ(m_edit->toPlainText(), QStringLiteral("page "));
    // Runs queued work first, after which the display must no longer be frozen by the deletion.
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_edit->IsDisplayFrozen());
    m_edit->Undo();
    EXPECT_EQ(m_edit->toPlainText(), QStringLiteral("page 7"));
    // Undo has to restore the tag itself and not just the character "7", or it could not become a
    // code again.
    EXPECT_EQ(m_edit->FindTags().size(), 1U);
    // Reading the RTF turns the tags in the control into codes and leaves them so; SetRtf makes
    // them tags again.
    m_edit->GetRtf(out);
    EXPECT_EQ(m_edit->toPlainText(), QStringLiteral("page ") + code);
    m_edit->SetRtf(out);
    EXPECT_EQ(m_edit->toPlainText(), QStringLiteral("page 7"));
}

TEST_F(InPlaceRichEditTest, AnInsertedTagIsTheValueAloneWithTheCaretAfterIt)
{
    ywx::GetHFTargetList()->SetFixedText(ywx::kHFPageNumber, QStringLiteral("12"));
    Make(true);
    m_owner.fieldCodes = true;
    m_edit->SetText(QStringLiteral("p."));
    m_edit->SetSel(2, 2);
    m_edit->InsertTag(ywx::kHFPageNumber);
    EXPECT_EQ(m_edit->toPlainText(), QStringLiteral("p.12"));
    // "p." ends at 2 and the value "12" ends at 4. Unlike CTagRichEdit, this control adds no space
    // after the tag, so the "!" typed next directly touches the tag and must stay outside it.
    EXPECT_EQ(m_edit->textCursor().position(), 4);
    QTest::keyClicks(m_edit.get(), "!");
    const std::vector<ywx::CTagRange> tags = m_edit->FindTags();
    ASSERT_EQ(tags.size(), 1U);
    EXPECT_EQ(tags[0].start, 2);
    EXPECT_EQ(tags[0].end, 4);
    // Without field codes nothing is inserted.
    m_owner.fieldCodes = false;
    m_edit->InsertTag(ywx::kHFPageNumber);
    EXPECT_EQ(m_edit->toPlainText(), QStringLiteral("p.12!"));
}

TEST_F(InPlaceRichEditTest, ChangesAreReportedToTheEditor)
{
    Make(true);
    m_owner.emptyReports.clear();
    QTest::keyClicks(m_edit.get(), "a");
    ASSERT_FALSE(m_owner.emptyReports.empty());
    // One key may cause several reports, so the last one is compared.
    EXPECT_FALSE(m_owner.emptyReports.back());
    QTest::keyClick(m_edit.get(), Qt::Key_Backspace);
    EXPECT_TRUE(m_owner.emptyReports.back());
    m_owner.resizes.clear();
    m_edit->SetText(QStringLiteral("a\nb\nc"));
    EXPECT_FALSE(m_owner.resizes.empty());
    m_owner.resizes.clear();
    // The text grows by a line as before, so the missing request is due to this switch.
    m_edit->SetSuppressResize(true);
    m_edit->SetText(QStringLiteral("a\nb\nc\nd"));
    EXPECT_TRUE(m_owner.resizes.empty());
}

}  // namespace
}  // namespace qvtest

/*
 * Tests the rich text editor that opens over a comment drawing. A small in-memory note supplies
 * style, text and author, and is shown through a comment element built on the sample's scene and
 * anchored to its first box. The tests resize the control, press keys and commit, then look at the
 * recording site and at the note itself, because the text goes through the site while the author
 * is set directly on the note.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "EditorTestSupport.h"
#include "core/XObj.h"
#include "entities/XChDrawing.h"
#include "scene/CQVComment.h"
#include "styles/CDrawingStyle.h"
#include "styles/CTextStyle.h"
#include "text/ui/CXRichEdit.h"
#include "view/CQVCommentEditor.h"

namespace editortest {
namespace {

using namespace ywx;

// A note bound to a box of the sample, with its text, author and alignment.
class CEditorTestComment final : public CObj, public XChDrawing {
public:
    // Stores a raw pointer, so the note does not keep the position alive. The sample has to stay
    // open while the note is in use.
    explicit CEditorTestComment(XObj* anchor) : m_anchor(anchor) {}
    int32_t GetDrawingType() override { return kDrawingComment; }
    bool GetDrawingStyle(CDrawingStyle& style) override
    {
        // Anchored to a position, the note follows the box given to the constructor; the rectangle
        // is 1.5 by 0.5 chart units.
        style.drawingKind = kDrawingComment;
        style.anchorKind = CDrawingStyle::kAnchorPosition;
        style.anchor = XPtr<XObj>(m_anchor);
        style.left = 0;
        style.top = 0;
        style.right = 1.5;
        style.bottom = 0.5;
        return true;
    }
    // The author travels as the drawing's third extra text, so the editor's change of author
    // arrives in the setter below.
    void GetExtraText3(QString& out) override { out = author; }
    bool SetExtraText3(const QString& text) override
    {
        author = text;
        ++authorChanges;
        return true;
    }
    bool GetRichText(XVariant& out, int32_t /*option*/) override
    {
        // Gives the plain text whatever option is asked for.
        out.SetString(text);
        return true;
    }
    bool GetTextStyle(CTextStyle& style) override
    {
        style.SetFaceName(u"Arial");
        // A negative height asks for a character height of 13 units instead of a cell height, as
        // usual in a LOGFONT.
        style.logFont.lfHeight = -13;
        style.logFont.lfWeight = 400;
        style.align = 0;
        style.wordWrap = 0;
        return true;
    }

    XObj* m_anchor;
    QString text = QStringLiteral("Check the budget");
    QString author = QStringLiteral("Someone Else");
    // Counts calls, not differences, so a test can tell an author that was never set from one set
    // again to the same name.
    int authorChanges = 0;
};

class CommentEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The side that gets an odd pixel is remembered across editors, so it is reset to keep one
        // test from affecting the next.
        CQVRichEditor::ResetOddPixelSide();
        m_sample = std::make_unique<CEditorSample>();
        ASSERT_TRUE(m_sample->IsOpen());
        const std::vector<CQVBox*> boxes = m_sample->Boxes();
        ASSERT_FALSE(boxes.empty());
        CQVBox* box = boxes.front();
        m_note = XPtr<CEditorTestComment>(new CEditorTestComment(box->GetPosition()));
        m_comment = std::make_unique<CQVComment>(m_note.Get(), m_sample->scene);
        // The element has no box to edit over until it has been calculated, so this precedes the
        // HasBox check.
        m_comment->Recalc();
        ASSERT_TRUE(m_comment->HasBox());
        // Brings the anchored box into view and lets pending events run, so that positions are
        // settled before an editor opens.
        m_sample->view->ScrollToBox(box, false, false);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // Taken down from the inside out: the editor sits on the comment element, and that element
        // on the sample's scene.
        m_editor.reset();
        m_comment.reset();
        m_sample.reset();
    }
    CQVRichEditor& Open()
    {
        m_editor = m_sample->OpenEditor<CQVRichEditor>(*m_comment, m_site);
        // The editor is requested by its base type; this confirms that a comment element gets the
        // comment editor.
        EXPECT_NE(dynamic_cast<CQVCommentEditor*>(m_editor.get()), nullptr);
        return *m_editor;
    }
    CXRichEdit& Control() { return *m_editor->GetRichEdit(); }

    std::unique_ptr<CEditorSample> m_sample;
    XPtr<CEditorTestComment> m_note;
    std::unique_ptr<CQVComment> m_comment;
    CRecordingSite m_site;
    std::unique_ptr<CQVRichEditor> m_editor;
};

TEST_F(CommentEditorTest, OpensOverTheNoteAndGrowsToTheLeft)
{
    CQVRichEditor& editor = Open();
    EXPECT_EQ(m_sample->view->GetEditedElement(), m_comment.get());
    // Escape is the one key offered to the site, which the key presses at the end confirm.
    EXPECT_EQ(editor.GetKeyMask(), uint32_t{CQVEditor::kKeyEscape});
    EXPECT_EQ(editor.GetGrowthAnchor(), CQVRichEditor::kGrowLeftward);
    EXPECT_TRUE(editor.IsRich());
    EXPECT_TRUE(editor.SupportsFieldCodes());
    QString text;
    Control().GetText(text, false);
    EXPECT_EQ(text, m_note->text);

    // The control lies over the note's text.
    CDRect edit;
    ASSERT_TRUE(m_comment->GetEditRect(edit));
    const RECT device = editor.GetDeviceRect();
    EXPECT_EQ(device.left, ChartRectToDeviceRect(m_sample->view.get(), edit).left);
    const QRect start = Control().geometry();
    EXPECT_EQ(start.topLeft(), QPoint(device.left, device.top));

    // Growing keeps the right edge, in the control and in the chart.
    Control().SetSuppressResize(true);
    // The requested width is 30 more than at the start. With the right edge fixed, the left edge
    // must move by exactly 30 pixels.
    editor.OnRequestResize(QRect(0, 0, start.width() + 30, start.height()), &Control());
    EXPECT_EQ(Control().geometry().right(), start.right());
    EXPECT_EQ(Control().geometry().left(), start.left() - 30);
    // GetChartRect keeps the rectangle from when the editor opened, while the saved one follows
    // the growth. Comparing them shows that only the left edge moved outward.
    const CDRect& saved = editor.GetSavedChartRect();
    EXPECT_EQ(saved.right, editor.GetChartRect().right);
    EXPECT_EQ(saved.top, editor.GetChartRect().top);
    EXPECT_LT(saved.left, editor.GetChartRect().left);

    // Down, Up, Enter and Tab are the control's: only Escape reaches the site.
    Control().SetSuppressResize(false);
    // Suppression is lifted first, so the control behaves normally while it receives the keys.
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Down, Qt::Key_Up}) {
        QTest::keyClick(&Control(), key);
    }
    EXPECT_TRUE(m_site.next.empty());
    EXPECT_EQ(m_site.previous, 0);
    QTest::keyClick(&Control(), Qt::Key_Escape);
    EXPECT_EQ(m_site.cancelled, std::vector<CQVEditor*>{&editor});
}

TEST_F(CommentEditorTest, CommitHandsTheChangedTextAndMakesTheUserItsAuthor)
{
    // Nothing typed: nothing handed over, and the author stays.
    CQVRichEditor& unchanged = Open();
    EXPECT_FALSE(unchanged.Commit());
    EXPECT_TRUE(m_site.calls.empty());
    EXPECT_EQ(m_note->authorChanges, 0);
    // Closes the unchanged editor, so the next one starts from the note as it is stored.
    m_editor.reset();

    CQVRichEditor& editor = Open();
    // Moves the caret behind the existing words, so that the typed text is appended to them.
    QTest::keyClick(&Control(), Qt::Key_End);
    QTest::keyClicks(&Control(), QStringLiteral(" by Friday"));
    EXPECT_TRUE(editor.Commit());
    const std::vector<SSiteCall> values = m_site.Values();
    ASSERT_EQ(values.size(), 1u);
    // The cast names the XChDrawing base on the way to XObj, which settles which base address is
    // compared with the target.
    EXPECT_EQ(values[0].target, static_cast<XObj*>(static_cast<XChDrawing*>(m_note.Get())));
    // The note supplied plain text, but this editor is rich and therefore hands over RTF.
    EXPECT_TRUE(values[0].value.startsWith(QStringLiteral("{\\rtf")));
    EXPECT_TRUE(values[0].value.contains(QStringLiteral("Check the budget by Friday")));
    // The alignment did not change: the text is all that goes.
    EXPECT_EQ(m_site.calls.size(), 1u);
    // One commit with changed text sets the author once; the count was still 0 after the unchanged
    // commit above.
    EXPECT_EQ(m_note->authorChanges, 1);
    EXPECT_NE(m_note->author, QStringLiteral("Someone Else"));

    // Without a site the edit hands nothing over.
    m_site = CRecordingSite();
    m_editor.reset();
    CQVRichEditor& siteless = Open();
    // The site is taken away after opening, with the text about to change, so the false result
    // comes from the missing site and not from an unchanged text.
    siteless.SetSite(nullptr);
    QTest::keyClicks(&Control(), QStringLiteral("x"));
    EXPECT_FALSE(siteless.Commit());
    EXPECT_TRUE(m_site.calls.empty());
}

}  // namespace
}  // namespace editortest

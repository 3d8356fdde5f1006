/*
 * Covers the rich text editors of free texts, chart titles and legend items: growth, keys,
 * selection on opening, commit and background. Each test opens its own sample, some with bytes of
 * the chart replaced, and then edits an element of the scene or a legend item built on test data.
 * Resize requests are mostly made by hand with the control's own requests suppressed, so that the
 * geometry depends on the test alone. The side taking the odd pixel of a centred growth is shared
 * by all editors and is therefore reset before each test.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QTextDocument>
#include <cmath>
#include <memory>

#include "EditorTestSupport.h"
#include "entities/XChDrawingLegendItem.h"
#include "scene/CQVLegend.h"
#include "scene/CQVTitle.h"
#include "boxes/style/CQVBoxStyle.h"
#include "styles/CBoxStyle.h"
#include "styles/CDrawingLegendItemStyle.h"
#include "styles/EXProperty.h"
#include "text/ui/CXRichEdit.h"
#include "view/CQVFreeTextEditor.h"
#include "view/CQVLegendItemEditor.h"
#include "view/CQVTitleEditor.h"
#include "view/DrawingEditorSupport.h"

namespace editortest {
namespace {

using namespace ywx;

// A legend entry with the item flags, caption and fill a test gives it.
class CDrawingTestLegendItem final : public CObj, public XChDrawingLegendItem {
public:
    int32_t GetId() override { return 1; }
    bool GetItemStyle(CDrawingLegendItemStyle& style) override
    {
        // Declares every field valid, although only the item flags are filled in here.
        style.mask = CDrawingLegendItemStyle::kAllFieldsMask;
        style.itemValue = flags;
        return true;
    }
    void GetCaption(QString& out) override { out = caption; }
    bool GetRichText(XVariant& out, int32_t /*option*/) override
    {
        // Returns the same plain caption as GetCaption, so the editor starts from one text
        // whichever it asks for.
        out.SetString(caption);
        return true;
    }
    bool GetBoxStyle(CBoxStyle& style) override
    {
        // Speaks for the background alone; with the default kind of none, the item has no fill of
        // its own.
        style.mask = CBoxStyle::kMaskBackground;
        style.background.kind = fillKind;
        style.background.color = fillColour;
        return true;
    }
    // Set this before the legend item and its editor are built, as the editor decides on read-only
    // when it opens.
    int32_t flags = 0;
    QString caption = QStringLiteral("Contractors");
    uint32_t fillKind = CBackgroundValue::kNone;
    COLORREF fillColour = 0;
};

// Set-up does not open the sample, because some tests need replaced chart bytes. Each test
// therefore calls OpenSample before anything else.
class DrawingEditorTest : public ::testing::Test {
protected:
    void SetUp() override { CQVRichEditor::ResetOddPixelSide(); }
    void TearDown() override
    {
        m_editor.reset();
        m_sample.reset();
    }
    void OpenSample(const std::vector<std::pair<QByteArray, QByteArray>>& replacements = {})
    {
        // Each pair gives bytes to find and bytes to put in their place. Calling this again
        // destroys the earlier sample, so an open editor must be closed first and element pointers
        // fetched anew.
        m_sample = std::make_unique<CEditorSample>(replacements);
        ASSERT_TRUE(m_sample->IsOpen());
    }
    CQVRichEditor& Open(CQVElement& element)
    {
        // Replaces the editor of an earlier call; references to that one end here.
        m_editor = m_sample->OpenEditor<CQVRichEditor>(element, m_site);
        EXPECT_NE(m_editor, nullptr);
        return *m_editor;
    }
    CXRichEdit& Control() { return *m_editor->GetRichEdit(); }

    std::unique_ptr<CEditorSample> m_sample;
    CRecordingSite m_site;
    std::unique_ptr<CQVRichEditor> m_editor;
};

TEST_F(DrawingEditorTest, AFreeTextGrowsToTheRightAndKeepsItsUnchangedEdgesExactly)
{
    OpenSample();
    CQVFreeObjBox* box = m_sample->FindFreeText();
    ASSERT_NE(box, nullptr);
    CDRect before;
    box->GetEditRect(before);
    CQVRichEditor& editor = Open(*box);
    EXPECT_EQ(editor.GetGrowthAnchor(), CQVRichEditor::kGrowRightward);
    const QRect start = Control().geometry();
    // The control's own size requests wait while the test makes its own.
    Control().SetSuppressResize(true);
    const RECT device = editor.GetDeviceRect();
    // A RECT excludes its right and bottom edges while a QRect built from two corners includes
    // them, hence the minus one. Left 10 and right 110 give columns 10 to 109, a width of 100.
    EXPECT_EQ(start, QRect(QPoint(device.left, device.top), QPoint(device.right - 1,
                                                                    device.bottom - 1)));

    // A text that fits keeps the control at the element's size.
    editor.OnRequestResize(QRect(0, 0, start.width() / 2, start.height()), &Control());
    // Half the width is asked for, but the control never shrinks below the size it opened with.
    EXPECT_EQ(Control().geometry(), start);

    // Two pixels move the control but not the element.
    editor.OnRequestResize(QRect(0, 0, start.width() + 2, start.height()), &Control());
    EXPECT_EQ(Control().geometry(), start.adjusted(0, 0, 2, 0));
    CDRect after;
    box->GetEditRect(after);
    // The element's rectangle is read back to show that so small a growth stays in the control and
    // does not reach the chart.
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.right, before.right);

    // More grows the element to the right; its other edges stay where they were, exactly.
    editor.OnRequestResize(QRect(0, 0, start.width() + 40, start.height()), &Control());
    EXPECT_EQ(Control().geometry().left(), start.left());
    // The request is measured from the starting width, not added to the two pixels before: the
    // result is start plus 40, not plus 42.
    EXPECT_EQ(Control().geometry().width(), start.width() + 40);
    box->GetEditRect(after);
    const CDRect& saved = editor.GetSavedChartRect();
    const CDRect& original = editor.GetChartRect();
    // Compared without a tolerance: an edge that did not move must keep its original value, not
    // one converted to pixels and back.
    EXPECT_EQ(saved.left, original.left);
    EXPECT_EQ(saved.top, original.top);
    EXPECT_EQ(saved.bottom, original.bottom);
    EXPECT_GT(saved.right, original.right);
    EXPECT_GT(after.right, before.right);

    // Typing a long text makes the control ask for the room itself.
    Control().SetSuppressResize(false);
    editor.SelectAll();
    // Everything is selected first, so the 240 letters replace the old text and the length check
    // can be exact.
    QTest::keyClicks(&Control(), QString(240, QLatin1Char('w')));
    // Lets the event loop run, so that a resize request still waiting is carried out before the
    // geometry is read.
    QTest::qWait(20);
    EXPECT_EQ(Control().GetTextLength(), 240);
    EXPECT_EQ(Control().geometry().left(), start.left());
    // Either direction is accepted, since the text may widen the control or wrap onto more lines.
    // The left edge must hold in both cases.
    EXPECT_TRUE(Control().geometry().width() > start.width() + 40 ||
                Control().geometry().height() > start.height())
        << Control().geometry().width() << " " << Control().geometry().height();

    // Committing hands the text to the drawing as one value; its alignment did not change.
    EXPECT_TRUE(editor.Commit());
    ASSERT_EQ(m_site.calls.size(), 1u);
    // A call of kind -1 carries a value and no style property.
    EXPECT_EQ(m_site.calls[0].propertyKind, -1);
    EXPECT_EQ(m_site.calls[0].target, box->GetData());
    EXPECT_TRUE(m_site.calls[0].value.startsWith(QStringLiteral("{\\rtf")));
}

TEST_F(DrawingEditorTest, AnEditRectangleAppliedUnchangedLeavesAFreeBoxWhereItWas)
{
    OpenSample();
    const auto same = [](const CDRect& a, const CDRect& b) {
        // The rectangle passes through floating-point sums on its way in and out, so equality is
        // tested to within 1e-9.
        constexpr double kTolerance = 1e-9;
        return std::abs(a.left - b.left) < kTolerance && std::abs(a.top - b.top) < kTolerance &&
               std::abs(a.right - b.right) < kTolerance &&
               std::abs(a.bottom - b.bottom) < kTolerance;
    };
    // Serves as a label in failure messages and, at the end, as proof that at least one box was
    // tested.
    int boxes = 0;
    for (CQVFreeObjList* list :
         {&m_sample->scene->GetChartFreeObjects(), &m_sample->scene->GetPageFreeObjects()}) {
        for (CQVFreeObj* object : *list) {
            // The lists also hold free objects that are not boxes; these have no edit rectangle to
            // apply.
            auto* box = dynamic_cast<CQVFreeObjBox*>(object);
            if (box == nullptr) {
                continue;
            }
            ++boxes;
            CDRect edit;
            ASSERT_TRUE(box->GetEditRect(edit));
            CDRect bounds;
            CDRect outer;
            CDRect content;
            CDRect text;
            // All rectangles and the text offset are taken before ApplyEditRect, because that call
            // may lay the box out again.
            box->GetRect(bounds);
            box->GetOuterRect(outer);
            box->GetContentRect(content);
            box->GetTextRect(text);
            const double offset = box->GetTextOffset();
            box->ApplyEditRect(nullptr, edit, 0);
            EXPECT_DOUBLE_EQ(box->GetTextOffset(), offset) << boxes;
            CDRect after;
            // If the edit rectangle can no longer be read, a default rectangle is compared
            // instead.
            EXPECT_TRUE(same(box->GetEditRect(after) ? after : CDRect(), edit)) << boxes;
            EXPECT_TRUE(same(box->GetRect(after), bounds)) << boxes;
            EXPECT_TRUE(same(box->GetOuterRect(after), outer)) << boxes;
            EXPECT_TRUE(same(box->GetContentRect(after), content)) << boxes;
            // A text is laid out again where it was; without one the whole rectangle takes
            // what is typed.
            EXPECT_TRUE(same(box->GetTextRect(after), box->GetText().isEmpty() ? edit : text))
                << boxes;
        }
    }
    EXPECT_GT(boxes, 0);
}

TEST_F(DrawingEditorTest, TheOddPixelOfACentredGrowthGoesLeftThenRightAcrossEditors)
{
    OpenSample();
    CQVTitle* title = m_sample->scene->GetTitleElement(0);
    ASSERT_NE(title, nullptr);
    int leftGrowth[2] = {0, 0};
    // The title is opened twice with the same request, and the editor is destroyed in between. The
    // alternation must therefore be kept outside the editor object.
    for (int round = 0; round < 2; ++round) {
        CQVRichEditor& editor = Open(*title);
        EXPECT_EQ(editor.GetGrowthAnchor(), CQVRichEditor::kGrowCentred);
        const QRect start = Control().geometry();
        // Five extra pixels cannot be halved. The first editor puts 3 on the left and 2 on the
        // right, the second 2 on the left and 3 on the right.
        editor.OnRequestResize(QRect(0, 0, start.width() + 5, start.height()), &Control());
        const QRect grown = Control().geometry();
        EXPECT_EQ(grown.width(), start.width() + 5);
        // How far the left edge moved outward, counted as a positive number.
        leftGrowth[round] = start.left() - grown.left();
        m_editor.reset();
    }
    EXPECT_EQ(leftGrowth[0], 3);
    EXPECT_EQ(leftGrowth[1], 2);
}

TEST_F(DrawingEditorTest, GetTextIsPlainForOneFormatAndRichForMixedFormats)
{
    OpenSample();
    CQVFreeObjBox* box = m_sample->FindFreeText();
    ASSERT_NE(box, nullptr);
    CQVRichEditor& editor = Open(*box);
    QString text;
    // Starts as true, so the false expected next must have been written by GetText.
    bool isRich = true;
    editor.GetText(text, isRich);
    EXPECT_FALSE(isRich);
    EXPECT_EQ(text, QStringLiteral("Organisation as of 1 March 2026"));

    // Underlining just the first four characters gives the text two formats, which plain text
    // could not carry.
    Control().SetSel(0, 4);
    CTextStyle underline(CTextStyle::kMaskUnderline);
    underline.logFont.lfUnderline = 1;
    editor.ApplyCharFormat(underline, true);
    EXPECT_TRUE(editor.GetText(text, isRich));
    EXPECT_TRUE(isRich);
    EXPECT_TRUE(text.startsWith(QStringLiteral("{\\rtf")));
}

TEST_F(DrawingEditorTest, KeysOfFreeTextAndTitles)
{
    OpenSample();
    CQVFreeObjBox* box = m_sample->FindFreeText();
    ASSERT_NE(box, nullptr);
    for (CQVElement* element :
         {static_cast<CQVElement*>(box), static_cast<CQVElement*>(m_sample->scene->GetTitleElement(0))}) {
        // A fresh record for each element, so the counts below do not include keys pressed in the
        // round before.
        m_site = CRecordingSite();
        CQVRichEditor& editor = Open(*element);
        // Tab and Escape reach the site. Down and Up are left to the control to move the caret,
        // which is why nothing is recorded for them.
        EXPECT_EQ(editor.GetKeyMask(), uint32_t{CQVEditor::kKeyEscape | CQVEditor::kKeyTab});
        EXPECT_TRUE(editor.SupportsFieldCodes());
        QTest::keyClick(&Control(), Qt::Key_Down);
        QTest::keyClick(&Control(), Qt::Key_Up);
        EXPECT_TRUE(m_site.next.empty());
        EXPECT_EQ(m_site.previous, 0);
        QTest::keyClick(&Control(), Qt::Key_Tab);
        EXPECT_EQ(m_site.next, std::vector<bool>{true});
        QTest::keyClick(&Control(), Qt::Key_Escape);
        EXPECT_EQ(m_site.cancelled, std::vector<CQVEditor*>{&editor});
    }
}

TEST_F(DrawingEditorTest, ATitleShowingThePromptOpensWithThePromptSelected)
{
    // The replacement is made in the chart's XML, so the angle brackets of the prompt are written
    // as entities; the title itself reads them as << and >>.
    OpenSample({{">Northwind Fabrication<", ">&lt;&lt;Enter Your Chart Title Here&gt;&gt;<"}});
    CQVTitle* title = m_sample->scene->GetTitleElement(0);
    ASSERT_NE(title, nullptr);
    CQVRichEditor& editor = Open(*title);
    int start = -1;
    int end = -1;
    Control().GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, Control().GetTextLength());
    // With an empty text, start and end would both be 0 and the checks above would pass without
    // any selection.
    EXPECT_GT(end, 0);

    // What is typed replaces the prompt and is committed as the title's text.
    QTest::keyClicks(&Control(), QStringLiteral("Works"));
    // The whole prompt was selected, so the first key replaced it; the last check confirms that
    // none of it is left.
    EXPECT_TRUE(editor.Commit());
    const std::vector<SSiteCall> values = m_site.Values();
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].target, title->GetData());
    EXPECT_TRUE(values[0].value.contains(QStringLiteral("Works")));
    EXPECT_FALSE(values[0].value.contains(QStringLiteral("Enter Your")));
}

TEST_F(DrawingEditorTest, AnUnchangedTitleCommitsNothing)
{
    OpenSample();
    CQVTitle* title = m_sample->scene->GetTitleElement(0);
    ASSERT_NE(title, nullptr);
    CQVRichEditor& editor = Open(*title);
    int start = -1;
    int end = -1;
    Control().GetSel(start, end);
    EXPECT_EQ(start, 0);
    // An ordinary title opens with the caret at the start and nothing selected, in contrast to a
    // title showing the prompt.
    EXPECT_EQ(end, 0);
    EXPECT_FALSE(editor.Commit());
    EXPECT_TRUE(m_site.calls.empty());
}

TEST_F(DrawingEditorTest, AProtectedLegendItemOpensReadOnlyWithItsTextSelected)
{
    OpenSample();
    // The same steps run for an ordinary entry and for a protected one; readOnly then picks the
    // expected outcome.
    for (const int32_t flags : {0, CQVLegendItemEditor::kReadOnlyItemFlag}) {
        SCOPED_TRACE(flags);
        m_site = CRecordingSite();
        XPtr<CDrawingTestLegendItem> data(new CDrawingTestLegendItem);
        data->flags = flags;
        // The item belongs to no legend and points to the data above, which is declared first and
        // so outlives it.
        CQVLegendItem item(nullptr, data.Get(), m_sample->scene);
        CQVRichEditor& editor = Open(item);
        const bool readOnly = flags != 0;
        EXPECT_EQ(editor.IsReadOnlyEdit(), readOnly);
        EXPECT_FALSE(editor.IsRich());
        // The five lowest bits are set, so a legend item offers more keys to the site than a free
        // text or a title does.
        EXPECT_EQ(editor.GetKeyMask(), 0x1Fu);
        int start = -1;
        int end = -1;
        Control().GetSel(start, end);
        EXPECT_EQ(start, 0);
        // A protected entry has its whole caption selected, an ordinary one just a caret at the
        // start.
        EXPECT_EQ(end, readOnly ? Control().GetTextLength() : 0);
        // False in both rounds for different reasons: the ordinary entry has no selection to cut,
        // and the protected one has a selection but may not be changed.
        EXPECT_EQ(editor.CanCut(), false);
        EXPECT_EQ(editor.CanUndo(), false);
        EXPECT_EQ(editor.CanRedo(), false);
        if (readOnly) {
            EXPECT_FALSE(editor.CanPaste());
            // With everything selected, typing or Delete would normally wipe the caption, so an
            // unchanged text shows that both were refused.
            QTest::keyClicks(&Control(), QStringLiteral("zz"));
            QTest::keyClick(&Control(), Qt::Key_Delete);
            QString text;
            Control().GetText(text, false);
            EXPECT_EQ(text, data->caption);
            EXPECT_FALSE(editor.Commit());
        } else {
            // The caret is at position 0, so the typed word lands in front of Contractors. The
            // editor is not rich, and the value handed over is therefore plain text.
            QTest::keyClicks(&Control(), QStringLiteral("New "));
            EXPECT_TRUE(editor.CanUndo());
            EXPECT_TRUE(editor.Commit());
            ASSERT_EQ(m_site.Values().size(), 1u);
            EXPECT_EQ(m_site.Values()[0].value, QStringLiteral("New Contractors"));
            // The entry becomes a text entry first.
            ASSERT_FALSE(m_site.calls.empty());
            // The style call is first in the full list, ahead of the text found through Values().
            EXPECT_EQ(m_site.calls[0].propertyKind, kPropDrawingStyle);
        }
        // The item is local to this round, so its editor has to be gone before the item is
        // destroyed.
        m_editor.reset();
    }
}

TEST_F(DrawingEditorTest, LegendItemKeysMoveThroughTheLegend)
{
    OpenSample();
    XPtr<CDrawingTestLegendItem> data(new CDrawingTestLegendItem);
    CQVLegendItem item(nullptr, data.Get(), m_sample->scene);
    CQVRichEditor& editor = Open(item);
    QTest::keyClick(&Control(), Qt::Key_Return);
    QTest::keyClick(&Control(), Qt::Key_Down);
    QTest::keyClick(&Control(), Qt::Key_Tab);
    // Return and Down record false and Tab records true, in the order pressed.
    EXPECT_EQ(m_site.next, (std::vector<bool>{false, false, true}));
    QTest::keyClick(&Control(), Qt::Key_Up);
    QTest::keyClick(&Control(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(m_site.previous, 2);
    QTest::keyClick(&Control(), Qt::Key_Escape);
    EXPECT_EQ(m_site.cancelled, std::vector<CQVEditor*>{&editor});

    // A legend item grows to the right: its left edge stays.
    EXPECT_EQ(editor.GetGrowthAnchor(), CQVRichEditor::kGrowRightward);
    Control().SetSuppressResize(true);
    const QRect start = Control().geometry();
    // Growth to the right puts all 20 pixels on that side, with the control's own requests
    // suppressed beforehand.
    editor.OnRequestResize(QRect(0, 0, start.width() + 20, start.height()), &Control());
    EXPECT_EQ(Control().geometry().left(), start.left());
    EXPECT_EQ(Control().geometry().width(), start.width() + 20);
    // Without a site no key is the editor's.
    editor.SetSite(nullptr);
    // False tells the caller that the key was not used, even for keys that the mask contains.
    EXPECT_FALSE(editor.OnKey(CQVEditor::kKeyEscape));
    EXPECT_FALSE(editor.OnKey(CQVEditor::kKeyTab));
}

TEST_F(DrawingEditorTest, SolidFillsPaintTheControlAndOtherFillsShowThroughIt)
{
    // The free text's own solid fill.
    OpenSample();
    CQVFreeObjBox* box = m_sample->FindFreeText();
    ASSERT_NE(box, nullptr);
    CQVRichEditor& free = Open(*box);
    // The fill is worked out here from the same data, so the test does not depend on a particular
    // colour in the sample.
    const CQVBoxStyle own = CQVBoxStyle::ConstructForObject(box->GetData(), m_sample->scene);
    // A premise, not a result: without a solid fill of its own, the free text could not show the
    // first case.
    ASSERT_EQ(own.background.kind, CBackgroundValue::kSimpleColor);
    EXPECT_TRUE(free.HasBackground());
    EXPECT_EQ(free.GetBackgroundColour(), own.background.color);
    EXPECT_EQ(Control().palette().color(QPalette::Base), ColourOfWord(own.background.color));

    // A title without a fill of its own in a chart without one is white, and so is a legend
    // item.
    ASSERT_EQ(CQVBoxStyle::ConstructFromData(m_sample->scene).background.kind,
              CBackgroundValue::kNone);
    // Opening the title destroys the free text's editor, so free must not be used from here on.
    CQVRichEditor& white = Open(*m_sample->scene->GetTitleElement(0));
    EXPECT_TRUE(white.HasBackground());
    EXPECT_EQ(white.GetBackgroundColour(), kEditorWhite);
    XPtr<CDrawingTestLegendItem> data(new CDrawingTestLegendItem);
    CQVLegendItem item(nullptr, data.Get(), m_sample->scene);
    CQVRichEditor& legend = Open(item);
    EXPECT_TRUE(legend.HasBackground());
    EXPECT_EQ(legend.GetBackgroundColour(), kEditorWhite);
    // The next OpenSample replaces the sample, so the editor standing on the old one is closed
    // first.
    m_editor.reset();

    // A gradient is drawn by the view behind a transparent control.
    OpenSample({{R"(backgroundInfoRef="BackgroundInfo_3")", R"(backgroundInfoRef="BackgroundInfo_2")"}});
    // Looked up again because the earlier pointer belonged to the sample just replaced.
    box = m_sample->FindFreeText();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(Open(*box).HasBackground());
    // No background means a base colour with alpha 0, not white, or the control would cover the
    // gradient.
    EXPECT_EQ(Control().palette().color(QPalette::Base).alpha(), 0);
}

}  // namespace
}  // namespace editortest

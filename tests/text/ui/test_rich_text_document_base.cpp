/*
 * Checks the zoom, display freezing, undo grouping and zoomed painting of CXRichTextDocumentBase
 * on real widgets. A small subclass inserts text through the base's edit steps, so that the undo
 * test can see where one step ends. Freezing and undo suspension take effect only after
 * AttachTextDocument, so the order of those calls matters.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QTextCursor>

#include "WidgetTestApp.h"
#include "text/ui/CXRichTextDocumentBase.h"

namespace qvtest {
namespace {

using ywx::CXRichTextDocumentBase;

// The base with its edit steps open to the test.
class CDocumentBaseProbe final : public CXRichTextDocumentBase {
public:
    // textCursor() returns a copy, so the moved cursor is handed back to the control. endEditBlock
    // closes the block that BeginEditStep opened.
    void Insert(const QString& text)
    {
        QTextCursor cursor = textCursor();
        BeginEditStep(cursor);
        cursor.insertText(text);
        cursor.endEditBlock();
        setTextCursor(cursor);
    }
};

TEST(RichTextDocumentBaseTest, ZoomKeepsItsLimits)
{
    EnsureWidgetTestApp();
    CXRichTextDocumentBase control;
    EXPECT_EQ(control.GetZoom(), 1.0);
    // Numerators stand over 1000, so 2.5 reads back as 2500. 65 and 1e12 drop to 63 although
    // 64.999 is kept, and 0.01, 0 and -3 end at 16. The last case leaves 63 for the check after
    // the loop.
    const struct {
        double factor;
        uint32_t numerator;
    } cases[] = {
        {1.0001, 1000}, {65, 63000}, {64.9, 64900}, {64.999, 64999}, {0.01, 16},
        {0, 16},        {-3, 16},    {2.5, 2500},   {1e12, 63000},
    };
    for (const auto& c : cases) {
        control.SetZoom(c.factor);
        uint32_t n = 0;
        uint32_t d = 0;
        control.GetZoomRatio(n, d);
        EXPECT_EQ(n, c.numerator) << c.factor;
        EXPECT_EQ(d, 1000U) << c.factor;
    }
    // 1.0 leaves the earlier zoom in place.
    control.SetZoom(1.0);
    EXPECT_DOUBLE_EQ(control.GetZoom(), 63.0);
    // A zero denominator takes the zoom back to 1.
    control.SetZoomRatio(5, 0);
    EXPECT_EQ(control.GetZoom(), 1.0);
}

TEST(RichTextDocumentBaseTest, FreezeAndSuspendDoNothingBeforeTheDocumentIsAttached)
{
    EnsureWidgetTestApp();
    CDocumentBaseProbe control;
    control.FreezeDisplay();
    control.SuspendUndo();
    EXPECT_FALSE(control.IsDisplayFrozen());
    EXPECT_FALSE(control.IsUndoSuspended());
    EXPECT_TRUE(control.viewport()->updatesEnabled());

    ASSERT_TRUE(control.AttachTextDocument());
    // Freezes nest, so two need two unfreezes. The call made before attaching must not count, or
    // updates would stay off.
    control.FreezeDisplay();
    control.FreezeDisplay();
    EXPECT_FALSE(control.viewport()->updatesEnabled());
    control.UnfreezeDisplay();
    EXPECT_TRUE(control.IsDisplayFrozen());
    control.UnfreezeDisplay();
    control.UnfreezeDisplay();  // one too many changes nothing
    EXPECT_FALSE(control.IsDisplayFrozen());
    EXPECT_TRUE(control.viewport()->updatesEnabled());
}

TEST(RichTextDocumentBaseTest, ChangesWhileUndoIsSuspendedJoinTheStepBefore)
{
    EnsureWidgetTestApp();
    CDocumentBaseProbe control;
    ASSERT_TRUE(control.AttachTextDocument());
    control.Insert(QStringLiteral("a"));
    control.Insert(QStringLiteral("b"));
    // "c" joins the step of "b", so the first undo removes both.
    control.SuspendUndo();
    control.Insert(QStringLiteral("c"));
    control.ResumeUndo();
    EXPECT_EQ(control.toPlainText(), u"abc");
    control.undo();
    EXPECT_EQ(control.toPlainText(), u"a");
    control.undo();
    EXPECT_EQ(control.toPlainText(), u"");
}

TEST(RichTextDocumentBaseTest, AZoomedControlPaintsItsTextLarger)
{
    EnsureWidgetTestApp();
    CDocumentBaseProbe control;
    control.resize(300, 120);
    control.setFrameStyle(0);
    control.setPlainText(QStringLiteral("WWWW"));
    // Gives the rightmost column with a pixel darker than mid grey, or -1 for a blank picture.
    const auto inkWidth = [&control] {
        const QImage image = control.viewport()->grab().toImage();
        int right = -1;
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (qGray(image.pixel(x, y)) < 128) {
                    right = x;
                }
            }
        }
        return right;
    };
    const int plain = inkWidth();
    ASSERT_GT(plain, 0);
    control.SetZoom(2.0);
    // With plain at 40, the zoomed text must end past 60.
    EXPECT_GT(inkWidth(), plain + plain / 2);
}

}  // namespace
}  // namespace qvtest

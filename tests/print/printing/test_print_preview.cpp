/*
 * Exercises the preview widgets on a PDF printer: the context menu, the page text sent to the
 * status bar, and the switch between one and two pages. The two-page choice is static in
 * CMFC6PreviewView and outlives a single preview, so the fixture saves it, clears it before a test
 * and puts it back afterwards. Page counts come from a paintRequested handler, which is connected
 * first and then run through updatePreview or RebuildPages.
 */
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStatusBar>

#include "WidgetTestApp.h"
#include "app/CQVExtView.h"
#include "app/CQVPreviewDialogBar.h"
#include "app/CQVPrintPreview.h"
#include "print/CMFC6PreviewView.h"
#include "ui/controls/CQVContextMenuPopup.h"

namespace {

using ywx::CMFC6PreviewView;
using ywx::CQVPreviewDialogBar;

std::unique_ptr<QPrinter> PreviewPrinter()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    return printer;
}

// Draws the number of pages the test asks for.
void ConnectPages(ywx::CMFC6PreviewView& preview, const int& pages)
{
    // The lambda keeps a reference to the caller's count, so a test can change the number between
    // two repaints. The int must therefore outlive the preview: the tests declare it first, and a
    // temporary would dangle.
    QObject::connect(preview.GetPreviewWidget(), &QPrintPreviewWidget::paintRequested, &preview,
                     [&pages](QPrinter* printer) {
                         QPainter painter(printer);
                         for (int page = 1; page <= pages; ++page) {
                             // A QPrinter already stands on its first page, so five pages need
                             // four calls; one before page 1 would put a blank page in front.
                             if (page > 1) {
                                 printer->newPage();
                             }
                             painter.drawText(20, 20, QString::number(page));
                         }
                     });
}

class PrintPreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvtest::EnsureWidgetTestApp();
        m_rememberedTwoPages = CMFC6PreviewView::RemembersTwoPages();
        CMFC6PreviewView::SetRemembersTwoPages(false);
        // The first call creates the status bar, so it is there before a preview is built on the
        // frame.
        m_frame.statusBar();
    }
    void TearDown() override { CMFC6PreviewView::SetRemembersTwoPages(m_rememberedTwoPages); }

    static QStringList MenuTexts(CMFC6PreviewView& preview)
    {
        QStringList texts;
        const auto menu = preview.CreateContextMenu();
        for (QAction* action : menu->actions()) {
            texts.push_back(action->text());
        }
        return texts;
    }

    QMainWindow m_frame;
    bool m_rememberedTwoPages = false;
};

TEST_F(PrintPreviewTest, OnlyTheChartPreviewOffersPageSetupInItsMenu)
{
    CMFC6PreviewView plain(PreviewPrinter(), &m_frame);
    EXPECT_EQ(MenuTexts(plain), (QStringList{"&Print...", "&Next Page", "Pre&v Page", "&Two page",
                                             "Zoom &In", "Zoom &Out", "&Close"}));
    ywx::CQVPrintPreview chart(nullptr, PreviewPrinter(), &m_frame);
    const QStringList texts = MenuTexts(chart);
    EXPECT_TRUE(texts.contains(QStringLiteral("&Setup...")));
    // With two pages shown the menu offers one page.
    chart.OnCommand(CQVPreviewDialogBar::kCmdNumPages);
    EXPECT_TRUE(MenuTexts(chart).contains(QStringLiteral("&One page")));
    EXPECT_TRUE(CMFC6PreviewView::RemembersTwoPages());
}

TEST_F(PrintPreviewTest, ThePageTextNamesThePagesShown)
{
    int pages = 5;
    ywx::CQVPrintPreview preview(nullptr, PreviewPrinter(), &m_frame);
    ConnectPages(preview, pages);
    preview.GetPreviewWidget()->updatePreview();
    ASSERT_EQ(preview.GetPageCount(), 5);
    // The preview starts on page 1, so one step gives page 2 of the five painted.
    preview.OnCommand(CQVPreviewDialogBar::kCmdNextPage);
    EXPECT_EQ(preview.GetCurrentPage(), 2);
    EXPECT_EQ(preview.GetPageDescription(), QStringLiteral("Page 2 of 5"));
    EXPECT_EQ(m_frame.statusBar()->currentMessage(), QStringLiteral("Page 2 of 5"));
    preview.OnCommand(CQVPreviewDialogBar::kCmdNumPages);
    preview.GetPreviewWidget()->setCurrentPage(2);
    EXPECT_EQ(preview.GetPageDescription(), QStringLiteral("Pages 2-3 of 5"));

    // The number-of-pages command above also set the remembered choice, so this new preview opens
    // with two pages. The base class gives no total in its text, where CQVPrintPreview adds "of
    // 5".
    CMFC6PreviewView plain(PreviewPrinter(), &m_frame);
    ConnectPages(plain, pages);
    plain.GetPreviewWidget()->updatePreview();
    EXPECT_EQ(plain.GetPageDescription(), QStringLiteral("Pages 1-2"));
}

// A preview whose pages can shrink, rebuilt as after a page setup.
class CShrinkingPreview final : public CMFC6PreviewView {
public:
    using CMFC6PreviewView::CMFC6PreviewView;
    using CMFC6PreviewView::RebuildPages;
};

TEST_F(PrintPreviewTest, ARebuildToOnePageShowsOnePageFromThenOn)
{
    int pages = 3;
    // Set before the preview is built, because a new preview takes its mode from the remembered
    // choice.
    CMFC6PreviewView::SetRemembersTwoPages(true);
    CShrinkingPreview preview(PreviewPrinter(), &m_frame);
    ConnectPages(preview, pages);
    preview.GetPreviewWidget()->updatePreview();
    EXPECT_TRUE(preview.IsTwoPages());
    // The handler sees the new count through its reference when RebuildPages paints again.
    pages = 1;
    preview.RebuildPages();
    EXPECT_EQ(preview.GetPageCount(), 1);
    EXPECT_FALSE(preview.IsTwoPages());
    EXPECT_FALSE(CMFC6PreviewView::RemembersTwoPages());
    CMFC6PreviewView next(PreviewPrinter(), &m_frame);
    EXPECT_FALSE(next.IsTwoPages());
}

TEST_F(PrintPreviewTest, AChartViewWithoutAChartSendsNoStatusText)
{
    ywx::CQVExtView view(nullptr);
    ywx::CQVPrintPreview preview(&view, PreviewPrinter(), &m_frame);
    m_frame.statusBar()->showMessage(QStringLiteral("before"));
    preview.UpdateStatusText();
    EXPECT_TRUE(preview.GetStatusText().isEmpty());
    // The old message must survive: sending an empty text would have cleared the bar.
    EXPECT_EQ(m_frame.statusBar()->currentMessage(), QStringLiteral("before"));
    preview.Detach();
}

}  // namespace

#pragma once

#include <QString>
#include <QWidget>
#include <memory>

class QPrinter;
class QPrintPreviewWidget;

namespace nmQVUI {
class CQVContextMenuPopup;
}

namespace ywx {

class CQVPreviewDialogBar;

// The print preview window: the preview bar over Qt's preview of the printed pages, with the
// program's context menu of the same commands and the page text on the main window's status
// line. This plain form offers no page setup; the chart view's preview adds it.
class CMFC6PreviewView : public QWidget {
public:
    // The context menus: with "&Two page" while one page shows, with "&One page" otherwise.
    static constexpr int kMenuOnePage = 12204;
    static constexpr int kMenuTwoPages = 12205;

    // The printer is the one the pages are laid out for; the window keeps it.
    CMFC6PreviewView(std::unique_ptr<QPrinter> printer, QWidget* parent);
    ~CMFC6PreviewView() override;

    CQVPreviewDialogBar* GetBar() const { return m_bar; }
    QPrintPreviewWidget* GetPreviewWidget() const { return m_preview; }
    QPrinter* GetPrinter() const { return m_printer.get(); }
    bool IsSetupAllowed() const { return m_setupAllowed; }
    bool IsTwoPages() const { return m_twoPages; }
    // The page now shown first (from 1) and the number of pages.
    int GetCurrentPage() const;
    int GetPageCount() const;

    // Runs a command of the bar or the context menu.
    virtual void OnCommand(int command);
    // The context menu as a right-click shows it; the caller owns it.
    std::unique_ptr<nmQVUI::CQVContextMenuPopup> CreateContextMenu();
    // The page text ("Page 2", "Pages 2-3") and what the status line shows.
    QString GetPageDescription() const;
    const QString& GetStatusText() const { return m_statusText; }
    // Shows the status text again, for the page and mode now shown.
    void UpdateStatusText();

    // Whether the next preview starts with two pages: what the last preview showed.
    static bool RemembersTwoPages();
    static void SetRemembersTwoPages(bool twoPages);

protected:
    void SetSetupAllowed(bool allowed) { m_setupAllowed = allowed; }
    // The page description format: one page, then two pages, separated by a line break.
    void SetPageFormat(const QString& format) { m_pageFormat = format; }
    // The status text of the page text; the plain preview shows the page text alone.
    virtual QString StatusTextFor(const QString& pageText) const;
    // Shows one or two pages.
    void SetTwoPages(bool twoPages);
    // Lays the pages out again after their printer or content changed; a preview that shows
    // two pages of a one-page document then shows one.
    void RebuildPages();
    virtual void OnPrint() {}
    virtual void OnSetup() {}
    virtual void OnClose() { close(); }

    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::unique_ptr<QPrinter> m_printer;
    CQVPreviewDialogBar* m_bar;
    QPrintPreviewWidget* m_preview;
    QString m_pageFormat;
    QString m_statusText;
    bool m_setupAllowed = false;
    bool m_twoPages = false;
};

}  // namespace ywx

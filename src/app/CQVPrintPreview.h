#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

class QPrinter;
class QPrintPreviewWidget;

namespace ywx {

class CQVExtView;
class CQVPreviewDialogBar;

// The print preview window of a chart view: the preview bar over Qt's preview of the pages the
// view prints. Closing it, by its Close button or the window's, ends the view's preview.
class CQVPrintPreview : public QWidget {
public:
    // The printer is the one the pages are laid out for; the window keeps it.
    CQVPrintPreview(CQVExtView* view, std::unique_ptr<QPrinter> printer, QWidget* parent);
    ~CQVPrintPreview() override;

    CQVPreviewDialogBar* GetBar() const { return m_bar; }
    QPrintPreviewWidget* GetPreviewWidget() const { return m_preview; }
    QPrinter* GetPrinter() const { return m_printer.get(); }
    // Runs a command of the bar.
    void OnCommand(int command);
    // The window goes without telling the view (the view ends the preview itself).
    void Detach() { m_view = nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<CQVExtView> m_view;
    std::unique_ptr<QPrinter> m_printer;
    CQVPreviewDialogBar* m_bar;
    QPrintPreviewWidget* m_preview;
    bool m_twoPages = false;
};

}  // namespace ywx

#pragma once

#include <QPointer>
#include <memory>

#include "print/CMFC6PreviewView.h"

class QPrinter;

namespace ywx {

class CQVExtView;

// The print preview window of a chart view: the pages the view prints, the page setup from the
// preview (which lays the pages out again) and the chart's and sub-chart's names before the page
// text on the status line. Closing it, by its Close button or the window's, ends the view's
// preview.
class CQVPrintPreview : public CMFC6PreviewView {
public:
    // The page text: string 12637.
    static constexpr int kStrPageFormat = 12637;

    // The printer is the one the pages are laid out for; the window keeps it.
    CQVPrintPreview(CQVExtView* view, std::unique_ptr<QPrinter> printer, QWidget* parent);
    ~CQVPrintPreview() override;

    // The window goes without telling the view (the view ends the preview itself).
    void Detach() { m_view = nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override;
    QString StatusTextFor(const QString& pageText) const override;
    void OnPrint() override;
    void OnSetup() override;
    void OnClose() override;

private:
    QPointer<CQVExtView> m_view;
};

}  // namespace ywx

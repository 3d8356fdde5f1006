#pragma once

#include <QString>

#include "ui/CMainFrameBase.h"

class QStackedWidget;

namespace ywx {

// The reader's main window. Its central area holds the chart views; the document of the
// active one is what the program reopens at its next start.
class CQVRMainFrame : public CMainFrameBase {
public:
    explicit CQVRMainFrame(XChartApp* app, QWidget* parent = nullptr);
    ~CQVRMainFrame() override;

    QStackedWidget* GetCentralArea() const { return m_central; }
    // Shows the widget (taken over) in the central area and makes it the current one.
    void ShowView(QWidget* view);

    // The path of the document of the active view; empty without one.
    const QString& GetActiveDocumentPath() const { return m_activeDocumentPath; }
    void SetActiveDocumentPath(const QString& path) { m_activeDocumentPath = path; }

private:
    QStackedWidget* m_central = nullptr;
    QString m_activeDocumentPath;
};

}  // namespace ywx

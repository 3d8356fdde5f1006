#pragma once

#include <QString>

#include "ui/CMainFrameBase.h"

namespace ywx {

class CQVView;

// The reader's main window. Its central widget is the one chart view; the document it shows is
// what the program reopens at its next start.
class CQVRMainFrame : public CMainFrameBase {
public:
    explicit CQVRMainFrame(XChartApp* app, QWidget* parent = nullptr);
    ~CQVRMainFrame() override;

    // The chart view the user works in; it exists as long as the frame.
    CQVView* GetActiveChartView() const { return m_view; }

    // The path of the document of the active view; empty without one.
    const QString& GetActiveDocumentPath() const { return m_activeDocumentPath; }
    void SetActiveDocumentPath(const QString& path) { m_activeDocumentPath = path; }

private:
    CQVView* m_view = nullptr;
    QString m_activeDocumentPath;
};

}  // namespace ywx

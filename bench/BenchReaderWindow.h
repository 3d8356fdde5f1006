#pragma once

#include <QDir>
#include <QLocale>
#include <QString>
#include <memory>

#include "app/CQVDocManager.h"
#include "app/CQuorvinReaderApp.h"
#include "app/CQuorvinReaderDoc.h"
#include "app/CQuorvinReaderView.h"
#include "core/XPtr.h"
#include "ui/CQVRMainFrame.h"

namespace qvbench {

// The program's main window, shown, over an application that makes no windows of its own; the
// documents it opened are closed with it.
struct SReaderWindow {
    SReaderWindow()
        : app(new ywx::CQuorvinReaderApp(QLocale::c(), QDir::tempPath())),
          frame(std::make_unique<ywx::CQVRMainFrame>(app.Get()))
    {
        app->SetCreatesWindows(false);
        frame->SetDocManager(app->GetDocManager());
        app->GetDocManager()->SetFrameHost(frame.get());
        frame->resize(1280, 900);
        frame->show();
    }
    ~SReaderWindow()
    {
        app->GetDocManager()->CloseAllDocuments();
        app->GetDocManager()->SetFrameHost(nullptr);
        frame.reset();
    }
    SReaderWindow(const SReaderWindow&) = delete;
    SReaderWindow& operator=(const SReaderWindow&) = delete;

    // The chart file's document; null when it did not open.
    ywx::CQuorvinReaderDoc* Open(const QString& path)
    {
        return app->GetDocManager()->OpenDocumentFile(path);
    }
    ywx::CQuorvinReaderView* ActiveView() const
    {
        return dynamic_cast<ywx::CQuorvinReaderView*>(frame->GetActiveChartView());
    }

    ywx::XPtr<ywx::CQuorvinReaderApp> app;
    std::unique_ptr<ywx::CQVRMainFrame> frame;
};

}  // namespace qvbench

#pragma once

// What the Save As tests share: the reader with a main frame that shows an opened copy of the
// sample chart, and the save flow's dialogs answered by recorders in place of a user.

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include "../FirstLightSupport.h"
#include "app/CQVDocManager.h"
#include "app/CQuorvinReaderApp.h"
#include "app/CQuorvinReaderDoc.h"
#include "app/SaveUi.h"
#include "app/TrackChangesBackup.h"
#include "platform/settings/RegistryStore.h"
#include "ui/CQVRMainFrame.h"
#include "ui/PaletteCreators.h"
#include "util/ui/FileDialogRunner.h"

namespace qvtest {

// The save flow's dialogs, answered: the file dialog by a function, the messages and questions
// recorded.
class CSaveUiRecorder {
public:
    CSaveUiRecorder()
    {
        ywx::SSaveUi ui;
        ui.runFileDialog = [this](ywx::FileDialogRequest& request) {
            ++dialogs;
            seen = request;
            return answerDialog ? answerDialog(request) : false;
        };
        ui.showMessage = [this](QWidget*, const QString& text, ywx::ESaveMessageIcon icon) {
            messages << text;
            icons.push_back(icon);
        };
        ui.askYesNoCancel = [this](QWidget*, const QString& text) {
            questions << text;
            return answer;
        };
        ui.warnTrackChanges = [this](const ywx::STrackChangesWarningParams& params, bool& backup) {
            warnings << params.text;
            warningBoxShown = params.showBackupBox;
            warningTicked = params.backupTicked;
            backup = warningBackup;
            return warningOk;
        };
        ywx::SetSaveUi(std::move(ui));
    }
    ~CSaveUiRecorder() { ywx::SetSaveUi({}); }
    CSaveUiRecorder(const CSaveUiRecorder&) = delete;
    CSaveUiRecorder& operator=(const CSaveUiRecorder&) = delete;

    // The dialog confirms the path with the zero-based entry and scope.
    void Choose(const QString& path, int entry, int scope = 0)
    {
        answerDialog = [path, entry, scope](ywx::FileDialogRequest& request) {
            request.fileBuffer = path;
            request.chosenFilter = entry;
            request.chosenOption = scope;
            return true;
        };
    }

    std::function<bool(ywx::FileDialogRequest&)> answerDialog;
    int dialogs = 0;
    ywx::FileDialogRequest seen;
    QStringList messages;
    std::vector<ywx::ESaveMessageIcon> icons;
    QStringList questions;
    ywx::ESaveAnswer answer = ywx::ESaveAnswer::kYes;
    QStringList warnings;
    bool warningBoxShown = false;
    bool warningTicked = true;
    bool warningOk = true;
    bool warningBackup = false;
};

// The reader application whose active chart view is the test frame's.
class CSaveTestApp final : public ywx::CQuorvinReaderApp {
public:
    using CQuorvinReaderApp::CQuorvinReaderApp;
    ywx::CQVView* GetActiveChartView() override
    {
        return m_frame != nullptr ? m_frame->GetActiveChartView() : nullptr;
    }
    ywx::CQVRMainFrame* m_frame = nullptr;
};

class SaveFlowTest : public ::testing::Test {
protected:
    SaveFlowTest()
    {
        EnsureReaderStarted();
        qvplatform::SetSettingsFilePath(m_dir.filePath("settings.ini"));
        m_app = ywx::XPtr<CSaveTestApp>(new CSaveTestApp(QLocale::c(), m_dir.path()));
        m_app->SetCreatesWindows(false);
        m_frame = std::make_unique<ywx::CQVRMainFrame>(m_app.Get());
        m_frame->SetDocManager(m_app->GetDocManager());
        m_app->GetDocManager()->SetFrameHost(m_frame.get());
        m_app->m_frame = m_frame.get();
        m_frame->resize(900, 700);
        m_frame->show();
    }
    ~SaveFlowTest() override
    {
        m_app->GetDocManager()->CloseAllDocuments();
        m_app->GetDocManager()->SetFrameHost(nullptr);
        m_app->m_frame = nullptr;
        m_frame.reset();
        ywx::ClearPaletteCreators();
    }

    // A copy of the sample chart opened as a document, shown in the frame.
    ywx::CQuorvinReaderDoc* Open(const QString& name = QStringLiteral("sample.qvml"))
    {
        const QString path = m_dir.filePath(name);
        QFile::copy(SampleChartPath(), path);
        return m_app->GetDocManager()->OpenDocumentFile(path);
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    ywx::XPtr<CSaveTestApp> m_app;
    std::unique_ptr<ywx::CQVRMainFrame> m_frame;
};

}  // namespace qvtest

#pragma once

// What the Welcome page's tests share: a data folder of their own with the welcome folder and the
// charts folder, an application that records the page's commands and keeps a recent list, and
// sample chart files written by the project's own writer.

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <utility>
#include <vector>

#include "../../app/FirstLightSupport.h"
#include "TestFiles.h"
#include "app/CQVDocManager.h"
#include "app/CQuorvinReaderApp.h"
#include "app/CQuorvinReaderDoc.h"
#include "core/CCommitScope.h"
#include "core/CProject.h"
#include "core/XCommand.h"
#include "core/XVariant.h"
#include "platform/settings/RegistryStore.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/ProjectEntries.h"
#include "styles/CProjectStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "ui/ribbon/IRibbonFrame.h"
#include "ui/welcome/IAppMiscCallback.h"
#include "util/AppDataSettings.h"
#include "util/SharedUtils.h"

namespace qvtest {

// A main window that keeps a recent list.
class CWelcomeRecentWindow final : public QWidget, public nmQVUI::DataFilling::IRecentDocServer {
public:
    int GetRecentFileCount() override { return static_cast<int>(recent.size()); }
    void GetRecentFilePath(int index, QString& text) override
    {
        text = recent.at(static_cast<qsizetype>(index));
    }
    void OpenRecentFile(int) override {}
    QStringList recent;
};

// The application as the Welcome page sees it: its commands are recorded.
class CWelcomeTestApp final : public ywx::CChartAppImpl, public ywx::IAppMiscCallback {
public:
    QWidget* GetMainAppWindow() override { return &window; }
    void GetUserName(QString& out) override { out = userName; }
    void OnMiscEvent(int code, const QString& argument) override
    {
        events.emplace_back(code, argument);
    }
    CWelcomeRecentWindow window;
    QString userName = QStringLiteral("Ada");
    std::vector<std::pair<int, QString>> events;
};

inline QStringList& WelcomeMessages()
{
    static QStringList messages;
    return messages;
}

// The sample charts: one chart saved twice by the project writer, once with the sample mark in
// its fifth description text and once without. Made once for the run.
struct SWelcomeCharts {
    QString sample;
    QString plain;
};

inline const SWelcomeCharts& WelcomeChartFiles()
{
    static QTemporaryDir dir;
    static SWelcomeCharts charts;
    if (!charts.sample.isEmpty()) {
        return charts;
    }
    ywx::XPtr<ywx::CQuorvinReaderApp> app(new ywx::CQuorvinReaderApp(QLocale::c(), dir.path()));
    app->SetCreatesWindows(false);
    const QString source = dir.filePath(QStringLiteral("source.qvml"));
    QFile::copy(SampleChartPath(), source);
    ywx::CQuorvinReaderDoc* document = app->GetDocManager()->OpenDocumentFile(source);
    EXPECT_NE(document, nullptr);
    if (!document) {
        return charts;
    }
    ywx::CProject& project = *document->GetProject();
    const auto save = [&](const QString& mark, const QString& name) {
        {
            ywx::XPropAuto<ywx::CPropT<ywx::CProjectStyle, ywx::kPropProjectStyle>> style(
                ywx::CProjectStyle::kMaskText800);
            style.text800 = ywx::XVariant::InitString(mark);
            ywx::CCommitScope scope(&project);
            ywx::XProject* target = &project;
            project.ExecuteCommand(ywx::XCommand::InitKind6WithObject(&style, target));
        }
        const QString path = dir.filePath(name);
        EXPECT_EQ(ywx::SaveProjectToFile(&project, &path, ywx::kFormatByExtension, false),
                  ywx::kFileOk);
        return path;
    };
    charts.sample =
        save(QStringLiteral("Shipped as EXAMPLE10 with the program"), QStringLiteral("sample.qvx"));
    charts.plain = save(QStringLiteral("A chart of my own"), QStringLiteral("plain.qvx"));
    app->GetDocManager()->CloseAllDocuments();
    return charts;
}

// Each test has a data folder of its own: <data>/en/Welcome and <data>/Charts.
class WelcomeTestBase : public ::testing::Test {
protected:
    WelcomeTestBase()
    {
        EnsureReaderStarted();
        qvplatform::SetSettingsFilePath(m_dir.filePath(QStringLiteral("settings.ini")));
        ywx::SetAppDataBaseFolder(m_dir.path());
        QDir(m_dir.path()).mkpath(QStringLiteral("en/Welcome/images"));
        QDir(m_dir.path()).mkpath(QStringLiteral("Charts"));
        WelcomeMessages().clear();
        ywx::SetMessageSink([](const QString& text) { WelcomeMessages().append(text); });
        m_app = ywx::XPtr<CWelcomeTestApp>(new CWelcomeTestApp);
    }
    ~WelcomeTestBase() override
    {
        ywx::SetMessageSink(nullptr);
        ywx::SetAppDataBaseFolder(QString());
    }

    QString WelcomeFolder() const
    {
        return QDir::cleanPath(m_dir.filePath(QStringLiteral("en/Welcome")));
    }
    QString ChartsFolder() const
    {
        return QDir::cleanPath(m_dir.filePath(QStringLiteral("Charts")));
    }
    void WriteTemplate(const QString& name, const QByteArray& text) const
    {
        WriteFile(WelcomeFolder() + QLatin1Char('/') + name, text);
    }
    // A copy of a sample chart file under the name in the charts folder.
    QString AddChart(const QString& file, const QString& name) const
    {
        const QString path = ChartsFolder() + QLatin1Char('/') + name;
        EXPECT_TRUE(QFile::copy(file, path)) << name.toStdString();
        return path;
    }

    QTemporaryDir m_dir;
    ywx::XPtr<CWelcomeTestApp> m_app;
};

}  // namespace qvtest

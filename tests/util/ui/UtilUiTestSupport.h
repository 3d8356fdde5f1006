#pragma once

// Helpers of the file dialog runner's and preview panes' tests: a home and settings file of the
// test's own, and actions on the modal dialog that a call opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <utility>
#include <vector>

#include "app/AppProfile.h"
#include "app/AppStartup.h"
#include "app/CQuorvinReaderApp.h"
#include "core/XPtr.h"
#include "platform/settings/RegistryStore.h"
#include "print/filedlg/FileDialogIds.h"

namespace qvtest {

inline void EnsureUtilUiTestApp()
{
    if (!QApplication::instance()) {
        static int argc = 1;
        static char name[] = "qv-util-ui-tests";
        static char* argv[] = {name, nullptr};
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
    }
    ywx::StartApplication(nullptr);
}

// Runs the action on the first modal dialog that shows while the scope lives, cancels any
// further one, and counts them.
class CModalDialogDriver {
public:
    explicit CModalDialogDriver(std::function<void(QDialog*)> action) : m_action(std::move(action))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || dialog == m_last) {
                return;
            }
            m_last = dialog;
            // A dialog beyond the first is one too many: it is closed so that the test ends.
            if (++m_count > 1) {
                dialog->reject();
                return;
            }
            m_action(dialog);
        });
        m_timer.start();
    }
    int Count() const { return m_count; }

private:
    std::function<void(QDialog*)> m_action;
    QTimer m_timer;
    QDialog* m_last = nullptr;
    int m_count = 0;
};

// A home, a settings file and a reader application of the test's own.
class CUtilUiTestBase : public ::testing::Test {
protected:
    CUtilUiTestBase()
    {
        EnsureUtilUiTestApp();
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
            m_savedEnv.emplace_back(name, qgetenv(name));
        }
        qputenv("HOME", m_dir.filePath("home").toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("home/.config").toUtf8());
        QDir(m_dir.path()).mkpath(QStringLiteral("home/.config"));
        m_oldSettings = qvplatform::SettingsFilePath();
        qvplatform::SetSettingsFilePath(m_dir.filePath("settings.ini"));
        m_app = ywx::XPtr<ywx::CQuorvinReaderApp>(
            new ywx::CQuorvinReaderApp(QLocale::c(), m_dir.filePath("app")));
    }
    ~CUtilUiTestBase() override
    {
        m_app = {};
        qvplatform::SetSettingsFilePath(m_oldSettings);
        for (const auto& [name, value] : m_savedEnv) {
            qputenv(name, value);
        }
    }

    QString WriteBytes(const QString& relative, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    static QString FileDialogValue(const char* name)
    {
        return ywx::AppProfile::GetString(QString::fromLatin1(ywx::kFileDialogSection),
                                          QString::fromLatin1(name), QStringLiteral("<absent>"));
    }
    static void WriteFileDialogValue(const char* name, const QString& value)
    {
        ywx::AppProfile::WriteString(QString::fromLatin1(ywx::kFileDialogSection),
                                     QString::fromLatin1(name), value);
    }

    QTemporaryDir m_dir;
    std::vector<std::pair<const char*, QByteArray>> m_savedEnv;
    QString m_oldSettings;
    ywx::XPtr<ywx::CQuorvinReaderApp> m_app;
};

}  // namespace qvtest

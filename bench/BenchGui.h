#pragma once

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "ChartXmlGenerator.h"

namespace qvbench {

// Fonts, pictures and the program's services need a GUI application; the benchmarks make one the
// first time any of them asks, and keep it for the whole run.
inline void EnsureGuiApplication()
{
    if (QGuiApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "qv_bench";
        static char* argv[] = {name, nullptr};
        static QGuiApplication* app = new QGuiApplication(argc, argv);
        (void)app;
    }
}

// Windows need a widget application: made the first time one is asked for, headless unless a
// platform was chosen. False when a plain GUI application was made first: no widget can be.
inline bool EnsureWidgetApplication()
{
    if (QCoreApplication::instance() == nullptr) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        static int argc = 1;
        static char name[] = "qv_bench";
        static char* argv[] = {name, nullptr};
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
    }
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// A file of the given name in a folder that goes with the run, its text made by make the first
// time the name is asked for; the path.
inline const QString& TextFileOnce(const QString& name, const std::function<std::string()>& make)
{
    static QTemporaryDir dir;
    static std::map<QString, QString> paths;
    QString& path = paths[name];
    if (path.isEmpty()) {
        path = dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            const std::string bytes = make();
            file.write(bytes.data(), qint64(bytes.size()));
        }
    }
    return path;
}

// A generated chart of the seed and size written once to a temporary file for the run; the path.
inline const QString& GeneratedChartFile(uint32_t seed, int persons)
{
    return TextFileOnce(QStringLiteral("chart%1-%2.qvml").arg(seed).arg(persons),
                        [&] { return CChartXmlGenerator(seed).Generate(persons); });
}

}  // namespace qvbench

#pragma once

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QString>
#include <string>

#include "BenchGui.h"
#include "app/AppStartup.h"
#include "app/CQuorvinReaderApp.h"
#include "core/CProject.h"
#include "entities/XChSubChart.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/ProjectEntries.h"

namespace qvbench {

// A chart of the given XML opened as the program opens a file, by a reader application of its
// own; all null when the text does not read or has no main sub-chart.
struct SBenchOpenChart {
    ywx::XPtr<ywx::CQuorvinReaderApp> app;
    ywx::XPtr<ywx::CProject> project;
    ywx::XPtr<ywx::XChSubChart> main;
};

inline SBenchOpenChart OpenBenchChart(const QString& fileName, const std::string& text)
{
    EnsureGuiApplication();
    ywx::StartApplication(nullptr);
    const QString path = QDir::temp().filePath(fileName);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(text.data(), static_cast<qint64>(text.size()));
        file.close();
    }
    SBenchOpenChart chart;
    chart.app = ywx::XPtr<ywx::CQuorvinReaderApp>(
        new ywx::CQuorvinReaderApp(QLocale::c(), QDir::tempPath()));
    const int32_t result =
        ywx::LoadProjectFromFile(&chart.project, chart.app.Get(), &path, ywx::kFormatAny, -1);
    QFile::remove(path);
    if (!ywx::IsFileSuccess(result) || !chart.project ||
        !chart.project->GetMainSubChart(&chart.main) || !chart.main) {
        return {};
    }
    return chart;
}

}  // namespace qvbench

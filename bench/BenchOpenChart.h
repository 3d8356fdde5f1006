#pragma once

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "BenchGui.h"
#include "app/AppStartup.h"
#include "app/CQuorvinReaderApp.h"
#include "core/CProject.h"
#include "entities/XChSubChart.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/ProjectEntries.h"

namespace qvbench {

// Appends the company of a generated chart: box i (from 0) heads boxes c*i+1 to c*i+c, each box
// showing person i+1 in "LayoutInfo_1"; written with an explicit stack, so any depth is fine.
inline void AppendBenchHierarchy(std::string& text, int persons, int childrenPerBox)
{
    text += "<qvml:hierarchy><qvml:company>";
    std::vector<std::pair<int, int>> stack;  // box, next child slot
    stack.emplace_back(0, 0);
    auto open = [&text](int box) {
        const std::string n = std::to_string(box + 1);
        text += "<qvml:position id=\"Record_" + n + "\" personRef=\"Person_" + n +
                "\"><qvml:boxView boxLayoutRef=\"LayoutInfo_1\"/>";
    };
    open(0);
    while (!stack.empty()) {
        auto& [box, slot] = stack.back();
        const int child = box * childrenPerBox + 1 + slot;
        if (slot < childrenPerBox && child < persons) {
            ++slot;
            open(child);
            stack.emplace_back(child, 0);
        } else {
            text += "</qvml:position>";
            stack.pop_back();
        }
    }
    text += "</qvml:company></qvml:hierarchy>";
}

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

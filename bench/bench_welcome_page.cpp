// Building the Welcome page: a 100 KB template, one file-information read per sample chart of the
// charts folder and ten recent charts.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "BenchChartLoad.h"
#include "BenchGui.h"
#include "BenchProject.h"
#include "ChartXmlGenerator.h"
#include "core/CCommitScope.h"
#include "core/CProject.h"
#include "core/XCommand.h"
#include "core/XVariant.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/ProjectEntries.h"
#include "styles/CProjectStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "ui/ribbon/IRibbonFrame.h"
#include "ui/welcome/WelcomePage.h"

namespace {

// A lower bound of 102,400 bytes; the template passes it by less than one filler paragraph plus
// the closing tags.
constexpr int kTemplateBytes = 100 * 1024;
constexpr int kRecentCharts = 10;

// Stands in for the program's recent list: it makes each path from the index and opens nothing.
// Index 3 gives "Chart 3's plan.qvx", so the page has to carry a path with spaces and an
// apostrophe.
class CBenchRecentList final : public nmQVUI::DataFilling::IRecentDocServer {
public:
    int GetRecentFileCount() override { return kRecentCharts; }
    void GetRecentFilePath(int index, QString& text) override
    {
        text = QStringLiteral("/home/user/My Charts/Chart %1's plan.qvx").arg(index);
    }
    void OpenRecentFile(int) override {}
};

// A welcome folder with a template of about 100 KB and a charts folder of sample charts.
struct SWelcomeBenchData {
    // The folder is deleted together with this object, so the paths in folders hold only as long
    // as the whole record lives.
    QTemporaryDir dir;
    ywx::SWelcomeFolders folders;
    // Turns true only after the last step of the setup, so an early return leaves it false.
    bool ok = false;
};

QByteArray BenchTemplate()
{
    QByteArray text =
        "<html><body><p>%WelcomeDir% <img src=\"images/chart.png\"></p><table>"
        "<EXAMPLE><tr><td><a href=\"app:open?%Filepath%\">%FileTitleName%</a></td>"
        "<td><a href=\"app:open?%Filepath1%\">%FileTitleName1%</a></td></tr>"
        "</EXAMPLE></table><ul><RECENT_LIST><li><a href=\"app:open?%Filepath%\">"
        "%FileTitleName%</a></li></RECENT_LIST></ul>";
    // The filler mixes a percent sign in running text with names between percent signs, so the
    // search for placeholders has work all through the page and not just at its head.
    const QByteArray paragraph =
        "<p>Charts show who works with whom: 100% of a < b, <i>%nosuch%</i> and "
        "<a href=\"%Support%\">support</a>.</p>\n";
    while (text.size() < kTemplateBytes) {
        text += paragraph;
    }
    return text + "</body></html>";
}

// Makes the folders once per chart count and keeps them until the program ends, so later runs of
// the same size reuse them. The returned reference stays good as the map grows, since each record
// sits in its own allocation.
const SWelcomeBenchData& WelcomeBenchData(int charts)
{
    static std::map<int, std::unique_ptr<SWelcomeBenchData>> made;
    std::unique_ptr<SWelcomeBenchData>& data = made[charts];
    if (data) {
        return *data;
    }
    // The generated chart measures its texts.
    qvbench::EnsureGuiApplication();
    // Stored before the work starts, so a failed setup is kept too, with ok false, and is not
    // tried again.
    data = std::make_unique<SWelcomeBenchData>();
    QDir root(data->dir.path());
    root.mkpath(QStringLiteral("en/Welcome"));
    root.mkpath(QStringLiteral("Charts"));
    data->folders.welcome = root.filePath(QStringLiteral("en/Welcome"));
    data->folders.charts = root.filePath(QStringLiteral("Charts"));
    QFile page(data->folders.welcome + QStringLiteral("/Welcome.html"));
    if (!page.open(QIODevice::WriteOnly) || page.write(BenchTemplate()) <= 0) {
        return *data;
    }
    // Closing writes out what is still buffered, so the page builder reads the complete template.
    page.close();

    qvbench::CBenchProjects projects;
    ywx::XPtr<ywx::CProject> project = projects.Make();
    if (!qvbench::LoadChartText(*project, qvbench::CChartXmlGenerator(7).Generate(20))) {
        return *data;
    }
    {
        ywx::XPropAuto<ywx::CPropT<ywx::CProjectStyle, ywx::kPropProjectStyle>> style(
            ywx::CProjectStyle::kMaskText800);
        style.text800 = ywx::XVariant::InitString(QStringLiteral("example10"));
        // Declared after style, so it ends first, while style still exists; the block closes
        // before the project is saved.
        ywx::CCommitScope scope(project.Get());
        ywx::XProject* target = project.Get();
        project->ExecuteCommand(ywx::XCommand::InitKind6WithObject(&style, target));
    }
    const QString first = data->folders.charts + QStringLiteral("/Sample 0.qvx");
    if (ywx::SaveProjectToFile(project.Get(), &first, ywx::kFormatByExtension, false) !=
        ywx::kFileOk) {
        return *data;
    }
    // One chart is saved and the rest are file copies of it: a count of 10 gives Sample 0 to
    // Sample 9.
    for (int i = 1; i < charts; ++i) {
        QFile::copy(first, data->folders.charts + QStringLiteral("/Sample %1.qvx").arg(i));
    }
    data->ok = true;
    return *data;
}

}  // namespace

static void BM_WelcomeBuildPage(benchmark::State& state)
{
    const SWelcomeBenchData& data = WelcomeBenchData(static_cast<int>(state.range(0)));
    if (!data.ok) {
        state.SkipWithError("the sample charts could not be written");
        return;
    }
    CBenchRecentList recent;
    qsizetype size = 0;
    for (auto _ : state) {
        QString error;
        const QString page =
            ywx::BuildWelcomePage(QStringLiteral("Welcome.html"), data.folders, &recent, &error);
        if (!error.isEmpty() || page.isEmpty()) {
            state.SkipWithError("the page was not built");
            break;
        }
        size = page.size();
        benchmark::DoNotOptimize(page.constData());
    }
    // QString keeps two bytes per UTF-16 unit, so 102,400 units count as 200 KB in memory, not as
    // the size of a file.
    state.counters["page_KB"] = static_cast<double>(size) * 2 / 1024.0;
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WelcomeBuildPage)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

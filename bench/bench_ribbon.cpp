// The ribbon at start-up: filling the tab pages and the file menu from their descriptions and
// building the bar, and the recent documents each time the file menu opens.
#include <benchmark/benchmark.h>

#include "BenchGui.h"

#include <QApplication>
#include <QMenu>
#include <QTreeWidget>
#include <memory>
#include <vector>

#include "ui/ribbon/CQRRibbonProvider.h"
#include "ui/ribbon/CRBRibbonFiller.h"
#include "ui/ribbon/CRibbonBar.h"
#include "ui/ribbon/RibbonItems.h"

namespace {

// On false the state already carries the error, and the caller must return before it creates a
// widget, because Qt widgets need a QApplication.
bool EnsureRibbonBenchApp(benchmark::State& state)
{
    if (!qvbench::EnsureWidgetApplication()) {
        state.SkipWithError("a GUI application without widgets is running");
        return false;
    }
    return true;
}

// The least frame a ribbon provider can work with: it is its own recent-document server, offers no
// toolbar sink and ignores commands, so no application code runs behind the bar.
class CBenchRibbonFrame final : public nmQVUI::IRibbonFrame,
                                public nmQVUI::DataFilling::IRecentDocServer {
public:
    // m_map is constructed before m_recent, so the map may be given the frame here but must not
    // ask it for recent files yet.
    CBenchRibbonFrame() : m_map(this, nullptr) {}
    nmQVUI::ToolBar::CDataHoldersMap* GetDataHoldersMap() override { return &m_map; }
    nmQVUI::ToolBar::IToolbarSink* GetToolbarSink() override { return nullptr; }
    nmQVUI::DataFilling::IRecentDocServer* GetRecentDocServer() override { return this; }
    void OnRibbonCommand(int) override {}
    int GetRecentFileCount() override { return int(m_recent.size()); }
    // The index isn't checked; it must lie from 0 to GetRecentFileCount() - 1.
    void GetRecentFilePath(int index, QString& text) override { text = m_recent[size_t(index)]; }
    void OpenRecentFile(int) override {}

    nmQVUI::ToolBar::CReaderDataHoldersMap m_map;
    std::vector<QString> m_recent;
};

// Both description objects are made anew in each pass, so their construction and release are part
// of the time. No widget is created here, hence no application check.
void BM_RibbonFillDescriptions(benchmark::State& state)
{
    size_t pages = 0;
    size_t fileEntries = 0;
    for (auto _ : state) {
        nmQVUI::Ribbons::CRBRibbonFiller ribbon;
        nmQVUI::Ribbons::CFileMenuBtnItem fileMenu;
        const auto tabs = ribbon.Fill(nullptr);
        const auto file = fileMenu.Fill(nullptr);
        // A null result counts as 0, so an empty description shows up in the counters instead of
        // stopping the run.
        pages = tabs ? tabs->Children().size() : 0;
        fileEntries = file ? file->Children().size() : 0;
    }
    state.counters["pages"] = double(pages);
    state.counters["fileEntries"] = double(fileEntries);
}
BENCHMARK(BM_RibbonFillDescriptions)->Unit(benchmark::kMicrosecond);

// Frame and provider are made once and outlive each bar. The bar goes out of scope at the end of a
// pass, so its destruction is timed too.
void BM_RibbonBuildBar(benchmark::State& state)
{
    if (!EnsureRibbonBenchApp(state)) {
        return;
    }
    CBenchRibbonFrame frame;
    nmQVUI::Ribbons::CQRRibbonProvider provider(&frame);
    for (auto _ : state) {
        auto bar = nmQVUI::Ribbons::BuildRibbonBar(provider, 0, nullptr);
        benchmark::DoNotOptimize(bar.get());
    }
}
BENCHMARK(BM_RibbonBuildBar)->Unit(benchmark::kMillisecond);

void BM_RibbonRecentDocuments(benchmark::State& state)
{
    if (!EnsureRibbonBenchApp(state)) {
        return;
    }
    CBenchRibbonFrame frame;
    for (int i = 0; i < 10; ++i) {
        frame.m_recent.push_back(QStringLiteral("/home/user/charts/chart %1.qvx").arg(i));
    }
    QTreeWidget gallery;
    QMenu menu;
    // Set before the first fill, so that each pass sees the menu with the same track flag.
    menu.setProperty(nmQVUI::ToolBar::CGalleryRecentFilesHandleBit::kTrackFlagsProperty,
                     nmQVUI::ToolBar::CGalleryRecentFilesHandleBit::kFileMenuTrackFlag);
    for (auto _ : state) {
        frame.m_map.FillGallery(&gallery, &menu, nullptr);
    }
    // Counts the children of the gallery's first top-level item after the last fill; the fill must
    // have created that item, as topLevelItem gives null otherwise.
    state.counters["entries"] = gallery.topLevelItem(0)->childCount();
}
BENCHMARK(BM_RibbonRecentDocuments)->Unit(benchmark::kMicrosecond);

}  // namespace

// Page setup: a margin dragged across the preview 1,000 times (clamp, notification, layout and a
// repaint into an image per move), and the Page tab's paper list filled from printers of 10, 100
// and 1,000 papers.
#include <benchmark/benchmark.h>

#include "BenchGui.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <optional>
#include <vector>

#include "print/CPageSetupDlg.h"
#include "print/CPgMarginsCtl.h"
#include "print/PageSetupControls.h"
#include "text/page/IPrintDataHolder.h"
#include "text/page/XPrinterSystem.h"

namespace {

using namespace ywx;

// On false the state is already marked as skipped, and the caller must return without making a
// widget or entering its timing loop.
bool EnsurePageSetupBenchApp(benchmark::State& state)
{
    if (!qvbench::EnsureWidgetApplication()) {
        state.SkipWithError("a GUI application without widgets is running");
        return false;
    }
    return true;
}

// Letter paper whose dragged margin goes straight back into the settings, as the tab does.
class CBenchMargins final : public IMarginsCtrlIface, public IPgMarginsEvents {
public:
    // Must be set before mouse events reach the control, as the left margin's handler goes through
    // it.
    CPgMarginsCtl* control = nullptr;
    CDRect margins{1, 1, 1, 1};

    void GetPaperSize(double& w, double& h) override
    {
        w = 8.5;
        h = 11.0;
    }
    void GetMinMargins(CDRect& r) override { r = {0.25, 0.25, 0.25, 0.25}; }
    // Each margin may take up to a third of the paper, about 2.83 across and 3.67 down, so two
    // opposite margins at their limit still leave a third between them.
    void GetMaxMargins(CDRect& r) override { r = {8.5 / 3, 11.0 / 3, 8.5 / 3, 11.0 / 3}; }
    void GetMargins(CDRect& r) override { r = margins; }
    double GetTopOffset() override { return 0.0; }
    double GetBottomOffset() override { return 0.0; }
    void SetMargins(const CDRect& r) override { margins = r; }
    bool GetUseMinMargins() override { return false; }
    void SetUseMinMargins(bool) override {}

    // Closes the loop of a drag: the tracked value becomes the stored margin, and the new layout
    // is computed from the settings that now hold it. The other handlers stay empty because the
    // benchmark drags just the left marker.
    void OnLeftMarginMoved() override
    {
        margins.left = control->GetTrackedValue();
        control->RecalcLayout();
    }
    void OnTopMarginMoved() override {}
    void OnRightMarginMoved() override {}
    void OnBottomMarginMoved() override {}
    void OnMouseHover() override {}
    void OnTopOffsetMoved() override {}
    void OnBottomOffsetMoved() override {}
};

// Delivers the event synchronously, so the widget has handled it when this returns and the event
// can live on the stack. As Qt expects, button is the one that changed and buttons are those held
// afterwards: a move passes NoButton with LeftButton held, the release passes LeftButton with none
// held.
void SendMouse(QWidget& widget, QEvent::Type type, const QPoint& at, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

void BM_MarginDrag(benchmark::State& state)
{
    if (!EnsurePageSetupBenchApp(state)) {
        return;
    }
    CBenchMargins settings;
    CPgMarginsCtl control;
    settings.control = &control;
    control.SetSettings(&settings);
    control.SetEvents(&settings);
    control.resize(206, 206);
    control.RecalcLayout();
    QImage image(control.size(), QImage::Format_RGB32);
    constexpr int kMoves = 1000;
    for (auto _ : state) {
        // The previous iteration left the margin where its drag ended. Resetting it and laying out
        // again before Band is read makes each drag start from the same place.
        settings.margins = {1, 1, 1, 1};
        control.RecalcLayout();
        const SPixelRect band = control.Band(kMarkerLeft);
        const int y = (control.PageRect().top + control.PageRect().bottom) / 2;
        // Two pixels in from the band's left edge and halfway down the page, to take hold of the
        // left marker.
        SendMouse(control, QEvent::MouseButtonPress, {band.left + 2, y}, Qt::LeftButton,
                  Qt::LeftButton);
        const int from = control.PageRect().left;
        const int span = control.PageRect().right - from;
        // The pointer sweeps from the page's left edge towards the right and jumps back after span
        // pixels: with a span of 150, move 149 is the last of a sweep and move 150 is at the left
        // edge again. Much of a sweep lies beyond the largest margin, so clamping is part of the
        // measured work. The span is a divisor and must not be zero.
        for (int move = 0; move < kMoves; ++move) {
            SendMouse(control, QEvent::MouseMove, {from + move % span, y}, Qt::NoButton,
                      Qt::LeftButton);
            // Painting directly into the image puts one full repaint in each move, without a shown
            // window or paint events that could be merged. The painter ends with each pass, which
            // frees the image for the next one.
            QPainter painter(&image);
            control.Paint(painter);
        }
        // Ends the drag, so that the next iteration's press begins a new one.
        SendMouse(control, QEvent::MouseButtonRelease, {from + span / 2, y}, Qt::LeftButton,
                  Qt::NoButton);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kMoves);
}
BENCHMARK(BM_MarginDrag)->Unit(benchmark::kMillisecond);

// A printer system with a single printer. The names and codes lists run in parallel: entry i of
// both describes the same paper, so they must be filled together.
class CBenchPrinters final : public XPrinterSystem {
public:
    QStringList names;
    std::vector<int16_t> codes;

    QStringList ListPrinters() override { return {QStringLiteral("Bench")}; }
    bool GetDefaultPrinter(QString& name) override
    {
        name = QStringLiteral("Bench");
        return true;
    }
    bool GetPrinterDefaults(const QString& name, CPrinterSettings& out) override
    {
        out = CPrinterSettings{};
        out.printerName = name;
        out.paperCode = 1;
        return true;
    }
    bool GetPaperNames(const QString&, QStringList& out) override
    {
        out = names;
        return true;
    }
    bool GetPaperCodes(const QString&, std::vector<int16_t>& out) override
    {
        out = codes;
        return true;
    }
    bool EditSettings(QObject*, const CPrinterSettings&, CPrinterSettings&) override
    {
        return false;
    }
    bool GetDeviceMetrics(const CPrinterSettings&, SPrinterDeviceMetrics&) override
    {
        return false;
    }
    bool ApplyToDevice(const CPrinterSettings&, QPagedPaintDevice&) override { return false; }
};

// GetPrintData hands out a pointer into current, which stays good only while the holder lives and
// current keeps a value.
class CBenchHolder final : public IPrintDataHolder {
public:
    std::optional<CPrinterSettings> current;
    const CPrinterSettings* GetPrintData() override { return current ? &*current : nullptr; }
    void SetPrintData(const CPrinterSettings& settings) override { current = settings; }
    bool EnsurePrinter() override { return current.has_value(); }
};

void BM_PaperList(benchmark::State& state)
{
    if (!EnsurePageSetupBenchApp(state)) {
        return;
    }
    const int count = static_cast<int>(state.range(0));
    CBenchPrinters printers;
    for (int i = 0; i < count; ++i) {
        printers.names.push_back(QStringLiteral("Paper %1 (%2 x %3 in)").arg(i).arg(8).arg(11));
        // Codes run on from 256; the largest run ends at 1255, well within int16_t.
        printers.codes.push_back(static_cast<int16_t>(256 + i));
    }
    CBenchHolder holder;
    // The settings are created inside the holder and filled in place, so the holder already has
    // print data when the first dialog is built.
    printers.GetPrinterDefaults(QStringLiteral("Bench"), holder.current.emplace());
    // The registered objects are locals of this function. The earlier ones are kept here and put
    // back after the loop, so that no pointer to a dead local stays registered for later
    // benchmarks.
    XPrinterSystem* previousPrinters = GetPrinterSystem();
    IPrintDataHolder* previousHolder = GetPrintDataHolder();
    RegisterPrinterSystem(&printers);
    RegisterPrintDataHolder(&holder);
    PageSettings page;
    // Selects the last generated paper, code 265 for 10 papers, so a search from the front has to
    // pass all the others.
    page.paperCode = static_cast<int16_t>(256 + count - 1);
    for (auto _ : state) {
        // The dialog is built and destroyed in each iteration, so the time per paper includes that
        // fixed cost, which weighs most at 10 papers.
        CPageSetupDlg dialog(page, 75);
        dialog.Page().SetOwner(&dialog);
        dialog.Page().EnsureInitialized();
        auto* list = FindControl<QComboBox>(&dialog.Page(), CPageSetupPage::kPaperCombo);
        benchmark::DoNotOptimize(list->currentIndex());
    }
    RegisterPrintDataHolder(previousHolder);
    RegisterPrinterSystem(previousPrinters);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PaperList)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

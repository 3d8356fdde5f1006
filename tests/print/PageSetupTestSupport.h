#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>
#include <optional>
#include <vector>

#include "print/PageSetupFeedback.h"
#include "text/page/IPrintDataHolder.h"
#include "text/page/PaperSizes.h"
#include "text/page/XPrinterSystem.h"

namespace qvtest {

// The page setup dialogs are widgets: the program's tests make a widget application before any
// test, since a plain GUI application made first could not host them.
inline void EnsurePageSetupApp()
{
    // Qt allows one application object per process, so one made earlier is kept, whatever its
    // kind.
    if (QCoreApplication::instance()) {
        return;
    }
    // QApplication keeps referring to argc and argv after its constructor returns, so they are
    // static; the application itself is never deleted.
    static int argc = 1;
    static char name[] = "qv-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// One printer whose papers the test chooses; every paper prints with a quarter inch that the
// printer cannot reach on each side, at 100 dots per inch.
class CPageSetupFakePrinters final : public ywx::XPrinterSystem {
public:
    static constexpr int kDpi = 100;
    static constexpr int kUnprintable = 25;  // dots

    // Names and codes pair up by index: Letter is 1, A4 is 9, Legal is 5. A test that changes one
    // list must keep the other in step.
    QStringList names = {QStringLiteral("Letter"), QStringLiteral("A4"), QStringLiteral("Legal")};
    std::vector<int16_t> codes = {1, 9, 5};
    // When false, both paper queries report failure but still fill their output lists.
    bool answersPapers = true;
    // What the printer's own dialog changes, when the user confirms it.
    bool confirmEdit = false;
    int16_t editedPaper = 5;
    int metricsCalls = 0;

    QStringList ListPrinters() override { return {QStringLiteral("Fake")}; }
    bool GetDefaultPrinter(QString& name) override
    {
        name = QStringLiteral("Fake");
        return true;
    }
    bool GetPrinterDefaults(const QString& name, ywx::CPrinterSettings& out) override
    {
        out = ywx::CPrinterSettings{};
        out.printerName = name;
        out.paperCode = 1;
        return true;
    }
    bool GetPaperNames(const QString&, QStringList& out) override
    {
        out = names;
        return answersPapers;
    }
    bool GetPaperCodes(const QString&, std::vector<int16_t>& out) override
    {
        out = codes;
        return answersPapers;
    }
    bool EditSettings(QObject*, const ywx::CPrinterSettings& in,
                      ywx::CPrinterSettings& out) override
    {
        // Stands for a cancelled dialog: the caller's output is left untouched.
        if (!confirmEdit) {
            return false;
        }
        // The whole input is copied first, so the paper code is the one setting that differs.
        out = in;
        out.paperCode = editedPaper;
        return true;
    }
    bool GetDeviceMetrics(const ywx::CPrinterSettings& settings,
                          ywx::SPrinterDeviceMetrics& out) override
    {
        ++metricsCalls;
        ywx::CDSize size = ywx::GetPaperSize(settings.paperCode);
        if (settings.IsLandscape()) {
            size = {size.cy, size.cx};
        }
        out = {};
        out.dotsPerInchX = out.dotsPerInchY = kDpi;
        // Adding 0.5 before the cast rounds to the nearest dot: 8.268 inches gives 826.8, then
        // 827.3, stored as 827.
        out.physicalWidth = static_cast<int32_t>(size.cx * kDpi + 0.5);
        out.physicalHeight = static_cast<int32_t>(size.cy * kDpi + 0.5);
        out.offsetX = out.offsetY = kUnprintable;
        // The margin comes off both sides: a sheet 850 dots wide keeps 800 printable.
        out.printableWidth = out.physicalWidth - 2 * kUnprintable;
        out.printableHeight = out.physicalHeight - 2 * kUnprintable;
        return true;
    }
    bool ApplyToDevice(const ywx::CPrinterSettings&, QPagedPaintDevice&) override { return false; }
};

class CPageSetupFakeHolder final : public ywx::IPrintDataHolder {
public:
    std::optional<ywx::CPrinterSettings> current;
    int setCalls = 0;

    // The pointer leads into the optional, so a later SetPrintData changes what an earlier caller
    // sees, and emptying the optional leaves that pointer dangling.
    const ywx::CPrinterSettings* GetPrintData() override { return current ? &*current : nullptr; }
    void SetPrintData(const ywx::CPrinterSettings& settings) override
    {
        current = settings;
        ++setCalls;
    }
    bool EnsurePrinter() override { return current.has_value(); }
};

// Registers the fake printer (or none) for one test and records what the dialogs tell the user.
class CPageSetupScope {
public:
    explicit CPageSetupScope(bool withPrinter)
    {
        EnsurePageSetupApp();
        m_previousPrinters = ywx::GetPrinterSystem();
        m_previousHolder = ywx::GetPrintDataHolder();
        ywx::RegisterPrinterSystem(&printers);
        // The fake printer system is registered either way; withPrinter only decides whether the
        // holder starts with settings or answers null.
        if (withPrinter) {
            ywx::CPrinterSettings settings;
            printers.GetPrinterDefaults(QStringLiteral("Fake"), settings);
            holder.current = settings;
        }
        ywx::RegisterPrintDataHolder(&holder);
        // Both handlers capture this, so they must be gone before the scope's members are
        // destroyed; the destructor sees to that first.
        ywx::SetPageSetupMessageHandler(
            [this](QWidget*, const QString& text) { messages.push_back(text); });
        ywx::SetPageSetupBeepHandler([this] { ++beeps; });
    }
    ~CPageSetupScope()
    {
        ywx::SetPageSetupMessageHandler({});
        ywx::SetPageSetupBeepHandler({});
        ywx::RegisterPrintDataHolder(m_previousHolder);
        ywx::RegisterPrinterSystem(m_previousPrinters);
    }
    // The registered addresses and the captured this belong to one object, which a copy would not
    // share.
    CPageSetupScope(const CPageSetupScope&) = delete;
    CPageSetupScope& operator=(const CPageSetupScope&) = delete;

    CPageSetupFakePrinters printers;
    CPageSetupFakeHolder holder;
    std::vector<QString> messages;
    int beeps = 0;

private:
    ywx::XPrinterSystem* m_previousPrinters = nullptr;
    ywx::IPrintDataHolder* m_previousHolder = nullptr;
};

}  // namespace qvtest

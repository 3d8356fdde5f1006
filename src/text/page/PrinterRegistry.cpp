/*
 * Keeps the process-wide pointers to the printer system and the print data holder, and converts
 * lengths for printer settings. The pointers are atomic and not owned, so a registered object must
 * outlive its registration.
 */
#include <atomic>
#include <cmath>

#include "text/page/IPrintDataHolder.h"
#include "text/page/PrinterSettings.h"
#include "text/page/XPrinterSystem.h"

namespace ywx {

namespace {
std::atomic<XPrinterSystem*> g_printers{nullptr};
std::atomic<IPrintDataHolder*> g_holder{nullptr};
}  // namespace

void RegisterPrinterSystem(XPrinterSystem* printers)
{
    g_printers.store(printers);
}

XPrinterSystem* GetPrinterSystem()
{
    return g_printers.load();
}

void RegisterPrintDataHolder(IPrintDataHolder* holder)
{
    g_holder.store(holder);
}

IPrintDataHolder* GetPrintDataHolder()
{
    return g_holder.load();
}

int32_t InchesToTenthsOfMillimetre(double inches)
{
    constexpr double kTenthsPerInch = 254.0;
    // Adding a half makes the later truncation round to nearest: 8.27 inches is 2100.58, plus 0.5
    // is 2101.08, giving 2101.
    const double tenths = inches * kTenthsPerInch + 0.5;
    // A negative, huge or undefined length never reaches the integer conversion.
    if (!(tenths >= 0.0)) {
        return 0;
    }
    if (tenths >= CPrinterSettings::kLargestTenths) {
        return CPrinterSettings::kLargestTenths;
    }
    return static_cast<int32_t>(tenths);
}

}  // namespace ywx

#pragma once

#include <optional>

#include "text/page/IPrintDataHolder.h"

namespace ywx {

// The application's printer. The lookup of a printer runs at most once: a machine without
// printers is not asked again at every page set-up.
class CPrintDataHolder final : public IPrintDataHolder {
public:
    const CPrinterSettings* GetPrintData() override;
    void SetPrintData(const CPrinterSettings& settings) override;
    bool EnsurePrinter() override;

    bool LookupDone() const { return m_lookupDone; }

private:
    bool MakePrinterData(const QString& printerName);
    bool FindFirstUsablePrinter();

    std::optional<CPrinterSettings> m_current;
    bool m_lookupDone = false;
};

}  // namespace ywx

#pragma once

#include <QString>

namespace ywx {

class CPrintDataCopy;
struct PageSettings;

// What the tabs of the page setup dialog reach of their dialog: one working copy of the page
// settings and the printer data they change together.
class IPageSetupPagesOwner {
public:
    virtual ~IPageSetupPagesOwner() = default;
    virtual bool IsPaperOnly() = 0;
    virtual bool IsUniformScalingHidden() = 0;
    virtual PageSettings& GetPageSettings() = 0;
    // Reloads on every tab what another tab or the printer can change.
    virtual void RefreshPages() = 0;
    // The printer settings copy; it holds no printer when none is known.
    virtual CPrintDataCopy& GetDevMode() = 0;
    // The printer the settings are for; null when none is known.
    virtual const QString* GetDevNames() = 0;
};

}  // namespace ywx

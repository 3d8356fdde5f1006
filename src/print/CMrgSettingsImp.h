#pragma once

#include "print/MarginsInterfaces.h"

namespace ywx {

struct PageSettings;

// The margins preview's view of a page settings record: the largest margin is a third of the
// paper, and with the printer's minimum margins in use those are the margins shown.
class CMrgSettingsImp final : public IMarginsCtrlIface {
public:
    void SetPageSettings(PageSettings* settings) { m_settings = settings; }

    void GetPaperSize(double& width, double& height) override;
    void GetMinMargins(CDRect& margins) override;
    void GetMaxMargins(CDRect& margins) override;
    void GetMargins(CDRect& margins) override;
    double GetTopOffset() override { return 0.0; }
    double GetBottomOffset() override { return 0.0; }
    void SetMargins(const CDRect& margins) override;
    bool GetUseMinMargins() override;
    void SetUseMinMargins(bool on) override;

private:
    PageSettings* m_settings = nullptr;
};

}  // namespace ywx

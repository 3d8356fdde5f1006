#pragma once

#include <QPointer>

#include "panels/info/CProfileCtl.h"
#include "panels/info/CProfileTooltip.h"

namespace ywx {

// The profile balloon with the profile grid inside: the grid, in its tooltip form, is a child
// of the tooltip window and shows the hovered box's position.
class CStandardProfileTooltip : public CProfileTooltip {
public:
    CStandardProfileTooltip();
    ~CStandardProfileTooltip() override;

    bool Activate(QWidget* window) override;
    // Nothing to show for a profile without lines.
    bool HasContent() override;
    void MeasureContent(QSize& out, const QSize* maximum) override;
    void PaintContent(const QRect& rect) override;
    void OnHide() override;
    void SetProject(CProject* project) override;
    void SetProfile(XChProfile* profile) override;
    void SetElement(CQVElement* element) override;
    void OnProjectClosing(XObj* project) override;

    ProfilePanel::CProfileCtl* GetProfileCtl() const { return m_profileCtl.data(); }

private:
    QPointer<ProfilePanel::CProfileCtl> m_profileCtl;
};

// Whether a profile has at least one line.
bool ProfileHasItems(XChProfile* profile);

}  // namespace ywx

#pragma once

#include <QPointer>

#include "panels/info/CHtmlToolTipCtrl.h"
#include "panels/info/CProfileTooltip.h"

namespace ywx::ProfilePanel {

// The profile balloon of an HTML profile: the profile's page, filled with the hovered
// position's values, inside the balloon.
class CHtmlProfileToolTip : public CProfileTooltip {
public:
    CHtmlProfileToolTip();
    ~CHtmlProfileToolTip() override;

    bool Activate(QWidget* window) override;
    // Makes the page view as a hidden child of the parent; true when there is nothing to make.
    virtual bool CreateView(QWidget* parent, bool create);
    void SetProfile(XChProfile* profile) override;
    // The page's size, kept within the maximum.
    void MeasureContent(QSize& out, const QSize* maximum) override;
    void PaintContent(const QRect& rect) override;
    void OnHide() override;

    CHtmlToolTipCtrl* GetHtmlView() const { return m_htmlView.data(); }

private:
    QPointer<CHtmlToolTipCtrl> m_htmlView;
};

}  // namespace ywx::ProfilePanel

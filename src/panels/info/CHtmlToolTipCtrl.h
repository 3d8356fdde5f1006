#pragma once

#include <QString>

#include "core/CProject.h"
#include "core/XPtr.h"
#include "panels/info/CHtmlProfileCtl.h"

namespace ywx::ProfilePanel {

class CHtmlProfileToolTip;

// The HTML profile page inside a profile balloon: the template of the profile is read once per
// location and shown again with each hovered position's values. It never scrolls.
class CHtmlToolTipCtrl : public CHtmlProfileCtl {
public:
    // The child id the balloon gives it.
    static constexpr int kChildId = 0xE900;

    CHtmlToolTipCtrl(CProject* project, CHtmlProfileToolTip* tooltip, QWidget* parent);
    ~CHtmlToolTipCtrl() override;

    // Reads the profile's template when its location changed; answers whether a read began.
    // The same location only shows the page again.
    bool LoadProfile(XChProfile* profile);

    XChProfile* GetCurrentProfile() const { return m_currentProfile.Get(); }
    const QString& GetTemplateLocation() const { return m_templateLocation; }
    CProject* GetProject() const { return m_project.Get(); }
    CHtmlProfileToolTip* GetTooltip() const { return m_tooltip; }

    // The template location of an HTML profile; empty for any other.
    static QString TemplateLocationOf(XChProfile* profile);

private:
    XPtr<CProject> m_project;
    CHtmlProfileToolTip* m_tooltip;
    XPtr<XChProfile> m_currentProfile;
    QString m_templateLocation;
};

}  // namespace ywx::ProfilePanel

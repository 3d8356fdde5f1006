#pragma once

#include <QString>

#include "ui/dialogs/CHelpDlg.h"

namespace ywx {

// A help dialog that, given a placement key, reopens where it was last closed. The place is
// kept under "ResizableDialogs" in the settings.
class CQVDialog : public CHelpDlg {
public:
    // No placement key and no caption help button.
    explicit CQVDialog(QWidget* parent = nullptr);
    // An empty key keeps no placement; the caption asks for a help button.
    CQVDialog(QWidget* parent, const QString& placementKey);

    const QString& PlacementKey() const { return m_placementKey; }
    bool ShowsContextHelp() const { return m_showContextHelp; }

    void setVisible(bool visible) override;

protected:
    void OnInitDialog() override;

private:
    QString m_placementKey;
    bool m_showContextHelp = false;
};

}  // namespace ywx

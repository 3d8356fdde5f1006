#pragma once

#include "print/export/CSortDlg.h"

class CAdvSortInfo;

// The chart "Sort" dialog: the keys by field id.
class CAdvSortDlg : public CSortKeysDlgBase {
public:
    CAdvSortDlg(CAdvSortInfo& settings, QWidget* parent, int titleId);

    int GetHelpContextId() const override;
    // Confirming without a change ends as a cancel.
    void accept() override;

protected:
    void OnInitControls() override;

private:
    CAdvSortInfo& m_settings;
    int m_titleId;
};

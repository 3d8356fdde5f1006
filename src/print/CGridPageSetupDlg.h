#pragma once

#include <cstdint>

#include "ui/dialogs/CQVDialog.h"

class QComboBox;
class QRadioButton;

namespace ywx {

class IPrintDataHolder;
struct CPrinterSettings;

// The page setup of the grids that panels print: only the orientation and the paper of the
// grid's print job. The caller sets both before the run and reads them after OK.
class CGridPageSetupDlg : public CQVDialog {
public:
    enum EControl : int {
        kTemplateId = 12824,
        kPortraitIcon = 12625,
        kLandscapeIcon = 12626,
        kPortraitRadio = 12609,
        kLandscapeRadio = 12610,
        kPaperCombo = 12621,
        kOkButton = 1,
        kCancelButton = 2,
    };
    static constexpr int kDefaultPaperCode = 9;

    CGridPageSetupDlg(IPrintDataHolder* holder, int helpContextId, QWidget* parent = nullptr);

    int GetHelpContextId() const override { return m_helpContextId; }
    int PaperCode() const { return m_paperCode; }
    void SetPaperCode(int code) { m_paperCode = code; }
    bool IsLandscape() const { return m_landscape; }
    void SetLandscape(bool landscape) { m_landscape = landscape; }

protected:
    void OnInitDialog() override;

private:
    void FillPaperList();
    void OnOrientationClicked(bool landscape);

    IPrintDataHolder* m_holder;
    int m_helpContextId;
    int m_paperCode = kDefaultPaperCode;
    bool m_landscape = false;
    QComboBox* m_paper = nullptr;
    QRadioButton* m_portrait = nullptr;
    QRadioButton* m_landscapeRadio = nullptr;
};

// A grid's page setup: the dialog shows the paper and orientation of the settings and, on OK,
// writes the chosen ones back and marks both as set. False when the user cancelled.
bool RunGridPageSetup(IPrintDataHolder* holder, int helpContextId, QWidget* parent,
                      CPrinterSettings& settings);

}  // namespace ywx

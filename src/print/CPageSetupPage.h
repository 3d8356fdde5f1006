#pragma once

#include "print/CBasePageSetupPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

namespace ywx {

class CDigitalEdit;
class CSpinButton;

// The "Page" tab: orientation, paper, scaling to a percentage or to pages, the uniform scaling
// options, page order, overlap and comments. Orientation and paper take effect at once, in the
// working settings and the printer settings, so that the margins tab shows the new paper.
class CPageSetupPage final : public CBasePageSetupPage {
public:
    enum EControl : int {
        kTemplateId = 12632,
        kOrientationHeader = 12164,
        kPortraitIcon = 12625,
        kPortraitRadio = 12609,
        kLandscapeIcon = 12626,
        kLandscapeRadio = 12610,
        kScalingHeader = 12165,
        kAdjustRadio = 12611,
        kAdjustEdit = 12613,
        kAdjustSpin = 12614,
        kFitRadio = 12612,
        kWideEdit = 12615,
        kWideSpin = 12616,
        kTallEdit = 12617,
        kTallSpin = 12618,
        kUniformSubChartsCheck = 12619,
        kUniformMasterCheck = 12620,
        kMasterEdit = 12628,
        kMasterSpin = 12636,
        kOverlapCheck = 12627,
        kCommentsCheck = 12629,
        kPaperCombo = 12621,
        kPageOrderHeader = 12808,
        kPageOrderLine = 12809,
        kDownThenOverRadio = 12622,
        kOverThenDownRadio = 12623,
        kPageOrderPicture = 12624,
        kDownThenOverBitmap = 12100,
        kOverThenDownBitmap = 12102,
    };

    explicit CPageSetupPage(QWidget* parent = nullptr);

    bool SaveSettings() override;
    void LoadSettings(bool all) override;

    // The picture the page order shows, by its bitmap id.
    int PageOrderBitmap() const { return m_pageOrderBitmap; }

protected:
    void OnInitDialog() override;

private:
    void FillPaperList();
    void SelectPaper(int paperCode);
    void OnAdjustTextChanged();
    void OnPagesTextChanged();
    void EnableUniformOptions(bool fitToPages);
    void SetPageOrderPicture(bool overThenDown);
    void OnOrientationClicked(bool landscape);
    void OnPaperChosen();
    // Writes orientation and paper into the printer settings and reads the printer's page back.
    void ApplyPaperAndOrientation();
    void SpinEdit(CDigitalEdit* edit, int delta);

    QRadioButton* m_portrait = nullptr;
    QRadioButton* m_landscape = nullptr;
    QRadioButton* m_adjust = nullptr;
    QRadioButton* m_fit = nullptr;
    CDigitalEdit* m_adjustEdit = nullptr;
    CDigitalEdit* m_wideEdit = nullptr;
    CDigitalEdit* m_tallEdit = nullptr;
    CDigitalEdit* m_masterEdit = nullptr;
    CSpinButton* m_masterSpin = nullptr;
    QCheckBox* m_uniformSubCharts = nullptr;
    QCheckBox* m_uniformMaster = nullptr;
    QCheckBox* m_overlap = nullptr;
    QCheckBox* m_comments = nullptr;
    QComboBox* m_paper = nullptr;
    QRadioButton* m_downThenOver = nullptr;
    QRadioButton* m_overThenDown = nullptr;
    QLabel* m_pageOrderPicture = nullptr;
    QLabel* m_wideLabel = nullptr;
    QLabel* m_tallLabel = nullptr;
    int m_pageOrderBitmap = kDownThenOverBitmap;
    bool m_loading = false;
};

}  // namespace ywx

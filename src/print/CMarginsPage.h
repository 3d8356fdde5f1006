#pragma once

#include <array>

#include "print/CBasePageSetupPage.h"
#include "print/CMrgSettingsImp.h"
#include "print/CUnit.h"
#include "print/MarginsInterfaces.h"

class QCheckBox;
class QLabel;

namespace ywx {

class CDblEd;
class CPgMarginsCtl;
class CSpinButton;

// The "Margins" tab: the four margins in inches or centimetres, as the user's regional setting
// measures, with a preview whose margin lines can be dragged. Every change goes into the working
// settings at once, so that the preview, the edits and the settings agree.
class CMarginsPage final : public CBasePageSetupPage, public IPgMarginsEvents, public IMarker {
public:
    enum EControl : int {
        kTemplateId = 12634,
        kLeftEdit = 12131,
        kLeftSpin = 12130,
        kLeftLabel = 12129,
        kTopEdit = 12125,
        kTopSpin = 12124,
        kTopLabel = 12123,
        kRightEdit = 12128,
        kRightSpin = 12127,
        kRightLabel = 12126,
        kBottomEdit = 12134,
        kBottomSpin = 12133,
        kBottomLabel = 12132,
        kPreview = 12135,
        kUseMinimumCheck = 12628,
        kCentreHeader = 12810,
        kCentreLine = 12811,
        kCentreHorizontallyCheck = 12620,
        kCentreVerticallyCheck = 12635,
    };
    // One spin step in inches.
    static constexpr double kSpinStep = 0.025;

    explicit CMarginsPage(QWidget* parent = nullptr);

    bool SaveSettings() override;
    void LoadSettings(bool all) override;

    // Puts a margin, in the display unit, kept within its bounds, into its edit and the settings.
    void SetMargin(int index, double value, bool redraw);
    // A click of a margin's spin: a negative delta widens the margin.
    void Spin(int index, int delta);

    // IMarker
    void SetActiveMarker(int kind, bool focusEdit) override;
    int GetActiveMarker() override { return m_activeMarker; }
    int GetPreviousMarker() override { return m_previousMarker; }

    // IPgMarginsEvents
    void OnLeftMarginMoved() override { OnMarginMoved(kPageMarginLeft); }
    void OnTopMarginMoved() override { OnMarginMoved(kPageMarginTop); }
    void OnRightMarginMoved() override { OnMarginMoved(kPageMarginRight); }
    void OnBottomMarginMoved() override { OnMarginMoved(kPageMarginBottom); }
    void OnMouseHover() override {}
    void OnTopOffsetMoved() override {}
    void OnBottomOffsetMoved() override {}

    // Shows the margins in inches or centimetres; the tab starts with the regional setting's.
    void UseInches(bool inches);
    bool IsInches() const { return m_inches; }
    CDblEd* Edit(int index) const { return m_edits.at(static_cast<size_t>(index)); }
    CSpinButton* SpinOf(int index) const { return m_spins.at(static_cast<size_t>(index)); }
    CPgMarginsCtl* Preview() const { return m_preview; }
    QCheckBox* UseMinimumCheck() const { return m_useMinimum; }

protected:
    void OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetDisplayUnit(bool inches);
    void OnMarginMoved(int index);
    void OnEditChange(int index);
    void OnUseMinimumClicked();
    void UpdateEnabling();
    // Writes an edit as the program does: its change handler runs as for typed text.
    void WriteEdit(int index, double value);
    double ToDisplay(double inches) const;
    double ToInches(double shown) const;
    // A side's bounds in the display unit, unrounded or rounded to two decimals.
    void Bounds(int index, double& minimum, double& maximum);
    void RoundedBounds(int index, double& minimum, double& maximum);
    void StoreMargin(int index, double inches);
    void RedrawPreview();

    CMrgSettingsImp m_settings;
    CPgMarginsCtl* m_preview = nullptr;
    std::array<CDblEd*, kPageMarginCount> m_edits{};
    std::array<CSpinButton*, kPageMarginCount> m_spins{};
    std::array<QLabel*, kPageMarginCount> m_labels{};
    QCheckBox* m_useMinimum = nullptr;
    QCheckBox* m_centreHorizontally = nullptr;
    QCheckBox* m_centreVertically = nullptr;
    int m_activeMarker = kMarkerNone;
    int m_previousMarker = kMarkerNone;
    bool m_inches = false;
    CUnit m_unit;
    bool m_spinning = false;
};

}  // namespace ywx

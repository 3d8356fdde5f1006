#pragma once

#include <QLineEdit>
#include <QRadioButton>
#include <array>

#include "ui/dialogs/CQVDialog.h"
#include "ui/toolbars/CScaleHolderEx.h"

class QButtonGroup;
class QToolButton;

namespace ywx {

class IScaleProvider;

// A preset of the Zoom dialog and the percentage it stands for.
class CScaleRadio : public QRadioButton {
public:
    using QRadioButton::QRadioButton;
    int m_value = 0;
};

// The Zoom dialog's percentage field: it reads and checks what is typed with the zoom box's
// own rules and messages.
class CScaleEdit : public QLineEdit, public nmQVUI::ToolBar::CScaleHolderEx {
public:
    explicit CScaleEdit(QWidget* parent = nullptr);

    // Reads the text into the current value; false (with the reason shown, except for an
    // empty text) keeps the dialog open.
    virtual bool CommitText();
    void ShowPercent(int percent);
    void SetRange(int minimum, int maximum, int current);
    void SetCurrent(int current) { m_current = current; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The Zoom dialog: eight fixed percentages, the two fits, Actual Size or a typed percentage.
// Its result is a percentage, -1 for fit to window or -2 for fit to width.
class CScaleDialog : public CQVDialog {
public:
    static constexpr int kDialogId = 12199;
    static constexpr int kHelpContext = 269;
    // Control ids, also the controls' object names.
    static constexpr int kFirstPreset = 12034;
    static constexpr int kFitToWidth = 12042;
    static constexpr int kFitToWindow = 12043;
    static constexpr int kActualSize = 12046;
    static constexpr int kCustom = 12048;
    static constexpr int kEdit = 12044;
    static constexpr int kSpin = 12045;
    static constexpr int kPresetCount = 11;

    CScaleDialog(IScaleProvider& provider, QWidget* parent = nullptr);

    int GetZoom() const { return m_result; }
    int GetHelpContextId() const override { return kHelpContext; }

    CScaleRadio* Preset(int index) const { return m_presets[size_t(index)]; }
    QRadioButton* CustomRadio() const { return m_customRadio; }
    CScaleEdit* Edit() const { return m_edit; }
    QToolButton* SpinUp() const { return m_spinUp; }
    QToolButton* SpinDown() const { return m_spinDown; }

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    void OnPresetClicked(CScaleRadio* radio);
    void OnCustomClicked();
    void OnEditChanged();
    void OnTyped();
    // Up (a change of zero or less) raises the value by one, down lowers it.
    void OnSpin(int delta);
    void WriteEdit(int percent);

    std::array<CScaleRadio*, kPresetCount> m_presets{};
    QRadioButton* m_customRadio = nullptr;
    CScaleEdit* m_edit = nullptr;
    QToolButton* m_spinUp = nullptr;
    QToolButton* m_spinDown = nullptr;
    QButtonGroup* m_group = nullptr;
    IScaleProvider& m_provider;
    int m_result = -1;
    bool m_updating = false;
};

}  // namespace ywx

#pragma once

#include <QString>
#include <array>

#include "ui/dialogs/CQVDialog.h"

class QButtonGroup;
class QComboBox;
class QGridLayout;
class QRadioButton;
class CSortInfo;
class CSortInfoExt;

// The three key lists and their direction buttons that the sort dialogs share.
class CSortKeysDlgBase : public ywx::CQVDialog {
public:
    static constexpr int kKeys = 3;

    QComboBox* KeyList(int index) const { return m_lists[static_cast<size_t>(index)]; }
    QRadioButton* AscendingButton(int index) const { return m_up[static_cast<size_t>(index)]; }
    QRadioButton* DescendingButton(int index) const { return m_down[static_cast<size_t>(index)]; }

protected:
    explicit CSortKeysDlgBase(QWidget* parent);

    // Whether the list holds a key (a selection after "<none>").
    bool HoldsKey(int index) const;
    // Enables each list while every list before it holds a key, and each list's direction
    // buttons while it is enabled and holds one.
    void UpdateKeyControls();
    QGridLayout* Grid() const { return m_grid; }

private:
    std::array<QComboBox*, kKeys> m_lists{};
    std::array<QRadioButton*, kKeys> m_up{};
    std::array<QRadioButton*, kKeys> m_down{};
    QGridLayout* m_grid = nullptr;
};

// The "Sort" dialog of the export: up to three keys by name.
class CSortDlg : public CSortKeysDlgBase {
public:
    // titleId 0 keeps the title "Sort".
    CSortDlg(CSortInfo& settings, QWidget* parent, int titleId);

    int GetHelpContextId() const override;
    void accept() override;

protected:
    void OnInitControls() override;

    CSortInfo& m_settings;
    int m_titleId;
};

// The "Sort Properties" dialog: the keys and what to sort.
class CSortExtDlg : public CSortDlg {
public:
    CSortExtDlg(CSortInfoExt& settings, QWidget* parent);

    int GetHelpContextId() const override;
    void accept() override;

    QRadioButton* ScopeButton(int scope) const;

protected:
    void OnInitControls() override;

private:
    CSortInfoExt& m_ext;
    QButtonGroup* m_scope = nullptr;
};

#pragma once

#include "ui/dialogs/CQVDialog.h"

class QPushButton;
class QTimer;

namespace ywx {

class CDefineConstantTbl;
class IConstantEdit;
class IUserPrompts;

// Lists the project's constants and, where the host allows, lets the user add, rename,
// retype, revalue and delete them; OK writes every row through the host as one edit step.
class CDefineConstantDlg : public CQVDialog {
public:
    // The dialog's controls, named by these ids.
    enum EControl : int {
        kIdGrid = 5396,
        kIdAdd = 5387,
        kIdDelete = 5388,
    };
    static constexpr int kHelpContext = 279;

    // host may be null: the dialog then only shows an empty grid.
    CDefineConstantDlg(IConstantEdit* host, QWidget* parent);
    ~CDefineConstantDlg() override;

    int GetHelpContextId() const override { return kHelpContext; }

    // A host that allows the constants to be edited.
    bool CanEdit() const;
    // Delete follows the focused row; Add and Delete show only when constants can be edited.
    void UpdateButtons();
    void OnAdd();
    void OnDelete();
    // Validates every row, then writes them through the host and closes; a row that fails
    // keeps the dialog open.
    void accept() override;

    // Where messages and the warning go; the screen's unless set. Not owned.
    void SetPrompts(IUserPrompts* prompts) { m_prompts = prompts; }
    IUserPrompts& Prompts() const;

    IConstantEdit* Host() const { return m_host; }
    CDefineConstantTbl* Grid() const { return m_grid; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* DeleteButton() const { return m_delete; }
    QTimer* MidnightTimer() const { return m_timer; }

protected:
    void OnInitDialog() override;
    void done(int result) override;

private:
    // Puts the grid in the place of its placeholder and loads it.
    void CreateConstantsGrid();
    void OnTimer();
    void WriteRows();

    IConstantEdit* m_host;
    IUserPrompts* m_prompts = nullptr;
    CDefineConstantTbl* m_grid = nullptr;
    QWidget* m_placeholder;
    QPushButton* m_add;
    QPushButton* m_delete;
    QTimer* m_timer;
};

}  // namespace ywx

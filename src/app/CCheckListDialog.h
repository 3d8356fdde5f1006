#pragma once

#include "ui/dialogs/CQVDialog.h"

class QListWidget;
class QPushButton;

namespace ywx {

// A list of checkable items with Check All and Clear All; derived dialogs fill it.
class CCheckListDialog : public CQVDialog {
public:
    explicit CCheckListDialog(QWidget* parent = nullptr);

    QListWidget* CheckList() const { return m_list; }
    QPushButton* CheckAllButton() const { return m_checkAll; }
    QPushButton* ClearAllButton() const { return m_clearAll; }
    void CheckAll();
    void ClearAll();

protected:
    // The window title, which derived dialogs set before the first showing.
    void SetTitle(const QString& title) { m_title = title; }
    void OnInitDialog() override;

private:
    void SetAllChecks(bool checked);

    QListWidget* m_list;
    QPushButton* m_checkAll;
    QPushButton* m_clearAll;
    QString m_title;
};

}  // namespace ywx

#pragma once

#include <QStringList>

#include "ui/dialogs/CQVDialog.h"

class QListWidget;
class QPushButton;

namespace ywx {

// "Select printable documents": the linked documents a printout found, each checked; OK keeps
// the checked ones.
class CPrintLinksDlg : public CQVDialog {
public:
    enum EControl : int {
        kIdList = 12656,
        kIdSelectAll = 12654,
        kIdSelectNone = 12655,
    };
    static constexpr int kHelpTopic = 154;

    CPrintLinksDlg(const QStringList& documents, QWidget* parent);

    // The documents, after OK only the checked ones, in their order.
    const QStringList& GetDocuments() const { return m_documents; }
    QListWidget* GetList() const { return m_list; }
    QPushButton* GetOkButton() const { return m_ok; }

    int GetHelpContextId() const override { return kHelpTopic; }
    void accept() override;

private:
    void CheckAll(bool checked);

    QStringList m_documents;
    QListWidget* m_list;
    QPushButton* m_ok = nullptr;
};

}  // namespace ywx

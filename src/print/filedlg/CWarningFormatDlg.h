#pragma once

#include <QLabel>
#include <QPointer>

#include "ui/controls/CIEStatic.h"
#include "ui/dialogs/CQVDialog.h"

namespace ywx {

// Shown before a file written by a newer version opens: some of its features may be lost.
class CWarningFormatDlg : public CQVDialog {
public:
    enum : int {
        kDialogId = 13056,
        kIdIcon = 13085,
        kIdText = 13087,
    };

    explicit CWarningFormatDlg(QWidget* parent = nullptr, int dialogId = kDialogId);

    CIEStatic* TextControl() const { return m_text; }
    QLabel* IconControl() const { return m_icon; }

protected:
    // For the lost-format dialog: the text and the filter of its placeholders.
    CWarningFormatDlg(QWidget* parent, int htmlId, bool (*fill)(QString&, intptr_t),
                      intptr_t fillContext);

private:
    void Build(int htmlId, bool (*fill)(QString&, intptr_t), intptr_t fillContext);

    QPointer<QLabel> m_icon;
    QPointer<CIEStatic> m_text;
};

}  // namespace ywx

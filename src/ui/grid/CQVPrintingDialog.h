#pragma once

#include <QString>

#include "ui/dialogs/CQVDialog.h"

class QLabel;
class QPushButton;

namespace ywx {

// The modeless dialog that shows a print job's progress and offers Cancel. Making one clears
// the program-wide abort flag; Cancel sets it and closes the dialog.
class CQVPrintingDialog : public CQVDialog {
public:
    enum EItem : int {
        kItemDocument = 201,
        kItemPrinter = 202,
        kItemPort = 203,
        kItemPage = 204,
    };

    explicit CQVPrintingDialog(QWidget* parent);

    // The text of one of the four items; nothing for another id.
    void SetItemText(int item, const QString& text);
    QString ItemText(int item) const;
    QPushButton* CancelButton() const { return m_cancel; }

    void reject() override;

protected:
    void OnInitDialog() override;

private:
    QLabel* ItemLabel(int item) const;

    QLabel* m_document;
    QLabel* m_page;
    QLabel* m_printer;
    QLabel* m_port;
    QPushButton* m_cancel;
};

// The abort procedure of print jobs: lets the user interface run while the abort flag is
// clear; false once it is set, and printing stops.
bool PrintAbortProc();
bool IsPrintAborted();
void SetPrintAborted(bool aborted);

}  // namespace ywx

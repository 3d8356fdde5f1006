/*
 * Asks for the entry that opens a protected chart and lets the checker judge it. The constructor
 * builds one of two forms, EntryText joins the fields into the text the checker expects, and
 * accept closes the dialog only after TryPassword said yes.
 */
#include "ui/CPswdDlg.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include "ui/UiStrings.h"

namespace ywx {

CPswdDlg::CPswdDlg(IDecryptor& checker, bool userNameForm, QWidget* parent)
    : QDialog(parent), m_checker(checker), m_userNameForm(userNameForm)
{
    setWindowTitle(QCoreApplication::translate("CPswdDlg", "Quorvin Protection"));
    auto* form = new QFormLayout;
    if (m_userNameForm) {
        m_userName = new QLineEdit(this);
        form->addRow(QCoreApplication::translate("CPswdDlg", "User name:"), m_userName);
    }
    m_password = new QLineEdit(this);
    m_password->setMaxLength(kMaxPasswordLength);
    m_password->setEchoMode(QLineEdit::Password);
    form->addRow(QCoreApplication::translate("CPswdDlg", "Password:"), m_password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPswdDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPswdDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

CPswdDlg::~CPswdDlg() = default;

QString CPswdDlg::EntryText() const
{
    if (!m_userNameForm) {
        return m_password->text();
    }
    // For the name user and the password x1 this gives user, CR, x1, CR; each field is ended by
    // its own CR.
    return m_userName->text() + QLatin1Char('\r') + m_password->text() + QLatin1Char('\r');
}

void CPswdDlg::accept()
{
    const QString entry = EntryText();
    if (entry.isEmpty()) {
        ShowMessage(UiString(kStrPasswordEmpty));
        return;
    }
    const bool fits = m_checker.TryPassword(entry);
    // The password stays nowhere once it was tried.
    m_password->clear();
    // A refusal leaves the user name in place, and only the password has to be typed again.
    if (!fits) {
        ShowMessage(UiString(m_userNameForm ? kStrUserPasswordInvalid : kStrPasswordInvalid));
        return;
    }
    QDialog::accept();
}

// With the dialog as its parent, the box blocks until it is dismissed; a subclass may override
// this.
void CPswdDlg::ShowMessage(const QString& text)
{
    QMessageBox::warning(this, windowTitle(), text);
}

}  // namespace ywx

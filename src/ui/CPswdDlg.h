#pragma once

#include <QDialog>

#include "storage/filters/IDecryptor.h"

class QLineEdit;

namespace ywx {

// The password prompt of protected charts: a password alone, or a user name and a password.
// OK hands the entry to the checker and closes only when it fits; an empty entry or a refused
// one shows why and keeps the dialog open. The entry is cleared once it was tried.
class CPswdDlg : public QDialog {
public:
    static constexpr int kHelpTopic = 159;
    static constexpr int kMaxPasswordLength = 64;

    CPswdDlg(IDecryptor& checker, bool userNameForm, QWidget* parent = nullptr);
    ~CPswdDlg() override;

    // The text the checker gets: the password, or user name, CR, password, CR.
    QString EntryText() const;

    QLineEdit* UserNameEdit() const { return m_userName; }
    QLineEdit* PasswordEdit() const { return m_password; }
    int GetHelpTopic() const { return kHelpTopic; }

    void accept() override;

protected:
    virtual void ShowMessage(const QString& text);

private:
    IDecryptor& m_checker;
    bool m_userNameForm;
    QLineEdit* m_userName = nullptr;
    QLineEdit* m_password = nullptr;
};

}  // namespace ywx

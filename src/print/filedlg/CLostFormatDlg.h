#pragma once

#include <QString>

#include "print/filedlg/CWarningFormatDlg.h"

namespace ywx {

// Shown when a file written by a newer version cannot be read: names the version and how to
// get a newer program.
class CLostFormatDlg : public CWarningFormatDlg {
public:
    enum : int { kLostDialogId = 778 };

    explicit CLostFormatDlg(const QString& versionName, QWidget* parent = nullptr);

    // The version name; false without an output.
    virtual bool GetVersionName(QString* out) const;

private:
    QString m_versionName;
};

}  // namespace ywx

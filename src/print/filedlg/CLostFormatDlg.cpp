/*
 * Passes the base dialog a fill callback and its own address, which must not be used for the name
 * before the constructor has set it.
 */
#include "print/filedlg/CLostFormatDlg.h"

#include "print/filedlg/FormatWarningText.h"

namespace ywx {

CLostFormatDlg::CLostFormatDlg(const QString& versionName, QWidget* parent)
    : CWarningFormatDlg(parent, kHtmlLostFormat, &FillLostFormatText,
                        reinterpret_cast<intptr_t>(this)),
      m_versionName(versionName)
{
}

bool CLostFormatDlg::GetVersionName(QString* out) const
{
    if (out == nullptr) {
        return false;
    }
    *out = m_versionName;
    return true;
}

}  // namespace ywx

#pragma once

#include <QString>

#include "ui/dialogs/CQVDialog.h"

class QLabel;
class QPushButton;

namespace ywx {

// "About Quorvin Reader": the product, its build, a link to the maker, the licence and support.
class CAboutDlg : public CQVDialog {
public:
    static constexpr int kHelpTopic = 91;
    static constexpr int kBuildNumber = 2204;

    // The language chooses the licence text; the program folder holds it.
    CAboutDlg(const QString& language, const QString& programFolder, QWidget* parent = nullptr);

    // The address the link shows: the settings' "VisitLink", else the maker's.
    static QString VisitAddress();
    // The licence file of the language under the program folder.
    QString LicensePath() const;

    int GetHelpContextId() const override { return kHelpTopic; }

    QLabel* BuildLabel() const { return m_build; }
    QLabel* TitleLabel() const { return m_title; }

private:
    void OpenLicense();
    void OpenSupport();

    QString m_language;
    QString m_programFolder;
    QLabel* m_build = nullptr;
    QLabel* m_title = nullptr;
};

}  // namespace ywx

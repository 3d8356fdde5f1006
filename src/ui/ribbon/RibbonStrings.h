#pragma once

#include <QString>

namespace nmQVUI::Ribbons {

enum ERibbonString : int {
    kStrAbout = 117,
    kStrPrint = 118,
    kStrHelp = 119,
    kStrAboutTitle = 929,
    kStrAboutBody = 930,
    kStrHelpBody = 936,
    kStrRecentDocuments = 6735,
};

// The text of the id; empty for an unknown id.
QString RibbonText(int id);

}  // namespace nmQVUI::Ribbons

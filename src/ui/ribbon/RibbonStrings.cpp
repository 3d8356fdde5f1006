/*
 * Answers fixed English texts for numeric ids through one switch, with no state and no translation
 * step. The literals are stored as UTF-16, so nothing is converted at run time; an id without a
 * case falls to the default and gives a null QString, which also counts as empty.
 */
#include "ui/ribbon/RibbonStrings.h"

namespace nmQVUI::Ribbons {

QString RibbonText(int id)
{
    switch (id) {
        case kStrAbout:
            return QStringLiteral("About");
        case kStrPrint:
            return QStringLiteral("Print");
        case kStrHelp:
            return QStringLiteral("Help");
        case kStrAboutTitle:
            return QStringLiteral("About Quorvin Reader");
        case kStrAboutBody:
            return QStringLiteral(
                "Display information about Quorvin Reader:\n"
                "its version, its licence and copyright,\n"
                "and where to find more help.");
        case kStrHelpBody:
            return QStringLiteral("Get help using Quorvin Reader.");
        case kStrRecentDocuments:
            return QStringLiteral("Recent Documents");
        default:
            return {};
    }
}

}  // namespace nmQVUI::Ribbons

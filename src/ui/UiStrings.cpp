/*
 * Turns a numeric text id into a text in the user's language. The table holds the English source
 * texts, and UiString translates the one it finds at the moment of the call, so a translator
 * installed later takes effect on the next call. Placeholders such as %s come back unfilled, for
 * the caller to replace.
 */
#include "ui/UiStrings.h"

#include <QCoreApplication>

namespace ywx {

namespace {

struct SUiString {
    int id;
    const char* text;
};

// QT_TRANSLATE_NOOP only marks a literal for the translation tools and leaves it unchanged, which
// lets the table be constexpr. The English text is also the lookup key, so rewording an entry
// detaches its existing translations until they are updated.
constexpr SUiString kTexts[] = {
    {kStrOleInitFailed, QT_TRANSLATE_NOOP("UiStrings",
                                          "OLE initialization failed.  Make sure that the OLE "
                                          "libraries are the correct version.")},
    {kStrReadOnlyQuestion,
     QT_TRANSLATE_NOOP("UiStrings", "File %s is read only.\nDo you really want to open it?")},
    {kStrOpenTitle, QT_TRANSLATE_NOOP("UiStrings", "Open")},
    {kStrOptionsCaption, QT_TRANSLATE_NOOP("UiStrings", "Options")},
    {kStrWrongCommandLine, QT_TRANSLATE_NOOP("UiStrings", "Wrong command line %s")},
    {kStrPasswordEmpty, QT_TRANSLATE_NOOP("UiStrings", "Password cannot be empty.")},
    {kStrPasswordInvalid,
     QT_TRANSLATE_NOOP("UiStrings",
                       "Invalid password.\nPlease check your password and\ntry again.")},
    {kStrUserPasswordInvalid,
     QT_TRANSLATE_NOOP("UiStrings",
                       "Invalid user name and/or password.\nPlease check your "
                       "user name and\npassword and try again.")},
    {kStrStyleOffice2007Silver, QT_TRANSLATE_NOOP("UiStrings", "Office 2007 Silver")},
    {kStrStyleOffice2007Black, QT_TRANSLATE_NOOP("UiStrings", "Office 2007 Black")},
    {kStrStyleOffice2007Blue, QT_TRANSLATE_NOOP("UiStrings", "Office 2007 Blue")},
    {kStrStyleOffice2010Silver, QT_TRANSLATE_NOOP("UiStrings", "Office 2010 Silver")},
    {kStrStyleOffice2010Black, QT_TRANSLATE_NOOP("UiStrings", "Office 2010 Black")},
    {kStrStyleOffice2010Blue, QT_TRANSLATE_NOOP("UiStrings", "Office 2010 Blue")},
};

}  // namespace

QString UiString(int id)
{
    // The ids have gaps, so they are searched for and not used as indexes: 110 gives "Open", while
    // 111 matches nothing and gives an empty string.
    for (const SUiString& entry : kTexts) {
        if (entry.id == id) {
            // The context must be the same "UiStrings" as in the table's marks, or no translation
            // is found. Without a translation Qt returns the English text.
            return QCoreApplication::translate("UiStrings", entry.text);
        }
    }
    return {};
}

}  // namespace ywx

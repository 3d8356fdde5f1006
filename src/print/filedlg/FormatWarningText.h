#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

class QFont;

namespace ywx {

// Ids of the texts of the format warnings.
enum EFormatWarningTexts : int {
    kHtmlLostFormat = 13056,
    kHtmlWarningFormat = 13057,
};

// The newest file format this program writes; a readable file above it opens after a warning.
inline constexpr int kNewestFormatMajor = 11;
inline constexpr int kNewestFormatMinor = 0;

// Whether a readable file of that version gets the warning before it opens: any version above
// 11.0.
bool NeedsFormatWarning(int major, int minor);

// Bytes of a code page to text; empty bytes give an empty text.
void MultiByteToCString(const QByteArray& bytes, QString& out, int codePage);
// The HTML text of the id; false when there is no such text or no output.
bool LoadHtmlResource(QString* text, int id);

// The mail link to the support team and the link to the maker's web site, as HTML. Values from
// the settings are escaped; a site address that is not http or https is replaced by the
// built-in one.
bool BuildSupportMailLink(QString* out);
bool BuildWebSiteLink(QString* out);

// "12 px" for a font height of -12 or 12.
QString FontSizeText(int height);
// The height of the interface font in pixels.
int InterfaceFontHeight(const QFont& font);

// Replaces every occurrence of a placeholder with the value, in place.
void ReplacePlaceholder(QString& text, const QString& placeholder, const QString& value);

// The texts' placeholder filters: the warning dialog's (no context) and the lost-format
// dialog's (its context is the dialog). False, with the text left alone, when a value cannot be
// had.
bool FillWarningFormatText(QString& text, intptr_t context);
bool FillLostFormatText(QString& text, intptr_t context);
// The loader the dialogs hand their text control.
bool LoadFormatText(QString& text, intptr_t id);

}  // namespace ywx

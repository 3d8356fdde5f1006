#pragma once

#include <QString>

class QIcon;
class QUrl;

namespace ywx {

// The folders in which the program and its user keep files. Each call asks the platform anew;
// folders use "/" and those that say so end with it.

// The version whose per-user folders the program uses.
constexpr int kProgramVersion = 11;

// The folder of the running program, without a trailing separator.
QString GetProgramFolder();
// path with its trailing separators removed, "/", name with its leading and trailing
// separators removed, "/". Either separator counts.
QString JoinFolder(const QString& path, const QString& name);
// The user's chart folder, ".../My Charts/V11/" under the documents folder (which is made when
// missing; the two levels below are not).
QString GetChartFolder();
// The chart folder, each level made when missing; false when the last level is no directory.
bool EnsureChartFolder(QString& out);
// The templates folder of the chart folder, ending with "/". With create, made when missing and
// the answer is whether that worked; without, whether it exists. False, with an empty path, when
// the chart folder cannot be made.
bool GetTemplatesFolder(QString& out, bool create);
// The symbols and reports folders of the chart folder, without a trailing separator.
QString GetSymbolsFolder();
QString GetReportsFolder();
// The user's pictures folder; the program's folder when the platform knows none.
bool GetPicturesFolder(QString& out);
// The per-version folder under the user's data folder (made when missing), ending with "/";
// with create it is made too when missing. False only when there is no data folder.
bool GetVersionDataFolder(QString& out, int version, bool create);
// The name of that folder for a version: "Quorvin5", "Drovannic Quorvin 2012", …
QString VersionDataFolderName(int version);
// The theme icon of the file type of an extension such as ".qvx" (its MIME type's icon, else
// its generic icon); false when the theme has none.
bool GetDefaultIconOfType(const QString& extension, QIcon& icon);
// What hands a checked address or file to the desktop; by default the desktop's own opener.
// Tests put a recorder in its place; null restores the default.
using DesktopOpener = bool (*)(const QUrl& url);
void SetDesktopOpener(DesktopOpener opener);

// Opens an http, https or mailto address in the user's programs; any other address is refused.
bool OpenWebAddressOnce(const QString& address);
// Whether a path names an existing regular file (links followed) that the desktop would open as a
// document: nothing executable, no program, script or launcher by name or content.
bool IsDocumentFile(const QString& path);
// Opens an existing regular file with the program the desktop assigns to it when it is a
// document file; anything else is refused.
bool OpenFileWithShellOnce(const QString& path);

}  // namespace ywx

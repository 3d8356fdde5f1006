#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ywx {

// The build whose samples a user's chart folder holds once they were copied.
constexpr int kSampleBuildNumber = 2204;

// The entries of a sample list ("Data/filter.xml"): the texts of the "File" children of its
// "Samples" root. Only plain names or wild-card patterns are taken: an entry with a separator
// or ".." is dropped. A file that does not parse, declares a document type, is larger than a
// sample list can be or has another root gives no entries.
QStringList ReadSampleList(const QString& path);
// The same from the bytes of a sample list.
QStringList ParseSampleList(const QByteArray& bytes);
// Whether a sample entry is a plain name or pattern: no separator, no "..".
bool IsPlainSampleEntry(const QString& entry);

// Copies the regular files of the source folder that match the pattern into the target
// folder under their own names, replacing existing ones only with overwrite; links are never
// followed. Each copy is made writable. Answers how many files were copied.
int CopyMatchingFiles(const QString& sourceFolder, const QString& pattern,
                      const QString& targetFolder, bool overwrite);

// Copies every entry of the program's sample list from its "Charts" folder.
int CopySampleCharts(const QString& programFolder, const QString& targetFolder, bool overwrite);

// Fills the user's chart folder with the samples when this user has none of this build yet, or
// when the installation is newer than the last copy; records the copy in "UsrProfiles".
// Answers whether samples were copied.
bool PrepareUserChartFolder(const QString& userName, const QString& programFolder,
                            const QString& chartFolder, uint32_t installTimeStamp);

}  // namespace ywx

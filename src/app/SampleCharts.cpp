/*
 * Copies sample charts into a user's chart folder when they are due and remembers that in the
 * application profile. PrepareUserChartFolder decides from the user's stored build number and a
 * time stamp shared by the users, then the copying goes through the parsed list, entry by entry,
 * to the files each entry matches. The profile is written last, so a missing folder leaves the old
 * record and a later call tries again. A single file that cannot be copied is skipped.
 */
#include "app/SampleCharts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include "app/AppProfile.h"
#include "util/PathUtils.h"

namespace ywx {

namespace {

// A sample list names a few dozen files.
constexpr qint64 kMaxSampleListSize = 1024 * 1024;
const QString kProfilesSection = QStringLiteral("UsrProfiles");
const QString kTimeStampKey = QStringLiteral("TimeStamp");

}  // namespace

bool IsPlainSampleEntry(const QString& entry)
{
    return !entry.isEmpty() && !entry.contains(QLatin1Char('/')) &&
           !entry.contains(QLatin1Char('\\')) && !entry.contains(QLatin1String("..")) &&
           !entry.contains(QChar(0));
}

QStringList ReadSampleList(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly) ||
        file.size() > kMaxSampleListSize) {
        return {};
    }
    return ParseSampleList(file.read(kMaxSampleListSize));
}

QStringList ParseSampleList(const QByteArray& bytes)
{
    QXmlStreamReader xml(bytes);
    QStringList entries;
    int depth = 0;
    bool inRoot = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
            case QXmlStreamReader::DTD:
                // No document types: nothing of the list may come from a declaration.
                return {};
            case QXmlStreamReader::StartElement:
                ++depth;
                // Depth counts open elements: the root is 1 and its children are 2, so a File
                // nested deeper, at 3, is ignored.
                if (depth == 1) {
                    if (xml.name() != QLatin1String("Samples")) {
                        return {};
                    }
                    inRoot = true;
                } else if (depth == 2 && xml.name() == QLatin1String("File")) {
                    const QString entry =
                        xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
                    // readElementText has already consumed the File's end tag, so the EndElement
                    // case will not see it; without this step the next File would be counted at
                    // depth 3 and missed.
                    --depth;
                    if (IsPlainSampleEntry(entry)) {
                        entries.append(entry);
                    }
                }
                break;
            case QXmlStreamReader::EndElement:
                --depth;
                break;
            default:
                break;
        }
    }
    // An error may come after good entries; these are dropped too, so a damaged list gives nothing
    // rather than a part.
    if (xml.hasError() || !inRoot) {
        return {};
    }
    return entries;
}

int CopyMatchingFiles(const QString& sourceFolder, const QString& pattern,
                      const QString& targetFolder, bool overwrite)
{
    if (!IsPlainSampleEntry(pattern)) {
        return 0;
    }
    const QDir source(sourceFolder);
    const QDir target(targetFolder);
    int copied = 0;
    const QFileInfoList matches = source.entryInfoList(
        {pattern}, QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QFileInfo& match : matches) {
        if (match.isSymLink() || !match.isFile()) {
            continue;
        }
        const QString destination = target.filePath(match.fileName());
        const QFileInfo existing(destination);
        // exists() follows links and is false for a dangling one, hence the second test.
        // QFile::copy does not replace an existing file, so the old one has to go first; a folder
        // of that name stays.
        if (existing.exists() || existing.isSymLink()) {
            if (!overwrite || existing.isDir()) {
                continue;
            }
            // A link in the way goes, never what it points to.
            if (!QFile::remove(destination)) {
                continue;
            }
        }
        if (!QFile::copy(match.filePath(), destination)) {
            continue;
        }
        // QFile::copy carries the source's permissions over, so a read-only sample would otherwise
        // give a copy the user cannot write.
        QFile copy(destination);
        copy.setPermissions(copy.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
        ++copied;
    }
    return copied;
}

int CopySampleCharts(const QString& programFolder, const QString& targetFolder, bool overwrite)
{
    const QString source = CombinePath(programFolder, QStringLiteral("Charts"));
    const QString list = CombinePath(CombinePath(programFolder, QStringLiteral("Data")),
                                     QStringLiteral("filter.xml"));
    int copied = 0;
    for (const QString& entry : ReadSampleList(list)) {
        copied += CopyMatchingFiles(source, entry, targetFolder, overwrite);
    }
    return copied;
}

bool PrepareUserChartFolder(const QString& userName, const QString& programFolder,
                            const QString& chartFolder, uint32_t installTimeStamp)
{
    if (userName.isEmpty()) {
        return false;
    }
    const QString stored = AppProfile::GetString(kProfilesSection, userName);
    const bool firstRun = stored.isEmpty();
    bool numberOk = false;
    const int storedBuild = stored.toInt(&numberOk);
    const qint64 lastCopy = AppProfile::GetString(kProfilesSection, kTimeStampKey).toLongLong();
    // With build 2204 stored, a last copy at 1000 and an installation at 2000 make a copy due; a
    // stored 2203, or a text that is no number, is due whatever the stamps. A zero stamp on either
    // side switches the time test off.
    const bool due = firstRun || !numberOk || storedBuild < kSampleBuildNumber ||
                     (installTimeStamp != 0 && lastCopy != 0 &&
                      lastCopy < static_cast<qint64>(installTimeStamp));
    if (!due) {
        return false;
    }
    const QString source = CombinePath(programFolder, QStringLiteral("Charts"));
    if (chartFolder.isEmpty() || !QFileInfo(chartFolder).isDir() || !QFileInfo(source).isDir()) {
        return false;
    }
    // Only a user without a stored build gets existing files replaced; a later refresh adds
    // missing samples and keeps files the user may have changed.
    CopySampleCharts(programFolder, chartFolder, firstRun);
    AppProfile::WriteString(kProfilesSection, userName, QString::number(kSampleBuildNumber));
    AppProfile::WriteString(kProfilesSection, kTimeStampKey,
                            QString::number(QDateTime::currentSecsSinceEpoch()));
    return true;
}

}  // namespace ywx

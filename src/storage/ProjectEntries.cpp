/*
 * Loads and saves whole projects through byte sources and sinks, reads a file's information
 * record, and sorts paths by the folder they lie in. The file versions wrap a path in a source or
 * sink and add the handling of the project's own path; the installed serializer does the format
 * work for saves and information reads. Loads fill a freshly created default project and drop it
 * on failure. Path comparisons go through one normal form, so different spellings of a place
 * agree.
 */
#include "storage/ProjectEntries.h"

#include <QDir>
#include <QFileInfo>

#include "core/CProject.h"
#include "core/DefaultProject.h"
#include "core/XProjectHost.h"
#include "core/XSaveChoice.h"
#include "storage/CSerializer.h"
#include "storage/ChartFileInfo.h"
#include "storage/FileReadBytes.h"
#include "storage/FileResult.h"
#include "storage/FileSaveBytes.h"
#include "storage/FormatIds.h"
#include "storage/SaveDispatch.h"
#include "storage/SaveFilter.h"
#include "storage/SaveServices.h"

namespace ywx {

namespace {

// Given as the expected kind, this turns the template check of LoadProjectFromFile off.
constexpr int32_t kAnyTemplateKind = -1;
constexpr int32_t kSaveFlagOwnFile = 2;
// A sink closed with no error of its own.
constexpr int kCloseNoError = 0;
// The folder kinds the application names, tested in this order.
constexpr int kFirstFolderKind = 0;
constexpr int kLastFolderKind = 3;
constexpr int kKindTemporary = 3;
constexpr int kKindElsewhere = 0;
constexpr int kNoClassification = -1;

CProject* ProjectOfChoice(XSaveChoice& choice)
{
    XObj* saveObject = choice.GetSaveObject();
    // A selection is replaced by its root sub-chart first, and the owning project is then looked
    // up from that.
    if (XPtr<XSelection> selection = XPtr<XSelection>::Cast(saveObject)) {
        saveObject = selection->GetRootSubChart();
    }
    return OwningProjectOf(saveObject);
}

// Only the part after the last dot counts: "a.b.c" gives ".c". A name without a suffix gives an
// empty string, not a lone dot.
QString DottedSuffix(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

// A folder in the form paths are compared with, ending in exactly one "/".
QString ComparableFolder(const QString& folder)
{
    QString clean = ComparablePath(folder);
    while (clean.endsWith(QLatin1Char('/'))) {
        clean.chop(1);
    }
    // The closing slash keeps "/w/chart" from matching "/w/charts/a". The root folder, stripped to
    // nothing by the loop, becomes "/" again.
    return clean + QLatin1Char('/');
}

// Flags, kind and producer name are copied whatever the mask says; the other fields keep the
// caller's values unless their mask bit is set.
void CopyInfo(CChartFileInfo& to, const CChartFileInfo& from, uint32_t mask)
{
    to.flags = from.flags;
    to.kind = from.kind;
    to.producerName = from.producerName;
    if (mask & CChartFileInfo::kMaskVersion) {
        to.version = from.version;
    }
    if (mask & CChartFileInfo::kMaskHierarchy) {
        to.hierarchyId = from.hierarchyId;
        to.hierarchyTypeCode = from.hierarchyTypeCode;
        to.viewRecord = from.viewRecord;
        to.textA = from.textA;
        to.textB = from.textB;
        to.secondFlags = from.secondFlags;
    }
    if (mask & CChartFileInfo::kMaskSixthWord) {
        to.sixthWord = from.sixthWord;
    }
    if (mask & CChartFileInfo::kMaskThumbnail) {
        to.thumbnail.CopyFrom(from.thumbnail);
    }
    if (mask & CChartFileInfo::kMaskTexts) {
        to.texts = from.texts;
        to.extraText = from.extraText;
    }
}

int32_t ReadInfoFrom(CChartFileInfo& work, XReadBytes& source, const QString& extension)
{
    CSerializer* registry = InstalledSerializer();
    if (!registry) {
        work.ResetNumbers();
        return kFileNoReaderOrWriter;
    }
    return registry->ReadFileInfo(work, source, &extension);
}

}  // namespace

// An existing path is resolved through its links. A path that does not exist has no canonical
// form, so it is only made absolute and cleaned: "/w/./x/../a" becomes "/w/a".
QString ComparablePath(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.exists() ? info.canonicalFilePath() : QString();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

int32_t LoadProjectFromSource(XPtr<CProject>* out, XIFHolder* application, XReadBytes* source,
                              int32_t formatId, const QString* extension)
{
    // Stands in when the caller wants only the result code; the project is then held here for the
    // length of the call.
    XPtr<CProject> local;
    XPtr<CProject>& project = out ? *out : local;
    int32_t code = CreateDefaultProject(&project, application, false, nullptr);
    if (!IsFailureCode(code)) {
        code = source ? project->Load(*source, formatId, extension) : kResultNoSaveProject;
    }
    if (IsFailureCode(code)) {
        // The caller's pointer is cleared, so a partly loaded project is not handed out.
        project = nullptr;
    }
    return code;
}

int32_t LoadProjectFromFile(XPtr<CProject>* out, XIFHolder* application, const QString* path,
                            int32_t formatId, int32_t expectedTemplateKind)
{
    XPtr<CProject> local;
    XPtr<CProject>& project = out ? *out : local;
    int32_t code = CreateDefaultProject(&project, application, false, nullptr);
    if (!IsFailureCode(code)) {
        code = project->LoadFromFile(path, formatId);
    }
    // Only kFileOk itself leads to the kind check and to recording the path; any other code passes
    // through as it is.
    if (code == kFileOk) {
        if (expectedTemplateKind != kAnyTemplateKind &&
            project->GetTemplateKind() != expectedTemplateKind) {
            code = kFileNoReaderOrWriter;
        } else {
            project->SetFilePath(path);
        }
    }
    if (IsFailureCode(code)) {
        project = nullptr;
    }
    return code;
}

// Writes into the sink but does not close it: the caller decides whether the output becomes final.
// Every code that is not a failure comes back as kFileOk.
int32_t SaveProjectToSink(XSaveChoice* choice, XSaveBytes* sink, bool discardHistory,
                          int32_t formatId, int32_t saveFlags, const QString* extension)
{
    if (!choice) {
        return kResultNoSaveProject;
    }
    XPtr<CProject> project(ProjectOfChoice(*choice));
    if (!project || !sink) {
        return kResultNoSaveProject;
    }
    CSerializer* registry = InstalledSerializer();
    if (!registry) {
        return kFileNoReaderOrWriter;
    }
    if (discardHistory) {
        project->PrepareEdit(true, true);
    }
    // All early returns lie before this call, so each BeginDoing is matched by the EndDoing below,
    // which receives the code of a failed save as well.
    project->BeginDoing(0, 0, !discardHistory);
    const int32_t code = registry->Save(*choice, *sink, formatId, extension, saveFlags);
    project->EndDoing(code, false);
    return IsFailureCode(code) ? code : kFileOk;
}

int32_t SaveProjectToFile(XSaveChoice* choice, const QString* path, int32_t formatId,
                          bool discardHistory)
{
    if (!path || path->isEmpty()) {
        return kFileEmptyPath;
    }
    if (!choice) {
        return kResultNoSaveProject;
    }
    XPtr<CProject> project(ProjectOfChoice(*choice));
    if (!project) {
        return kResultNoProjectOfObject;
    }
    // The project carries the target path only while the save runs. The old one is put back at the
    // end whatever the result, so a caller that wants the project to adopt the new path must set
    // it afterwards.
    QString oldPath;
    project->GetFilePath(oldPath);
    project->SetFilePath(path);
    // Compared before anything is written. A project at "/w/a.x" saved to "/w/./a.x" gets the
    // own-file flag; one without a path gets 0.
    const int32_t saveFlags = !oldPath.isEmpty() && ComparablePath(oldPath) == ComparablePath(*path)
                                  ? kSaveFlagOwnFile
                                  : 0;
    // The suffix matters only when the format is to be chosen by extension; an explicit format id
    // goes with an empty one.
    const QString extension = formatId == kFormatByExtension ? DottedSuffix(*path) : QString();
    int32_t code = kFileOk;
    {
        CFileSaveBytes sink(*path);
        code = SaveProjectToSink(choice, &sink, discardHistory, formatId, saveFlags, &extension);
        // Only a save that went well replaces the file; a failed one leaves it as it was (the
        // sink is dropped without closing, which discards what was written).
        if (!IsFailureCode(code) && !sink.Close(kCloseNoError) && code == kFileOk) {
            // The bytes were accepted but could not be made final, so a save that seemed good has
            // to be reported as failed.
            code = kFileWriteFailed;
        }
    }
    project->SetFilePath(&oldPath);
    return code;
}

// Fills info even when the result is a failure, so flags can tell why. No path gives
// kResultNoSaveProject; a missing, unreadable or non-regular file gives kFileNoData; otherwise the
// code is the reader's.
int32_t ReadProjectFileInfo(CChartFileInfo* info, const QString* path, uint32_t fieldMask)
{
    CChartFileInfo work;
    int32_t code = kResultNoSaveProject;
    if (path && !path->isEmpty()) {
        code = kFileNoData;
        const QFileInfo file(*path);
        if (!file.exists()) {
            work.flags = CChartFileInfo::kFlagMissing;
        } else {
            work.flags = 0;
            if (file.isWritable()) {
                work.flags |= CChartFileInfo::kFlagWritable;
            }
            if (file.isReadable()) {
                work.flags |= CChartFileInfo::kFlagReadable;
            }
            // Only a regular file is read as a chart.
            if (file.isReadable() && file.isFile()) {
                // Not opened here: the first read opens it, and a Close by the reader really
                // releases it.
                CFileReadBytes source(*path, false);
                code = ReadInfoFrom(work, source, DottedSuffix(*path));
            }
        }
    }
    if (info) {
        CopyInfo(*info, work, fieldMask);
    }
    return code;
}

int32_t ReadSourceFileInfo(CChartFileInfo* info, XReadBytes* source, uint32_t fieldMask)
{
    CChartFileInfo work;
    // No file is inspected here; the source is simply taken as readable.
    work.flags = CChartFileInfo::kFlagReadable;
    int32_t code = kResultNoSaveProject;
    if (source) {
        // Only a file source knows a path to take the extension from; other sources are read with
        // an empty one.
        auto* file = dynamic_cast<CFileReadBytes*>(source);
        code = ReadInfoFrom(work, *source, file ? DottedSuffix(file->Path()) : QString());
    }
    if (info) {
        CopyInfo(*info, work, fieldMask);
    }
    return code;
}

// Returns the first kind whose folder directly holds the file. Without a match the answer is 3 for
// a path under the temporary folder and 0 for the rest, so 0 and 3 do not prove that the
// application's folder of that kind matched. Missing arguments give -1.
int ClassifyChartPath(XBacking* backing, const QString* path)
{
    if (!backing || !path) {
        return kNoClassification;
    }
    const QString file = ComparablePath(*path);
    for (int kind = kFirstFolderKind; kind <= kLastFolderKind; ++kind) {
        QString folder;
        if (!backing->GetText(kind, folder, true) || folder.isEmpty()) {
            continue;
        }
        const QString prefix = ComparableFolder(folder);
        // A further slash means a subfolder, which does not count: in "/w/charts" the file
        // "/w/charts/a.x" matches, "/w/charts/old/a.x" does not.
        if (file.startsWith(prefix) && !file.mid(prefix.size()).contains(QLatin1Char('/'))) {
            return kind;
        }
    }
    // Unlike the folders above, the temporary folder matches at any depth.
    return file.startsWith(ComparableFolder(QDir::tempPath())) ? kKindTemporary : kKindElsewhere;
}

}  // namespace ywx

#pragma once

#include <QString>
#include <cstdint>

#include "core/XPtr.h"

namespace ywx {

class CProject;
class XBacking;
class XIFHolder;
class XReadBytes;
class XSaveBytes;
class XSaveChoice;
struct CChartFileInfo;

// The doors through which project files enter and leave the program. Each answers a file
// result code; a failed load hands back no project.

// Loads a project from a byte source. out may be null (the project is then dropped).
int32_t LoadProjectFromSource(XPtr<CProject>* out, XIFHolder* application, XReadBytes* source,
                              int32_t formatId, const QString* extension);
// Loads a project from a file; an expected template kind other than -1 refuses (106) a file of
// another kind.
int32_t LoadProjectFromFile(XPtr<CProject>* out, XIFHolder* application, const QString* path,
                            int32_t formatId, int32_t expectedTemplateKind);
// Saves what the choice names into the sink inside one step of its project.
int32_t SaveProjectToSink(XSaveChoice* choice, XSaveBytes* sink, bool discardHistory,
                          int32_t formatId, int32_t saveFlags, const QString* extension);
// Saves into a file: format id 0 takes the format from the path's extension, -1 lets every
// writer try. The file is replaced only by a complete, successful save.
int32_t SaveProjectToFile(XSaveChoice* choice, const QString* path, int32_t formatId,
                          bool discardHistory);
// Reads what previews show of a file; the mask selects the groups of fields copied into info.
int32_t ReadProjectFileInfo(CChartFileInfo* info, const QString* path, uint32_t fieldMask);
int32_t ReadSourceFileInfo(CChartFileInfo* info, XReadBytes* source, uint32_t fieldMask);

// Where a chart file lies: the kind (0 to 3) of the application's chart folder that holds it
// directly, else 3 inside the temporary folder, else 0; -1 without a backing or a path.
int ClassifyChartPath(XBacking* backing, const QString* path);

// The form in which two paths compare: absolute and clean, canonical when the file exists.
QString ComparablePath(const QString& path);

}  // namespace ywx

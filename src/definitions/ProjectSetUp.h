#pragma once

#include <cstdint>

#include "core/XPtr.h"

namespace ywx {

class CCopyStorage;
class CDataFactory;
class CProject;
class XChHierarchy;
struct CChartFileInfo;

// The copies that fill a project from another one. Their owner installs them at start-up; a
// copy that is not installed is not done, and what needs it answers kNewProjectContentMissing.
struct SProjectCopiers {
    // Copies the whole content of the source (definitions, designs, styles, charts) into the
    // project; a status (0 to 9: success).
    int32_t (*copyFromProject)(CProject& project, CProject& source) = nullptr;
    // A copier of persons drawn from the factory.
    XPtr<CCopyStorage> (*makePersonsCopy)(CDataFactory& factory) = nullptr;
    // A copier of the objects of a selection, placed relative to the reference object (null:
    // none).
    XPtr<CCopyStorage> (*makeSelectionCopy)(CDataFactory& factory, XObj* selection,
                                            XObj* reference) = nullptr;
};

SProjectCopiers& ProjectCopiers();
// Installs copiers and answers those installed before.
SProjectCopiers SetProjectCopiers(const SProjectCopiers& copiers);

// Empties the project in one bulk edit; with a template, copies the template into it and
// makes it a project of its own: code pair (29, -1), no path, no second text, this build.
// Answers the edit's status.
int32_t InitProjectFromTemplate(CProject& project, CProject* templateProject);

// A new project for writing, made as a copy of the source with the source's code pair,
// version texts and current hierarchy. -2 without an out pointer.
int32_t CreateProjectFromTemplate(XPtr<CProject>* out, CProject& source);

// Copies one person (a source that is a person) or the persons of an iterator into a new
// project: 1 with the target emptied when there is none, -2 without a target.
int32_t CopyPersons(XPtr<CProject>* target, XObj* source);

// Copies the objects of a selection into a new project, placed relative to the reference
// object: 1 with the target untouched when there is none, -2 without a target.
int32_t CopySelection(XPtr<CProject>* target, XObj* source, XObj* reference = nullptr);

// The major version of a file record: the upper half of its version word, as a signed number,
// when its status word is that of a template (positive, 2 modulo 4); else -1.
int16_t GetVersionMajor(int16_t status, uint32_t versionWord);
int16_t GetVersionMajor(const CChartFileInfo& info);

// The hierarchy the project keeps under the storage key (high half, low half); false with an
// empty out pointer for none.
bool FindProjectHierarchy(CProject& project, int32_t keyLow, int32_t keyHigh,
                          XPtr<XChHierarchy>& out);

// Installs the template filling among the new-project steps; once, at start-up.
void InstallProjectSetUp();

}  // namespace ywx

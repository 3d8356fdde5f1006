#pragma once

#include "core/XPtr.h"

namespace ywx {

class CDataFactory;
class CDataUnknown;
class CProject;

// What the refresh after picture downloads needs of the boxes and drawings; their owners
// install them at start-up. A missing service leaves its part of the refresh out.
struct SPictureRefreshServices {
    // The shared picture that a field format shows (its linked value); false when it shows none.
    bool (*getLinkedPicture)(CDataUnknown* fieldFormat, XPtr<CDataUnknown>& out) = nullptr;
    // The person that a position holds; false when it holds none.
    bool (*getPositionPerson)(CDataUnknown* position, XPtr<CDataUnknown>& out) = nullptr;
    // Reports a drawing as changed to the object that holds it.
    void (*notifyDrawingHolder)(CDataUnknown* drawing) = nullptr;
};

// Installs the services; answers the ones installed before.
SPictureRefreshServices SetPictureRefreshServices(const SPictureRefreshServices& services);

// Takes the project's finished picture downloads and tells the boxes and drawings that show
// one of those pictures from a URL. The project runs it with its recording off.
void RefreshFinishedPictures(CProject& project);
// The same over any factory whose root object is a project.
void RefreshFinishedPictures(CDataFactory& factory);

// Makes RefreshFinishedPictures the project's processor of finished downloads.
void InstallPictureRefresh();

}  // namespace ywx

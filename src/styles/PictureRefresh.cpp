/*
 * Drains a factory's finished picture downloads and tells the objects showing them to update. The
 * picture manager turns each download into an image, and the resulting set drives two walks, one
 * over field formats and one over drawings. Both walks match images by address and reach boxes and
 * drawings through the installed services, so a service that is not installed silently drops its
 * part.
 */
#include "styles/PictureRefresh.h"

#include <unordered_set>

#include "core/CProject.h"
#include "definitions/XChFieldDef.h"
#include "styles/CPictureUrl.h"
#include "styles/CQvImageStyle.h"
#include "styles/PictureWalks.h"
#include "styles/XFinishedDownloads.h"
#include "styles/XPropT.h"
#include "util/IQvImage.h"
#include "util/IQvImgMgr.h"

namespace ywx {

namespace {

// Notices of a position whose field picture arrived: its layout changes, or only its look.
constexpr uint32_t kPositionPictureResized = 0x1000;
constexpr uint32_t kPositionPictureRedrawn = 0x2000;
constexpr uint32_t kPersonPictureArrived = 0x4;
constexpr uint32_t kImageStyleFields =
    CQvImageStyle::kMaskPlacement | CQvImageStyle::kMaskImageSwitch1;

// A function-local static is built on first use, so services can be installed during start-up
// whatever order other static objects are built in.
SPictureRefreshServices& Services()
{
    static SPictureRefreshServices services;
    return services;
}

// Borrowed pointers handed to the walk callbacks as their untyped data; they are valid only while
// RefreshFinishedPictures runs.
struct SRefresh {
    CDataFactory* factory;
    const std::unordered_set<IQvImage*>* finished;
};

bool IsFinishedUrlPicture(CPictureUrl* picture, const SRefresh& refresh)
{
    IQvImage* image = picture ? picture->GetImage() : nullptr;
    // The source kind is tested as well as the set, so a finished image from any other source
    // causes no notice.
    return image && image->GetSourceKind() == IQvImage::kImageUrl &&
           refresh.finished->count(image) != 0;
}

// Answers the resize notice only when the size mode is not the standard one and the image switch
// is on; every failure to read the style falls back to the redraw notice.
uint32_t PositionNotice(CDataUnknown* fieldFormat)
{
    XPtr<XProperty> property;
    if (!CreateProperty(&property, kPropImageStyle)) {
        return kPositionPictureRedrawn;
    }
    // The mask limits the read to the two fields that the decision below needs.
    property->SetMask(kImageStyleFields);
    auto* image = dynamic_cast<XPropT<CQvImageStyle>*>(property.Get());
    if (!image || !fieldFormat->GetStyle(*property, 0)) {
        return kPositionPictureRedrawn;
    }
    const CQvImageStyle& style = image->GetRecord();
    return style.sizeMode != CQvImageStyle::kSizeStandard && style.imageSwitch1 != 0
               ? kPositionPictureResized
               : kPositionPictureRedrawn;
}

void RefreshFieldFormat(CDataUnknown* fieldFormat, void* data)
{
    const auto& refresh = *static_cast<SRefresh*>(data);
    const SPictureRefreshServices& services = Services();
    XPtr<CDataUnknown> linked;
    // The service is tested before it is called, and a linked object that is not a picture becomes
    // null in the cast, which the finished test rejects.
    if (!fieldFormat || !services.getLinkedPicture ||
        !services.getLinkedPicture(fieldFormat, linked) ||
        !IsFinishedUrlPicture(dynamic_cast<CPictureUrl*>(linked.Get()), refresh)) {
        return;
    }
    CDataUnknown* position = fieldFormat->GetOwner();
    if (!position) {
        return;
    }
    CDataFactory& factory = *refresh.factory;
    factory.NotifyChanged(position, PositionNotice(fieldFormat));
    CDataUnknown* project = factory.GetRootObject();
    XPtr<CDataUnknown> fieldObject;
    // The field format carries the id of its field definition, which is how the definition is
    // found under the project.
    XChFieldDef* field =
        project && project->FindObject(kTypeFieldDef, fieldFormat->GetId(), &fieldObject) &&
                fieldObject
            ? fieldObject->AsFieldDef()
            : nullptr;
    const int32_t scope = field ? field->GetKind() : 0;
    XPtr<CDataUnknown> person;
    // Only fields of person or record scope reach the person, who gets a notice in addition to the
    // one for the position.
    if ((scope == kFieldScopePerson || scope == kFieldScopeRecord) && services.getPositionPerson &&
        services.getPositionPerson(position, person) && person) {
        factory.NotifyChanged(person.Get(), kPersonPictureArrived);
    }
}

void RefreshDrawing(CDataUnknown* drawing, void* data)
{
    const auto& refresh = *static_cast<SRefresh*>(data);
    const SPictureRefreshServices& services = Services();
    if (drawing && services.notifyDrawingHolder &&
        IsFinishedUrlPicture(PictureShownBy(drawing), refresh)) {
        services.notifyDrawingHolder(drawing);
    }
}

}  // namespace

SPictureRefreshServices SetPictureRefreshServices(const SPictureRefreshServices& services)
{
    const SPictureRefreshServices old = Services();
    Services() = services;
    return old;
}

void RefreshFinishedPictures(CDataFactory& factory)
{
    IQvImgMgr* manager = factory.GetPictureManager();
    std::unordered_set<IQvImage*> finished;
    try {
        factory.TakeFinishedDownloads([&](CQvImg* picture) {
            // Without a manager the downloads are still taken but yield no images, so the refresh
            // ends at the empty check. Equal images collapse in the set.
            if (IQvImage* image = manager ? manager->CompleteFinished(picture) : nullptr) {
                finished.insert(image);
            }
        });
    } catch (...) {
        // What the manager throws ends the draining; the pictures taken so far are refreshed.
    }
    if (finished.empty()) {
        return;
    }
    SRefresh refresh{&factory, &finished};
    factory.NotifyPathsWithCallback(kFieldFormatPath, &RefreshFieldFormat, &refresh);
    factory.NotifyPathsWithCallback(kDrawingPath, &RefreshDrawing, &refresh);
}

void RefreshFinishedPictures(CProject& project)
{
    // The cast selects the factory overload; without it this function would call itself.
    RefreshFinishedPictures(static_cast<CDataFactory&>(project));
}

void InstallPictureRefresh()
{
    // The typed pointer picks the project overload, since the bare name is ambiguous.
    void (*processor)(CProject&) = &RefreshFinishedPictures;
    SetFinishedDownloadsProcessor(processor);
}

}  // namespace ywx

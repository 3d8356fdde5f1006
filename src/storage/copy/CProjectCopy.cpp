#include "storage/copy/CProjectCopy.h"

#include "core/CProject.h"
#include "storage/copy/CMarker.h"
#include "storage/copy/XStorage.h"
#include "storage/zdx/CStdMarkedOverseer.h"
#include "styles/FormatRecordSupport.h"

namespace ywx {

namespace {

// A storage that lets the marker mark everything and writes nothing.
class CMarkOnlyStorage final : public XStorage, public CObj {
public:
    bool BeginObject(int32_t, int32_t, bool) override { return true; }
    void PutProperty(int32_t, const void*, int32_t) override {}
    void EndObject(int32_t, int32_t, bool) override {}
};

// Hands the objects of a marking pass to the marker.
class CMarkCtrl final : public ZD5::IMarkController {
public:
    explicit CMarkCtrl(CMarker& marker) : m_marker(marker) {}
    void MarkObject(CDataUnknown* object) override { m_marker.MarkIfUnmarked(object); }

private:
    CMarker& m_marker;
};

}  // namespace

CProjectCopy::CProjectCopy(CProject& target) : CMarkedCopy(static_cast<CDataFactory*>(&target)) {}

int32_t CProjectCopy::CopyFromProject(CProject& source)
{
    XPtr<CDataUnknown> pin(static_cast<CDataFactory*>(&source));
    XPtr<CMarkOnlyStorage> storage(new CMarkOnlyStorage);
    CMarker marker(storage.Get(), kFormatVersionCurrent);
    CStdMarkedOverseer overseer(&source);
    CMarkCtrl controller(marker);
    const int32_t marked = MarkRoots(controller, &overseer);
    if (marked == 0) {
        // The copy is one bulk edit of the target, whether or not its caller opened one.
        CProject* target = dynamic_cast<CProject*>(GetTarget());
        XPtr<CDataUnknown> pinTarget(GetTarget());
        if (target) {
            target->BeginEdit();
        }
        ExecuteIfMarked(static_cast<CDataFactory*>(&source));
        if (target) {
            target->EndEdit();
        }
    }
    marker.RestoreMarks();
    return marked;
}

}  // namespace ywx

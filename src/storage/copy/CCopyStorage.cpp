/*
 * Turns the marker's begin, property and end calls into lookups, creations and property writes on
 * a target project. CopyObject only marks on the source side; Finish then walks the source project
 * again, and BeginObject, PutProperty and EndObject keep m_open as the path of target objects
 * matching that walk. When a target object can't be had, m_skip counts the depth below it instead,
 * so begins and ends stay paired. The first error sticks and stops later marking and writing.
 */
#include "storage/copy/CCopyStorage.h"

#include <algorithm>

#include "core/CFullCopy.h"
#include "core/CProject.h"
#include "core/DefaultProject.h"
#include "core/XCommand.h"
#include "definitions/XChBoxDesign.h"
#include "model/XChart.h"
#include "reports/XChReport.h"
#include "storage/copy/CMarker.h"
#include "styles/FormatRecordSupport.h"

namespace ywx {

namespace {

// Level designs above this level share its design.
constexpr int32_t kHighestLevelDesign = 15;

bool IsBracketedType(int32_t typeCode)
{
    return typeCode == kTypeChart || typeCode == kTypeL6Root;
}

}  // namespace

CCopyStorage::CCopyStorage(CDataUnknown* source, bool unmarkSource, CProject* target)
{
    // A null source and one that is no project end the same way, with kErrRefused and no target.
    m_source = XPtr<CProject>(source ? dynamic_cast<CProject*>(source) : nullptr);
    if (!m_source) {
        m_error = kErrRefused;
    } else {
        if (unmarkSource) {
            m_source->UnmarkAll();
        }
        if (target) {
            m_target = XPtr<CProject>(target);
        } else {
            XPtr<CProject> made;
            const int32_t result =
                CreateDefaultProject(&made, m_source->GetHostInterfaceHolder(), false, nullptr);
            if (IsFailureCode(result)) {
                // A failure code set here outlasts the SetError below, which keeps the first
                // error; kErrNoTarget remains for a creation that reports success but yields no
                // project.
                m_error = result;
            }
            m_target = made;
        }
        if (!m_target) {
            SetError(kErrNoTarget);
        } else {
            m_target->BeginEdit();
            m_editing = true;
        }
    }
    // Made even after an error, because Finish and the destructor call it unconditionally.
    m_marker = std::make_unique<CMarker>(this, kFormatVersionCurrent);
    if (m_target) {
        m_open.emplace_back(static_cast<CDataFactory*>(m_target.Get()));
    }
}

CCopyStorage::~CCopyStorage()
{
    m_marker->RestoreMarks();
    if (m_editing) {
        m_target->EndEdit();
    }
}

bool CCopyStorage::IsCachedType(int32_t typeCode) const
{
    return m_source && m_source->HasCachedType(typeCode);
}

CDataUnknown* CCopyStorage::Current() const
{
    return m_skip > 0 || m_open.empty() ? nullptr : m_open.back().Get();
}

void CCopyStorage::ReplaceCurrent(CDataUnknown* object)
{
    if (!m_open.empty() && object) {
        m_open.back() = XPtr<CDataUnknown>(object);
    }
}

void CCopyStorage::PushCurrent(CDataUnknown* object)
{
    m_open.emplace_back(object);
    if (object && IsBracketedType(object->GetTypeCode())) {
        m_target->BeginCopy(object);
    }
}

CDataUnknown* CCopyStorage::SourceObject() const
{
    return m_marker->GetCurrent();
}

CDataUnknown* CCopyStorage::BegunObject() const
{
    return m_marker->GetEntering();
}

void CCopyStorage::MarkObject(XObj* object)
{
    if (m_error != 0) {
        return;
    }
    if (CDataUnknown* data = object ? object->AsDataObject() : nullptr) {
        m_marker->MarkIfUnmarked(data);
    }
}

void CCopyStorage::CopyObject(XObj* object)
{
    MarkObject(object);
}

int32_t CCopyStorage::Finish(XPtr<CProject>* out)
{
    if (m_error == 0) {
        // Drops back to the project alone, so the writing pass looks its first object up there.
        m_open.resize(1);
        m_skip = 0;
        m_marker->MarkOwned(static_cast<CDataFactory*>(m_source.Get()));
        if (out && m_error == 0) {
            *out = m_target;
        }
    }
    // The marks are the attached bits of the source's objects: they go back once the copy is
    // written.
    m_marker->RestoreMarks();
    return m_error;
}

bool CCopyStorage::BeginObject(int32_t typeCode, int32_t id, bool nested)
{
    // Calls of the marking pass come with nested false: every object is accepted and nothing in
    // the target changes.
    if (!nested) {
        return true;
    }
    CDataUnknown* current = Current();
    if (!current) {
        // Everything inside an object that the target could not take is passed over.
        ++m_skip;
        // True even when skipping: the marker walks on and sends the matching EndObject. An object
        // not found that has one child takes m_skip to 1, then 2, and the two ends bring it back
        // to 0.
        return true;
    }
    XPtr<CDataUnknown> found;
    if (typeCode == kTypeBoxDesign && current->GetTypeCode() == kTypeChart) {
        XPtr<XChBoxDesign> design;
        auto* chart = dynamic_cast<XChart*>(current);
        // Id 3 asks for level 3, id 20 for level 15.
        if (chart && chart->GetLevelDesign(std::min(id, kHighestLevelDesign), design) && design) {
            found = XPtr<CDataUnknown>(design->AsDataObject());
        }
    } else if (id < 0) {
        if (current->GetTypeCode() == kTypeReport) {
            EnsureReportItem(*current, typeCode, id);
        }
        // Objects with negative ids belong to what every project has; they are never made here.
        current->FindObject(typeCode, id, &found);
    } else {
        current->FindObject(typeCode, id, &found);
        if (!found) {
            // The command's result is not looked at; the second lookup decides whether the object
            // exists now.
            m_target->ExecuteCommand(XCommand::InitKind3ForKey(current, typeCode, id));
            current->FindObject(typeCode, id, &found);
        }
    }
    if (!found) {
        ++m_skip;
        return true;
    }
    PushCurrent(found.Get());
    return true;
}

void CCopyStorage::PutProperty(int32_t propertyId, const void* value, int32_t extra)
{
    CDataUnknown* current = Current();
    if (propertyId == kEndOfProperties || !current) {
        return;
    }
    current->SetProperty(propertyId, value, extra);
}

void CCopyStorage::EndObject(int32_t /*typeCode*/, int32_t /*id*/, bool nested)
{
    if (!nested) {
        return;
    }
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    // The project itself stays open for the next object.
    if (m_open.size() <= 1) {
        return;
    }
    // Keeps the object referenced after the pop, since EndCopy still needs it.
    XPtr<CDataUnknown> ending = m_open.back();
    m_open.pop_back();
    if (IsBracketedType(ending->GetTypeCode())) {
        m_target->EndCopy(ending.Get());
    }
}

}  // namespace ywx

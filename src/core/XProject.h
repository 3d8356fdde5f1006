#pragma once

#include <cstdint>
#include <vector>

#include "core/XChProject.h"
#include "core/XIterator.h"
#include "core/XVariant.h"

namespace ywxpu {
class IPUPicture;
}

namespace ywx {

class CDataCached;
class CDataUnknown;
class CProjectStyle;
class XChBoxDesign;
class XChConstant;
class XChCriteria;
class XChEasyDesign;
class XChExpGroup;
class XChFieldDef;
class XChIndex;
class XChProfile;
class XChReport;
class XChScenario;
class XChSubChart;
class XChSummary;
class XChTracking;
class XIFHolder;
class XObject;
class XVersion;

// The primary interface of a project, through which the rest of the program reaches its data.
// Get operations always give an iterator; Find operations answer false with an empty out
// pointer; Create operations answer the new id, or -1 with an empty out pointer. An id of -1
// given to a creation asks for the next free id of the type.
class XProject : public XChProject {
public:
    XProject* AsProject() override { return this; }
    using XChProject::FindConstant;
    using XChProject::FindFieldDef;
    using XChProject::GetConstants;
    using XChProject::GetFieldDefs;

    // The lookups that expressions use reach the project's own lists.
    void GetFieldDefs(XPtr<XIterator>& out) final
    {
        out = nullptr;
        GetFieldDefs(&out);
    }
    void GetConstants(XPtr<XIterator>& out) final
    {
        out = nullptr;
        GetConstants(&out);
    }

    virtual void GetFieldDefs(XPtr<XIterator>* out) = 0;
    // The field definitions in the order GetFieldDefs hands them out, for the objects that
    // make one dependant per field as they attach; null where only the iterator gives them.
    virtual const std::vector<CDataUnknown*>* FieldDefOrder() { return nullptr; }
    virtual bool FindFieldDef(int32_t id, XPtr<XChFieldDef>* out) = 0;
    // The definition of the field of this id, not counted, for a caller that reads it at once
    // (a value asking for its type): null for none. False where the project cannot answer so,
    // and FindFieldDef answers.
    virtual bool PeekFieldDef(int32_t id, XChFieldDef*& out)
    {
        (void)id;
        out = nullptr;
        return false;
    }
    virtual int32_t CreateFieldDef(XPtr<XChFieldDef>* out, int32_t id) = 0;
    virtual bool GetMainSubChart(XPtr<XChSubChart>* out) = 0;
    virtual void GetScenarios(XPtr<XIterator>* out) = 0;
    virtual bool FindScenario(int32_t id, XPtr<XChScenario>* out) = 0;
    virtual void GetEasyDesigns(XPtr<XIterator>* out) = 0;
    virtual bool FindEasyDesign(int32_t id, XPtr<XChEasyDesign>* out) = 0;
    virtual void GetBoxDesigns(XPtr<XIterator>* out) = 0;
    virtual bool FindBoxDesign(int32_t id, XPtr<XChBoxDesign>* out) = 0;
    virtual int32_t CreateBoxDesign(XPtr<XChBoxDesign>* out, int32_t id) = 0;
    virtual void GetCriteria(XPtr<XIterator>* out) = 0;
    virtual bool FindCriteria(int32_t id, XPtr<XChCriteria>* out) = 0;
    virtual int32_t CreateCriteria(XPtr<XChCriteria>* out, int32_t id) = 0;
    virtual void GetRefGroups(XPtr<XIterator>* out) = 0;
    virtual bool FindRefGroup(int32_t id, XPtr<XChExpGroup>* out) = 0;
    virtual void GetProfiles(XPtr<XIterator>* out) = 0;
    virtual bool FindProfile(int32_t id, XPtr<XChProfile>* out) = 0;
    virtual int32_t CreateProfile(XPtr<XChProfile>* out) = 0;
    virtual void GetReports(XPtr<XIterator>* out) = 0;
    virtual bool FindReport(int32_t id, XPtr<XChReport>* out) = 0;
    virtual int32_t CreateReport(XPtr<XChReport>* out) = 0;
    // The built-in indexes -1, -2 and -3; without includeEmpty an index without items is not
    // answered.
    virtual bool GetBuiltInIndex1(XPtr<XChIndex>* out, bool includeEmpty) = 0;
    virtual bool GetBuiltInIndex2(XPtr<XChIndex>* out, bool includeEmpty) = 0;
    virtual bool GetBuiltInIndex3(XPtr<XChIndex>* out, bool includeEmpty) = 0;
    virtual bool GetTracking(XPtr<XChTracking>* out) = 0;
    virtual void GetSummaries(XPtr<XIterator>* out) = 0;
    virtual bool FindSummary(int32_t id, XPtr<XChSummary>* out) = 0;
    virtual int32_t CreateSummary(XPtr<XChSummary>* out) = 0;
    virtual void GetConstants(XPtr<XIterator>* out) = 0;
    virtual bool FindConstant(int32_t id, XPtr<XChConstant>* out) = 0;
    virtual void GetIndexes(XPtr<XIterator>* out) = 0;
    virtual bool FindIndex(int32_t id, XPtr<XChIndex>* out) = 0;
    virtual int32_t CreateIndex(XPtr<XChIndex>* out) = 0;

    // The host interface holder the project was made with.
    virtual XIFHolder* GetApplicationServices() = 0;
    virtual uint8_t GetFlagA() = 0;
    virtual int32_t GetMode() = 0;
    virtual bool IsRecordingUndo() = 0;
    // The object registered under a storage key (type code high, id low), or null.
    virtual XObj* FindByStorageKey(int64_t key) = 0;
    // Removes the options the host keeps as its own, the current hierarchy and the view record.
    virtual void ClearHostOptions() = 0;
    // Kind 0: value 0; kinds 1 and 2: true only when set; other kinds: the host's value.
    virtual bool GetValue(int32_t kind, double* out) = 0;
    virtual XVersion* GetVersion() = 0;
    // Both answer the old value.
    virtual bool SetRecordingOff(bool off) = 0;
    virtual bool SetUndoEnabled(bool enabled) = 0;
    virtual int32_t GetDoingDepth() = 0;
    virtual void SetLastError(int32_t code, bool overwrite) = 0;
    // Kinds 1 and 2: the id of the first or second linked field definition; else -1.
    virtual int32_t GetLinkedFieldId(int32_t kind) = 0;
    // The field definition the project designates (property -86) and its id, -1 for none; the
    // flag receives the project style's linked-field switch.
    virtual int32_t GetLinkedFieldDef(XPtr<XChFieldDef>* out, bool* flag) = 0;
    // The project style (kind 23) for the fields of the record's mask.
    virtual bool GetProjectStyle(CProjectStyle& style) = 0;
    // The box content layout (type 4010) with id 0 that new boxes start from.
    virtual bool GetDefaultBoxLayout(XPtr<CDataCached>* out) = 0;
    // The project's picture store: the cached picture record with id 0.
    virtual bool GetPictureStore(XPtr<ywxpu::IPUPicture>* out) = 0;
    virtual int32_t GetSequenceCounter() = 0;
    virtual void GetBlob(XVariant& out) = 0;

    // Options are stored objects keyed by (option code, index); a negative index reads as 0.
    virtual bool GetOption(int32_t code, int32_t index, XVariant& out) = 0;
    virtual bool FindOptionObject(int32_t code, int32_t index, XPtr<XObject>* out) = 0;
    virtual bool SetOption(int32_t code, int32_t index, const XVariant& value) = 0;
    virtual void RemoveOption(int32_t code, int32_t index) = 0;

protected:
    ~XProject() override = default;
};

}  // namespace ywx

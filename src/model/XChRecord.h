#pragma once

#include <cstdint>

#include "core/XIterator.h"
#include "core/XObj.h"
#include "core/XPtr.h"
#include "model/XChPerson.h"

namespace ywx {

class CDataUnknown;
class XChHierarchy;
class XChPerson;
class XChScenario;

// A node of a reporting structure, seen through its peers and downs.
class XChBackBone : public virtual XObj {
public:
    virtual int32_t GetPeers(XPtr<XIterator>& out)
    {
        out.ResetObjectPtr();
        return 0;
    }
    virtual int32_t GetDowns(XPtr<XIterator>& out)
    {
        out.ResetObjectPtr();
        return 0;
    }

protected:
    ~XChBackBone() override = default;
};

// A backbone record of a hierarchy.
class XChRecord : public XChBackBone {
public:
    virtual int32_t GetId() { return -1; }
    virtual bool GetHierarchy(XPtr<XChHierarchy>& out) = 0;
    virtual bool GetScenario(XPtr<XChScenario>& out) = 0;
    virtual int32_t GetLevel() { return 0; }
    virtual int32_t GetUp(XPtr<XChBackBone>& out)
    {
        out.ResetObjectPtr();
        return 0;
    }
    virtual int32_t GetKind() { return 0; }
    virtual bool GetPositions(XPtr<XIterator>& out)
    {
        out.ResetObjectPtr();
        return false;
    }
    virtual bool GetPerson(XPtr<XChPerson>& out)
    {
        out.ResetObjectPtr();
        return false;
    }

    // As the project's copy repairs use it.
    // The record's property that holds the id of its person (-1 for none).
    static constexpr int32_t kPropPersonId = 26;
    // State bit of a record a copy marked; flag words given to such records.
    static constexpr uint32_t kStateCopied = 0x4000;
    static constexpr uint32_t kFlagBeforeFirstPlain = 0x20000;
    static constexpr uint32_t kFlagAfterFirstPlain = 0x10000;
    // Record kind whose links are never repaired.
    static constexpr int32_t kKindNoLinks = 2;

    virtual bool HasPerson() { return false; }
    virtual bool GetPersonObject(XPtr<CDataUnknown>* /*out*/) { return false; }
    // Flag bit 0: the record's id was not in the copy's id map.
    virtual bool GetUnmappedFlag() { return false; }
    virtual void SetUnmappedFlag(bool /*on*/) {}
    // Raises the record's count to at least 1 and ORs the flags into its flag word.
    virtual void MarkCopied(uint32_t /*flags*/) {}
    virtual int32_t GetRecordKind() { return 0; }
    // Makes the record's link list start with its own linked object when its link test
    // succeeds; answers the object that was linked before, which the caller removes.
    virtual bool RepairLinkList(XPtr<CDataUnknown>* /*replaced*/) { return false; }

protected:
    ~XChRecord() override = default;
};

}  // namespace ywx

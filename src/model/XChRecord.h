#pragma once

#include <cstdint>

#include "core/XIterator.h"
#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywx {

class XChHierarchy;
class XChPerson;
class XChScenario;

// A node of a reporting structure, seen through its peers and downs.
class XChBackBone : public virtual XObj {
public:
    virtual int32_t GetPeers(XPtr<XIterator>& out) = 0;
    virtual int32_t GetDowns(XPtr<XIterator>& out) = 0;

protected:
    ~XChBackBone() override = default;
};

// A backbone record of a hierarchy.
class XChRecord : public XChBackBone {
public:
    virtual int32_t GetId() = 0;
    virtual bool GetHierarchy(XPtr<XChHierarchy>& out) = 0;
    virtual bool GetScenario(XPtr<XChScenario>& out) = 0;
    virtual int32_t GetLevel() = 0;
    virtual int32_t GetUp(XPtr<XChBackBone>& out) = 0;
    virtual int32_t GetKind() = 0;
    virtual bool GetPositions(XPtr<XIterator>& out) = 0;
    virtual bool GetPerson(XPtr<XChPerson>& out) = 0;

protected:
    ~XChRecord() override = default;
};

}  // namespace ywx

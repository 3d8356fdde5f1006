#pragma once

#include <atomic>

namespace ywxl6 {
class ILSBoxLayout;
class ILSInfo;
class ILSItem;
}  // namespace ywxl6

namespace ywx {

class CDataUnknown;
class XChFieldDef;
class XProperty;
class XIterator;
class XProject;
class XTypeChangeSink;

// Root of every model interface. Every interface and implementation derives from it virtually,
// so one object has exactly one XObj part; the address of that part is the object's identity.
class XObj {
public:
    // Cheap casts for the hot walks of box layouts, which ask every owner whether it is a layout
    // node: a cross cast through the virtual bases costs far more than a virtual call.
    virtual ywxl6::ILSItem* AsLayoutItem() { return nullptr; }
    virtual ywxl6::ILSInfo* AsLayoutInfo() { return nullptr; }
    virtual ywxl6::ILSBoxLayout* AsBoxLayout() { return nullptr; }
    // Asked of every object attached to a project and of every owner on the way to it.
    virtual XProject* AsProject() { return nullptr; }
    virtual XTypeChangeSink* AsTypeChangeSink() { return nullptr; }
    virtual CDataUnknown* AsDataObject() { return nullptr; }
    virtual XChFieldDef* AsFieldDef() { return nullptr; }
    virtual XProperty* AsProperty() { return nullptr; }
    virtual XIterator* AsIterator() { return nullptr; }
    virtual int AddRef() = 0;
    virtual int Release() = 0;
    virtual ~XObj() = default;

protected:
    XObj() = default;
    XObj(const XObj&) = default;
    XObj& operator=(const XObj&) = default;
};

// Reference-counted root for objects that are not stored data. The count may be shared
// between threads.
class CObj : public virtual XObj {
public:
    int AddRef() override { return m_refCount.fetch_add(1, std::memory_order_relaxed) + 1; }

    int Release() override
    {
        const int r = m_refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (r == 0) {
            // Back to 1 so that references taken and dropped while the object destroys itself
            // cannot bring the count to 0 a second time.
            m_refCount.fetch_add(1, std::memory_order_relaxed);
            delete this;
        }
        return r;
    }

    int RefCount() const { return m_refCount.load(std::memory_order_relaxed); }

protected:
    CObj() = default;
    CObj(const CObj&) : XObj(), m_refCount(0) {}
    CObj& operator=(const CObj&) { return *this; }
    ~CObj() override = default;

private:
    std::atomic<int> m_refCount{0};
};

// Root for objects that their owner destroys directly (members, stack objects, undo steps):
// counting does nothing.
class CAutoObj : public virtual XObj {
public:
    int AddRef() override { return -1; }
    int Release() override { return -1; }
};

}  // namespace ywx

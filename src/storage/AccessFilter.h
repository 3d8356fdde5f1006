#pragma once

#include <cstdint>

#include "core/XPtr.h"
#include "storage/XAccessFilter.h"

namespace ywx {
class CDataFactory;
class CDataUnknown;
}  // namespace ywx

namespace sm {

// The provider of content that a factory loads on demand. Nothing in the program makes one;
// a data source that sets demand bits brings its own.
class XDataSet : public virtual ywx::XObj {
public:
    virtual void LoadContent(ywx::CDataUnknown* object) = 0;
    virtual void LoadChildren(ywx::CDataUnknown* object) = 0;

protected:
    ~XDataSet() override = default;
};

// A factory's access filter: loads what an object's demand bits say is missing, and keeps the
// two kinds of access from running inside each other (an access may nest in one of its own
// kind, never in one of the other).
class CAccessFilter final : public ywx::CObj, public ywx::XAccessFilter {
public:
    enum EMode : int32_t { kModePrimary = 1, kModeIdle = 2, kModeSecondary = 3 };

    CAccessFilter(int32_t ownerHandle, ywx::CDataFactory* factory);

    // Answers 0 with a new idle filter in out, or -2 without creating one when an input is
    // missing.
    static int32_t Create(ywx::XPtr<ywx::XAccessFilter>& out, int32_t ownerHandle,
                          ywx::CDataFactory* factory);

    int32_t RunPrimaryAccess(ywx::XAccessOperation& operation) override;
    int32_t RunSecondaryAccess(ywx::XAccessOperation& operation) override;
    void RequestLoad(ywx::CDataUnknown* object, uint32_t bits) override;
    void GetSelector(ywx::XPtr<ywx::XObj>& out) override;

    void SetDataSet(XDataSet* dataSet) { m_dataSet = ywx::XPtr<XDataSet>(dataSet); }
    int32_t GetMode() const { return m_mode; }
    int32_t GetOwnerHandle() const { return m_ownerHandle; }

private:
    ywx::XObj* FactoryObject() const;

    int32_t m_ownerHandle;
    ywx::CDataFactory* m_factory;
    ywx::XPtr<XDataSet> m_dataSet;
    int32_t m_mode = kModeIdle;
};

}  // namespace sm

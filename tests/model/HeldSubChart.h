#pragma once

// A sub-chart that holds its root position, for tests and benchmarks that put real charts and
// real positions together before sub-charts exist. Free of any test framework, so that the
// benchmarks can use it too.

#include <QString>
#include <cstdint>

#include "core/CDataFactory.h"
#include "core/TypeCodes.h"
#include "entities/XChSubChart.h"
#include "model/XChPosition.h"
#include "undo/CDataHolded.h"

namespace qvtest {

// The stored-object part of a sub-chart fake where no test fixture is at hand.
class CPlainSubChart : public ywx::CDataHolded, public ywx::XChSubChart {
public:
    CPlainSubChart(ywx::CDataUnknown* owner, int32_t id, int32_t /*typeCode*/)
        : CDataHolded(owner, id)
    {
    }
    int32_t GetTypeCode() override { return ywx::kTypeSubChart; }
    int64_t GetStorageKey() override { return ywx::kNoStorageKey; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
};

// Holds its root position: the one bound to it as the root, else the first position attached
// under it. Records its own joining and leaving for undo, after its root has left, as a
// sub-chart does. Base is the stored-object part, made from (owner, id, type code).
template <class Base>
class THeldSubChart : public Base {
public:
    using Base::Base;

    bool AttachChild(ywx::CDataUnknown* child) override
    {
        if (child->GetTypeCode() != ywx::kTypePosition || m_held) {
            return false;
        }
        m_held = ywx::XPtr<ywx::CDataUnknown>(child);
        return true;
    }
    void DetachChild(ywx::CDataUnknown* child) override
    {
        if (m_held.Get() == child) {
            m_held.ResetObjectPtr();
            m_bound = nullptr;
        }
    }
    bool Attach() override
    {
        ywx::CStructureRecordOnExit record(this);
        return Base::Attach();
    }
    void unComplete() override
    {
        if (m_held && this->GetDataFactory()) {
            ywx::XPtr<ywx::CDataUnknown> held = m_held;
            this->GetDataFactory()->RemoveObject(held.Get());
        }
        ywx::CStructureRecordOnEntry record(this);
        Base::unComplete();
    }
    ywx::XChPosition* GetRootPosition() override
    {
        if (m_bound) {
            return m_bound;
        }
        return m_held ? dynamic_cast<ywx::XChPosition*>(m_held.Get()) : nullptr;
    }
    void SetRootPosition(ywx::XChPosition* position) override { m_bound = position; }

    ywx::XPtr<ywx::CDataUnknown> m_held;
    ywx::XChPosition* m_bound = nullptr;
};

}  // namespace qvtest

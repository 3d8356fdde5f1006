/*
 * Guards a data set's accesses so that the two kinds, primary and secondary, never overlap on one
 * filter, and passes demand loads on to the data set. Each access runs an operation's two steps in
 * turn, the second only when the first answers 0, and returns the last answer. Both kinds share
 * one mode field, which an access enters when idle and restores on leaving.
 */
#include "storage/AccessFilter.h"

#include "core/CDataFactory.h"
#include "core/CDataUnknown.h"
#include "styles/IXPropSelector.h"

namespace sm {

using ywx::CDataUnknown;
using ywx::XAccessOperation;
using ywx::XPtr;

namespace {

// Answer of an access refused because one of the other kind is running.
constexpr int32_t kAccessRefused = 200;
constexpr uint32_t kDemandBits = ywx::kUserOwnNotLoaded | ywx::kUserChildrenNotLoaded;

// Puts the mode back when an access ends, also when an operation throws.
class CModeScope {
public:
    CModeScope(int32_t& mode, int32_t entered) : m_mode(mode), m_saved(mode)
    {
        // A nested access leaves the running mode alone, so the caller must compare it afterwards:
        // a secondary access begun inside a primary one still sees kModePrimary and answers 200,
        // while one of the same kind goes on.
        if (m_mode == CAccessFilter::kModeIdle) {
            m_mode = entered;
        }
    }
    ~CModeScope() { m_mode = m_saved; }
    CModeScope(const CModeScope&) = delete;
    CModeScope& operator=(const CModeScope&) = delete;

private:
    int32_t& m_mode;
    int32_t m_saved;
};

}  // namespace

CAccessFilter::CAccessFilter(int32_t ownerHandle, ywx::CDataFactory* factory)
    : m_ownerHandle(ownerHandle), m_factory(factory)
{
}

int32_t CAccessFilter::Create(XPtr<ywx::XAccessFilter>& out, int32_t ownerHandle,
                              ywx::CDataFactory* factory)
{
    if (ownerHandle == 0 || !factory) {
        return ywx::kAccessFilterMissingInput;
    }
    out = XPtr<ywx::XAccessFilter>(new CAccessFilter(ownerHandle, factory));
    return 0;
}

ywx::XObj* CAccessFilter::FactoryObject() const
{
    return m_factory ? static_cast<ywx::XObj*>(m_factory) : nullptr;
}

int32_t CAccessFilter::RunPrimaryAccess(XAccessOperation& operation)
{
    // Declared before the scope, hence destroyed after it: the scope's destructor still writes
    // m_mode, even if the operation drops the last other reference.
    XPtr<ywx::XObj> pin(this);
    CModeScope scope(m_mode, kModePrimary);
    if (m_mode != kModePrimary) {
        return kAccessRefused;
    }
    int32_t result = operation.FirstStep(*this);
    if (result == 0) {
        result = operation.MiddleStep(FactoryObject());
    }
    return result;
}

int32_t CAccessFilter::RunSecondaryAccess(XAccessOperation& operation)
{
    XPtr<ywx::XObj> pin(this);
    CModeScope scope(m_mode, kModeSecondary);
    // The factory is checked here because LastStep takes it by reference; the primary access can
    // hand on null.
    if (m_mode != kModeSecondary || !m_factory) {
        return kAccessRefused;
    }
    int32_t result = operation.MiddleStep(this);
    if (result == 0) {
        result = operation.LastStep(*m_factory);
    }
    return result;
}

void CAccessFilter::RequestLoad(CDataUnknown* object, uint32_t bits)
{
    if (!object) {
        return;
    }
    // The bits go first, so that a failed or re-entrant load never asks twice.
    object->SetUserBits(object->GetUserBits() & ~bits);
    if (!m_dataSet) {
        return;
    }
    const uint32_t asked = bits & kDemandBits;
    if (asked & ywx::kUserOwnNotLoaded) {
        m_dataSet->LoadContent(object);
    }
    if (asked & ywx::kUserChildrenNotLoaded) {
        m_dataSet->LoadChildren(object);
    }
}

void CAccessFilter::GetSelector(XPtr<ywx::XObj>& out)
{
    // Cleared first, so the caller gets null when the data set is absent or is no selector.
    out.ResetObjectPtr();
    if (auto* selector =
            m_dataSet ? dynamic_cast<ywx::IXPropSelector*>(m_dataSet.Get()) : nullptr) {
        out = XPtr<ywx::XObj>(static_cast<ywx::XObj*>(selector));
    }
}

}  // namespace sm

#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "core/CDataUnknown.h"
#include "core/XPtr.h"
#include "storage/copy/XStorage.h"
#include "storage/zdx/ObjectStreamFormat.h"

namespace ywx {
class CProject;
}

namespace ZD5 {

// Rebuilds objects in a target project from the calls of a walk: finds or creates each object
// by (type code, id) under the object that encloses it, hands it its properties, brackets it
// with the factory's copy hooks, and converts the structures of older projects on the way.
// The first object is the project, unless a root object is given: then the first object record
// is read into that object.
class CLoadStorage : public ywx::XStorage, public ywx::CObj {
public:
    explicit CLoadStorage(ywx::CProject* target = nullptr);
    ~CLoadStorage() override;
    CLoadStorage(const CLoadStorage&) = delete;
    CLoadStorage& operator=(const CLoadStorage&) = delete;

    void SetTarget(ywx::CProject* target);
    ywx::CProject* GetTarget() const { return m_target.Get(); }
    void SetRootObject(ywx::CDataUnknown* root);
    void SetStreamVersion(int32_t version) { m_version = version; }
    int32_t GetStreamVersion() const { return m_version; }

    // XStorage
    bool BeginObject(int32_t typeCode, int32_t id, bool real) override;
    void PutProperty(int32_t propertyId, const void* value, int32_t count) override;
    void EndObject(int32_t typeCode, int32_t id, bool real) override;

    // The object the next records belong to; null before the first object and after the last.
    ywx::CDataUnknown* GetCurrent() const { return m_open.empty() ? nullptr : m_open.back().Get(); }
    // Whether any object is open, a skipped one included.
    bool IsInsideObject() const { return !m_open.empty() || m_skipDepth > 0; }
    // 0, or 180 when a record came that no object could take (an object or an end with nothing
    // open, a project record inside another object).
    int32_t GetError() const { return m_error; }
    bool InConversionMode() const { return m_conversion; }

private:
    struct SDeferred {
        ywx::XPtr<ywx::CDataUnknown> fieldDef;
        int32_t propertyId;
        std::vector<uint8_t> bytes;
    };

    ywx::XPtr<ywx::CDataUnknown> Resolve(int32_t typeCode, int32_t id);
    ywx::XPtr<ywx::CDataUnknown> FindOrCreate(ywx::CDataUnknown* owner, int32_t typeCode,
                                              int32_t id);
    ywx::XPtr<ywx::CDataUnknown> Placeholder(int32_t typeCode, int32_t id);
    void ApplyBeginRules(int32_t typeCode, int32_t& id);
    // Answers the object that ends in place of the current one.
    ywx::XPtr<ywx::CDataUnknown> ApplyEndRules(ywx::CDataUnknown* ending);
    ywx::XPtr<ywx::CDataUnknown> MergeCriteriaGroup(ywx::CDataUnknown* group);
    void MakeGroupNameUnique(ywx::CDataUnknown* group);
    // The criteria names follow the project's criteria from their first use on.
    void EnsureCriteriaNames();
    void NoteCriteriaName(ywx::CDataUnknown* criteria);
    void LinkFromProfileItem(ywx::CDataUnknown* item, const void* value, int32_t count);
    void ApplyDeferred();
    bool IsPlaceholder(const ywx::CDataUnknown* object) const;

    ywx::XPtr<ywx::CProject> m_target;
    ywx::XPtr<ywx::CDataUnknown> m_root;
    // The open objects, innermost last; they are held so that nothing a property does to one
    // can leave the walk with a dead object.
    std::vector<ywx::XPtr<ywx::CDataUnknown>> m_open;
    int32_t m_skipDepth = 0;
    std::vector<SDeferred> m_deferred;
    std::unordered_map<ywx::CDataUnknown*, size_t> m_deferredIndex;
    std::map<QString, ywx::XPtr<ywx::CDataUnknown>> m_criteriaNames;
    std::unordered_map<ywx::CDataUnknown*, QString> m_criteriaNamed;
    bool m_criteriaNamesBuilt = false;
    // Names of the project's top-level reference groups, counted once and then kept up to date
    // as groups end, so that making a name unique costs no walk over every group.
    std::map<QString, int> m_groupNameCounts;
    std::unordered_map<ywx::CDataUnknown*, QString> m_countedGroups;
    bool m_groupNamesBuilt = false;
    std::map<int32_t, int32_t> m_criteriaIds;
    int32_t m_version = kVersionNewest;
    std::vector<ywx::XPtr<ywx::CDataUnknown>> m_placeholders;
    bool m_conversion = false;
    int32_t m_error = 0;
};

// The project that a load callback fills: the target of a load storage, or the project itself.
ywx::CProject* LoadTarget(ywx::XObj* storage);

}  // namespace ZD5

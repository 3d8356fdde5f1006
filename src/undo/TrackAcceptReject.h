#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "core/XPtr.h"
#include "undo/BufObjEnumer.h"
#include "undo/CTracking.h"
#include "undo/TrackObjectIndex.h"

namespace ywx {

class CTrackDoing;
class CTrackItem;

// Items in the order they were first inserted, each once.
class CTrackItemSet {
public:
    bool Insert(CTrackItem* item);
    const std::vector<XPtr<CTrackItem>>& Items() const { return m_items; }

private:
    std::vector<XPtr<CTrackItem>> m_items;
    std::unordered_set<CTrackItem*> m_seen;
};

// Builds the index entries of one doing from its records.
class CTracking::CObjectCollector : public Utils::IBufObjEnumer {
public:
    CObjectCollector(CTracking& tracking, CTrackDoing* doing) : m_tracking(tracking), m_doing(doing)
    {
    }
    int32_t GetRecordMask() override { return kMaskOldSide; }
    bool Visit(CDataUnknown* object, int32_t propertyId, int32_t recordKind, int32_t role) override;

protected:
    static constexpr int32_t kMaskOldSide = 0x1;
    static constexpr int32_t kMaskBothSides = 0x3;
    void Add(CDataUnknown* object, int32_t code, int32_t recordKind);

    CTracking& m_tracking;
    CTrackDoing* m_doing;
};

// The builder of deletion and assignment doings: the owner box of a removed box is indexed too.
class CTracking::CObjectDelCollector final : public CTracking::CObjectCollector {
public:
    using CObjectCollector::CObjectCollector;
    int32_t GetRecordMask() override { return kMaskBothSides; }
    bool Visit(CDataUnknown* object, int32_t propertyId, int32_t recordKind, int32_t role) override;
};

// A search over the object index: the doings that a doing's own entries relate to.
class ITrackDoingsCollector {
public:
    using SEntry = CTrackObjectIndex::SEntry;

    explicit ITrackDoingsCollector(const CTrackObjectIndex& index) : m_index(index) {}
    virtual ~ITrackDoingsCollector() = default;

    void SetOutput(std::vector<CTrackDoing*>* out);
    bool Collect(CTrackDoing* doing);
    // F, an entry of the same object as a matching own entry, names a related doing.
    virtual bool MatchRelated(const SEntry& entry, CTrackDoing* doing) = 0;
    // E, one of the doing's own entries, starts a search.
    virtual bool MatchOwn(const SEntry& entry, CTrackDoing* doing) = 0;

protected:
    const CTrackObjectIndex& m_index;
    std::vector<CTrackDoing*>* m_out = nullptr;
    std::unordered_set<CTrackDoing*> m_listed;
};

// A reject of an edit finds the deletions of the edited objects by other items.
class CTracking::CRejectSearch : public CTracking::IDoingsCollector {
public:
    using IDoingsCollector::IDoingsCollector;
    bool MatchRelated(const SEntry& entry, CTrackDoing* doing) override;
    bool MatchOwn(const SEntry& entry, CTrackDoing* doing) override;
};

// An accept of a deletion finds the other changes of the deleted objects.
class CTracking::CAcceptSearch final : public CTracking::CRejectSearch {
public:
    using CRejectSearch::CRejectSearch;
    bool MatchRelated(const SEntry& entry, CTrackDoing* doing) override;
    bool MatchOwn(const SEntry& entry, CTrackDoing* doing) override;
};

// The walkers over dependent items.
class CTracking::IDependEnumer {
public:
    virtual ~IDependEnumer() = default;
    virtual IDoingsCollector& GetSearch() = 0;
    virtual void CollectDependencies(CTrackItemSet& set, const std::vector<CTrackDoing*>& related,
                                     CTrackItem* item) = 0;
    virtual void VisitItem(CTrackItem* item) = 0;
    virtual bool AcceptDependency(CTrackItem* item, CTrackItem* dependent) = 0;
};

class CTracking::CDependEnumer : public CTracking::IDependEnumer {
public:
    void CollectDependencies(CTrackItemSet& set, const std::vector<CTrackDoing*>& related,
                             CTrackItem* item) override;
    bool AcceptDependency(CTrackItem*, CTrackItem*) override { return true; }
};

// Lists the items a reject reaches, the item itself last.
class CTracking::CRejectCollector : public CTracking::CDependEnumer {
public:
    CRejectCollector(const CTrackObjectIndex& index, std::vector<XPtr<CTrackItem>>& out)
        : m_search(index), m_out(out)
    {
    }
    IDoingsCollector& GetSearch() override { return m_search; }
    void VisitItem(CTrackItem* item) override;

private:
    CRejectSearch m_search;
    std::vector<XPtr<CTrackItem>>& m_out;
};

// Lists the items an accept reaches, the item itself last.
class CTracking::CAcceptCollector : public CTracking::CDependEnumer {
public:
    CAcceptCollector(const CTrackObjectIndex& index, std::vector<XPtr<CTrackItem>>& out)
        : m_search(index), m_out(out)
    {
    }
    IDoingsCollector& GetSearch() override { return m_search; }
    void VisitItem(CTrackItem* item) override;

private:
    CAcceptSearch m_search;
    std::vector<XPtr<CTrackItem>>& m_out;
};

// Rejects every item it reaches, and notes the items that only changed what a rejected
// addition takes away, to be accepted afterwards.
class CTracking::CRejectApplier final : public CTracking::CDependEnumer {
public:
    class CAddRejectSearch;

    explicit CRejectApplier(CTracking& tracking);
    ~CRejectApplier() override;
    IDoingsCollector& GetSearch() override;
    void VisitItem(CTrackItem* item) override;
    void CollectAfterAccepts(CTrackItem* item, const std::vector<CTrackDoing*>& doings);
    const CTrackItemSet& AcceptAfterwards() const { return m_acceptAfterwards; }

private:
    CTracking& m_tracking;
    std::unique_ptr<CRejectSearch> m_search;
    std::unique_ptr<CAddRejectSearch> m_addSearch;
    CTrackItemSet m_acceptAfterwards;
};

// A reject of an addition finds the other changes of the added objects.
class CTracking::CRejectApplier::CAddRejectSearch final : public CTracking::CRejectSearch {
public:
    using CRejectSearch::CRejectSearch;
    bool MatchRelated(const SEntry& entry, CTrackDoing* doing) override;
    bool MatchOwn(const SEntry& entry, CTrackDoing* doing) override;
};

// Accepts every item it reaches.
class CTracking::CAcceptApplier final : public CTracking::CDependEnumer {
public:
    explicit CAcceptApplier(CTracking& tracking) : m_tracking(tracking), m_search(tracking.m_index)
    {
    }
    IDoingsCollector& GetSearch() override { return m_search; }
    void VisitItem(CTrackItem* item) override;

private:
    CTracking& m_tracking;
    CAcceptSearch m_search;
};

}  // namespace ywx

#pragma once

#include <cstdint>
#include <vector>

#include "undo/CDataHolded.h"
#include "undo/CSoulManager.h"
#include "undo/CUndoKeeper.h"

namespace ywx {

class CTrackItem;
class CTracking;

// One recorded step of a Track Changes item (type 4007): the changes made under one doing
// group of an action, kept by an undo keeper in stored form so that they outlive the objects'
// handles and are saved with the project.
class CTrackDoing final : public CDataHolded {
public:
    static bool Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    CTrackDoing(CDataUnknown* owner, int32_t id);

    // Object
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out = QStringLiteral("--TrackDoing--"); }

    // Data object
    int32_t GetTypeCode() override;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown*) override { return false; }
    void DetachChild(CDataUnknown*) override {}
    void WriteReferences(XAction& action) override;
    void WriteProperties(XAction& action) override;

    void RegisterWithIndex();
    void UnregisterFromIndex();
    // Replays the step backwards (undo) or forwards (redo); both answer true.
    bool ReplayUndo();
    bool ReplayRedo();
    // For a deletion, keeps the cached format records the given objects use (property 113);
    // answers the change kind of the state.
    int32_t CollectKeptObjects(const std::vector<CDataUnknown*>& objects);
    // Reads the deleted objects this doing keeps (its soul block) back under their owners, and
    // marks their ids used so that no new object takes them.
    void RestoreIds(CSoulManager::IResurrectHandler* handler);
    void ReserveIds();

    int32_t GetState() const { return m_state; }
    // The change kind the doing takes part in: its own, else (a doing recorded outside any
    // doing group) its item's. The rest of a deleted branch goes in such doings.
    int32_t GetEffectiveKind() const;
    int32_t GetStamp() const { return m_stamp; }
    CTrackItem* GetItem() const { return m_item.Get(); }
    CUndoKeeper& Keeper() { return m_keeper; }
    const std::vector<uint8_t>& Souls() const { return m_souls; }
    const std::vector<XPtr<CDataUnknown>>& KeptObjects() const { return m_kept; }
    // The kept objects as stored: int32 count, then (id, type code) pairs.
    std::vector<uint8_t> SerializeKeptObjects() const;

private:
    ~CTrackDoing() override = default;

    CTracking* Tracking() const;
    void SetSnapshot(const uint8_t* bytes, int32_t length);
    void SetStoredData(const uint8_t* bytes, int32_t length);
    void SetItem(int32_t itemId);
    void SetSouls(const uint8_t* bytes, int32_t length);
    void SetKeptObjects(const uint8_t* bytes, int32_t length);
    void ExportRecords(const uint8_t* bytes, int32_t length);

    int32_t m_state = 0;
    CUndoKeeper m_keeper;
    XPtr<CTrackItem> m_item;
    std::vector<uint8_t> m_souls;
    int32_t m_stamp = 0;
    std::vector<XPtr<CDataUnknown>> m_kept;
};

}  // namespace ywx

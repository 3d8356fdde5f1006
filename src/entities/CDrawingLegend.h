#pragma once

#include <QString>
#include <cstdint>

#include "core/ObjectContainers.h"
#include "entities/CDrawingLegendItem.h"
#include "entities/XChDrawingLegend.h"
#include "undo/CDataHolded.h"

namespace ywx {

// Property id of a legend: the number of its entries.
enum EDrawingLegendProperty : int32_t {
    kLegendPropEntryCount = 26,
};

// The list of entries a legend drawing shows (type 4001), owned by the drawing and carrying its
// id. Each entry's id is its place in the list. The legend is edited on an edit copy, a second
// legend it owns, whose changes make no undo records until ApplyEdit copies it back.
class CDrawingLegend final : public XChDrawingLegend, public CDataHolded {
public:
    // A legend of more entries than this is damage, not a drawing.
    static constexpr int32_t kMaxEntries = 10000;

    // The maker a shape uses for its hosted legend.
    static bool Make(CDataUnknown* drawing, XPtr<CDataUnknown>& out);

    // Changes that make no undo records: recording is off inside one doing. The edit-copy form
    // is active only for a legend that is an edit copy.
    class CSuppressedDoing {
    public:
        explicit CSuppressedDoing(CDataUnknown* legend, bool active = true);
        ~CSuppressedDoing();
        CSuppressedDoing(const CSuppressedDoing&) = delete;
        CSuppressedDoing& operator=(const CSuppressedDoing&) = delete;

    private:
        XPtr<CDataUnknown> m_object;
        bool m_active = false;
        bool m_wasOff = false;
    };

    // XChDrawingLegend
    bool BeginEdit(XPtr<XChDrawingLegend>& out) override;
    bool CancelEdit(XChDrawingLegend* copy) override;
    bool ApplyEdit(XChDrawingLegend* copy) override;
    void GetItems(XPtr<XIterator>& out) override;
    bool AddItem(XPtr<XChDrawingLegendItem>& out) override;
    bool RemoveItem(XChDrawingLegendItem* item) override;
    bool FindItem(int32_t id, XPtr<XChDrawingLegendItem>& out) override;

    // Object
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out = QStringLiteral("--DrawingLegend--"); }

    // Data object
    int32_t GetTypeCode() override { return kTypeDrawingLegend; }
    void GetObjects(int32_t typeCode, XPtr<XIterator>& out) override;
    bool FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) override;
    using CDataUnknown::FindObject;
    using CDataUnknown::GetObjects;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown* child) override;
    void DetachChild(CDataUnknown* child) override;
    void OnObjectDeleted(CDataUnknown* object) override;
    void WriteProperties(XAction& action) override;
    void WriteChildren(XAction& action) override;

    // Whether this legend is the edit copy of another.
    bool IsEditCopy() const;
    CDrawingLegend* EditCopy() const { return m_editCopy.Get(); }
    const std::vector<CDrawingLegendItem*>& Entries() const { return m_entries.Items(); }
    size_t EntryCount() const { return m_entries.Size(); }

private:
    CDrawingLegend(CDataUnknown* owner, int32_t id);
    ~CDrawingLegend() override;

    int32_t MoveEntry(int32_t code, const void* value, int32_t extra);
    // Gives count entries from start on the ids of their places, the first being position.
    void Renumber(CDrawingLegendItem* start, int32_t position, size_t count);
    void RemoveAllEntries();

    CIdList<CDrawingLegendItem> m_entries;
    XPtr<CDrawingLegend> m_editCopy;
};

}  // namespace ywx

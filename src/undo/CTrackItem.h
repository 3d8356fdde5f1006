#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "undo/CDataHolded.h"
#include "undo/CDoing.h"
#include "undo/XChTrackItem.h"

namespace ywx {

class CTrackDoing;

// One Track Changes entry (type 4006): the change code of the action that made it, its author
// and time, and its track doings in ascending id order. The doings are listed, not counted:
// each doing takes itself out when it leaves.
class CTrackItem final : public XChTrackItem, public CDataHolded {
public:
    // Visits an item's doings; Visit answering true stops the walk.
    class IDoingEnumerator {
    public:
        virtual bool Visit(CTrackDoing* doing) = 0;
        virtual bool IsReverse() = 0;

    protected:
        ~IDoingEnumerator() = default;
    };
    // Collects every doing, in ascending or (reverse) descending id order.
    class CDoingCollector final : public IDoingEnumerator {
    public:
        explicit CDoingCollector(bool reverse) : m_reverse(reverse) {}
        bool Visit(CTrackDoing* doing) override
        {
            m_doings.push_back(doing);
            return false;
        }
        bool IsReverse() override { return m_reverse; }
        const std::vector<CTrackDoing*>& Doings() const { return m_doings; }

    private:
        bool m_reverse;
        std::vector<CTrackDoing*> m_doings;
    };

    static bool Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    // The author and time are the current user's and the current moment, from the
    // application's services.
    CTrackItem(CDataUnknown* owner, int32_t id);

    // XChTrackItem
    int32_t GetId() override { return CDataUnknown::GetId(); }
    int32_t GetChangeKind() override;
    int16_t GetFlags() override { return m_flags; }
    const QString& GetText(const QString* given, QString& out) override;
    bool GetAddInfo(XPtr<XObj>* out) override;
    bool GetDeleteInfo(XPtr<XObj>* out) override;
    bool GetEditInfo(XPtr<XObj>* out) override;
    bool GetMoveInfo(XPtr<XObj>* out) override;
    bool GetAssignInfo(XPtr<XObj>* out) override;
    bool QueryExtra(int32_t, int32_t) override { return false; }
    double GetTime() override { return m_time; }
    bool CanReject() override;

    // Object
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out = QStringLiteral("--TrackItem--"); }

    // Data object
    int32_t GetTypeCode() override;
    void GetObjects(int32_t, XPtr<XIterator>& out) override { out.ResetObjectPtr(); }
    bool FindObject(int32_t, int32_t, XPtr<CDataUnknown>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
    using CDataUnknown::FindObject;
    using CDataUnknown::GetObjects;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown*) override { return false; }
    void DetachChild(CDataUnknown*) override {}
    void WriteProperties(XAction& action) override;

    // Lists the doing before the first doing of a greater id. Null is ignored.
    void AddDoing(CTrackDoing* doing);
    // Takes every listing of the doing out. Null is ignored.
    void RemoveDoing(CTrackDoing* doing);
    // False without an enumerator; true when every doing was visited.
    bool EnumerateDoings(IDoingEnumerator* enumerator);
    void CollectChangedValues(MemberChangeMap& map);
    // The change information of the item; none yet.
    bool GetTrackInfo(XPtr<XObj>* out);

    const std::vector<CTrackDoing*>& Doings() const { return m_doings; }
    const QString& Text() const { return m_text; }

private:
    ~CTrackItem() override = default;
    bool GetInfo(int32_t kind, XPtr<XObj>* out);

    int16_t m_flags = 1;
    QString m_text;
    double m_time = 0.0;
    std::vector<CTrackDoing*> m_doings;
    XPtr<XObj> m_trackInfo;
};

}  // namespace ywx

#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "undo/CTrackItem.h"
#include "undo/CTracking.h"
#include "undo/TrackInfo.h"

namespace ywx {
class XChFieldVal;
class XChPerson;
class XChPosition;
}  // namespace ywx

namespace nmTrack {

// A live box and/or person as a tracked change names them.
class CHumInfo final : public IHumanInfo, public ywx::CObj {
public:
    // From a box alone, a person alone, or (withRecordPerson) a box and the person its record
    // shows when no person is given.
    CHumInfo(ywx::XChPosition* box, ywx::XChPerson* person, bool withRecordPerson);

    ywx::XChPosition* GetPosition(ywx::XChart* context) override;
    int32_t GetPersonId() override;
    bool IsFor(ywx::XChPosition* box, ywx::XChPerson* person) override;
    bool FindFieldValue(int32_t fieldId, ywx::XPtr<ywx::XObj>& out) override;
    bool GetFieldText(int32_t fieldId, QString& out) override;
    bool GetFieldVariant(int32_t fieldId, ywx::XVariant& out) override;
    bool GetCommentText(QString& out) override;
    bool IsRemoved() override { return false; }
    // The person's name; "--invalid name--" without one.
    void GetPersonName(QString& out);

private:
    ywx::XPtr<ywx::XChPerson> m_person;
    ywx::XPtr<ywx::XChPosition> m_box;
};

// Builds the human-readable info of a (person, box) pair: a rebuilt one when the subject (the
// box, else the person) is deleted.
bool MakeHumanInfo(ywx::XPtr<IHumanInfo>& out, ywx::XChPerson* person, ywx::XChPosition* box,
                   bool withPerson);

}  // namespace nmTrack

namespace ywx {

// A deleted box (with its person, field values and comment) rebuilt from what the tracking
// recorded about its removal.
class CTracking::CDelHumInfo final : public nmTrack::IHumanInfo, public CObj {
public:
    CDelHumInfo(CDataUnknown* removed, bool withPerson);

    XChPosition* GetPosition(XChart* context) override;
    int32_t GetPersonId() override;
    bool IsFor(XChPosition* box, XChPerson* person) override;
    bool FindFieldValue(int32_t fieldId, XPtr<XObj>& out) override;
    bool GetFieldText(int32_t fieldId, QString& out) override;
    bool GetFieldVariant(int32_t fieldId, XVariant& out) override;
    bool GetCommentText(QString& out) override;
    bool IsRemoved() override { return true; }

private:
    std::vector<XPtr<XChFieldVal>> m_fieldValues;
    XPtr<XChPosition> m_box;
    XPtr<XChPerson> m_person;
    QString m_comment;
};

// Finds the first doing of an item that is a step on records of a hierarchy.
class CDoingItemEnumer final : public CTrackItem::IDoingEnumerator {
public:
    bool Visit(CTrackDoing* doing) override;
    bool IsReverse() override { return false; }
    CTrackDoing* Found() const { return m_found.Get(); }

private:
    XPtr<CTrackDoing> m_found;
};

}  // namespace ywx

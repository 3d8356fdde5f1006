#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "core/XVariant.h"
#include "undo/CDoing.h"

namespace ywx {
class CDataUnknown;
class CPosition;
class CProject;
class XChart;
class XChFieldVal;
class XChPerson;
class XChPosition;
}  // namespace ywx

namespace nmTrack {

// What a tracked change names of one box and/or person, live or rebuilt from the recorded
// removal of a deleted one.
class IHumanInfo : public virtual ywx::XObj {
public:
    // The box; for a person alone, its box in the context chart (none without a context).
    virtual ywx::XChPosition* GetPosition(ywx::XChart* context) = 0;
    virtual int32_t GetPersonId() = 0;
    // Whether the info still describes this pair.
    virtual bool IsFor(ywx::XChPosition* box, ywx::XChPerson* person) = 0;
    virtual bool FindFieldValue(int32_t fieldId, ywx::XPtr<ywx::XObj>& out) = 0;
    virtual bool GetFieldText(int32_t fieldId, QString& out) = 0;
    virtual bool GetFieldVariant(int32_t fieldId, ywx::XVariant& out) = 0;
    virtual bool GetCommentText(QString& out) = 0;
    virtual bool IsRemoved() = 0;

protected:
    ~IHumanInfo() override = default;
};

// What every kind of change information answers.
class IInfoBase : public virtual ywx::XObj {
public:
    // The parent of the subject box with the person its record shows; built anew each time.
    virtual bool GetParentInfo(ywx::XPtr<IHumanInfo>& out) = 0;
    virtual bool GetFormerParentInfo(ywx::XPtr<IHumanInfo>& out) = 0;
    virtual bool GetSubjectInfo(ywx::XPtr<IHumanInfo>& out) = 0;
    // 2 with the box a person was assigned to, 1 with the box a person left, else 0.
    virtual int32_t GetAssignmentInfo(ywx::XPtr<IHumanInfo>& out) = 0;
    virtual bool GetFieldValue(ywx::XPtr<ywx::XChFieldVal>& out) = 0;
    virtual bool HasTextChange() = 0;
    virtual bool GetOldText(QString& out) = 0;
    virtual bool GetCurrentText(QString& out) = 0;

protected:
    ~IInfoBase() override = default;
};

class IEditInfo : public virtual IInfoBase {
public:
    virtual bool GetOldValue(ywx::XVariant& out) = 0;
    virtual bool GetOldValueText(QString& out) = 0;
    virtual bool GetNewValue(ywx::XVariant& out) = 0;
    virtual bool GetNewValueText(QString& out) = 0;

protected:
    ~IEditInfo() override = default;
};

// Tags of the kind of change.
class IAddInfo : public virtual IInfoBase {
protected:
    ~IAddInfo() override = default;
};
class IDelInfo : public virtual IInfoBase {
protected:
    ~IDelInfo() override = default;
};
class IMoveInfo : public virtual IInfoBase {
protected:
    ~IMoveInfo() override = default;
};
class IAssignInfo : public virtual IInfoBase {
protected:
    ~IAssignInfo() override = default;
};

class ICaster : public virtual ywx::XObj {
public:
    virtual IEditInfo* AsEditInfo() = 0;
    virtual IAddInfo* AsAddInfo() = 0;
    virtual IDelInfo* AsDelInfo() = 0;
    virtual IMoveInfo* AsMoveInfo() = 0;
    virtual IAssignInfo* AsAssignInfo() = 0;

protected:
    ~ICaster() override = default;
};

// The change information of one Track Changes item, built once from the decoded changes of
// its doings.
class CTrackInfo : public ywx::CObj,
                   public ICaster,
                   public IEditInfo,
                   public IAddInfo,
                   public IDelInfo,
                   public IMoveInfo,
                   public IAssignInfo {
public:
    // Roles of the objects a change names.
    enum ERole : int32_t {
        kRoleSubject = 0,
        kRolePerson = 1,
        kRoleParent = 2,  // never recorded: the parent of the subject box
        kRoleFormerParent = 3,
        kRoleAssignedBox = 4,
        kRoleLeftBox = 5,
        kRoleFieldValue = 6,
    };
    // Kinds of recorded values.
    enum EValueKind : int32_t {
        kValueOldLinkText = 0,
        kValueCurrentLinkText = 1,  // read live
        kValueOld = 2,
        kValueCurrent = 3,  // read live
        kValueComment = 4,
    };
    // Info types of the human-readable infos.
    enum EInfoType : int32_t {
        kInfoSubject = 0,
        kInfoParent = 1,
        kInfoFormerParent = 2,
        kInfoAssignedBox = 3,
        kInfoLeftBox = 4,
    };

    class CSelector;

    CTrackInfo(ywx::CProject* project, int32_t flags, const ywx::MemberChangeMap& changes);

    // ICaster
    IEditInfo* AsEditInfo() override { return this; }
    IAddInfo* AsAddInfo() override { return nullptr; }
    IDelInfo* AsDelInfo() override { return nullptr; }
    IMoveInfo* AsMoveInfo() override { return this; }
    IAssignInfo* AsAssignInfo() override { return nullptr; }

    // Own operations.
    virtual bool GetRoleObjects(int32_t infoType, ywx::XPtr<ywx::XChPerson>* person,
                                ywx::XPtr<ywx::XChPosition>* position);
    virtual bool CreateHumanInfo(ywx::XPtr<IHumanInfo>& out, int32_t infoType,
                                 ywx::XChPerson* person, ywx::XChPosition* position);
    virtual bool RefreshHumanInfo(IHumanInfo* cached, int32_t infoType, ywx::XChPerson* person,
                                  ywx::XChPosition* position);

    // IInfoBase
    bool GetParentInfo(ywx::XPtr<IHumanInfo>& out) override;
    bool GetFormerParentInfo(ywx::XPtr<IHumanInfo>& out) override;
    bool GetSubjectInfo(ywx::XPtr<IHumanInfo>& out) override;
    int32_t GetAssignmentInfo(ywx::XPtr<IHumanInfo>& out) override;
    bool GetFieldValue(ywx::XPtr<ywx::XChFieldVal>& out) override;
    bool HasTextChange() override;
    bool GetOldText(QString& out) override;
    bool GetCurrentText(QString& out) override;

    // IEditInfo
    bool GetOldValue(ywx::XVariant& out) override;
    bool GetOldValueText(QString& out) override;
    bool GetNewValue(ywx::XVariant& out) override;
    bool GetNewValueText(QString& out) override;

    const std::vector<std::pair<int32_t, ywx::XPtr<ywx::XObj>>>& Roles() const { return m_roles; }
    const std::vector<std::pair<int32_t, ywx::XVariant>>& Values() const { return m_values; }

    // The box that stands for the position in the panels (a group by its box, a secondary box
    // by its primary, a co-box by the first co-managed box that takes part).
    static ywx::CPosition* GetRepresentativeBox(ywx::CPosition* position);
    // Decodes recorded value bytes by property id; an empty value when they do not fit.
    static ywx::XVariant DecodeValue(int32_t propertyId, const ywx::CUndoBuf* bytes);

protected:
    ~CTrackInfo() override = default;
    // The first object of the role; role 2 is the representative box of the subject's owner.
    ywx::XObj* RoleObject(int32_t role);
    bool HumanInfo(int32_t infoType, ywx::XPtr<IHumanInfo>& out);
    bool FirstValue(int32_t kind, ywx::XVariant& out) const;
    bool ValueText(const ywx::XVariant& value, QString& out);
    // Whether a person link is wanted for the info type.
    virtual bool WantsPerson(int32_t /*infoType*/) const { return true; }

    void AddRole(int32_t role, ywx::XObj* object);
    void AddValue(int32_t kind, ywx::XVariant value);

    ywx::CProject* m_project;
    std::vector<std::pair<int32_t, ywx::XPtr<ywx::XObj>>> m_roles;
    std::vector<std::pair<int32_t, ywx::XVariant>> m_values;
    std::map<int32_t, ywx::XPtr<IHumanInfo>> m_infoCache;

    friend class CSelector;
};

class CAddTrackInfo final : public CTrackInfo {
public:
    using CTrackInfo::CTrackInfo;
    IAddInfo* AsAddInfo() override { return this; }

protected:
    bool WantsPerson(int32_t infoType) const override { return infoType != kInfoSubject; }
};

class CDelTrackInfo final : public CTrackInfo {
public:
    using CTrackInfo::CTrackInfo;
    IDelInfo* AsDelInfo() override { return this; }

protected:
    bool WantsPerson(int32_t infoType) const override { return infoType != kInfoSubject; }
};

class CAssignTrackInfo final : public CTrackInfo {
public:
    using CTrackInfo::CTrackInfo;
    IAssignInfo* AsAssignInfo() override { return this; }
    bool GetRoleObjects(int32_t infoType, ywx::XPtr<ywx::XChPerson>* person,
                        ywx::XPtr<ywx::XChPosition>* position) override;
};

// Builds the info of the change kind of the flags; false when none was built.
bool CreateTrackInfo(ywx::XPtr<CTrackInfo>& out, ywx::CProject* project, int32_t flags,
                     const ywx::MemberChangeMap& changes);

}  // namespace nmTrack

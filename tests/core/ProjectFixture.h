/*
 * Lets tests run a real CProject in fake surroundings. The test class swaps the makers of access
 * filters, design defaults and objects by type code for ones that build the fakes defined here,
 * and restores them on destruction. MakeProject attaches a project to a CFakeHost, whose public
 * members decide what the application answers, and Create adds objects through the bound makers.
 * The makers are set through free functions and not per project, so they must be in place before a
 * project is made and stay until the test is done with it.
 */
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "core/CProject.h"
#include "core/DataCreators.h"
#include "core/LocaleInfoStub.h"
#include "core/ModelStartup.h"
#include "core/XProjectHost.h"
#include "definitions/XChBoxDesign.h"
#include "definitions/XChConstant.h"
#include "definitions/XChCriteria.h"
#include "definitions/XChEasyDesign.h"
#include "definitions/XChExpGroup.h"
#include "definitions/XChFieldDef.h"
#include "definitions/XChIndex.h"
#include "definitions/XDesignDefaults.h"
#include "entities/XChScenario.h"
#include "reports/XChProfile.h"
#include "reports/XChReport.h"
#include "reports/XChSummary.h"
#include "storage/XAccessFilter.h"
#include "styles/CFieldDefStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "undo/CDataHolded.h"
#include "undo/XChTracking.h"
#include "util/XLocaleInfo.h"

namespace qvtest {

using namespace ywx;

// Every fake made by the fixture's creators, alive or not, counts here.
inline int& LiveFakes()
{
    // Raised by the constructor of CFakeEntity and lowered by its destructor, so it gives the
    // number that exist now. As a static of an inline function it is a single counter for the
    // whole program, and nothing here resets it: compare a reading with an earlier one.
    static int live = 0;
    return live;
}

// The interface of fakes that offer none.
class XNoInterface : public virtual XObj {
protected:
    // Protected, so outside code cannot delete an object through this interface.
    ~XNoInterface() override = default;
};

// A stored object of any type code with one entity interface I.
template <class I>
class CFakeEntity : public CDataHolded, public I {
public:
    CFakeEntity(CDataUnknown* owner, int32_t id, int32_t typeCode)
        : CDataHolded(owner, id), m_typeCode(typeCode)
    {
        ++LiveFakes();
    }
    ~CFakeEntity() override { --LiveFakes(); }

    int32_t GetTypeCode() override { return m_typeCode; }
    // Answers for the entity interface too, where it asks for the id.
    int32_t GetId() override { return CDataUnknown::GetId(); }
    int64_t GetStorageKey() override { return m_storageKey; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }

    // Reads the value as UTF-16 text with extra as its length in code units, so it must point to
    // at least that many. Id 7 with the text "abc" and a length of 2 is logged as "7 ab".
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override
    {
        const auto* text = static_cast<const char16_t*>(value);
        m_properties.push_back(std::to_string(propertyId) + " " +
                               QString::fromUtf16(text, extra).toStdString());
        return 0;
    }

    int64_t m_storageKey = kNoStorageKey;
    // Properties set, read as texts: "id text".
    std::vector<std::string> m_properties;

private:
    int32_t m_typeCode;
};

// A field definition that remembers one thing, its field class: SetStyle stores it and GetStyle
// gives it back. Its type word and base type are 0.
class CFakeFieldDef final : public CFakeEntity<XChFieldDef> {
public:
    using CFakeEntity::CFakeEntity;
    XChFieldDef* AsFieldDef() override { return this; }
    uint32_t GetTypeWord() override { return 0; }
    int32_t GetBaseType() override { return 0; }
    int32_t GetKind() override { return kFieldDefKindPerson; }
    bool GetStyle(XProperty& property, uint8_t flag) override
    {
        auto* typed = dynamic_cast<XPropT<CFieldDefStyle>*>(&property);
        if (!typed) {
            return CFakeEntity::GetStyle(property, flag);
        }
        typed->GetRecord().fieldClass = m_fieldClass;
        // Leaves at most the field class bit, and that only if the caller had asked for it, so the
        // other members of the record are not taken for answers.
        typed->SetMask(typed->GetMask() & CFieldDefStyle::kMaskFieldClass);
        return true;
    }
    void SetStyle(XProperty& property) override
    {
        auto* typed = dynamic_cast<XPropT<CFieldDefStyle>*>(&property);
        // A style that does not mark the field class leaves the stored one alone.
        if (typed && (typed->GetMask() & CFieldDefStyle::kMaskFieldClass)) {
            m_fieldClass = typed->GetRecord().fieldClass;
        }
    }
    int32_t m_fieldClass = CFieldDefStyle::kFieldClassStored;
};

// A field definition that keeps the type, class and name it is given; its base type is the
// low byte of the type word.
class CTypedFakeFieldDef : public CFakeEntity<XChFieldDef> {
public:
    using CFakeEntity::CFakeEntity;
    XChFieldDef* AsFieldDef() override { return this; }
    uint32_t GetTypeWord() override { return static_cast<uint32_t>(m_type); }
    int32_t GetBaseType() override { return m_type & 0xFF; }
    int32_t GetKind() override { return kFieldDefKindPerson; }
    void SetStyle(XProperty& property) override
    {
        // Takes both members without consulting the mask, unlike CFakeFieldDef, so a style passed
        // here has to carry the type and the class together.
        if (auto* typed = dynamic_cast<XPropT<CFieldDefStyle>*>(&property)) {
            m_type = typed->type;
            m_class = typed->fieldClass;
        }
    }
    void SetName(const XVariant& value) override { m_name = value.Text(); }

    int32_t m_type = 0;
    int32_t m_class = 0;
    QString m_name;
};

// An index whose item count is whatever the test puts in m_items.
class CFakeIndex final : public CFakeEntity<XChIndex> {
public:
    using CFakeEntity::CFakeEntity;
    int32_t GetItemCount() override { return m_items; }
    int32_t m_items = 0;
};

// Suspensions nest by counting: after two calls with true, one with false leaves the count at 1
// and tracking still suspended. Calls must balance, since a count of -1 reads as suspended too.
class CFakeTracking final : public CFakeEntity<XChTracking> {
public:
    using CFakeEntity::CFakeEntity;
    bool IsSuspended() override { return m_suspended != 0; }
    void Suspend(bool on) override { m_suspended += on ? 1 : -1; }
    int m_suspended = 0;
};

// The type code is a template argument because a plain function pointer cannot carry it along;
// each pair of class and code thus yields its own function to bind. T needs a constructor taking
// owner, id and type code.
template <class T, int32_t TypeCode>
bool MakeFake(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new T(owner, id, TypeCode));
    return true;
}

// Knows two ids. For another one it leaves out alone, and the result then only tells whether out
// already held something, so callers pass it in empty.
inline bool MakeFakeDesignDefaults(CDataUnknown* project, int32_t id, XPtr<CDataUnknown>& out)
{
    if (id == kFieldCtgDefaultsId) {
        out = XPtr<CDataUnknown>(new CFakeEntity<XFieldCtgDefaults>(project, id, kTypeDesignMap));
    } else if (id == kDrawingDefaultsId) {
        out = XPtr<CDataUnknown>(new CFakeEntity<XDrawingDefaults>(project, id, kTypeDesignMap));
    }
    return static_cast<bool>(out);
}

class CFakeFilter final : public CObj, public XAccessFilter {
public:
    int32_t RunPrimaryAccess(XAccessOperation&) override { return 0; }
    int32_t RunSecondaryAccess(XAccessOperation&) override { return 0; }
    // Loads nothing and just clears the requested bits in the object's user bits, keeping the
    // others: user bits 7 and a request for 2 leave 5.
    void RequestLoad(CDataUnknown* object, uint32_t bits) override
    {
        object->SetUserBits(object->GetUserBits() & ~bits);
    }
    void GetSelector(XPtr<XObj>& out) override { out.ResetObjectPtr(); }
};

inline int32_t MakeFakeFilter(XPtr<XAccessFilter>& out, int32_t handle, CDataFactory* factory)
{
    // Refuses before out is touched, so a caller sees no filter along with the error code.
    if (handle == 0 || !factory) {
        return kAccessFilterMissingInput;
    }
    out = XPtr<XAccessFilter>(new CFakeFilter);
    return 0;
}

// The application with no services: no locale, user, capability or option keys, and the
// backing of its projects itself. Tests add only the answers they watch.
class CBareHost : public CObj, public XIFHolder, public XProjectHost, public XBacking {
public:
    XLocaleInfo* GetLocaleInfoIf() override { return nullptr; }
    XUserInfo* GetUserInfoIf() override { return nullptr; }
    // The same flag that CFakeHost starts with, so a project gets the same answer from either
    // host.
    uint8_t GetVersionFlag() override { return 3; }
    double GetDefaultValue() override { return 0; }
    XHostCapability* GetCapabilityIf() override { return nullptr; }
    XBacking* GetBackingIf() override { return this; }
    int32_t GetIdTable(int32_t, const SOptionKey** keys) override
    {
        *keys = nullptr;
        return 0;
    }
};

// The application as a project sees it.
class CFakeHost final : public CObj,
                        public XIFHolder,
                        public XProjectHost,
                        public XHostCapability,
                        public XBacking,
                        public XDataSource {
public:
    // Must not be 0, which MakeFakeFilter refuses as a missing handle.
    static constexpr int32_t kAccessHandle = 7;

    XLocaleInfo* GetLocaleInfoIf() override { return m_locale.Get(); }
    XUserInfo* GetUserInfoIf() override { return m_user.Get(); }
    uint8_t GetVersionFlag() override { return m_versionFlag; }
    double GetDefaultValue() override { return m_defaultValue; }
    XHostCapability* GetCapabilityIf() override { return this; }
    XBacking* GetBackingIf() override { return this; }
    // This query and the next one answer from the same member, so a test changes both at once.
    int32_t QueryInitialMode() override { return m_initialMode; }
    int32_t GetHostCapability() override { return m_initialMode; }
    bool IsChangeRecordingAvailable() override { return m_recording; }
    // Whether the user has asked to stop every read.
    bool StopRequested() override { return m_stop; }
    // Only the host option keys have a table; another kind gives a null pointer and a count of 0.
    // The table is the storage of m_optionKeys itself, so the pointer holds only until that vector
    // is resized or destroyed.
    int32_t GetIdTable(int32_t kind, const SOptionKey** keys) override
    {
        if (kind != kHostOptionKeys) {
            *keys = nullptr;
            return 0;
        }
        *keys = m_optionKeys.data();
        return static_cast<int32_t>(m_optionKeys.size());
    }
    int32_t GetAccessHandle() override { return kAccessHandle; }
    void ShowReadMessage(int32_t result, int32_t line, const QString& text) override
    {
        m_readMessages.push_back(SReadMessage{result, line, text});
    }

    // What the reads of the host's projects showed the user.
    struct SReadMessage {
        int32_t result;
        int32_t line;
        QString text;
    };
    std::vector<SReadMessage> m_readMessages;
    uint8_t m_versionFlag = 3;
    double m_defaultValue = 2.5;
    int32_t m_initialMode = 1;
    bool m_stop = false;
    bool m_recording = true;
    std::vector<SOptionKey> m_optionKeys;
    // Both services stay null until a test puts one in, and the host then reports that it has
    // none.
    XPtr<XLocaleInfo> m_locale;
    XPtr<XUserInfo> m_user;
};

// Builds a test's starting data outside any edit: the project refuses to record a change with
// no step open, so set-up code switches recording off while no step is open.
class CSetUpScope {
public:
    explicit CSetUpScope(CProject& project)
        : m_project(project), m_active(project.GetDoingDepth() == 0)
    {
        if (m_active) {
            // The former state is kept because scopes may nest: an inner scope finds recording
            // already off, puts back "off" when it ends, and leaves it to the outer one to switch
            // recording on again.
            m_wasOff = m_project.SetRecordingOff(true);
        }
    }
    ~CSetUpScope()
    {
        if (m_active) {
            m_project.SetRecordingOff(m_wasOff);
        }
    }
    // A copy would restore the recording state a second time, at the end of its own life.
    CSetUpScope(const CSetUpScope&) = delete;
    CSetUpScope& operator=(const CSetUpScope&) = delete;

private:
    // Held by reference, so the project must outlive the scope.
    CProject& m_project;
    bool m_active;
    bool m_wasOff = false;
};

// Binds fakes to every maker a project uses for the test's lifetime and restores what was
// bound before.
class CProjectTest : public ::testing::Test {
protected:
    // Serves in both directions: in the constructor's table the function is the fake to bind, in
    // m_old it is the one to put back.
    struct SBinding {
        int32_t typeCode;
        CreateFunction function;
        ECreateVariant variant;
    };

    CProjectTest()
    {
        // Runs before anything is swapped, so the makers saved below are those in force after the
        // model has started.
        StartModel();
        m_oldFilter = SetAccessFilterMaker(&MakeFakeFilter);
        m_oldDesign = SetDesignDefaultsMaker(&MakeFakeDesignDefaults);
        const SBinding bindings[] = {
            // The project tests only count constants, so a plain data object stands in.
            {kTypeConstant, &MakeFake<CFakeEntity<XNoInterface>, kTypeConstant>, kCreateDefault},
            {kTypeCriteria, &MakeFake<CFakeEntity<XChCriteria>, kTypeCriteria>, kCreateDefault},
            {kTypeRefGroup, &MakeFake<CFakeEntity<XChExpGroup>, kTypeRefGroup>,
             kCreateUnderProject},
            {kTypeIndex, &MakeFake<CFakeIndex, kTypeIndex>, kCreateDefault},
            {kTypeTracking, &MakeFake<CFakeTracking, kTypeTracking>, kCreateDefault},
            {kTypeFieldDef, &MakeFake<CFakeFieldDef, kTypeFieldDef>, kCreateDefault},
            {kTypeScenario, &MakeFake<CFakeEntity<XChScenario>, kTypeScenario>, kCreateDefault},
            {kTypeProfile, &MakeFake<CFakeEntity<XChProfile>, kTypeProfile>, kCreateDefault},
            {kTypeReport, &MakeFake<CFakeEntity<XChReport>, kTypeReport>, kCreateDefault},
            {kTypeSummary, &MakeFake<CFakeEntity<XChSummary>, kTypeSummary>, kCreateDefault},
            {kTypeEasyDesign, &MakeFake<CFakeEntity<XChEasyDesign>, kTypeEasyDesign>,
             kCreateDefault},
            {kTypeBoxDesign, &MakeFake<CFakeEntity<XChBoxDesign>, kTypeBoxDesign>, kCreateDefault},
            {kTypeClamping, &MakeFake<CFakeEntity<XNoInterface>, kTypeClamping>, kCreateDefault},
            {kTypeClampingItem, &MakeFake<CFakeEntity<XNoInterface>, kTypeClampingItem>,
             kCreateDefault},
            {kTypeAuthor, &MakeFake<CFakeEntity<XNoInterface>, kTypeAuthor>, kCreateDefault},
            {kTypePerson, &MakeFake<CFakeEntity<XNoInterface>, kTypePerson>, kCreateDefault},
        };
        for (const SBinding& binding : bindings) {
            // Binding returns the function that was there before. It is saved with the same type
            // code and variant, since both are needed to put it back in its place.
            m_old.push_back(
                {binding.typeCode,
                 BindCreateFunction(binding.typeCode, binding.function, binding.variant),
                 binding.variant});
        }
    }
    ~CProjectTest() override
    {
        // Undone last to first: if a type and variant were listed twice, the second entry would
        // hold the first fake, and only this order ends with the function bound before the test.
        for (auto it = m_old.rbegin(); it != m_old.rend(); ++it) {
            BindCreateFunction(it->typeCode, it->function, it->variant);
        }
        SetDesignDefaultsMaker(m_oldDesign);
        SetAccessFilterMaker(m_oldFilter);
    }

    // A new project, attached, as the new-project code makes it.
    XPtr<CProject> MakeProject()
    {
        XPtr<CProject> project(new CProject(m_host.Get()));
        // A failed attach is reported as a test failure but does not stop the test, and the
        // project is returned all the same.
        EXPECT_TRUE(project->Attach());
        return project;
    }

    // Creates and attaches an object of the type under the project; null when refused.
    static CDataUnknown* Create(CProject& project, int32_t typeCode, int32_t id)
    {
        // Recording is off just for this creation. If the test already has a step open, the scope
        // does nothing and the creation takes place with recording as it stands.
        CSetUpScope setUp(project);
        return project.CreateObject(&project, typeCode, id, nullptr);
    }

    // Walks on from where the iterator stands and uses it up. A null iterator gives an empty list,
    // and the objects have to be data objects, since their ids are read without a check.
    static std::vector<int32_t> Ids(XPtr<XIterator>& iterator)
    {
        std::vector<int32_t> ids;
        XPtr<XObj> next;
        while (iterator && iterator->Next(next)) {
            ids.push_back(next->AsDataObject()->GetId());
            // Lets go of the object before the next step, so that Next is handed an empty pointer.
            next.ResetObjectPtr();
        }
        return ids;
    }

    // Shared by the projects of a test, so a setting changed here reaches each of them. As a
    // member it is made before the constructor's body runs and released after the destructor's
    // body.
    XPtr<CFakeHost> m_host{new CFakeHost};

private:
    std::vector<SBinding> m_old;
    AccessFilterMaker m_oldFilter = nullptr;
    DesignDefaultsMaker m_oldDesign = nullptr;
};

}  // namespace qvtest

/*
 * Checks how a data object writes itself to an action and how it answers requests for record
 * styles. AcceptAction calls the object's write hooks in a fixed order, and a logging action turns
 * the calls into strings that the tests compare whole, so an extra or misplaced call fails too.
 * The style test goes through GetRecordStyle, which reaches the object's own GetStyle.
 */
#include <gtest/gtest.h>

#include "core/DataFixture.h"
#include "styles/CShadowStyle.h"

using namespace ywx;
using namespace qvtest;

namespace {

// Logs every visit of an action.
class CLogAction final : public XAction {
public:
    void OnReference(CDataUnknown* object) override { m_log.push_back("ref " + Describe(object)); }
    void OnProperty(int32_t id, const void*, int32_t) override
    {
        m_log.push_back("prop " + std::to_string(id));
    }
    void OnChild(CDataUnknown* object) override { m_log.push_back("child " + Describe(object)); }

    EventLog m_log;
};

// Overrides none of the write hooks, so what it logs comes from the base class alone.
class CBare final : public CDataHolded {
public:
    CBare(CDataUnknown* owner, int32_t id) : CDataHolded(owner, id) {}
    int32_t GetTypeCode() override { return kTypeAuthor; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
};

class CWriter final : public CDataHolded {
public:
    CWriter(CDataUnknown* owner, int32_t id, CDataUnknown* reference, CDataUnknown* child)
        : CDataHolded(owner, id), m_reference(reference), m_child(child)
    {
    }
    int32_t GetTypeCode() override { return kTypeTracking; }
    bool HasName() override { return true; }
    void GetDisplayName(QString& out) override { out = QStringLiteral("--Tracking--"); }
    void WriteChildren(XAction& action) override
    {
        // The hooks report their own entry first and then call the base class, so anything the
        // base adds would show up after it in the log.
        action.OnChild(m_child.Get());
        CDataHolded::WriteChildren(action);
    }
    void WriteProperties(XAction& action) override
    {
        const int32_t value = 1;
        action.OnProperty(20, &value, 0);
        action.OnProperty(36, &value, 0);
        CDataHolded::WriteProperties(action);
    }
    void WriteReferences(XAction& action) override
    {
        action.OnReference(m_reference.Get());
        CDataHolded::WriteReferences(action);
    }

private:
    XPtr<CDataUnknown> m_reference;
    XPtr<CDataUnknown> m_child;
};

TEST(DataHoldedTest, AnObjectWithoutHooksWritesOnlyTheEndMark)
{
    XPtr<CTestProject> project(new CTestProject);
    XPtr<CBare> bare(new CBare(project.Get(), 1));
    CLogAction action;
    bare->AcceptAction(action);
    // The end mark arrives through OnProperty as id -1.
    EXPECT_EQ(action.m_log, (EventLog{"prop -1"}));
}

TEST(DataHoldedTest, ReferencesThenPropertiesThenEndMarkThenChildren)
{
    XPtr<CTestProject> project(new CTestProject);
    XPtr<CTestEntity> reference = MakeEntity(project.Get(), 4, kTypeFieldDef);
    XPtr<CTestEntity> child = MakeEntity(project.Get(), 9, kTypeTrackItem);
    XPtr<CWriter> writer(new CWriter(project.Get(), 0, reference.Get(), child.Get()));
    CLogAction action;
    writer->AcceptAction(action);
    // Objects are logged as type code and id, so the reference with id 4 reads -18:4. The end mark
    // closes the properties and stands before the children, not at the very end.
    EXPECT_EQ(action.m_log,
              (EventLog{"ref -18:4", "prop 20", "prop 36", "prop -1", "child 4006:9"}));
    EXPECT_EQ(action.GetFormatVersion(), nullptr);
}

// Holds a box shadow (kind 1) and nothing else.
class CShadowed final : public CTestEntity {
public:
    using CTestEntity::CTestEntity;
    bool GetStyle(XProperty& property, uint8_t) override
    {
        auto* shadow = dynamic_cast<XPropT<CShadowStyle>*>(&property);
        if (!shadow || property.GetPropId() != kPropBoxShadow) {
            return CTestEntity::GetStyle(property, 0);
        }
        CShadowStyle& record = shadow->GetRecord();
        // An empty mask asks for all fields. The answer's mask keeps the asked fields this object
        // has: a request for the style alone gets just the style bit back, although offsetX is
        // written as well.
        const uint32_t asked = record.mask == 0 ? CShadowStyle::kAllFieldsMask : record.mask;
        record.style = CShadowStyle::kShadowDrop;
        record.offsetX = 1.0 / 18;
        record.mask = asked & (CShadowStyle::kMaskStyle | CShadowStyle::kMaskOffsetX);
        return true;
    }
};

TEST(DataHoldedTest, RecordStylesOfAKind)
{
    RegisterStylePropertyKinds();
    XPtr<CTestProject> project(new CTestProject);
    XPtr<CShadowed> object(new CShadowed(project.Get(), 1, kTypePosition));

    CShadowStyle shadow(CShadowStyle::kMaskStyle);
    ASSERT_TRUE(object->GetRecordStyle(shadow, kPropBoxShadow, 0));
    EXPECT_EQ(shadow.mask, CShadowStyle::kMaskStyle);
    EXPECT_EQ(shadow.style, CShadowStyle::kShadowDrop);

    CShadowStyle text(CShadowStyle::kAllFieldsMask);
    // A refused request also clears the mask, which came in with all fields set, so a caller
    // reading the mask finds no field marked as answered.
    EXPECT_FALSE(object->GetRecordStyle(text, kPropTextShadow, 0));
    EXPECT_EQ(text.mask, 0u);
    // A kind over another record class answers nothing either.
    CShadowStyle wrongKind(CShadowStyle::kAllFieldsMask);
    EXPECT_FALSE(object->GetRecordStyle(wrongKind, kPropTextStyle, 0));
    EXPECT_EQ(wrongKind.mask, 0u);
}

}  // namespace

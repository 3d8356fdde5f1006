// Design-item kinds 18 and 51: the layout flags, the layouts a position style refers to, and
// the legacy box layout that files older than box content layouts carry in their place.

#include <gtest/gtest.h>

#include <map>

#include "core/CDataCacher.h"
#include "core/CProject.h"
#include "definitions/CDesignItem.h"
#include "definitions/L6LayoutFakes.h"
#include "definitions/L6TestSupport.h"
#include "styles/CL5PosStyle.h"
#include "styles/CL6PosStyle.h"
#include "styles/CPosLayout.h"
#include "styles/EXProperty.h"
#include "styles/IBoxLayoutService.h"
#include "styles/XPropT.h"

namespace qvtest {
namespace {

constexpr int32_t kFlagsProperty = 260;
constexpr int32_t kBoxExtraProperty = 680;
constexpr int32_t kLegacyProperty = 298;
constexpr int32_t kFirstLayoutProperty = 474;
constexpr int32_t kSecondLayoutProperty = 490;

// The older box layout the fake converter makes.
class CLegacyFake final : public CObj, public ywxls::ILSBoxLayout {};

// A legacy layout record (type -19): one per legacy layout interned.
class CLegacyRecord final : public CDataCached {
public:
    // Made by MakeLegacyRecord through the type registry with just an owner and an id; the layout
    // arrives later through SetName.
    CLegacyRecord(CDataUnknown* owner, int32_t id) : CDataCached(owner, id) {}
    int32_t GetTypeCode() override { return kTypeBoxLayout; }
    // Two styles share a record only when they point to the same layout object. Contents are not
    // compared, so two separately made layouts would get two records.
    bool IsEqualTo(XProperty* property) override { return LayoutOf(property) == m_layout.Get(); }
    void WriteProperties(XAction&) override {}
    void ReadProperty(int32_t, const void*, int32_t) override {}
    // The naming value is the position style itself, and only its layout is kept. A value without
    // an object, or with another kind of property, leaves the record with a null layout.
    void SetName(const XVariant& value) override
    {
        XObj* object = value.GetObject();
        m_layout = XPtr<ywxls::ILSBoxLayout>(LayoutOf(object ? object->AsProperty() : nullptr));
    }
    // Accepts null and foreign properties: dynamic_cast answers null for both, and so does this
    // method.
    static ywxls::ILSBoxLayout* LayoutOf(XProperty* property)
    {
        auto* style = dynamic_cast<XPropT<CL5PosStyle>*>(property);
        return style ? style->boxLayout.Get() : nullptr;
    }
    XPtr<ywxls::ILSBoxLayout> m_layout;
};

CDataCached* MakeLegacyRecord(CDataUnknown* owner, int32_t id)
{
    return new CLegacyRecord(owner, id);
}

CDataCached* MakeLayoutRecord(CDataUnknown* owner, int32_t id)
{
    return new CFakeRoot(owner, id);
}

// Makes a fresh layout on each call and counts the calls by direction. A count of 1 after several
// uses therefore means the caller kept the first result instead of converting again.
class CFakeConverter final : public ywxl6::IBoxLayoutService {
public:
    void ApplyLayout(ywxl6::ILSBoxLayout*, ywxl6::ILSBoxLayout*, int32_t) override {}
    bool ConvertLegacyLayout(CDataCached*, XPtr<ywxl6::ILSBoxLayout>* out) override
    {
        ++m_fromLegacy;
        *out = XPtr<ywxl6::ILSBoxLayout>(new CFakeRoot(nullptr, -1));
        return true;
    }
    bool ConvertToLegacyLayout(ywxl6::ILSBoxLayout*, XPtr<ywxls::ILSBoxLayout>* out) override
    {
        ++m_toLegacy;
        *out = XPtr<ywxls::ILSBoxLayout>(new CLegacyFake);
        return true;
    }
    int m_fromLegacy = 0;
    int m_toLegacy = 0;
};

// A design list that finds its items by id.
class CListFake final : public CFakeEntity<XNoInterface> {
public:
    using CFakeEntity::CFakeEntity;
    bool AttachChild(CDataUnknown* child) override
    {
        // Keyed by id alone, so a second child with the same id replaces the first. The counted
        // pointer keeps the child alive while it is listed.
        m_items[child->GetId()] = XPtr<CDataUnknown>(child);
        return true;
    }
    void DetachChild(CDataUnknown* child) override { m_items.erase(child->GetId()); }
    // The type code is ignored, and a miss empties the out pointer rather than leaving its earlier
    // value.
    bool FindObject(int32_t, int32_t id, XPtr<CDataUnknown>& out) override
    {
        auto it = m_items.find(id);
        out = it == m_items.end() ? XPtr<CDataUnknown>() : it->second;
        return !out.IsNull();
    }
    using CFakeEntity::FindObject;
    void OnFinalRelease() override
    {
        // The children are released here, while the list is still a complete object, and not later
        // when its members are destroyed.
        m_items.clear();
        CFakeEntity::OnFinalRelease();
    }
    std::map<int32_t, XPtr<CDataUnknown>> m_items;
};

// Null entries are skipped and repeated ones counted each time, so one record referenced twice
// gives 2.
int CountOfType(const std::vector<CDataUnknown*>& objects, int32_t typeCode)
{
    int count = 0;
    for (CDataUnknown* object : objects) {
        count += object && object->GetTypeCode() == typeCode ? 1 : 0;
    }
    return count;
}

// Swaps the two layout record types and the global converter for fakes, then builds a project on
// top of them. The registry and the service are process-wide, so whatever was there before is kept
// and put back for later tests.
class L6KindsTest : public CProjectTest {
protected:
    L6KindsTest()
    {
        SCachedTypeFunctions legacy;
        legacy.create = &MakeLegacyRecord;
        legacy.createDefault = [](CDataUnknown* owner, XIFHolder*) {
            return MakeLegacyRecord(owner, 0);
        };
        m_oldLegacy = CDataCacher::RegisterCachedType(kTypeBoxLayout, legacy);
        SCachedTypeFunctions layouts;
        layouts.create = &MakeLayoutRecord;
        layouts.createDefault = [](CDataUnknown* owner, XIFHolder*) {
            return MakeLayoutRecord(owner, 0);
        };
        m_oldLayouts = CDataCacher::RegisterCachedType(kTypeL6Root, layouts);
        m_oldService = ywxl6::SetBoxLayoutService(&m_converter);
        // The project comes after the registrations, so records interned in it are made by the
        // fakes.
        m_project = MakeProject();
        m_layout = XPtr<CFakeRoot>(new CFakeRoot(m_project.Get(), 1));
    }
    ~L6KindsTest() override
    {
        // Objects go first, while the fake types and the converter are still in place; only then
        // are the global settings restored.
        m_designs.clear();
        m_layout.ResetObjectPtr();
        m_project.ResetObjectPtr();
        // The service points at m_converter, a member of this fixture, so it must be replaced
        // before the fixture is gone.
        ywxl6::SetBoxLayoutService(m_oldService);
        CDataCacher::RegisterCachedType(kTypeL6Root, m_oldLayouts);
        CDataCacher::RegisterCachedType(kTypeBoxLayout, m_oldLegacy);
    }

    // A box design with one design list; answers the list.
    CListFake* NewDesignList()
    {
        // Each call adds two entries to m_designs, so the designs get ids 10, 12, 14 and so on and
        // never collide within a test. The entries also keep the returned raw list pointer valid
        // until the fixture ends.
        XPtr<CDataUnknown> design(new CFakeEntity<XNoInterface>(
            m_project.Get(), 10 + static_cast<int32_t>(m_designs.size()), kTypeBoxDesign));
        m_project->AddObject(design.Get());
        XPtr<CListFake> list(new CListFake(design.Get(), -1, kTypeDesignList));
        m_project->AddObject(list.Get());
        m_designs.push_back(design);
        m_designs.push_back(XPtr<CDataUnknown>(list.Get()));
        return list.Get();
    }

    // Follows the order of a load: the kind first, then the field mask, then attaching to the
    // list. The local pointer ends with the call, so the returned raw pointer is good only while
    // the list holds the item.
    CDesignItem* NewItem(CListFake* list, int32_t kind)
    {
        CSetUpScope setUp(*m_project);
        XPtr<CDesignItem> item = CDesignItem::Make(list, kind);
        item->SetProperty(kItemPropKind, &kind, 0);
        // The mask is read from the held property, which depends on the kind, so the kind has to
        // be set before this.
        const auto all = static_cast<int32_t>(item->Held()->GetAllFieldsMask());
        item->SetProperty(kItemPropFieldMask, &all, 0);
        item->Attach();
        return item.Get();
    }

    // Gives a kind-51 item a copy of the layout as its first layout, as a design does.
    void GiveLayout(CDesignItem* item, ywxl6::ILSBoxLayout* layout)
    {
        CSetUpScope setUp(*m_project);
        XPtr<XProperty> style;
        // A failed ASSERT returns from this helper alone; the calling test carries on, so a test
        // that depends on the layout checks it again.
        ASSERT_TRUE(CreateProperty(&style, kPropL6PositionStyle));
        auto& record = dynamic_cast<XPropT<CL6PosStyle>&>(*style).GetRecord();
        // Only the first layout is marked as set, so applying the style leaves the item's second
        // layout alone.
        record.mask = CL6PosStyle::kMaskBoxLayout;
        record.boxLayout = XPtr<ywxl6::ILSBoxLayout>(layout);
        item->SetStyle(*style);
    }

    // Casting to a reference makes an item of another kind throw std::bad_cast at once instead of
    // handing on a null record.
    static CL6PosStyle& Layouts(CDesignItem* item)
    {
        return dynamic_cast<XPropT<CL6PosStyle>&>(*item->Held()).GetRecord();
    }

    SCachedTypeFunctions m_oldLegacy;
    SCachedTypeFunctions m_oldLayouts;
    ywxl6::IBoxLayoutService* m_oldService = nullptr;
    // Declared before the project, so it is destroyed after it.
    CFakeConverter m_converter;
    XPtr<CProject> m_project;
    XPtr<CFakeRoot> m_layout;
    std::vector<XPtr<CDataUnknown>> m_designs;
};

TEST_F(L6KindsTest, PositionLayoutKeepsOnlyItsSixFlagsAndWritesTheExtraFromItsVersion)
{
    CSetUpScope setUp(*m_project);
    CDesignItem* item = NewItem(NewDesignList(), kPropPositionLayout);
    // All 32 bits are offered. The expected 0x3001E00 has bits 9 to 12 and bits 24 and 25, which
    // are the six that survive.
    const int32_t all = -1;
    item->SetProperty(kFlagsProperty, &all, 0);
    EXPECT_EQ(dynamic_cast<XPropT<CPosLayout>&>(*item->Held()).GetRecord().layoutFlags, 0x3001E00u);
    // The two versions sit on either side of the boundary: 0x710F1 must omit the extra property
    // and 0x710F2 must write it, while the flags go out in both.
    for (int32_t version : {0x710F1, 0x710F2}) {
        // A new writer for each version, so a property kept from one pass cannot answer for the
        // next.
        CKeepingWriter writer(&version);
        item->AcceptAction(writer);
        EXPECT_EQ(writer.Last(kFlagsProperty), 0x3001E00);
        EXPECT_EQ(writer.Find(kBoxExtraProperty) != nullptr, version >= 0x710F2) << version;
    }
}

TEST_F(L6KindsTest, OlderFilesGetOneLegacyLayoutPerLayoutAndCurrentOnesTheLayouts)
{
    CSetUpScope setUp(*m_project);
    CListFake* firstList = NewDesignList();
    CDesignItem* position = NewItem(firstList, kPropPositionLayout);
    CDesignItem* layouts = NewItem(firstList, kPropL6PositionStyle);
    GiveLayout(layouts, m_layout.Get());
    ASSERT_TRUE(Layouts(layouts).boxLayout);
    EXPECT_EQ(m_layout->m_clones, 1);
    EXPECT_EQ(m_layout->m_trimmed, 0);  // the copy is trimmed, not the original
    // This is the id of the item's own copy, not of m_layout, whose id is 1 by construction.
    const int32_t layoutId = Layouts(layouts).boxLayout->AsDataObject()->GetId();

    // A second design shows the same layout record.
    CListFake* secondList = NewDesignList();
    CDesignItem* secondPosition = NewItem(secondList, kPropPositionLayout);
    CDesignItem* secondLayouts = NewItem(secondList, kPropL6PositionStyle);
    // Setting the id refers to the existing record, where GiveLayout would go through a copy. The
    // pointer comparison below confirms that both items share one layout.
    secondLayouts->SetProperty(kFirstLayoutProperty, &layoutId, 0);
    ASSERT_EQ(Layouts(secondLayouts).boxLayout, Layouts(layouts).boxLayout);

    const int32_t old = 0x600F1;
    // Both positions are written through the same writer on purpose: it remembers which legacy id
    // belongs to which layout id, so the second position finds the first one's conversion.
    CKeepingWriter writer(&old);
    position->AcceptAction(writer);
    secondPosition->AcceptAction(writer);
    EXPECT_EQ(m_converter.m_toLegacy, 1);
    // Asserted before the lookup, because operator[] on a missing key would insert a 0 and hide
    // the failure.
    ASSERT_EQ(writer.m_legacy.count(layoutId), 1u);
    const int32_t legacyId = writer.m_legacy[layoutId];
    int written = 0;
    for (const SWrittenProperty& p : writer.m_properties) {
        written += p.id == kLegacyProperty ? 1 : 0;
        if (p.id == kLegacyProperty) {
            EXPECT_EQ(p.numbers.front(), legacyId);
        }
    }
    EXPECT_EQ(written, 2);
    const auto mask = static_cast<int32_t>(position->Held()->GetMask());
    // The written mask has bit 0x800 added to the mask the position holds, in the same output that
    // carries the legacy property.
    EXPECT_EQ(writer.Last(kItemPropFieldMask), mask | 0x800);
    EXPECT_EQ(CountOfType(writer.m_references, kTypeBoxLayout), 2);  // one record, twice

    // With no version given the writer stands for a current file: the position writes no legacy
    // layout, and the layouts item names its layout directly.
    CKeepingWriter current;
    position->AcceptAction(current);
    layouts->AcceptAction(current);
    EXPECT_EQ(current.Find(kLegacyProperty), nullptr);
    // Last answers the latest write, and the layouts item was written after the position.
    EXPECT_EQ(current.Last(kItemPropFieldMask), 0x3);  // the layouts item's own mask
    EXPECT_EQ(current.Last(kFirstLayoutProperty), layoutId);
    EXPECT_EQ(CountOfType(current.m_references, kTypeL6Root), 1);
    EXPECT_EQ(CountOfType(current.m_references, kTypeBoxLayout), 0);

    // Without a converter nothing converts: the position names legacy layout 0.
    ywxl6::SetBoxLayoutService(nullptr);
    // Needs its own writer, since the earlier one already maps this layout to a legacy id. The
    // fixture's destructor restores the service, so the test need not.
    CKeepingWriter unconverted(&old);
    position->AcceptAction(unconverted);
    EXPECT_EQ(unconverted.Last(kLegacyProperty), 0);
    EXPECT_EQ(CountOfType(unconverted.m_references, kTypeBoxLayout), 0);
}

TEST_F(L6KindsTest, ALegacyLayoutReadFromAnOlderFileMakesTheCompanionWithAConvertedLayout)
{
    XPtr<XProperty> legacyStyle;
    ASSERT_TRUE(CreateProperty(&legacyStyle, kPropL5PositionStyle));
    auto& legacy = dynamic_cast<XPropT<CL5PosStyle>&>(*legacyStyle).GetRecord();
    legacy.mask = CL5PosStyle::kMaskBoxLayout;
    legacy.boxLayout = XPtr<ywxls::ILSBoxLayout>(new CLegacyFake);
    // Interning the style creates the legacy record through the registered fake and answers the id
    // a file would carry.
    const int32_t legacyId =
        static_cast<CDataUnknown&>(*m_project).InternValue(legacyStyle.Get(), kTypeBoxLayout);
    // Id 0 is what a position writes when it has no legacy layout, so a usable id must be above
    // it.
    ASSERT_GT(legacyId, 0);

    CListFake* list = NewDesignList();
    CDesignItem* position = NewItem(list, kPropPositionLayout);
    position->SetProperty(kLegacyProperty, &legacyId, 0);  // not loading: nothing happens
    EXPECT_EQ(list->m_items.count(kPropL6PositionStyle), 0u);

    {
        // The same call as before, now with the project in its loading state; that state is the
        // only difference between the two outcomes.
        CDataFactory::CQuietScope loading(*m_project);
        position->SetProperty(kLegacyProperty, &legacyId, 0);
    }
    // Exactly one conversion also shows that the earlier call outside loading did not convert.
    EXPECT_EQ(m_converter.m_fromLegacy, 1);
    // Checked before indexing, because operator[] would insert an empty pointer for a missing
    // companion.
    ASSERT_EQ(list->m_items.count(kPropL6PositionStyle), 1u);
    auto* companion = dynamic_cast<CDesignItem*>(list->m_items[kPropL6PositionStyle].Get());
    ASSERT_NE(companion, nullptr);
    EXPECT_TRUE(Layouts(companion).boxLayout);
}

TEST_F(L6KindsTest, AnEmptyFirstLayoutStaysButAnEmptySecondLayoutEmptiesTheSlot)
{
    CDoingScope edit(m_project.Get());
    CDesignItem* layouts = NewItem(NewDesignList(), kPropL6PositionStyle);
    GiveLayout(layouts, m_layout.Get());
    const int32_t firstId = Layouts(layouts).boxLayout->AsDataObject()->GetId();
    // The second slot is filled with the first one's record, so both slots are occupied before the
    // empty style arrives.
    layouts->SetProperty(kSecondLayoutProperty, &firstId, 0);
    ASSERT_TRUE(Layouts(layouts).ownBoxLayout);

    XPtr<XProperty> empty;
    ASSERT_TRUE(CreateProperty(&empty, kPropL6PositionStyle));
    // The mask claims both layouts although the new style holds neither, so each slot is told to
    // take an empty value. The first ignores it and the second is emptied.
    empty->SetMask(CL6PosStyle::kMaskBoxLayout | CL6PosStyle::kMaskOwnBoxLayout);
    layouts->SetStyle(*empty);
    EXPECT_TRUE(Layouts(layouts).boxLayout);
    EXPECT_FALSE(Layouts(layouts).ownBoxLayout);
}

}  // namespace
}  // namespace qvtest

// Design items of every kind: made, set by id as a reader sets them, edited through styles with
// undo, and written for old and current file versions.

#include <gtest/gtest.h>

#include <QString>
#include <cstring>
#include <string>
#include <vector>

#include "core/CDataCached.h"
#include "core/CProject.h"
#include "core/ProjectFixture.h"
#include "core/ResultCodes.h"
#include "definitions/CDesignItem.h"
#include "definitions/DesignItemKinds.h"
#include "definitions/FieldDefFixture.h"
#include "definitions/XChBoxDesign.h"
#include "definitions/XChDesignList.h"
#include "styles/CAuxLineStyle.h"
#include "styles/CBoxStyle.h"
#include "styles/CDesignItemStyle.h"
#include "styles/CFieldValStyle.h"
#include "styles/CLineLabelStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CMoneyStyle.h"
#include "styles/CProjectStyle.h"
#include "styles/CSpacingStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace qvtest {
namespace {

// An owner of a design that keeps what is attached to it.
template <class I>
class CHoldingFake final : public CFakeEntity<I> {
public:
    using CFakeEntity<I>::CFakeEntity;
    bool AttachChild(CDataUnknown* child) override
    {
        m_children.emplace_back(child);
        return true;
    }
    void DetachChild(CDataUnknown* child) override
    {
        for (auto it = m_children.begin(); it != m_children.end(); ++it) {
            if (it->Get() == child) {
                m_children.erase(it);
                return;
            }
        }
    }
    void OnFinalRelease() override
    {
        m_children.clear();
        CFakeEntity<I>::OnFinalRelease();
    }
    std::vector<XPtr<CDataUnknown>> m_children;
};

// One written property with a copy of its value, sized by the low bits of its id.
struct SWritten {
    int32_t id;
    int32_t length;
    std::vector<uint8_t> bytes;
    bool operator==(const SWritten&) const = default;
};

size_t ValueSize(int32_t id, int32_t length)
{
    switch (id & 0xF) {
        case 0:
            return 1;
        case 1:
            return static_cast<size_t>(std::max(length, 0));
        case 2:
            return 2;
        case 3:
            return static_cast<size_t>(std::max(length, 0)) * 2;
        case 5:
            return static_cast<size_t>(std::max(length, 0)) * 4;
        case 6:
        case 8:
            return 8;
        case 7:
        case 9:
            return static_cast<size_t>(std::max(length, 0)) * 8;
        default:
            return 4;
    }
}

class CWriter final : public XAction {
public:
    explicit CWriter(int32_t version = 0) : m_version(version) {}
    const int32_t* GetFormatVersion() override { return m_version ? &m_version : nullptr; }
    void OnReference(CDataUnknown* object) override { m_references.push_back(object); }
    void OnProperty(int32_t id, const void* value, int32_t length) override
    {
        if (id == kEndOfProperties) {
            return;
        }
        SWritten written{id, length, {}};
        const size_t size = value ? ValueSize(id, length) : 0;
        const auto* bytes = static_cast<const uint8_t*>(value);
        written.bytes.assign(bytes, bytes + size);
        m_written.push_back(std::move(written));
    }
    std::vector<int32_t> Ids() const
    {
        std::vector<int32_t> ids;
        for (const SWritten& written : m_written) {
            ids.push_back(written.id);
        }
        return ids;
    }
    const SWritten* Find(int32_t id) const
    {
        for (const SWritten& written : m_written) {
            if (written.id == id) {
                return &written;
            }
        }
        return nullptr;
    }
    int32_t Int(int32_t id) const
    {
        const SWritten* written = Find(id);
        int32_t value = 0;
        if (written && written->bytes.size() >= sizeof(value)) {
            std::memcpy(&value, written->bytes.data(), sizeof(value));
        }
        return value;
    }

    int32_t m_version;
    std::vector<SWritten> m_written;
    std::vector<CDataUnknown*> m_references;
};

// Every kind that has handlers, and the two whose handlers come with the box content layout.
const int32_t kAllKinds[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                             16, 17, 18, 23, 25, 26, 27, 28, 29, 30, 31, 33, 34, 35, 36, 37,
                             38, 39, 42, 43, 50, 51, 53, 54, 55, 56, 57, 58, 60, 61};

class DesignItemTest : public CProjectTest {
protected:
    DesignItemTest() { MakeVersionProject(0); }
    // A project of the version with a box design and its box-level list.
    void MakeVersionProject(uint8_t version)
    {
        if (m_project) {
            m_project->SetChangeRecorder(nullptr);
        }
        m_host->m_versionFlag = version;
        m_project = MakeProject();
        m_design = new CHoldingFake<XChBoxDesign>(m_project.Get(), 1, kTypeBoxDesign);
        m_project->AddObject(m_design);
        m_list = new CHoldingFake<XChDesignList>(m_design, -1, kTypeDesignList);
        m_project->AddObject(m_list);
    }
    ~DesignItemTest() override
    {
        m_project->SetChangeRecorder(nullptr);
        m_project.ResetObjectPtr();
    }

    CDesignItem* Item(int32_t kind, CDataUnknown* owner = nullptr)
    {
        CSetUpScope setUp(*m_project);
        XPtr<CDesignItem> item = CDesignItem::Make(owner ? owner : m_list, m_nextId++);
        m_project->AddObject(item.Get());
        item->SetProperty(kItemPropKind, &kind, 0);
        // As a reader gives it, the field mask follows the kind.
        if (item->Held()) {
            const auto all = static_cast<int32_t>(item->Held()->GetAllFieldsMask());
            item->SetProperty(kItemPropFieldMask, &all, 0);
        }
        return item.Get();
    }
    // A second item filled as a reader fills one from what the first wrote.
    CDesignItem* ReadBack(const CWriter& writer, CDataUnknown* owner = nullptr)
    {
        XPtr<CDesignItem> item = CDesignItem::Make(owner ? owner : m_list, m_nextId++);
        CDataFactory::CQuietScope quiet(*m_project);
        for (const SWritten& written : writer.m_written) {
            item->SetProperty(written.id, written.bytes.empty() ? nullptr : written.bytes.data(),
                              written.length);
        }
        m_project->AddObject(item.Get());
        return item.Get();
    }
    template <class R>
    static R& Held(CDesignItem* item)
    {
        return dynamic_cast<XPropT<R>&>(*item->Held()).GetRecord();
    }
    template <class R>
    static XPtr<XProperty> Style(int32_t kind, uint32_t mask, void (*fill)(R&))
    {
        XPtr<XProperty> property;
        EXPECT_TRUE(CreateProperty(&property, kind));
        fill(dynamic_cast<XPropT<R>&>(*property).GetRecord());
        property->SetMask(mask);
        return property;
    }
    uint32_t Reported(CDataUnknown* object) { return m_project->GetUpdateInfo().GetFlags(object); }

    XPtr<CProject> m_project;
    CHoldingFake<XChBoxDesign>* m_design = nullptr;
    CHoldingFake<XChDesignList>* m_list = nullptr;
    int32_t m_nextId = 100;
};

TEST_F(DesignItemTest, EveryKindRoundTripsThroughItsProperties)
{
    for (int32_t kind : kAllKinds) {
        CDesignItem* item = Item(kind);
        ASSERT_NE(item->Held(), nullptr) << kind;
        EXPECT_EQ(item->Kind(), kind);
        CWriter first;
        item->WriteProperties(first);
        EXPECT_EQ(first.Int(kItemPropKind), kind);
        CDesignItem* copy = ReadBack(first);
        EXPECT_EQ(copy->Kind(), kind);
        CWriter second;
        copy->WriteProperties(second);
        EXPECT_EQ(second.m_written, first.m_written) << kind;
        // Older versions get the kind and the field mask first as well.
        for (int32_t version : {0x600F2, 0x700F2, 0xA00F2}) {
            CWriter old(version);
            item->WriteProperties(old);
            ASSERT_GE(old.m_written.size(), 2u) << kind;
            EXPECT_EQ(old.m_written[0].id, kItemPropKind);
            EXPECT_EQ(old.m_written[1].id, kItemPropFieldMask);
        }
    }
}

TEST_F(DesignItemTest, TheKindChangesOnlyWhenItDiffersAndEmptyingReportsTheOldKind)
{
    CDoingScope edit(m_project.Get());
    CDesignItem* item = Item(kPropBoxStyle);
    m_project->GetUpdateInfo().SetFlags(m_design, 0);
    const size_t before = m_project->GetUpdateInfo().GetFlags(m_design);
    int32_t same = kPropBoxStyle;
    item->SetProperty(kItemPropKind, &same, 0);
    EXPECT_EQ(m_project->GetUpdateInfo().GetFlags(m_design), before);

    int32_t none = CDesignItem::kNoKind;
    item->SetProperty(kItemPropKind, &none, 0);
    EXPECT_EQ(item->Held(), nullptr);
    EXPECT_EQ(item->Record(0).Get(), nullptr);
    EXPECT_NE(Reported(m_design) & kItemChanged, 0u);
    // An empty item answers the design-item style with no kind, writes nothing of its own
    // and ignores every other property.
    CDesignItemStyle style(0);
    EXPECT_TRUE(item->GetDesignItemStyle(style));
    EXPECT_EQ(style.propKind, -1);
    EXPECT_EQ(style.propFields, 0);
    XPtr<XProperty> asked;
    ASSERT_TRUE(CreateProperty(&asked, kPropDesignItemStyle));
    EXPECT_TRUE(item->GetStyle(*asked, 0));
    EXPECT_EQ(dynamic_cast<XPropT<CDesignItemStyle>&>(*asked).GetRecord().propKind, -1);
    CWriter writer;
    item->WriteProperties(writer);
    EXPECT_EQ(writer.Find(kItemPropKind), nullptr);
    const int32_t id = 5;
    item->SetProperty(kItemPropFirstRecord, &id, 0);
    EXPECT_EQ(item->Held(), nullptr);
}

TEST_F(DesignItemTest, TheFieldMaskKeepsAllFieldsInAListAndGivenOnesElsewhere)
{
    CDoingScope edit(m_project.Get());
    CDesignItem* listed = Item(kPropLineStyle);
    const int32_t some = CLineStyle::kMaskColor;
    listed->SetProperty(kItemPropFieldMask, &some, 0);
    EXPECT_EQ(listed->Held()->GetMask(), CLineStyle::kAllFieldsMask);

    // Outside a design list an item keeps exactly the given fields; a field set anew takes
    // its default.
    CDesignItem* loose = Item(kPropLineStyle, m_design);
    loose->SetProperty(kItemPropFieldMask, &some, 0);
    EXPECT_EQ(loose->Held()->GetMask(), static_cast<uint32_t>(some));
    Held<CLineStyle>(loose).width = 5.0;
    const int32_t more = CLineStyle::kMaskColor | CLineStyle::kMaskWidth;
    loose->SetProperty(kItemPropFieldMask, &more, 0);
    EXPECT_EQ(loose->Held()->GetMask(), static_cast<uint32_t>(more));
    EXPECT_NE(Held<CLineStyle>(loose).width, 5.0);
}

TEST_F(DesignItemTest, PreparingSetsTheFlagWordAndTheShadowRecord)
{
    const struct {
        int32_t kind;
        uint32_t flags;
    } cases[] = {{29, 0xE0}, {14, 15}, {26, 0}, {31, 0}, {34, 0}, {57, 0}, {39, 0}, {58, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(Item(c.kind)->Held()->GetMarkedMask(), c.flags) << c.kind;
    }
    for (int32_t kind : {3, 5, 1, 55, 56}) {
        CDesignItem* item = Item(kind);
        ASSERT_NE(item->Record(0).Get(), nullptr) << kind;
        EXPECT_EQ(item->Record(0)->GetTypeCode(), kTypeShadow);
        CWriter writer;
        item->WriteProperties(writer);
        EXPECT_EQ(writer.Int(kItemPropFirstRecord), item->Record(0)->GetId());
    }
}

TEST_F(DesignItemTest, EqualFormatsShareRecordsAndTheLineSplitsOverItsRecords)
{
    CDoingScope edit(m_project.Get());
    CDesignItem* first = Item(kPropBoxStyle);
    CDesignItem* second = Item(kPropBoxStyle);
    EXPECT_EQ(first->Record(0).Get(), second->Record(0).Get());
    EXPECT_EQ(first->Record(1).Get(), second->Record(1).Get());
    EXPECT_EQ(first->Record(0)->GetTypeCode(), kTypeBckFmt);
    EXPECT_EQ(first->Record(1)->GetTypeCode(), kTypeBoxFmt);

    // An arrow record goes to the start or the end arrow by the id it comes under.
    CDesignItem* line = Item(kPropLineStyle);
    auto arrowStyle =
        Style<CLineStyle>(kPropLineStyle, CLineStyle::kMaskStartArrow, [](CLineStyle& s) {
            s.startArrow.kind = 3;
            s.startArrow.length = 0.5;
        });
    const int32_t arrow = line->InternValue(arrowStyle.Get(), kTypeArrowFmt);
    ASSERT_GE(arrow, 0);
    const CArrowFormat end = Held<CLineStyle>(line).endArrow;
    line->SetProperty(kItemPropFirstRecord, &arrow, 0);
    EXPECT_EQ(Held<CLineStyle>(line).startArrow.length, 0.5);
    EXPECT_NE(line->Record(0)->GetId(), line->Record(1)->GetId());
    EXPECT_EQ(Held<CLineStyle>(line).endArrow.length, end.length);
    CDesignItem* other = Item(kPropLineStyle);
    const CArrowFormat start = Held<CLineStyle>(other).startArrow;
    other->SetProperty(kItemPropSecondRecord, &arrow, 0);
    EXPECT_EQ(Held<CLineStyle>(other).endArrow.length, 0.5);
    EXPECT_EQ(Held<CLineStyle>(other).startArrow.length, start.length);
    // The same id again changes nothing.
    m_project->GetUpdateInfo().SetFlags(m_design, 0);
    other->SetProperty(kItemPropSecondRecord, &arrow, 0);
    EXPECT_EQ(Reported(m_design), 0u);

    // The spacing writes its distance first, whatever its mask.
    CDesignItem* spacing = Item(kPropBranchSpacing);
    const int32_t noDistance = CSpacingStyle::kMaskTopSpacing;
    spacing->SetProperty(kItemPropFieldMask, &noDistance, 0);
    CWriter writer;
    spacing->WriteProperties(writer);
    EXPECT_EQ(writer.Ids(), (std::vector<int32_t>{26, 36, 328, 58}));
}

XPtr<XProperty> GroupDistance(double distance)
{
    XPtr<XProperty> property;
    EXPECT_TRUE(CreateProperty(&property, kPropBranchSpacing));
    dynamic_cast<XPropT<CSpacingStyle>&>(*property).GetRecord().grpDistance = distance;
    property->SetMask(CSpacingStyle::kMaskGrpDistance);
    return property;
}

// The item's group distance, read as a box reads it: without touching the item.
double DistanceOf(CDesignItem* item)
{
    XPtr<XProperty> asked = GroupDistance(-1.0);
    EXPECT_TRUE(item->GetStyle(*asked, 0));
    return dynamic_cast<XPropT<CSpacingStyle>&>(*asked).GetRecord().grpDistance;
}

// Every box of a chart gives the design's spacing item its group distance, mostly the one the
// item holds: such a repeat leaves the item as it is, its stamp too, while a post after any
// change of the item, or of another distance, is applied in full.
TEST_F(DesignItemTest, RepeatedGroupDistancePostsChangeNothingAndChangesBetweenAreApplied)
{
    CDoingScope edit(m_project.Get());
    CDesignItem* item = Item(kPropBranchSpacing);
    item->SetStyle(*GroupDistance(0.5));
    EXPECT_EQ(DistanceOf(item), 0.5);
    const CDataCached* record = item->Record(0).Get();
    ASSERT_NE(record, nullptr);
    const uint64_t stamp = item->StyleStamp();
    item->SetStyle(*GroupDistance(0.5));
    EXPECT_EQ(item->StyleStamp(), stamp);
    EXPECT_EQ(item->Record(0).Get(), record);

    // A change made through the held style is interned by the next post, repeat or not.
    Held<CSpacingStyle>(item).topSpacing = 7.0;
    item->SetStyle(*GroupDistance(0.5));
    EXPECT_NE(item->Record(0).Get(), record);
    CDesignItem* other = Item(kPropBranchSpacing);
    Held<CSpacingStyle>(other).topSpacing = 7.0;
    other->SetStyle(*GroupDistance(0.5));
    EXPECT_EQ(item->Record(0).Get(), other->Record(0).Get());

    const uint64_t before = item->StyleStamp();
    item->SetStyle(*GroupDistance(1.0));
    EXPECT_EQ(DistanceOf(item), 1.0);
    EXPECT_NE(item->StyleStamp(), before);
    item->SetStyle(*GroupDistance(0.5));
    EXPECT_EQ(DistanceOf(item), 0.5);
}

TEST_F(DesignItemTest, OldMoneyCodesAreConvertedUnlessTheItemKnowsTheNewForm)
{
    CDoingScope edit(m_project.Get());
    for (bool knowsNewForm : {false, true}) {
        CDesignItem* item = Item(kPropMoneyFormat);
        if (!knowsNewForm) {
            item->Held()->ClearFieldMask(CMoneyStyle::kMaskPositiveOrder);
        }
        auto style = Style<CMoneyStyle>(kPropMoneyFormat, CMoneyStyle::kMaskNegativeOrder,
                                        [](CMoneyStyle& s) { s.negativeOrder = 9; });
        item->SetStyle(*style);
        EXPECT_EQ(Held<CMoneyStyle>(item).negativeOrder, knowsNewForm ? 9 : 8);
        if (!knowsNewForm) {
            EXPECT_EQ(Held<CMoneyStyle>(item).positiveOrder, 3);
        }
    }
}

TEST_F(DesignItemTest, StyleEditsAreUndone)
{
    CDesignItem* item = Item(kPropLineStyle);
    const CLineStyle before = Held<CLineStyle>(item);
    auto style =
        Style<CLineStyle>(kPropLineStyle, CLineStyle::kMaskColor | 0x40, [](CLineStyle& s) {
            s.color = 0x123456;
            s.lineMode = 7;
        });
    m_project->BeginDoing(0, 0, true);
    item->SetStyle(*style);
    m_project->EndDoing(kResultOk, false);
    EXPECT_EQ(Held<CLineStyle>(item).color, 0x123456u);
    EXPECT_EQ(Held<CLineStyle>(item).lineMode, 7);
    XPtr<XProperty> asked;
    ASSERT_TRUE(CreateProperty(&asked, kPropLineStyle));
    asked->SetMask(CLineStyle::kMaskColor);
    ASSERT_TRUE(item->GetStyle(*asked, 0));
    EXPECT_EQ(dynamic_cast<XPropT<CLineStyle>&>(*asked).GetRecord().color, 0x123456u);
    // In a box design every field counts as filled.
    EXPECT_EQ(asked->GetMarkedMask(), CLineStyle::kAllFieldsMask);

    m_project->UndoRedoCommand(-1);
    EXPECT_EQ(Held<CLineStyle>(item).color, before.color);
    EXPECT_EQ(Held<CLineStyle>(item).lineMode, before.lineMode);

    // Changing the kind is undone too: the old kind comes back with its values.
    m_project->BeginDoing(0, 0, true);
    item->SetStyle(*style);
    m_project->EndDoing(kResultOk, false);
    m_project->BeginDoing(0, 0, true);
    int32_t other = kPropBoxStyle;
    item->SetProperty(kItemPropKind, &other, 0);
    m_project->EndDoing(kResultOk, false);
    EXPECT_EQ(item->Kind(), kPropBoxStyle);
    m_project->UndoRedoCommand(-1);
    ASSERT_EQ(item->Kind(), kPropLineStyle);
    EXPECT_EQ(Held<CLineStyle>(item).color, 0x123456u);
}

TEST_F(DesignItemTest, ProjectStyleWritesOldWordsAndReportsToTheProject)
{
    CDesignItem* item = Item(kPropProjectStyle);
    CProjectStyle& held = Held<CProjectStyle>(item);
    held.setting10000 = 1;
    held.hiddenReports.SetString(QStringLiteral("a;b"));
    CWriter old(0x700F1);
    item->WriteProperties(old);
    EXPECT_EQ(old.Find(516), nullptr);
    EXPECT_EQ(old.Find(867), nullptr);
    ASSERT_NE(old.Find(164), nullptr);
    EXPECT_EQ(old.Int(164) & 0xF0000, 0);

    // An old word that differs is recorded as the current one and clears the newer flags.
    const uint8_t symbols = held.showSymbols;
    const int32_t word = symbols ? 0 : static_cast<int32_t>(CProjectStyle::kMaskShowSymbols);
    m_project->BeginDoing(0, 0, true);
    item->SetProperty(164, &word, 0);
    m_project->EndDoing(kResultOk, false);
    EXPECT_NE(held.showSymbols, symbols);
    EXPECT_EQ(held.setting10000, 0);
    m_project->UndoRedoCommand(-1);
    EXPECT_EQ(held.showSymbols, symbols);
}

TEST_F(DesignItemTest, ProjectSettingsReportToTheProjectAlone)
{
    CDoingScope edit(m_project.Get());
    constexpr int32_t kWordId = 516;
    constexpr uint32_t kHiddenFieldsNotice = 0x10000;
    constexpr uint32_t kHiddenBoxesNotice = 0x20000;
    constexpr uint32_t kDisplayNotice = 0x40000;
    constexpr uint32_t kSettingNotice = 0x800;
    struct SCase {
        uint32_t word;
        uint32_t reported;
        uint32_t notReported;
    };
    const SCase cases[] = {
        // Hidden fields and hidden boxes turning together are reported as hidden fields.
        {CProjectStyle::kMaskShowHiddenFields | CProjectStyle::kMaskShowHiddenBoxes,
         kHiddenFieldsNotice, kHiddenBoxesNotice | kDisplayNotice | kSettingNotice},
        {CProjectStyle::kMaskSetting10000, kSettingNotice,
         kHiddenFieldsNotice | kHiddenBoxesNotice | kDisplayNotice},
        {CProjectStyle::kMaskShowHiddenBoxes, kHiddenBoxesNotice,
         kHiddenFieldsNotice | kSettingNotice},
    };
    CDesignItem* item = Item(kPropProjectStyle);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.word);
        const int32_t none = 0;
        item->SetProperty(kWordId, &none, 0);
        m_project->GetUpdateInfo().Reset();
        const auto word = static_cast<int32_t>(c.word);
        item->SetProperty(kWordId, &word, 0);
        const uint32_t flags = m_project->GetUpdateInfo().GetTypeWord(kTypeProject);
        EXPECT_EQ(flags & c.reported, c.reported);
        EXPECT_EQ(flags & c.notReported, 0u);
        // The setting is the project's: the design that holds the item hears nothing.
        EXPECT_EQ(Reported(m_design), 0u);
    }
}

TEST_F(DesignItemTest, PlainFieldsFollowTheirOwnRules)
{
    CDoingScope edit(m_project.Get());
    CDesignItem* label = Item(kPropLineLabelStyle);
    const QString a = QStringLiteral("A");
    label->SetProperty(771, a.utf16(), 1);
    const QString ab = QStringLiteral("AB");
    label->SetProperty(771, ab.utf16(), 2);
    EXPECT_EQ(Held<CLineLabelStyle>(label).labelText, a);
    const QString b = QStringLiteral("B");
    label->SetProperty(771, b.utf16(), 1);
    EXPECT_EQ(Held<CLineLabelStyle>(label).labelText, b);

    CDesignItem* aux = Item(kPropAuxLineStyle);
    auto style = Style<CAuxLineStyle>(kPropAuxLineStyle, CAuxLineStyle::kMaskAuxMode,
                                      [](CAuxLineStyle& s) { s.auxMode = 2; });
    Held<CAuxLineStyle>(aux).auxMode = 1;
    aux->SetStyle(*style);
    EXPECT_EQ(Held<CAuxLineStyle>(aux).auxMode, 0);
}

TEST_F(DesignItemTest, AnUndecidedValueKindFollowsTheFirstValueInOlderProjects)
{
    const QString north = QStringLiteral("North");
    for (uint8_t version : {20, 25}) {
        MakeVersionProject(version);
        CDesignItem* item = Item(kPropFieldValStyle);
        ASSERT_EQ(Held<CFieldValStyle>(item).sourceMode, 4);
        CChangeLog log;
        m_project->SetChangeRecorder(&log);
        item->SetProperty(819, north.utf16(), static_cast<int32_t>(north.size()));
        EXPECT_EQ(Held<CFieldValStyle>(item).sourceValue.Text(), north);
        if (version < 25) {
            EXPECT_EQ(Held<CFieldValStyle>(item).sourceMode, 0);
            EXPECT_TRUE(log.Has("value 896"));
            EXPECT_TRUE(log.Has("before 819"));
        } else {
            EXPECT_EQ(Held<CFieldValStyle>(item).sourceMode, 4);
            EXPECT_FALSE(log.Has("value 896"));
        }
        m_project->SetChangeRecorder(nullptr);
    }
}

TEST_F(DesignItemTest, ChangingTheValueKindClearsTheOldValueFirst)
{
    CDoingScope edit(m_project.Get());
    CDataUnknown* field = Create(*m_project, kTypeFieldDef, 7);
    ASSERT_NE(field, nullptr);
    CDesignItem* item = Item(kPropFieldValStyle);
    const uint8_t fieldKind = 1;
    item->SetProperty(896, &fieldKind, 0);
    const int32_t id = 7;
    item->SetProperty(810, &id, 0);
    ASSERT_NE(Held<CFieldValStyle>(item).sourceValue.GetObject(), nullptr);
    CChangeLog log;
    m_project->SetChangeRecorder(&log);
    const uint8_t pictureKind = 2;
    item->SetProperty(896, &pictureKind, 0);
    m_project->SetChangeRecorder(nullptr);
    EXPECT_EQ(Held<CFieldValStyle>(item).sourceValue.GetObject(), nullptr);
    EXPECT_EQ(log.m_log, (std::vector<std::string>{"reference 810", "value 896"}));

    // No value: the kind and a mark for current files, empty texts for older ones.
    const uint8_t none = 3;
    item->SetProperty(896, &none, 0);
    item->Held()->SetMask(item->Held()->GetMask() | CFieldValStyle::kMaskSourceValue);
    CWriter current(0xA00F2);
    item->WriteProperties(current);
    EXPECT_EQ(current.Ids(), (std::vector<int32_t>{26, 36, 896, 880}));
    CWriter old(0x900F2);
    item->WriteProperties(old);
    EXPECT_EQ(old.Ids(), (std::vector<int32_t>{26, 36, 819, 819}));
}

}  // namespace
}  // namespace qvtest

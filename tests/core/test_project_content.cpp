// The project's content operations and the field format copier.

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/CFieldFormatCopier.h"
#include "core/DibFile.h"
#include "core/ProjectFixture.h"
#include "core/XThumbnailRenderer.h"
#include "definitions/CConstant.h"
#include "entities/XChField.h"
#include "model/PositionCodes.h"
#include "model/XChHierarchy.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "styles/CFieldValStyle.h"
#include "styles/CPictureImage.h"
#include "styles/CPictureUrl.h"
#include "styles/CTextStyle.h"

namespace qvtest {
namespace {

// A stored object whose children of each type a test lists.
template <class I>
class CNode : public CFakeEntity<I> {
public:
    using CFakeEntity<I>::CFakeEntity;
    // Hands out a fresh iterator over the children filed under typeCode. The map's operator[]
    // creates an empty vector for a code nobody used, so such a request yields an empty iterator
    // rather than a null one.
    void GetObjects(int32_t typeCode, XPtr<XIterator>& out) override
    {
        XPtr<CStdListIterator> list(new CStdListIterator);
        for (const XPtr<CDataUnknown>& child : m_children[typeCode]) {
            list->Add(static_cast<XDataUnknown*>(child.Get()));
        }
        out = XPtr<XIterator>(list.Get());
    }
    template <class T>
    T* Add(int32_t typeCode, int32_t id)
    {
        // The new child names this node as its owner, but it is filed here alone and never
        // registered with the project. The vector entry holds the reference, so the returned
        // pointer is borrowed and lasts as long as the node keeps the child.
        auto* made = new T(this, id, typeCode);
        m_children[typeCode].emplace_back(made);
        return made;
    }
    std::map<int32_t, std::vector<XPtr<CDataUnknown>>> m_children;
};

// A box with a kind, field formats and child boxes.
class CBox final : public CNode<XChPosition> {
public:
    using CNode::CNode;
    int32_t GetKindCode() override { return m_kind; }
    // Both state queries answer with the same word, so a box marked with kStateTwin looks like a
    // twin whichever way the code under test asks.
    uint32_t GetState(bool) override { return m_state; }
    uint32_t GetStateWord(int32_t) override { return m_state; }
    // Always overwrites *out, with null on a miss. The result is taken from the pointer and not
    // from the map lookup, so an entry that exists but holds null also counts as missing.
    bool FindFieldFormat(int32_t id, XPtr<XChField>* out) override
    {
        auto it = m_formats.find(id);
        *out = it == m_formats.end() ? XPtr<XChField>() : it->second;
        return static_cast<bool>(*out);
    }
    void GetChildren(XPtr<XIterator>& out) override { GetObjects(kTypePosition, out); }
    // Follows the same pattern as FindFieldFormat: a box without m_twin gives null and false,
    // whatever its state word says.
    bool GetTwin(XPtr<XChPosition>* out) override
    {
        *out = m_twin;
        return static_cast<bool>(*out);
    }
    // Kind 2 lies inside the range 2 to 4 that one of the walks filters by, so a box passes that
    // filter unless a test changes its kind.
    int32_t m_kind = 2;
    uint32_t m_state = 0;
    std::map<int32_t, XPtr<XChField>> m_formats;
    XPtr<XChPosition> m_twin;
};

// A field format that keeps the value and the field-value text it is given.
class CFormat final : public CFakeEntity<XChField> {
public:
    CFormat(CDataUnknown* owner, int32_t id, const QString& value, const QString& picture = {})
        : CFakeEntity(owner, id, kTypeFieldFmt), m_value(value), m_picture(picture)
    {
    }
    // The value travels as the name: a copy reads it here and writes it through SetName, and the
    // tests then look at m_value to see whether the copy took place.
    bool GetName(XVariant& out) override
    {
        out.SetString(m_value);
        return true;
    }
    void SetName(const XVariant& value) override { m_value = value.Text(); }
    // Answers a picture request itself when it has a picture. Any other property, or a format with
    // an empty m_picture, falls through to the base class.
    bool GetStyle(XProperty& property, uint8_t flag) override
    {
        auto* image = dynamic_cast<XPropT<CPictureImage>*>(&property);
        if (!image || m_picture.isEmpty()) {
            return CFakeEntity::GetStyle(property, flag);
        }
        image->pictureUrl = XVariant::InitString(m_picture);
        // The mask tells the caller which fields of the style were filled; here that is the
        // picture alone.
        image->SetMask(CPictureImage::kMaskPicture);
        return true;
    }
    // Keeps the text of a field-value style and ignores any other kind of property, so m_text
    // stays empty until such a style is applied.
    void SetStyle(XProperty& property) override
    {
        if (auto* text = dynamic_cast<XPropT<CFieldValStyle>*>(&property)) {
            m_text = text->value.Text();
        }
    }
    QString m_value;
    QString m_picture;
    QString m_text;
};

// A field definition with a type word and a flag word.
class CFlaggedField final : public CFakeEntity<XChFieldDef> {
public:
    using CFakeEntity::CFakeEntity;
    XChFieldDef* AsFieldDef() override { return this; }
    uint32_t GetTypeWord() override { return m_type; }
    // The low byte is the base type and the byte above it the category: 0x904 gives base type 4 in
    // category 9.
    int32_t GetBaseType() override { return static_cast<int32_t>(m_type & 0xFF); }
    int32_t GetKind() override { return kFieldDefKindPerson; }
    // Fills the flag word without looking at the mask the caller asked with. Properties that are
    // not field definition styles go to the base class.
    bool GetStyle(XProperty& property, uint8_t flag) override
    {
        auto* typed = dynamic_cast<XPropT<CFieldDefStyle>*>(&property);
        if (!typed) {
            return CFakeEntity::GetStyle(property, flag);
        }
        typed->flags = m_flags;
        return true;
    }
    uint32_t m_type = 0x101;
    uint32_t m_flags = 0;
};

// The item of a design map's entry: one text style whose weight tells the entry's key.
class CDefaultItem final : public CFakeEntity<XNoInterface> {
public:
    using CFakeEntity::CFakeEntity;
    // Builds a style that holds the weight alone and lets Assign transfer it to the caller's
    // property. The weight identifies the entry that answered: key 9 gives 1009, key -1 gives 999.
    bool GetStyle(XProperty& property, uint8_t) override
    {
        XPropAuto<CPropT<CTextStyle, kPropTextStyle>> held(CTextStyle::kMaskWeight);
        held.logFont.lfWeight = 1000 + m_key;
        return property.Assign(&held);
    }
    // Records the mask and drops the values, which is enough to see which fields reached the item.
    void SetStyle(XProperty& property) override { s_applied.push_back(property.GetMask()); }
    int32_t m_key = 0;
    // Static because a new item is made for every lookup, so a list kept in the item would be out
    // of a test's reach. ProjectDefaultsTest clears it before each test.
    static inline std::vector<uint32_t> s_applied;
};

// An entry of a design map: it holds an item of the text style kind only.
class CDefaultEntry final : public CFakeEntity<XNoInterface> {
public:
    using CFakeEntity::CFakeEntity;
    // Clears the result first, so a refused lookup leaves null behind. A successful one makes a
    // new item each time, and the caller's pointer is what keeps it alive.
    bool FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) override
    {
        out.ResetObjectPtr();
        if (typeCode != kTypeDesignItem || id != kPropTextStyle) {
            return false;
        }
        auto* item = new CDefaultItem(this, id, kTypeDesignItem);
        // The entry was created with the requested key as its id, so this passes the key on to the
        // item and from there into the weight.
        item->m_key = GetId();
        out = XPtr<CDataUnknown>(item);
        return true;
    }
};

// A design map with an entry under every key; the keys asked for are listed.
template <class I>
class CKeyedDefaults final : public CFakeEntity<I> {
public:
    using CFakeEntity<I>::CFakeEntity;
    // Accepts any id under the design list type, including -1, and notes it before making the
    // entry. The list therefore shows the keys in the order they were asked for, repeats included.
    bool FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) override
    {
        out.ResetObjectPtr();
        if (typeCode != kTypeDesignList) {
            return false;
        }
        s_keys.push_back(id);
        out = XPtr<CDataUnknown>(new CDefaultEntry(this, id, kTypeDesignList));
        return true;
    }
    // Each instantiation of the template has its own list, which keeps field category lookups
    // apart from drawing lookups.
    static inline std::vector<int32_t> s_keys;
};

// Makes the design map for one id. The field category id gets the category map, and any other id
// falls to the drawing map, so the result is never null.
inline bool MakeKeyedDefaults(CDataUnknown* project, int32_t id, XPtr<CDataUnknown>& out)
{
    if (id == kFieldCtgDefaultsId) {
        out =
            XPtr<CDataUnknown>(new CKeyedDefaults<XFieldCtgDefaults>(project, id, kTypeDesignMap));
    } else {
        out = XPtr<CDataUnknown>(new CKeyedDefaults<XDrawingDefaults>(project, id, kTypeDesignMap));
    }
    return true;
}

// Fixture whose project creates fake field definitions and scenarios but real constants. The
// creators are process-wide bindings, so the old ones are kept and put back afterwards.
class ProjectContentTest : public CProjectTest {
protected:
    ProjectContentTest()
    {
        m_oldField = BindCreateFunction(kTypeFieldDef, &MakeFake<CFlaggedField, kTypeFieldDef>);
        m_oldScenario =
            BindCreateFunction(kTypeScenario, &MakeFake<CNode<XChScenario>, kTypeScenario>);
        m_oldConstant = BindCreateFunction(kTypeConstant, &CConstant::Create);
        // The project comes last, so that whatever it creates already goes through the bindings
        // made above.
        m_project = MakeProject();
    }
    ~ProjectContentTest() override
    {
        // The project is released while the fake creators are still bound; after that the old ones
        // return in the reverse order of binding.
        m_project.ResetObjectPtr();
        BindCreateFunction(kTypeConstant, m_oldConstant);
        BindCreateFunction(kTypeScenario, m_oldScenario);
        BindCreateFunction(kTypeFieldDef, m_oldField);
    }

    // Creates the field through the project, so it is registered there, and then sets its words.
    // Returns null if the bound creator made some other class or nothing.
    CFlaggedField* AddField(int32_t id, uint32_t type, uint32_t flags = 0)
    {
        auto* field = dynamic_cast<CFlaggedField*>(Create(*m_project, kTypeFieldDef, id));
        if (field) {
            field->m_type = type;
            field->m_flags = flags;
        }
        return field;
    }

    XPtr<CProject> m_project;

private:
    CreateFunction m_oldField = nullptr;
    CreateFunction m_oldScenario = nullptr;
    CreateFunction m_oldConstant = nullptr;
};

// The category is the type word shifted right by eight: 0x904 and 0x905 both fall in category 9,
// while 0x101 falls in category 1.
TEST_F(ProjectContentTest, FieldDefsOfACategoryAreThoseOfTheTypesHighByte)
{
    AddField(3, 0x904);
    AddField(1, 0x101);
    AddField(2, 0x905);
    XPtr<XIterator> found;
    EXPECT_EQ(m_project->GetFieldDefsOfCategory(9, &found), 2);
    // Field 3 was added before field 2, yet the expected list runs in ascending id order.
    EXPECT_EQ(Ids(found), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(m_project->GetFieldDefsOfCategory(7, &found), 0);
    // An empty category also clears the iterator left over from the previous call, so a caller
    // cannot go on reading the old result.
    EXPECT_FALSE(found);
}

TEST_F(ProjectContentTest, AConstantIsMadeOnceByItsExactName)
{
    XPtr<XChConstant> first;
    XPtr<XChConstant> again;
    const int32_t id = m_project->GetOrCreateConstant(&first, QStringLiteral("Rate"));
    ASSERT_NE(id, -1);
    // A user constant must not land on the id reserved for the Today constant.
    EXPECT_NE(id, kConstantIdToday);
    EXPECT_EQ(m_project->GetOrCreateConstant(&again, QStringLiteral("Rate")), id);
    EXPECT_EQ(first.Root(), again.Root());
    XVariant value;
    XPtr<XChConstant> found;
    // Names are compared with their case, so "rate" does not find "Rate".
    EXPECT_FALSE(m_project->FindConstantByName(QStringLiteral("rate"), value, found));
    // An empty name creates nothing: the id is -1 and the output pointer stays null.
    EXPECT_EQ(m_project->GetOrCreateConstant(&found, QString()), -1);
    EXPECT_FALSE(found);
}

TEST_F(ProjectContentTest, PositionWalksVisitDeeperPositionsFirst)
{
    // Scenario 1 > hierarchy > chart > sub-chart > top 10 > {11 > {13}, 12 (kind 5)}.
    auto* scenario = dynamic_cast<CNode<XChScenario>*>(Create(*m_project, kTypeScenario, 1));
    ASSERT_NE(scenario, nullptr);
    // The levels between scenario and box are plain nodes that can do little more than list their
    // children, which is all the walk needs to get down to the boxes.
    auto* hierarchy = scenario->Add<CNode<XNoInterface>>(kTypeHierarchy, 1);
    auto* chart = hierarchy->Add<CNode<XChart>>(kTypeChart, 2);
    auto* subChart = chart->Add<CNode<XNoInterface>>(kTypeSubChart, 3);
    auto* top = subChart->Add<CBox>(kTypePosition, 10);
    auto* left = top->Add<CBox>(kTypePosition, 11);
    top->Add<CBox>(kTypePosition, 12)->m_kind = 5;
    left->Add<CBox>(kTypePosition, 13);

    std::vector<int32_t> seen;
    // The visitor captures nothing, so it converts to a plain function pointer; the result vector
    // has to travel through the context argument.
    auto collect = [](XChPosition* position, void* context) {
        static_cast<std::vector<int32_t>*>(context)->push_back(position->AsDataObject()->GetId());
    };
    m_project->ForEachPosition(collect, &seen);
    // Children come before their parent and siblings keep their order: 13 before its parent 11,
    // then 11's sibling 12, and the top box 10 last.
    EXPECT_EQ(seen, (std::vector<int32_t>{13, 11, 12, 10}));
    seen.clear();
    m_project->ForEachPositionOfKind2To4(collect, &seen);
    // Box 12 has kind 5 and is skipped, while the others keep the default kind 2. Skipping a box
    // does not disturb the order of the rest.
    EXPECT_EQ(seen, (std::vector<int32_t>{13, 11, 10}));

    int charts = 0;
    m_project->ForEachChart([](XChart*, void* count) { ++*static_cast<int*>(count); }, &charts);
    EXPECT_EQ(charts, 1);
}

// A hierarchy that matters by its identity alone: it has no scenario, charts or records. The list
// queries return empty iterators where a list is expected and null where a lookup fails.
class CCountedHierarchy final : public CFakeEntity<XChHierarchy> {
public:
    using CFakeEntity::CFakeEntity;
    int32_t GetScenario(XPtr<XChScenario>& out) override
    {
        out.ResetObjectPtr();
        return -1;
    }
    void GetCharts(XPtr<XIterator>& out) override { out = XPtr<XIterator>(new CFakeIterator); }
    void GetRecords(XPtr<XIterator>& out) override { out = XPtr<XIterator>(new CFakeIterator); }
    bool FindRecord(int32_t, XPtr<XChRecord>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
    bool GetRecordPositions(int32_t, XPtr<XIterator>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
    bool HasNoRecords() override { return true; }
};

// A chart of a hierarchy whose walk shows boxes, some of them twins.
class CCountedChart final : public CNode<XChart> {
public:
    using CNode::CNode;
    // Follows the convention of returning 0 when a hierarchy was found and -1 when the chart has
    // none.
    int32_t GetHierarchy(XPtr<XChHierarchy>& out) override
    {
        out = m_hierarchy;
        return out ? 0 : -1;
    }
    // Replays m_boxes in order and ignores both switches. The boxes are kept apart from
    // m_children, so GetObjects does not report them.
    void WalkPositions(PositionVisitor visitor, void* context, bool, bool) override
    {
        for (const XPtr<CDataUnknown>& box : m_boxes) {
            visitor(dynamic_cast<XChPosition*>(box.Get()), context);
        }
    }
    XPtr<XChHierarchy> m_hierarchy;
    std::vector<XPtr<CDataUnknown>> m_boxes;
};

TEST_F(ProjectContentTest, BoxCountsTakeTheFirstChartOfEachHierarchy)
{
    XPtr<XChHierarchy> first(new CCountedHierarchy(m_project.Get(), 1, kTypeHierarchy));
    XPtr<XChHierarchy> second(new CCountedHierarchy(m_project.Get(), 2, kTypeHierarchy));
    auto* scenario = dynamic_cast<CNode<XChScenario>*>(Create(*m_project, kTypeScenario, 1));
    ASSERT_NE(scenario, nullptr);
    // Adds a chart whose first boxes are ordinary and whose remaining ones are twins. With 3 and
    // 2, boxes 0 to 2 get state 0 and boxes 3 and 4 get the twin bit.
    auto addChart = [&](int32_t id, XPtr<XChHierarchy>& hierarchy, int boxes, int twins) {
        auto* chart = scenario->Add<CCountedChart>(kTypeChart, id);
        chart->m_hierarchy = hierarchy;
        for (int i = 0; i < boxes + twins; ++i) {
            auto* box = new CBox(chart, i, kTypePosition);
            box->m_state = i < boxes ? 0U : static_cast<uint32_t>(kStateTwin);
            chart->m_boxes.emplace_back(box);
        }
    };
    addChart(1, first, 3, 2);
    addChart(2, first, 9, 0);  // a second chart of the same hierarchy is not counted
    addChart(3, second, 5, 1);
    // Twins do not count, so the hierarchies have 3 and 5 boxes. Without a given hierarchy the
    // answer is 5, the larger count and not the sum 8.
    EXPECT_EQ(m_project->CountHierarchyBoxes(nullptr), 5);
    EXPECT_EQ(m_project->CountHierarchyBoxes(first->AsDataObject()), 3);
}

TEST(DibFileTest, ABitmapBecomesABitmapFileWithItsBitsAfterTheColourTable)
{
    // An 8-bit bitmap of 4 by 1 with an implied table of 256 colours.
    std::vector<uint8_t> dib(40 + 1024 + 4, 0);
    // Writes the low count bytes of value in little-endian order, as bitmap headers store them.
    // For example, 1000 over two bytes becomes E8 03.
    auto put = [](std::vector<uint8_t>& bytes, size_t at, uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
        }
    };
    // The header fields in turn: header size 40, width 4, height 1, one plane, 8 bits per pixel.
    // The zeros left elsewhere mean no compression and a colour count implied by the bit depth.
    put(dib, 0, 40, 4);
    put(dib, 4, 4, 4);
    put(dib, 8, 1, 4);
    put(dib, 12, 1, 2);
    put(dib, 14, 8, 2);
    const auto size = static_cast<int32_t>(dib.size());
    // Reads the pixel offset from bytes 10 to 13 of the 14-byte file header.
    auto bitsOffset = [](const std::vector<uint8_t>& file) {
        return file[10] | (file[11] << 8) | (file[12] << 16) | (file[13] << 24);
    };
    std::vector<uint8_t> file;
    ASSERT_TRUE(WrapDibAsBitmapFile(dib.data(), size, file));
    ASSERT_EQ(file.size(), dib.size() + 14);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    // Two bytes are enough here: the file has 1068 + 14 = 1082 bytes, stored as 3A 04.
    EXPECT_EQ(file[2] | (file[3] << 8), size + 14);
    EXPECT_EQ(bitsOffset(file), 14 + 40 + 1024);
    EXPECT_TRUE(std::equal(dib.begin(), dib.end(), file.begin() + 14));

    // Explicit colours, bit-field masks and a longer header move the bits.
    struct SMoved {
        size_t at;
        uint32_t value;
        int count;
        int32_t offset;
    };
    // Each row changes one field of a fresh copy. Two colours at offset 32 need 2 * 4 = 8 table
    // bytes, so the pixels start at 62; 24 bits at offset 14 need no table, so they start at 54.
    const SMoved moved[] = {
        {32, 2, 4, 14 + 40 + 8},  // two colours given
        {14, 24, 2, 14 + 40},     // no colour table
    };
    for (const SMoved& c : moved) {
        std::vector<uint8_t> copy = dib;
        put(copy, c.at, c.value, c.count);
        ASSERT_TRUE(WrapDibAsBitmapFile(copy.data(), size, file)) << c.at;
        EXPECT_EQ(bitsOffset(file), c.offset) << c.at;
    }
    std::vector<uint8_t> later = dib;  // a later header version, 24 bits
    // The offset must follow the header size stored in the data and not a fixed 40: 14 + 108 =
    // 122.
    put(later, 0, 108, 4);
    put(later, 14, 24, 2);
    ASSERT_TRUE(WrapDibAsBitmapFile(later.data(), size, file));
    EXPECT_EQ(bitsOffset(file), 14 + 108);
    std::vector<uint8_t> fields = dib;
    put(fields, 14, 32, 2);
    // Compression 3 means bit fields: three masks of four bytes follow the 40-byte header, which
    // gives 14 + 40 + 12 = 66.
    put(fields, 16, 3, 4);
    ASSERT_TRUE(WrapDibAsBitmapFile(fields.data(), size, file));
    EXPECT_EQ(bitsOffset(file), 14 + 40 + 12);

    // Headers that do not fit, and counts no bitmap has, are refused.
    struct SBad {
        size_t at;
        uint32_t value;
        int count;
        int32_t size;
    };
    // The last three rows write the header size it already had, so the length passed in is the
    // only thing wrong. With 1000 bytes, the header and its table, 40 + 1024 = 1064, do not fit.
    const SBad bad[] = {
        {0, 5000, 4, size},  // header longer than the bytes
        {0, 12, 4, size},    // too short for an info header
        {14, 7, 2, size},    // no such bit count
        {32, 300, 4, size},  // more than 256 colours
        {0, 40, 4, 1000},    // the colour table passes the end
        {0, 40, 4, 20},      // not even a header
        {0, 40, 4, -1},
    };
    for (const SBad& c : bad) {
        std::vector<uint8_t> copy = dib;
        put(copy, c.at, c.value, c.count);
        EXPECT_FALSE(WrapDibAsBitmapFile(copy.data(), c.size, file)) << c.at << " " << c.value;
        // A refusal also empties the output, which still held the file from the last successful
        // call when this loop began.
        EXPECT_TRUE(file.empty());
    }
    EXPECT_FALSE(WrapDibAsBitmapFile(nullptr, size, file));
}

// Each way of adding a picture reports failure as -1: a header of 20 bytes, a null image, and no
// bytes at all.
TEST_F(ProjectContentTest, PictureAdditionsRefuseWhatIsNoPicture)
{
    const std::vector<uint8_t> shortHeader(20, 0);
    XPtr<CPictureUrl> picture;
    EXPECT_EQ(m_project->AddPictureFromDib(&picture, 20, shortHeader.data(), 0), -1);
    EXPECT_FALSE(picture);
    EXPECT_EQ(m_project->AddPictureFromHandle(&picture, QImage(), 1), -1);
    EXPECT_EQ(m_project->AddPictureFromBytes(&picture, 1, 0, nullptr, 0), -1);
}

TEST_F(ProjectContentTest, NewGroupsAndPendingRestrictionItems)
{
    XPtr<XChExpGroup> group;
    const int32_t id = m_project->CreateExpGroup(&group);
    ASSERT_NE(id, -1);
    EXPECT_TRUE(group);
    XPtr<XChCriteria> criteria;
    // The id returned for the new group also finds a criteria object, so creating the group makes
    // both available under one id.
    EXPECT_TRUE(m_project->FindCriteria(id, &criteria));

    XPtr<CDataUnknown> holder;
    XPtr<XChBoxDesign> design;
    // The stand-in item has no box design.
    EXPECT_FALSE(m_project->CreateClampingItem(holder, &design));
    // The call returned false for want of a box design, but it still filled the holder with a
    // pending item, whose id is -1. Callers must not read false as "no item".
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->GetId(), -1);
}

// Draws nothing, but says how it was asked.
class CCountingRenderer final : public XThumbnailRenderer {
public:
    int32_t RenderThumbnail(XObj* source, int32_t width, int32_t height, uint8_t* buffer,
                            int32_t capacity) override
    {
        // Notes the request before answering, so the test can tell a repeated drawing from a kept
        // preview.
        ++m_calls;
        m_source = source;
        m_capacity = capacity;
        buffer[0] = 'B';
        // The result is the number of bytes written. Only the size 176 by 176 yields 100, so a
        // preview of 100 bytes also shows that the right size was requested.
        return width == 176 && height == 176 ? 100 : 0;
    }
    int m_calls = 0;
    XObj* m_source = nullptr;
    int32_t m_capacity = 0;
};

TEST_F(ProjectContentTest, TheInformationRecordCarriesStampsPreviewAndTitle)
{
    CCountingRenderer renderer;
    // The renderer lives on this test's stack, so the previous one is kept and must be registered
    // again before the function ends.
    XThumbnailRenderer* old = RegisterThumbnailRenderer(&renderer);
    // The second number goes into the upper half of the kind: (1 << 16) | 30 = 65566.
    m_project->SetCodePair(30, 1);
    CDataUnknown* design = Create(*m_project, kTypeBoxDesign, 0);
    ASSERT_NE(design, nullptr);

    CChartFileInfo info;
    m_project->GetProjectInfo(info, 0x1 | 0x2 | 0x4 | 0x8);
    // Of the four bits requested, 0x1 does not come back in the flags; 0x2, 0x4 and 0x8 do, which
    // makes 0xE.
    EXPECT_EQ(info.flags, 0xEU);
    EXPECT_EQ(info.kind, (1 << 16) | 30);
    EXPECT_EQ(info.version, static_cast<uint32_t>(CProject::kBuildNumber));
    EXPECT_EQ(info.hierarchyId, -1);
    EXPECT_EQ(info.hierarchyTypeCode, -1);
    EXPECT_EQ(info.producerName, m_project->GetBuildText());
    // A design template's preview shows its box design 0.
    EXPECT_EQ(renderer.m_calls, 1);
    EXPECT_EQ(renderer.m_source, static_cast<XObj*>(design));
    EXPECT_EQ(renderer.m_capacity, 65535);
    EXPECT_EQ(info.thumbnail.ByteCount(), 100);
    EXPECT_EQ(info.thumbnail.Width(), 176);
    // The preview is kept until a new one is asked for.
    m_project->GetProjectInfo(info, 0x8);
    EXPECT_EQ(renderer.m_calls, 1);
    // Bit 0x10 asks for a new drawing even though a preview is already there, so the call count
    // rises to 2.
    m_project->GetProjectInfo(info, 0x8 | 0x10);
    EXPECT_EQ(renderer.m_calls, 2);

    // A chart with a title has no preview.
    m_project->SetExplicitTitle(QStringLiteral("Board"));
    m_project->GetProjectInfo(info, 0x8 | 0x40);
    // Bits 0x10 and 0x20 are set in the answer, while the requested 0x40 is not repeated.
    EXPECT_EQ(info.flags & 0xF0, 0x30U);
    EXPECT_EQ(info.extraText, QStringLiteral("Board"));
    // The same record held 100 preview bytes from the calls above, so zero shows that the old
    // preview was removed and not merely left undrawn.
    EXPECT_EQ(info.thumbnail.ByteCount(), 0);
    EXPECT_EQ(renderer.m_calls, 2);
    RegisterThumbnailRenderer(old);
}

// Adds keyed design defaults to the project fixture, so a looked-up style tells which entry it
// came from.
class ProjectDefaultsTest : public ProjectContentTest {
protected:
    ProjectDefaultsTest() : m_oldMaker(SetDesignDefaultsMaker(&MakeKeyedDefaults))
    {
        // The base constructor built its project before the maker was swapped, so a second one is
        // needed to get the keyed maps. The lists are cleared afterwards, which drops whatever
        // making the project recorded.
        m_project = MakeProject();
        CKeyedDefaults<XFieldCtgDefaults>::s_keys.clear();
        CKeyedDefaults<XDrawingDefaults>::s_keys.clear();
        CDefaultItem::s_applied.clear();
    }
    ~ProjectDefaultsTest() override
    {
        // Releases the project before the old maker returns. The base destructor runs later and
        // resets the pointer again, which is then a no-op.
        m_project.ResetObjectPtr();
        SetDesignDefaultsMaker(m_oldMaker);
    }
    DesignDefaultsMaker m_oldMaker;
};

TEST_F(ProjectDefaultsTest, DefaultsAreFoundByCategoryOrDrawingKind)
{
    using TextProp = XPropAuto<CPropT<CTextStyle, kPropTextStyle>>;
    TextProp text(0);
    // The key is the high byte of the type word: 0x0905 leads to entry 9. The property was made
    // with an empty mask and still receives the weight.
    ASSERT_TRUE(m_project->GetFieldCategoryDefault(0x0905, &text));
    EXPECT_EQ(text.logFont.lfWeight, 1000 + 9);
    // The value -1 is passed on as the key -1 and is not cut down to a byte.
    ASSERT_TRUE(m_project->GetFieldCategoryDefault(-1, &text));
    EXPECT_EQ(text.logFont.lfWeight, 1000 - 1);
    // A drawing kind is used as the key directly, without any shifting.
    ASSERT_TRUE(m_project->GetDrawingDefault(8, &text));
    EXPECT_EQ(text.logFont.lfWeight, 1000 + 8);
    EXPECT_EQ(CKeyedDefaults<XFieldCtgDefaults>::s_keys, (std::vector<int32_t>{9, -1}));
    EXPECT_EQ(CKeyedDefaults<XDrawingDefaults>::s_keys, (std::vector<int32_t>{8}));

    // No item of the kind: false with an empty mask.
    XPropAuto<CPropT<CFieldDefStyle, kPropFieldDefStyle>> other(CFieldDefStyle::kMaskType);
    EXPECT_FALSE(m_project->GetFieldCategoryDefault(0x0905, &other));
    EXPECT_EQ(other.GetMask(), 0U);
    // A null property is refused and not dereferenced.
    EXPECT_FALSE(m_project->GetFieldCategoryDefault(0x0905, nullptr));

    // The project's own styles are the entry -1; a request names the fields it wants.
    TextProp own(CTextStyle::kMaskWeight);
    ASSERT_TRUE(m_project->GetStyle(own, 0));
    EXPECT_EQ(own.GetMask(), static_cast<uint32_t>(CTextStyle::kMaskWeight));
    EXPECT_EQ(own.logFont.lfWeight, 1000 - 1);
    TextProp none(CTextStyle::kMaskItalic);
    // The item holds a weight only, so a request for italic succeeds but brings nothing back, and
    // the mask shows that.
    ASSERT_TRUE(m_project->GetStyle(none, 0));
    EXPECT_EQ(none.GetMask(), 0U);

    // The two setters below run inside this open edit, which lasts to the end of the test.
    CDoingScope doing(m_project.Get());
    TextProp given(CTextStyle::kMaskWeight | CTextStyle::kMaskItalic);
    m_project->SetFieldCategoryDefault(0x0905, &given);
    m_project->SetStyle(given);
    // Applying through a command keeps the caller's fields; the own styles take only the item's.
    EXPECT_EQ(CDefaultItem::s_applied,
              (std::vector<uint32_t>{CTextStyle::kMaskWeight | CTextStyle::kMaskItalic,
                                     CTextStyle::kMaskWeight}));
    // The narrowing to the item's weight is not visible to the caller: the property passed in
    // still names both fields.
    EXPECT_EQ(given.GetMask(), CTextStyle::kMaskWeight | CTextStyle::kMaskItalic);
}

// Fixture for copying field formats between boxes that exist only in the test and belong to no
// chart.
class FieldFormatCopierTest : public ProjectContentTest {
protected:
    // The box as the copier takes it; a reference cast needs no null check.
    static XObj* AsObj(CBox& box) { return &static_cast<XObj&>(static_cast<XChPosition&>(box)); }
    // The project is the owner passed to the box, but m_boxes holds the reference. As a member of
    // the derived fixture it is destroyed first, so the boxes go before the project does.
    CBox* MakeBox(int32_t id)
    {
        m_boxes.emplace_back(new CBox(m_project.Get(), id, kTypePosition));
        return static_cast<CBox*>(m_boxes.back().Get());
    }
    // Files a new format under the field id and replaces any earlier one. The map owns it, and the
    // returned pointer is for later checks.
    CFormat* Format(CBox& box, int32_t field, const QString& value, const QString& picture = {})
    {
        auto* format = new CFormat(m_project.Get(), field, value, picture);
        box.m_formats[field] = XPtr<XChField>(static_cast<XChField*>(format));
        return format;
    }
    // Returns "-" for a box without the format. The lookup leaves a null entry in the map, which
    // FindFieldFormat goes on treating as missing.
    static QString ValueOf(CBox& box, int32_t field)
    {
        auto* format = dynamic_cast<CFormat*>(box.m_formats[field].Get());
        return format ? format->m_value : QStringLiteral("-");
    }
    std::vector<XPtr<CDataUnknown>> m_boxes;
};

TEST_F(FieldFormatCopierTest, OnlyFieldsFlaggedWithTheSelectorAndTheCopyFlagAreCopied)
{
    // The selector is 0x800 and the copy flag 0x100. Field 1 has both, field 2 lacks the copy
    // flag, field 3 lacks the selector, and field 4 has both, since 0x900 = 0x800 | 0x100.
    AddField(1, 0x101, 0x800 | 0x100);
    AddField(2, 0x101, 0x800);
    AddField(3, 0x101, 0x100);
    AddField(4, 0xC05, 0x900);
    CBox* source = MakeBox(1);
    CBox* target = MakeBox(2);
    for (int32_t field : {1, 2, 3}) {
        Format(*source, field, QStringLiteral("from %1").arg(field));
        Format(*target, field, QStringLiteral("old"));
    }
    Format(*source, 4, QStringLiteral("photo"), QStringLiteral("http://x/p.png"));
    CFormat* picture = Format(*target, 4, QStringLiteral("old"));

    CDoingScope doing(m_project.Get());
    CFieldFormatCopier copier(AsObj(*source), 2, AsObj(*target), 0x800);
    copier.Run(false);
    EXPECT_EQ(ValueOf(*target, 1), QStringLiteral("from 1"));
    EXPECT_EQ(ValueOf(*target, 2), QStringLiteral("old"));
    EXPECT_EQ(ValueOf(*target, 3), QStringLiteral("old"));
    EXPECT_EQ(ValueOf(*target, 4), QStringLiteral("photo"));
    // For a format with a picture, its address arrives as the text of a field-value style, in
    // addition to the value copied by name.
    EXPECT_EQ(picture->m_text, QStringLiteral("http://x/p.png"));
    EXPECT_TRUE(dynamic_cast<CFormat*>(target->m_formats[1].Get())->m_text.isEmpty());

    // Without a source nothing happens.
    CFieldFormatCopier(nullptr, 2, AsObj(*target), 0).Run(true);
}

TEST_F(FieldFormatCopierTest, ABranchRunReachesEveryLevelAndThePositionATwinStandsFor)
{
    // The copier gets selector 0 in this test, so the copy flag alone is enough to select the
    // field.
    AddField(1, 0x101, 0x100);
    CBox* source = MakeBox(1);
    Format(*source, 1, QStringLiteral("new"));
    CBox* top = MakeBox(2);
    CBox* middle = top->Add<CBox>(kTypePosition, 3);
    CBox* leaf = middle->Add<CBox>(kTypePosition, 4);
    CBox* twin = middle->Add<CBox>(kTypePosition, 5);
    // This box is not below top, so the twin is the one path by which the run can get to it and
    // its child.
    CBox* shown = MakeBox(6);
    CBox* belowShown = shown->Add<CBox>(kTypePosition, 7);
    twin->m_state = kStateTwin;
    // The twin needs both the state bit and the pointer: the bit marks it as a twin, and the
    // pointer leads to the box whose branch is visited.
    twin->m_twin = XPtr<XChPosition>(&static_cast<XChPosition&>(*shown));
    for (CBox* box : {top, middle, leaf, twin, shown, belowShown}) {
        Format(*box, 1, QStringLiteral("old"));
    }
    CDoingScope doing(m_project.Get());
    CFieldFormatCopier(AsObj(*source), 2, AsObj(*top), 0).Run(true);
    // The twin's own format changes as well, and so does box 7, which is reached through the box
    // the twin points to.
    for (CBox* box : {top, middle, leaf, twin, belowShown}) {
        EXPECT_EQ(ValueOf(*box, 1), QStringLiteral("new")) << box->GetId();
    }
    // The position a twin stands for lends its branch; it is not itself the twin's box.
    EXPECT_EQ(ValueOf(*shown, 1), QStringLiteral("old"));
}

}  // namespace
}  // namespace qvtest

/*
 * Builds files of the oldest generation in memory, reads them through the project's own loading
 * path and checks the chart that results. TreeFile turns a list of branches into marks and
 * records. Load hands the bytes to a reader inside CProject::LoadFrom and collects the styles sent
 * on the way in m_sent. The tests then look at two results: the positions, walked down from Root,
 * and the collected styles with their targets. Load empties m_sent but keeps the project, so a
 * test that loads again calls Fresh first.
 */
#include <gtest/gtest.h>

#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "../../bench/OlderQvxGenerator.h"
#include "core/CProject.h"
#include "core/ProjectFixture.h"
#include "core/TypeCodes.h"
#include "entities/XChConnector.h"
#include "entities/XChFieldVal.h"
#include "entities/XChSubChart.h"
#include "model/PositionCodes.h"
#include "model/XChPerson.h"
#include "model/XChPosition.h"
#include "model/XChRecord.h"
#include "model/XChart.h"
#include "storage/CSerializer.h"
#include "storage/FileResult.h"
#include "storage/ReadFilter.h"
#include "storage/StorageFakes.h"
#include "storage/qvx/CReader.h"
#include "storage/zdx/CLoadStorage.h"
#include "styles/CAuxLineStyle.h"
#include "styles/CBoxStyle.h"
#include "styles/CBranchLayout.h"
#include "styles/CDrawingStyle.h"
#include "styles/CLineStyle.h"
#include "styles/XPropT.h"

namespace {

using qvbench::COlderQvxData;
using qvbench::COlderQvxWriter;
using ywx::XPtr;

// A reference of a branch: its key and relation kind.
struct STreeRef {
    uint16_t key;
    // The tests use 0 for an ordinary box, 1 for a co-manager, 2 for an assistant and 4 for the
    // holder that ends an assistants branch. The kind has to suit the branch: a 1 in a branch
    // without coManagers makes no box, and a 0 in a linked branch gets the file refused.
    uint16_t kind;
};

// One branch of a tree group: the manager's key, its kind flags, placement and members.
struct STreeBranch {
    uint16_t key;
    std::vector<STreeRef> refs;
    // 1 marks an assistants branch: references of kind 2, then one holder of kind 4. The holder's
    // own branch supplies the ordinary boxes below the manager.
    uint16_t linked = 0;
    uint8_t side = 0;
    uint8_t coManagers = 0;
    uint16_t arrangement = 0;
    uint16_t variant = 0;
    // In hundredths: 50 arrives as 0.5, but only if variant is 0xFFFF; with variant 1 it arrives
    // as 0.
    int32_t horizontal = 0;
    uint16_t k = 0;
    // False leaves out the 0x42 record. The boxes are still made then, but no branch layout is
    // sent.
    bool placement = true;
    // Records written into the position group after each reference, by member index.
    std::vector<std::vector<std::pair<uint16_t, std::vector<uint8_t>>>> extra = {};
    // Records of the branch's connector group.
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> connector = {};
};

// A file of the oldest generation with a text field 1, the root key given by the chart group and
// the branches of one tree group.
std::vector<uint8_t> TreeFile(const std::vector<STreeBranch>& branches, uint16_t rootKey = 1,
                              const std::function<void(COlderQvxWriter&)>& after = {})
{
    // A group's closing mark is its opening mark plus 0x2000, so 0x4006 ends at 0x6006. The groups
    // nest inside 0x4001, which is why 0x6001 has to be the last mark written.
    COlderQvxWriter w;
    w.Mark(0x4001);
    w.Record(0x0001, COlderQvxData().W16(4).W16(0));
    w.Mark(0x4005);
    w.Mark(0x4008);
    // Value groups repeat this record with the same id to say which field their text belongs to.
    w.Record(0x11, COlderQvxData().W16(1));
    w.Record(0x12, COlderQvxData().W16(2));
    w.Mark(0x6008);
    w.Mark(0x6005);
    w.Mark(0x4003);
    w.Record(0x21, COlderQvxData().Stated(8).At16(4, 100).At16(6, 100));
    w.Record(0x24, COlderQvxData().W16(rootKey));
    w.Mark(0x6003);
    w.Mark(0x4006);
    for (const STreeBranch& b : branches) {
        w.Record(0x41, COlderQvxData()
                           .Stated(17)
                           .At16(8, b.key)
                           .At16(10, b.k)
                           .At16(12, b.linked)
                           .At16(14, b.side | (0u << 8))
                           .At16(16, b.coManagers));
        if (b.placement) {
            // Offset 2 takes the horizontal offset and offset 6 the vertical one. The vertical
            // value is fixed at 7, which the layout test expects back as 0.07.
            w.Record(0x42, COlderQvxData()
                               .Stated(18)
                               .At32(2, static_cast<uint32_t>(b.horizontal))
                               .At32(6, 7)
                               .At16(12, b.arrangement)
                               .At16(14, 1)
                               .At16(16, b.variant));
        }
        w.Mark(0x4007);
        for (size_t i = 0; i < b.refs.size(); ++i) {
            w.Record(0x50, COlderQvxData().W16(b.refs[i].key));
            w.Record(0x51, COlderQvxData().Stated(36).At16(2, b.refs[i].kind));
            // The list of additional records may be shorter than the references; those past its
            // end simply get none.
            if (i < b.extra.size()) {
                for (const auto& [tag, data] : b.extra[i]) {
                    // Bit 0x4000 tells marks from records. Closing marks such as 0x6008 carry it
                    // too, and the data paired with a mark is not written.
                    if (tag & 0x4000) {
                        w.Mark(tag);
                    } else {
                        w.Record(tag, data);
                    }
                }
            }
        }
        w.Mark(0x6007);
        w.Mark(0x400C);
        for (const auto& [tag, data] : b.connector) {
            w.Record(tag, data);
        }
        w.Mark(0x600C);
    }
    w.Mark(0x6006);
    // The default is an empty function, which tests false. A given one runs between the end of the
    // tree group and the final mark, so what it writes is still inside 0x4001.
    if (after) {
        after(w);
    }
    w.Mark(0x6001);
    return w.Take();
}

// A style the reader sent and where it went.
struct STreeSent {
    int kind;
    // A clone made when the observer ran, so the tests can examine it after the read is over.
    XPtr<ywx::XProperty> property;
    // Not owned. It serves for comparing addresses with objects of the current project and means
    // nothing after Fresh.
    ywx::XObj* target;
};

// A host whose projects take new objects.
class COlderTreeHost final : public qvtest::CBareHost, public ywx::XDataSource {
public:
    int32_t GetAccessHandle() override { return qvtest::CFakeHost::kAccessHandle; }
};

class QvxOlderTreeTest : public ::testing::Test {
protected:
    QvxOlderTreeTest() { Fresh(); }

    // A new project; the reader of the last one goes first, as it refers to that project.
    void Fresh()
    {
        m_reader = nullptr;
        m_project = XPtr<ywx::CProject>(new ywx::CProject(m_host.Get()));
        m_project->Attach();
    }
    ~QvxOlderTreeTest() override
    {
        m_reader = nullptr;
        m_project = {};
    }

    // Reads the bytes into the current project and returns the reader's result code, or -1 if
    // there was no load target or no reader could be created and so nothing was read.
    int32_t Load(const std::vector<uint8_t>& bytes)
    {
        m_sent.clear();
        // The callback captures nothing and gets its data through the context pointer. This struct
        // takes the bytes in and brings the result and the reader out.
        struct SLoad {
            const std::vector<uint8_t>* bytes;
            int32_t result = -1;
            std::vector<STreeSent>* sent;
            XPtr<ywx::XDataReader> reader;
        } load{&bytes, -1, &m_sent, {}};
        m_project->LoadFrom(
            [](ywx::XObj* project, void* context) {
                auto* load = static_cast<SLoad*>(context);
                auto* typed = ZD5::LoadTarget(project);
                // The source lives only as long as the callback, so the whole read has to happen
                // before it returns.
                qvtest::CMemorySource source(*load->bytes);
                XPtr<ywx::CReadFilter> filter(new ywx::CReadFilter(&source, 10));
                ywx::CSerializer registry;
                // A reference into the context struct, so that the reader created below outlives
                // the callback.
                XPtr<ywx::XDataReader>& reader = load->reader;
                if (!typed || !QVX::CreateProjectReader(*filter, reader, -1, registry)) {
                    return false;
                }
                // The observer has to be set before Read, or styles sent during the read would be
                // missed. It captures the address of m_sent, a fixture member, and not that of the
                // context struct, because the reader is kept after this function has returned.
                dynamic_cast<QVX::CReader*>(reader.Get())
                    ->SetStyleObserver([sent = load->sent](ywx::XObj* property, ywx::XObj* to) {
                        STreeSent one{property->AsProperty()->GetPropId(), nullptr, to};
                        property->AsProperty()->Clone(&one.property);
                        sent->push_back(std::move(one));
                    });
                load->result = reader->Read(*typed);
                return load->result == ywx::kFileOk;
            },
            &load);
        // The reader is kept because the preview test asks it for its file info afterwards. If
        // none was created, the cast of a null pointer gives null again.
        m_reader = XPtr<QVX::CReader>(dynamic_cast<QVX::CReader*>(load.reader.Get()));
        return load.result;
    }

    // Null if the project has no main sub-chart. The pointer is borrowed, so it must not be used
    // after Fresh has replaced the project.
    ywx::XChPosition* Root()
    {
        XPtr<ywx::XChSubChart> subChart;
        m_project->GetMainSubChart(&subChart);
        return subChart ? subChart->GetRootPosition() : nullptr;
    }
    // Gets the count first and then fetches the children by index. A null position gives an empty
    // list, so Root() can be passed unchecked. Assistants are reported by a separate count and do
    // not appear in the list.
    static std::vector<XPtr<ywx::XChPosition>> Children(ywx::XChPosition* position)
    {
        std::vector<XPtr<ywx::XChPosition>> out;
        int32_t assistants = 0;
        const int32_t count = position ? position->GetChildCount(assistants) : 0;
        for (int32_t i = 0; i < count; ++i) {
            XPtr<ywx::XChPosition> child;
            position->GetChild(i, &child);
            out.push_back(child);
        }
        return out;
    }
    // The tree below a position: each box as its link kind, its children in brackets.
    static std::string Shape(ywx::XChPosition* position)
    {
        // A box of kind 4 with one assistant and one child of kind 4 gives "4a1[4]"; a box without
        // either is only its number. The position must not be null. The function calls itself for
        // each level, so it is meant for small trees.
        std::string out = std::to_string(position->GetKindCode());
        int32_t assistants = 0;
        position->GetChildCount(assistants);
        if (assistants > 0) {
            out += "a" + std::to_string(assistants);
        }
        const auto children = Children(position);
        if (!children.empty()) {
            out += "[";
            for (size_t i = 0; i < children.size(); ++i) {
                out += (i ? " " : "") + Shape(children[i].Get());
            }
            out += "]";
        }
        return out;
    }
    // The branch layouts the read sent, in order.
    std::vector<ywx::CBranchLayout> BranchLayouts()
    {
        std::vector<ywx::CBranchLayout> out;
        for (const STreeSent& s : m_sent) {
            // Three conditions pick a branch's own layout: the record has the right type, it was
            // sent as a branch style, and its target is not the project itself, which would make
            // it a default for the whole chart.
            if (auto* record = ywx::RecordOf<ywx::CBranchLayout>(s.property.Get());
                record && s.kind == ywx::kPropBranchStyle &&
                s.target != static_cast<ywx::XObj*>(static_cast<ywx::XProject*>(m_project.Get()))) {
                out.push_back(*record);
            }
        }
        return out;
    }

    XPtr<COlderTreeHost> m_host{new COlderTreeHost};
    XPtr<ywx::CProject> m_project;
    XPtr<QVX::CReader> m_reader;
    std::vector<STreeSent> m_sent;
};

// Keys appear as references before they head a branch: 5 is listed under 2 and then heads the
// branch with 6. The holder leaves no box in the expected shape, as 6 stands directly below 2.
TEST_F(QvxOlderTreeTest, BranchesOfEveryKindRebuildTheTree)
{
    // The root (key 1) has the boxes 2 and 3; box 2 has the assistant 4, its holder 5 and, in
    // the holder's branch, box 6; box 3 heads the co-managers 7 and 8, below whom box 9 stands.
    const std::vector<STreeBranch> branches = {
        {1, {{2, 0}, {3, 0}}}, {2, {{4, 2}, {5, 4}}, 1},
        {5, {{6, 0}}},         {3, {{7, 1}, {8, 1}}, 0, 0, 1},
        {7, {{9, 0}}},
    };
    ASSERT_EQ(Load(TreeFile(branches)), ywx::kFileOk);
    ywx::XChPosition* root = Root();
    ASSERT_TRUE(root);
    // Link kinds: box 2 (4) with one assistant and box 6 below it; box 3 with the co-box (1)
    // holding box 9, then the co-managers (2).
    EXPECT_EQ(Shape(root), "5[4a1[4] 4[1[4] 2 2]]");
    // The co-managers' branch is arranged side by side whatever its placement says.
    bool coManagers = false;
    for (const ywx::CBranchLayout& layout : BranchLayouts()) {
        coManagers |= layout.style == ywx::CBranchLayout::kBranchComanagers;
    }
    EXPECT_TRUE(coManagers);
}

TEST_F(QvxOlderTreeTest, SimpleTreesAndPlacements)
{
    // No branch at all: one box below the root.
    ASSERT_EQ(Load(TreeFile({})), ywx::kFileOk);
    EXPECT_EQ(Children(Root()).size(), 1U);

    // A branch keyed 0 makes 0 the root, whatever the chart group said.
    Fresh();
    ASSERT_EQ(Load(TreeFile({{0, {{2, 0}, {3, 0}, {4, 0}}}}, 7)), ywx::kFileOk);
    EXPECT_EQ(Children(Root()).size(), 3U);

    // A regular branch of co-manager references only makes nothing and sets no layout.
    Fresh();
    ASSERT_EQ(Load(TreeFile({{1, {{2, 1}, {3, 1}}}})), ywx::kFileOk);
    EXPECT_TRUE(Children(Root()).empty());
    EXPECT_TRUE(BranchLayouts().empty());
}

TEST_F(QvxOlderTreeTest, PlacementVariantKeepsOrDropsTheHorizontalOffset)
{
    struct SCase {
        uint16_t variant;
        bool kept;
    };
    // The file holds 50 and 7 in hundredths. With variant 0xFFFF they arrive as 0.5 and 0.07; with
    // variant 1 the first becomes 0 and the second is unchanged, so the variant acts on the
    // horizontal part alone.
    for (const SCase c : {SCase{0xFFFF, true}, SCase{1, false}}) {
        Fresh();
        STreeBranch branch{1, {{2, 0}}};
        branch.horizontal = 50;
        branch.variant = c.variant;
        ASSERT_EQ(Load(TreeFile({branch})), ywx::kFileOk);
        const auto layouts = BranchLayouts();
        // Fatal on purpose: the lines below index the first layout, which must exist.
        ASSERT_EQ(layouts.size(), 1U);
        EXPECT_DOUBLE_EQ(layouts[0].displacement.first, c.kept ? 0.5 : 0.0) << c.variant;
        EXPECT_DOUBLE_EQ(layouts[0].displacement.second, 0.07);
    }
    // A branch without a placement sets no layout.
    STreeBranch bare{1, {{2, 0}}};
    bare.placement = false;
    Fresh();
    ASSERT_EQ(Load(TreeFile({bare})), ywx::kFileOk);
    EXPECT_TRUE(BranchLayouts().empty());
    EXPECT_EQ(Children(Root()).size(), 1U);
}

TEST_F(QvxOlderTreeTest, DamagedTreesAreRefused)
{
    struct SCase {
        const char* what;
        std::vector<STreeBranch> branches;
    };
    // The rules behind the cases: a key is listed once as a reference and heads at most one
    // branch, and an assistants branch holds assistants and ends with its holder. In the last case
    // the reference to 2 is a co-manager in an ordinary branch, so it makes no box and the branch
    // headed by 2 has nothing to hang from.
    const SCase cases[] = {
        {"a key met twice", {{1, {{2, 0}, {2, 0}}}}},
        {"a branch listing its own key", {{1, {{2, 0}}}, {2, {{2, 0}}}}},
        {"a branch key met twice", {{1, {{2, 0}}}, {1, {{3, 0}}}}},
        {"an assistants branch ending without its holder",
         {{1, {{2, 0}}}, {2, {{3, 2}, {4, 2}}, 1}}},
        {"an assistants branch with a member", {{1, {{2, 0}}}, {2, {{3, 0}, {4, 4}}, 1}}},
        {"a skipped reference with a branch", {{1, {{2, 1}}}, {2, {{3, 0}}}}},
    };
    for (const SCase& c : cases) {
        Fresh();
        EXPECT_EQ(Load(TreeFile(c.branches)), ywx::kFileBadFraming) << c.what;
    }
}

// The id record here has three bytes, one more than the two-byte id used elsewhere. Inside group
// 0x4008 the longer record is accepted; inside 0x4017 it gets the file refused.
TEST_F(QvxOlderTreeTest, FieldIdLengthsDependOnTheValueGroup)
{
    for (const uint16_t group : {uint16_t{0x4008}, uint16_t{0x4017}}) {
        Fresh();
        STreeBranch branch{1, {{2, 0}}};
        // The closing mark is worked out from the opening one: 0x4008 gives 0x6008 and 0x4017
        // gives 0x6017. The cast is needed because the operator yields an int, which braces will
        // not narrow.
        branch.extra = {{{group, {}}, {0x11, {1, 0, 0}}, {uint16_t(group | 0x2000), {}}}};
        EXPECT_EQ(Load(TreeFile({branch})), group == 0x4008 ? ywx::kFileOk : ywx::kFileBadFraming)
            << group;
    }
}

TEST_F(QvxOlderTreeTest, PersonsAndTheirTextsAndBoxFormats)
{
    STreeBranch branch{1, {{2, 0}}};
    // Holds a lone carriage return, a lone line feed and the pair. Each must come out as one pair;
    // counting the existing pair as two breaks would add an empty line between C and D.
    const std::string text = "A\rB\nC\r\nD";
    branch.extra = {{
        {0x53, COlderQvxData().Stated(14).At16(2, 3).At16(4, 1).At16(8, 0)},
        {0x4008, {}},
        {0x11, COlderQvxData().W16(1)},
        {0x60, COlderQvxData().Text(text)},
        {0x6008, {}},
    }};
    ASSERT_EQ(Load(TreeFile({branch})), ywx::kFileOk);
    const auto top = Children(Root());
    ASSERT_EQ(top.size(), 1U);
    XPtr<ywx::XChRecord> record;
    XPtr<ywx::XChPerson> person;
    ASSERT_TRUE(top[0]->GetRecord(&record) && record);
    ASSERT_TRUE(record->GetPerson(person) && person);
    // The person takes the key of its reference as its id.
    EXPECT_EQ(person->AsDataObject()->GetId(), 2);
    XPtr<ywx::XChFieldVal> value;
    ASSERT_TRUE(person->FindFieldValue(1, value) && value);
    ywx::XVariant got;
    value->AsDataObject()->GetName(got);
    EXPECT_EQ(got.Text(), QStringLiteral("A\r\nB\r\nC\r\nD"));
    // A frame of pattern 0 draws no line: solid pen and no frame, whatever the border said.
    bool framed = false;
    for (const STreeSent& s : m_sent) {
        if (s.kind != ywx::kPropBoxStyle) {
            continue;
        }
        const auto* box = ywx::RecordOf<ywx::CBoxStyle>(s.property.Get());
        if (box && (box->mask & ywx::CBoxStyle::kMaskLineStyle)) {
            // The checks in this loop run only on a matching style. The flag proves that at least
            // one was found, so the test cannot pass with nothing checked.
            framed = true;
            EXPECT_EQ(box->lineStyle, uint32_t{ywx::kPenSolid});
            EXPECT_EQ(box->frameStyle, ywx::CBoxStyle::kFrameNone);
        }
        if (box && (box->mask == ywx::CBoxStyle::kMaskBackground)) {
            // The format record's fill switch 0 is below 69: filled.
            EXPECT_EQ(box->background.kind, uint32_t{ywx::CBackgroundValue::kSimpleColor});
        }
    }
    EXPECT_TRUE(framed);
}

TEST_F(QvxOlderTreeTest, ConnectorSegmentsReachTheirParts)
{
    // Arrangement 3 (stagger), k = 1: segment 2 is connector piece 1 of subordinate 1 and piece
    // 2 of subordinates 2 and 3.
    STreeBranch branch{1, {{2, 0}, {3, 0}, {4, 0}, {5, 0}}};
    branch.arrangement = 3;
    branch.k = 1;
    branch.connector = {{0x56, COlderQvxData().Stated(12).At16(2, 1).At16(6, 2)}};
    ASSERT_EQ(Load(TreeFile({branch})), ywx::kFileOk);
    const auto boxes = Children(Root());
    ASSERT_EQ(boxes.size(), 4U);
    // Lists the connector parts of one box that received a line style, one digit for each style
    // sent. A result of "1" therefore also says that the style was sent once and not twice.
    auto partsOf = [&](size_t index) {
        std::string out;
        for (int32_t part = 0; part < 6; ++part) {
            XPtr<ywx::XChConnector> connector;
            if (!boxes[index]->FindConnector(part, &connector) || !connector) {
                continue;
            }
            for (const STreeSent& s : m_sent) {
                if (s.target == connector->AsDataObject() && s.kind == ywx::kPropLineStyle) {
                    out += std::to_string(part);
                }
            }
        }
        return out;
    };
    EXPECT_EQ(partsOf(0), "");
    EXPECT_EQ(partsOf(1), "1");
    EXPECT_EQ(partsOf(2), "2");
    EXPECT_EQ(partsOf(3), "2");
}

// A drawing header: kind, top, left, right, bottom in file units and the swap flag.
std::vector<uint8_t> DrawingHeader(uint16_t kind, int32_t top, int32_t left, int32_t right,
                                   int32_t bottom, uint16_t swap = 0)
{
    // The order is top, left, right, bottom. For a line the two corners are its ends in drawing
    // order, so right may be smaller than left: going from 5 to 2 means it was drawn leftwards.
    return COlderQvxData()
        .Stated(22)
        .At16(2, kind)
        .At32(4, static_cast<uint32_t>(top))
        .At32(8, static_cast<uint32_t>(left))
        .At32(12, static_cast<uint32_t>(right))
        .At32(16, static_cast<uint32_t>(bottom))
        .At16(20, swap);
}

TEST_F(QvxOlderTreeTest, DrawingsTakeTheirDirectionAndPlace)
{
    struct SCase {
        const char* what;
        std::vector<uint8_t> header;
        int32_t direction;  // -1: not a line
        double top;
    };
    // Tops are moved down by 14/72, about 0.194, so 100 in the file is 1.0 and arrives as about
    // 1.194. For -10 the same sum would be about 0.094, but 0 is expected: a place above the edge
    // ends at the edge.
    const double extra = 14.0 / 72.0;
    // The vertical line runs from 300 to 100, yet its expected top belongs to the 100 end. The
    // place comes from the upper end, while the direction comes from the order of the ends. The
    // swap flag turns direction 4 into 3 and leaves the place alone.
    const SCase cases[] = {
        {"a horizontal line drawn leftwards", DrawingHeader(3, 100, 5, 2, 100), 4, 1 + extra},
        {"the same, swapped", DrawingHeader(3, 100, 5, 2, 100, 1), 3, 1 + extra},
        {"a vertical line drawn upwards", DrawingHeader(4, 300, 0, 0, 100), 6, 1 + extra},
        {"a text box above the chart's top edge", DrawingHeader(2, -10, 0, 50, 40), -1, 0},
        {"a text box just below it", DrawingHeader(2, 100, 0, 50, 140), -1, 1 + extra},
    };
    for (const SCase& c : cases) {
        Fresh();
        const auto file = TreeFile({}, 1, [&c](COlderQvxWriter& w) {
            w.Mark(0x400E);
            w.Record(0x83, c.header);
            w.Mark(0x600E);
        });
        ASSERT_EQ(Load(file), ywx::kFileOk) << c.what;
        int32_t direction = -1;
        // No case expects -100, so a top that was never sent fails the check below.
        double top = -100;
        for (const STreeSent& sent : m_sent) {
            if (const auto* line = ywx::RecordOf<ywx::CLineStyle>(sent.property.Get());
                line && (line->mask & ywx::CLineStyle::kMaskDirection)) {
                direction = line->direction;
            }
            if (const auto* drawing = ywx::RecordOf<ywx::CDrawingStyle>(sent.property.Get());
                drawing && (drawing->mask & ywx::CDrawingStyle::kMaskTop)) {
                top = drawing->top;
            }
        }
        EXPECT_EQ(direction, c.direction) << c.what;
        EXPECT_NEAR(top, c.top, 1e-9) << c.what;
    }
}

TEST_F(QvxOlderTreeTest, AuxiliaryLinesJoinCreatedPositions)
{
    // The keys of the two boxes stand at offsets 2 and 8, each followed four bytes later by its
    // edge. The three displacements from offset 14 on are hundredths, so 300 becomes 3.0.
    const auto line = [](uint16_t first, uint16_t second) {
        return COlderQvxData()
            .Stated(26)
            .At16(2, first)
            .At16(6, 1)
            .At16(8, second)
            .At16(12, 2)
            .At32(14, 100)
            .At32(18, 200)
            .At32(22, 300);
    };
    const auto file = TreeFile({{1, {{2, 0}, {3, 0}}}}, 1, [&](COlderQvxWriter& w) {
        w.Mark(0x4012);
        // A key without a position: no line, and its format goes nowhere.
        w.Record(0x55, line(2, 40));
        // If this format were applied after all, there would be a third line style with a width of
        // 0.07.
        w.Record(0x56, COlderQvxData().Stated(12).At16(2, 1).At16(4, 7));
        w.Record(0x55, line(2, 3));
        w.Record(0x56, COlderQvxData().Stated(12).At16(2, 1).At16(4, 0xFFFF));
        w.Record(0x94, COlderQvxData().Stated(12).At16(8, 2));
        w.Mark(0x6012);
    });
    ASSERT_EQ(Load(file), ywx::kFileOk);
    // These point into the properties held by m_sent, so they are valid until the next Load clears
    // it.
    std::vector<const ywx::CLineStyle*> lines;
    int made = 0;
    for (const STreeSent& sent : m_sent) {
        if (const auto* style = ywx::RecordOf<ywx::CAuxLineStyle>(sent.property.Get())) {
            ++made;
            EXPECT_EQ(style->edgeOne, 1);
            EXPECT_EQ(style->edgeTwo, 2);
            ASSERT_EQ(style->auxDisplacement.Doubles().size(), 3);
            EXPECT_DOUBLE_EQ(style->auxDisplacement.Doubles()[2], 3.0);
            EXPECT_EQ(style->auxMode, 2);
        }
        if (const auto* style = ywx::RecordOf<ywx::CLineStyle>(sent.property.Get());
            style && sent.kind == ywx::kPropLineStyle) {
            lines.push_back(style);
        }
    }
    EXPECT_EQ(made, 1);
    // The width is unsigned before scaling; a line ends record for neither end is empty.
    ASSERT_EQ(lines.size(), 2U);
    // 65535 hundredths; read as a signed word the width would be -0.01.
    EXPECT_DOUBLE_EQ(lines[0]->width, 655.35);
    EXPECT_EQ(lines[1]->mask, 0U);
}

TEST_F(QvxOlderTreeTest, AGeneratedFileOpensWhole)
{
    qvbench::SOlderQvxShape shape;
    shape.persons = 120;
    shape.largeFillBytes = 0;
    ASSERT_EQ(Load(qvbench::OlderQvxFile(shape, 5)), ywx::kFileOk);
    size_t boxes = 0;
    // The walk keeps its own stack instead of recursing. Boxes are counted as children are found,
    // so the root is not counted and the total equals the number of persons.
    std::vector<ywx::XChPosition*> stack{Root()};
    while (!stack.empty()) {
        ywx::XChPosition* at = stack.back();
        stack.pop_back();
        for (const auto& child : Children(at)) {
            ++boxes;
            stack.push_back(child.Get());
        }
    }
    EXPECT_EQ(boxes, 120U);
    XPtr<ywx::XChSubChart> subChart;
    m_project->GetMainSubChart(&subChart);
    XPtr<ywx::XChart> chart;
    ASSERT_TRUE(subChart->GetChart(&chart) && chart);
    XPtr<ywx::XIterator> drawings;
    chart->AsDataObject()->GetObjects(ywx::kTypeDrawing, &drawings);
    EXPECT_EQ(ywx::ItemsOf(drawings.Get()).size(), 3U);

    // A chain deeper than any recursion could follow opens too.
    Fresh();
    ASSERT_EQ(Load(qvbench::OlderQvxChain(2000)), ywx::kFileOk);
    int depth = 0;
    // Follows the first child down until a box has none and adds one for each step below the root.
    // Shape would have to call itself 2000 levels deep here.
    for (ywx::XChPosition* at = Root(); at;) {
        const auto children = Children(at);
        at = children.empty() ? nullptr : children[0].Get();
        depth += at ? 1 : 0;
    }
    EXPECT_EQ(depth, 2000);
}

TEST_F(QvxOlderTreeTest, TheFirstPictureOfTheFreeObjectsIsThePreview)
{
    // A picture record of one piece in a form other than a bitmap.
    const auto picture = [](uint8_t first) {
        // A head of 16 bytes comes before the four picture bytes: the piece's length 4 at offset
        // 2, the number of pieces 1 at offset 4, the form at offset 6, width 8 at offset 12 and
        // height 6 at offset 14.
        return COlderQvxData().W16(0).W16(4).W16(1).W16(1).W32(0).W16(8).W16(6).Raw(
            {first, 2, 3, 4});
    };
    COlderQvxWriter w;
    w.Mark(0x4001);
    w.Record(0x0001, COlderQvxData().W16(4).W16(0));
    w.Record(0x0004, COlderQvxData()
                         .W32(0x8000)
                         .W32(1)
                         .W32(0x100F2)
                         .W32(0xFFFFFFFF)
                         .W32(0xFFFFFFFF)
                         .W32(0xFFFFFFFF));
    w.Mark(0x400E);
    // The first bytes tell the two pictures apart: if the second replaced the first as preview,
    // byte 0 would be 0xB2.
    for (const uint8_t first : {uint8_t{0xA1}, uint8_t{0xB2}}) {
        w.Record(0x83, DrawingHeader(6, 0, 0, 80, 80));
        w.Record(0x85, picture(first));
    }
    w.Mark(0x600E);
    w.Mark(0x6001);
    ASSERT_EQ(Load(w.Take()), ywx::kFileOk);
    const ywx::CThumbnail& preview = m_reader->FileInfo().thumbnail;
    ASSERT_TRUE(preview.HasMemory());
    EXPECT_EQ(preview.Bytes()[0], 0xA1);
    EXPECT_EQ(preview.Width(), 8);
    EXPECT_EQ(preview.Height(), 6);
}

}  // namespace

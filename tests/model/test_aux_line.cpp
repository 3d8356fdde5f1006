/*
 * Checks lines that several charts show under one id and the format object they share: where the
 * ends are stored, undo, writing by version, refused values and deletion. The fixture swaps the
 * maker of design defaults so that new lines take their arrows, line and shadow from four interned
 * records. It then makes two charts, two records to end on, one format, and a line with the
 * format's id in each chart. The default records and the maker outlive a single test, so the
 * destructor clears the first and puts back the second.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "core/XCommand.h"
#include "model/CAuxFmt.h"
#include "model/CAuxLine.h"
#include "model/CRecord.h"
#include "model/ChartFixture.h"
#include "styles/CLineLabelStyle.h"

namespace qvtest {
namespace {

// The drawing defaults of a project whose line look a test gives: start arrow, end arrow, line
// and shadow records.
class CLineDefaults final : public CFakeEntity<XDrawingDefaults> {
public:
    using CFakeEntity::CFakeEntity;
    // Slots 0 to 2 answer the line style by index, and slot 3 answers the shadow at index 0. The
    // output is cleared first and the result is taken from it, so an unknown request and an empty
    // slot both answer false with a null record. One test empties a slot to get exactly that.
    bool GetDefaultRecord(int32_t drawingKind, int32_t styleKind, int index,
                          XPtr<CDataCached>& out) override
    {
        out.ResetObjectPtr();
        if (drawingKind == -1 && styleKind == kPropLineStyle && index >= 0 && index < 3) {
            out = s_records[static_cast<size_t>(index)];
        } else if (drawingKind == -1 && styleKind == kPropLineShadow && index == 0) {
            out = s_records[3];
        }
        return !out.IsNull();
    }
    // Static because the object is made by a plain function that has no way to be handed a test's
    // records. MakeDefaultRecords fills the slots.
    static inline std::array<XPtr<CDataCached>, 4> s_records;
};

// Replaces just the drawing defaults; other ids go on to the fixture's usual maker.
bool MakeLineDefaults(CDataUnknown* project, int32_t id, XPtr<CDataUnknown>& out)
{
    if (id == kDrawingDefaultsId) {
        out = XPtr<CDataUnknown>(new CLineDefaults(project, id, kTypeDesignMap));
        return true;
    }
    return MakeEntityDesignDefaults(project, id, out);
}

// A label that binds itself to a line while it is attached.
class CBoundLabel final : public CChartChildFake<XChDrawing> {
public:
    CBoundLabel(CDataUnknown* owner, int32_t id, CAuxLine* line)
        : CChartChildFake(owner, id, kTypeDrawing), m_line(line)
    {
    }
    bool Attach() override
    {
        const bool attached = CChartChildFake::Attach();
        // The label binds itself only after the base has attached, so a failed attach leaves no
        // label on the line. unComplete goes the other way round and unbinds before the base lets
        // go.
        if (attached) {
            m_line->AddDrawing(this);
        }
        return attached;
    }
    void unComplete() override
    {
        m_line->RemoveDrawing(this);
        CChartChildFake::unComplete();
    }
    // Holds a reference, so the line is still there when unComplete has to unbind from it.
    XPtr<CAuxLine> m_line;
};

// Every property an action is handed, with its first byte or word.
class CValueWriter final : public XAction {
public:
    explicit CValueWriter(int32_t version) : m_version(version) {}
    void OnProperty(int32_t id, const void* value, int32_t length) override
    {
        // The low four bits of an id tell the form of its value. 48 is 0x30, low digit 0, a single
        // byte; 90 is 0x5A, low digit 10, a four-byte number; 105 is 0x69, which is neither, so
        // its count is noted in place of the contents.
        const bool byte = (id & 0xF) == 0;
        int32_t word = 0;
        if (byte) {
            word = *static_cast<const uint8_t*>(value);
        } else if ((id & 0xF) == 10) {
            std::memcpy(&word, value, sizeof(word));
        } else {
            word = length;  // arrays: their count
        }
        m_written.emplace_back(id, word);
    }
    // Version 0 is answered as null, which the format takes as the current version.
    const int32_t* GetFormatVersion() override { return m_version ? &m_version : nullptr; }
    int32_t m_version;
    std::vector<std::pair<int32_t, int32_t>> m_written;
};

class AuxLineTest : public ChartTest {
protected:
    AuxLineTest()
    {
        // The maker is swapped before the project exists, so the project cannot ask for drawing
        // defaults and get the usual ones. The old maker is kept for the destructor.
        m_oldMaker = SetDesignDefaultsMaker(&MakeLineDefaults);
        m_project = MakeProject();
        // Interning needs the project, and the lines made below take these records as they are
        // created, so this call has to stand between the two.
        MakeDefaultRecords();
        m_chartA = MakeChart();
        m_chartB = MakeChart();
        CSetUpScope setUp(*m_project);
        m_recordOne = m_project->CreateObject(m_hierarchy, kTypeRecord, 600, nullptr);
        m_recordTwo = m_project->CreateObject(m_hierarchy, kTypeRecord, 601, nullptr);
        // The format gets the same id as the two lines; that id is what ties them together, as
        // they hang under different owners.
        m_format = dynamic_cast<CAuxFmt*>(
            m_project->CreateObject(m_hierarchy, kTypeAuxFmt, kLineId, nullptr));
        m_lineA = Line(m_chartA, kLineId);
        m_lineB = Line(m_chartB, kLineId);
    }
    ~AuxLineTest() override
    {
        // The slots are static and hold objects of this test's project. Left filled, they would
        // carry those objects into the next test.
        for (XPtr<CDataCached>& record : CLineDefaults::s_records) {
            record.ResetObjectPtr();
        }
        SetDesignDefaultsMaker(m_oldMaker);
    }

    void MakeDefaultRecords()
    {
        // The mask says which fields the record holds and fill gives them their values. The cast
        // hands fill the plain CLineStyle, so the small functions below need not know the property
        // wrapper.
        auto intern = [this](uint32_t mask, int32_t type, auto fill) {
            XPropAuto<CPropT<CLineStyle, kPropLineStyle>> line(mask);
            fill(static_cast<CLineStyle&>(line));
            return XPtr<CDataCached>(m_project->InternValue(&line, type));
        };
        CLineDefaults::s_records[0] =
            intern(CLineStyle::kMaskStartArrow, kTypeArrowFmt,
                   [](CLineStyle& s) { s.startArrow.kind = CArrowFormat::kArrowSquare; });
        CLineDefaults::s_records[1] =
            intern(CLineStyle::kMaskEndArrow, kTypeArrowFmt, [](CLineStyle& s) {
                s.endArrow.kind = CArrowFormat::kArrowHead;
                s.endArrow.length = 0.5;
            });
        CLineDefaults::s_records[2] = intern(0x0F, kTypeLineFmt, [](CLineStyle& s) {
            s.width = 0.25;
            s.color = 0x00FF00;
        });
        XPropAuto<CPropT<CShadowStyle, kPropLineShadow>> shadow(CShadowStyle::kAllFieldsMask);
        shadow.style = 1;
        shadow.offsetX = 0.1;
        CLineDefaults::s_records[3] =
            XPtr<CDataCached>(m_project->InternValue(&shadow, kTypeShadow));
    }

    // Makes a line owned by the given chart, so the same id can be used once in each chart.
    // Answers null if nothing was made or the object is no CAuxLine.
    CAuxLine* Line(CChart* chart, int32_t id)
    {
        CSetUpScope setUp(*m_project);
        return dynamic_cast<CAuxLine*>(m_project->CreateObject(chart, kTypeAuxLine, id, nullptr));
    }
    static CAuxLineStyle Ends(XChAuxLine& line)
    {
        // Asks for every field, but the mask that comes back names the ones that were answered: a
        // line without a format returns just the switch and the displacement bits.
        CAuxLineStyle style(CAuxLineStyle::kAllFieldsMask);
        line.GetAuxLineStyle(style);
        return style;
    }

    static constexpr int32_t kLineId = 5;
    // Members are initialised before the constructor body runs, so the real creators are bound by
    // the time the body makes the format and the lines.
    CCreatorBindings m_real{{kTypeAuxLine, &CAuxLine::Creator}, {kTypeAuxFmt, &CAuxFmt::Creator}};
    DesignDefaultsMaker m_oldMaker = nullptr;
    CChart* m_chartA = nullptr;
    CChart* m_chartB = nullptr;
    CDataUnknown* m_recordOne = nullptr;
    CDataUnknown* m_recordTwo = nullptr;
    CAuxFmt* m_format = nullptr;
    CAuxLine* m_lineA = nullptr;
    CAuxLine* m_lineB = nullptr;
};

TEST_F(AuxLineTest, LinesOfOneIdShareTheFormatAndTakeTheDrawingDefaults)
{
    ASSERT_NE(m_format, nullptr);
    ASSERT_NE(m_lineA, nullptr);
    ASSERT_NE(m_lineB, nullptr);
    EXPECT_EQ(m_lineA->Format(), m_format);
    EXPECT_EQ(m_lineB->Format(), m_format);
    // The order is that of creation: chart A's line was made first.
    EXPECT_EQ(m_format->Lines(), (std::vector<CAuxLine*>{m_lineA, m_lineB}));
    EXPECT_EQ(m_lineA->StartArrow(), CLineDefaults::s_records[0].Get());
    EXPECT_EQ(m_lineA->EndArrow(), CLineDefaults::s_records[1].Get());
    EXPECT_EQ(m_lineA->Line(), CLineDefaults::s_records[2].Get());
    EXPECT_EQ(m_lineA->Shadow(), CLineDefaults::s_records[3].Get());

    CLineStyle line(0);
    ASSERT_TRUE(m_lineB->GetLineStyle(line));
    // The request starts with an empty mask and comes back full, because the start arrow, end
    // arrow and line records each supply their own part of one style.
    EXPECT_EQ(line.mask, CLineStyle::kAllFieldsMask);
    EXPECT_EQ(line.startArrow.kind, CArrowFormat::kArrowSquare);
    EXPECT_EQ(line.endArrow.length, 0.5);
    EXPECT_EQ(line.width, 0.25);
    EXPECT_EQ(line.lineMode, 0);
    CShadowStyle shadow(0);
    ASSERT_TRUE(m_lineB->GetLineShadow(shadow));
    EXPECT_EQ(shadow.offsetX, 0.1);

    // Without a format of its id a line still answers its own fields; an end is the hierarchy.
    CAuxLine* lone = Line(m_chartA, 9);
    ASSERT_NE(lone, nullptr);
    EXPECT_EQ(lone->Format(), nullptr);
    EXPECT_EQ(Ends(*lone).mask, CAuxLineStyle::kMaskAuxSwitch | CAuxLineStyle::kMaskDisplacement);
    // No record is set on this end, and the style shows that as the hierarchy and not as null.
    EXPECT_EQ(Ends(*m_lineA).positionOne.Get(), static_cast<XObj*>(m_hierarchy));
    QString name;
    m_lineA->GetDisplayName(name);
    EXPECT_EQ(name, QStringLiteral("--AuxLine--"));
}

TEST_F(AuxLineTest, EndsSetThroughOneLineReachEveryChartAndUndoInOneStep)
{
    XPropAuto<CPropT<CAuxLineStyle, kPropAuxLineStyle>> style(CAuxLineStyle::kAllFieldsMask);
    // Each edge is stored in two halves. 0x35 leaves 5 in the start byte and 0x42 leaves 2 in the
    // end byte. The upper digits share the extension byte, 3 in its low half and 4 in its high
    // half, which gives the 0x43 checked below.
    style.edgeOne = 0x35;
    style.positionOne = XPtr<XObj>(static_cast<XObj*>(m_recordOne));
    style.edgeTwo = 0x42;
    // The hierarchy stands for no record, so the format keeps a null end record and answers the
    // hierarchy again when it is read.
    style.positionTwo = XPtr<XObj>(static_cast<XObj*>(m_hierarchy));
    // The stored values are narrower than the style's: mode 7 reads back as 3, and switch 2 ends
    // as flag 1.
    style.auxMode = 7;
    style.auxSwitch = 2;
    const double moves[] = {0.5, 1.5};
    style.auxDisplacement.SetDoubleArray(2, moves);
    {
        // One edit covers the changes to the format and to the line, so the single undo further
        // down takes back both.
        CDoingScope doing(m_project.Get());
        m_lineA->SetStyle(style);
    }
    EXPECT_EQ(m_format->StartEdgeByte(), 5);
    EXPECT_EQ(m_format->EndEdgeByte(), 2);
    EXPECT_EQ(m_format->EdgeExtension(), 0x43);
    EXPECT_EQ(m_format->Option(), 3);
    EXPECT_EQ(m_format->StartRecord(), m_recordOne);
    EXPECT_EQ(m_format->EndRecord(), nullptr);
    EXPECT_EQ(m_lineA->Flag(), 1);
    EXPECT_EQ(m_lineA->Displacements(), (std::vector<double>{0.5, 1.5}));

    // The other chart's line shows the same ends; its own flag and displacements stay.
    const CAuxLineStyle seen = Ends(*m_lineB);
    EXPECT_EQ(seen.edgeOne, 0x35);
    EXPECT_EQ(seen.edgeTwo, 0x42);
    EXPECT_EQ(seen.positionOne.Get(), static_cast<XObj*>(m_recordOne));
    EXPECT_EQ(seen.positionTwo.Get(), static_cast<XObj*>(m_hierarchy));
    EXPECT_EQ(seen.auxMode, 3);
    EXPECT_EQ(seen.auxSwitch, 0);
    EXPECT_TRUE(seen.auxDisplacement.Doubles().isEmpty());

    m_project->UndoRedoCommand(-1);
    // The full edge joins the two halves again, so this also covers the extension byte; after the
    // redo it is 0x35.
    EXPECT_EQ(m_format->FullStartEdge(), 0);
    EXPECT_EQ(m_format->StartRecord(), nullptr);
    EXPECT_EQ(m_lineA->Flag(), 0);
    EXPECT_TRUE(m_lineA->Displacements().empty());
    m_project->UndoRedoCommand(1);
    EXPECT_EQ(m_format->FullStartEdge(), 0x35);
    EXPECT_EQ(m_format->StartRecord(), m_recordOne);

    // A record that a format ends on takes the format, and every chart's line, with it.
    {
        CDoingScope doing(m_project.Get());
        // Removing the record detaches the format, and the format takes along the lines of both
        // charts.
        m_project->RemoveObject(m_recordOne);
    }
    EXPECT_TRUE(m_format->IsDetached());
    EXPECT_TRUE(m_lineA->IsDetached());
    EXPECT_TRUE(m_lineB->IsDetached());
}

TEST_F(AuxLineTest, FormatsWriteEdgeFiveAndTheOptionByVersion)
{
    {
        CDoingScope doing(m_project.Get());
        const uint8_t five = 5;
        m_format->SetPropertyById(kAuxFmtPropStartEdge, &five, 0);
        m_format->SetPropertyById(kAuxFmtPropEndEdge, &five, 0);
        const int32_t record = 601;
        m_format->SetPropertyById(kAuxFmtPropEndRecord, &record, 0);
    }
    using SWritten = std::vector<std::pair<int32_t, int32_t>>;
    struct SCase {
        int32_t version;
        SWritten expected;
    };
    // Version 0x000500F2 writes edge 5 as 4 for the start and as 2 for the end; from 0x000600F2
    // on, 5 is written as it is. Ids 96 and 112 are missing at 0x000710F2 and present at
    // 0x000800F2. The -1 under 74 is the start record that was never set, and 601 under 90 is the
    // end record.
    const SCase cases[] = {
        {0x000500F2, {{32, 4}, {74, -1}, {48, 2}, {90, 601}}},
        {0x000600F2, {{32, 5}, {74, -1}, {48, 5}, {90, 601}}},
        {0x000710F2, {{32, 5}, {74, -1}, {48, 5}, {90, 601}}},
        {0x000800F2, {{32, 5}, {74, -1}, {48, 5}, {90, 601}, {96, 0}, {112, 0}}},
        {0, {{32, 5}, {74, -1}, {48, 5}, {90, 601}, {96, 0}, {112, 0}}},  // current
    };
    for (const SCase& c : cases) {
        CValueWriter writer(c.version);
        m_format->WriteProperties(writer);
        EXPECT_EQ(writer.m_written, c.expected) << std::hex << c.version;
    }
}

TEST_F(AuxLineTest, LinePropertiesRecordRealChangesAndRefuseDamage)
{
    CChangeLog log;
    m_project->SetChangeRecorder(&log);
    CDoingScope doing(m_project.Get());
    const double first[] = {1.0, 2.0};
    // Off by 1e-10, which is too little to count as a change, so two calls leave a single entry in
    // the log.
    const double nearly[] = {1.0 + 1e-10, 2.0};
    m_lineA->SetPropertyById(kAuxLinePropDisplacements, first, 2);
    m_lineA->SetPropertyById(kAuxLinePropDisplacements, nearly, 2);
    EXPECT_EQ(log.m_log, std::vector<std::string>{"Change 105"});

    // A count no line has is damage: refused, the values kept.
    for (int32_t count : {-1, kMaxAuxLineDisplacements + 1}) {
        m_lineA->SetPropertyById(kAuxLinePropDisplacements, first, count);
        EXPECT_EQ(m_lineA->Displacements(), (std::vector<double>{1.0, 2.0})) << count;
    }
    EXPECT_EQ(m_project->GetLastError(), kErrValueRejected);

    // A record id the project does not hold takes the drawing defaults' record, and without
    // one leaves the reference empty: it writes as -1 and its fields are left out.
    XPropAuto<CPropT<CLineStyle, kPropLineStyle>> square(CLineStyle::kMaskStartArrow);
    square.startArrow.kind = CArrowFormat::kArrowHead;
    square.startArrow.length = 0.75;
    const int32_t other = m_project->InternValue(&square, kTypeArrowFmt)->GetId();
    m_lineA->SetPropertyById(kAuxLinePropStartArrow, &other, 0);
    ASSERT_NE(m_lineA->StartArrow(), CLineDefaults::s_records[0].Get());
    const int32_t missing = 999;
    m_lineA->SetPropertyById(kAuxLinePropStartArrow, &missing, 0);
    EXPECT_EQ(m_lineA->StartArrow(), CLineDefaults::s_records[0].Get());
    m_lineA->SetPropertyById(kAuxLinePropStartArrow, &other, 0);
    // This copy keeps the default record alive while its slot is empty. With the slot empty
    // GetDefaultRecord answers false, so the unknown id 999 has nothing to fall back on.
    const XPtr<CDataCached> defaultArrow = CLineDefaults::s_records[0];
    CLineDefaults::s_records[0].ResetObjectPtr();
    m_lineA->SetPropertyById(kAuxLinePropStartArrow, &missing, 0);
    // Put back at once, so the rest of the test and the destructor find the slot as it was.
    CLineDefaults::s_records[0] = defaultArrow;
    EXPECT_EQ(m_lineA->StartArrow(), nullptr);
    CLineStyle line(0);
    ASSERT_TRUE(m_lineA->GetLineStyle(line));
    EXPECT_EQ(line.mask & CLineStyle::kMaskStartArrow, 0u);
    CValueWriter writer(0);
    m_lineA->WriteProperties(writer);
    // The lost start arrow is written first as -1, the next three are the ids of default records,
    // 80 is the flag byte, and 105 shows the count of two displacements.
    EXPECT_EQ(writer.m_written,
              (std::vector<std::pair<int32_t, int32_t>>{{26, -1},
                                                        {42, CLineDefaults::s_records[1]->GetId()},
                                                        {58, CLineDefaults::s_records[2]->GetId()},
                                                        {74, CLineDefaults::s_records[3]->GetId()},
                                                        {80, 0},
                                                        {105, 2}}));
    // The log is a local object, so the project must let go of it before the test returns.
    m_project->SetChangeRecorder(nullptr);
}

TEST_F(AuxLineTest, DeletingALineDeletesItsFormatEveryChartsLineAndTheLabel)
{
    // Made by hand and passed to CreateObject, so that the project attaches this very object. Its
    // Attach then adds it to line B, which is why the line reports a label below.
    XPtr<CBoundLabel> label(new CBoundLabel(m_chartB, 77, m_lineB));
    {
        CSetUpScope setUp(*m_project);
        ASSERT_NE(m_project->CreateObject(m_chartB, kTypeDrawing, 77, label.Get()), nullptr);
    }
    XPropAuto<CPropT<CLineLabelStyle, kPropLineLabelStyle>> shown(0);
    ASSERT_TRUE(m_lineB->GetStyle(shown, 0));
    EXPECT_TRUE(shown.hasLabel);

    // The command names only line A. The format, line B and the label in chart B go because they
    // depend on one another.
    m_project->ExecuteCommand(XCommand::InitKind4ForObject(static_cast<XChAuxLine*>(m_lineA)));
    EXPECT_TRUE(m_format->IsDetached());
    EXPECT_TRUE(m_lineA->IsDetached());
    EXPECT_TRUE(m_lineB->IsDetached());
    EXPECT_TRUE(label->IsDetached());

    // Undo attaches the same objects again, so the old pointers can be compared: the lines find
    // their format, the format lists two lines, and the default line record is back.
    m_project->UndoRedoCommand(-1);
    for (CDataUnknown* object :
         {static_cast<CDataUnknown*>(m_format), static_cast<CDataUnknown*>(m_lineA),
          static_cast<CDataUnknown*>(m_lineB)}) {
        EXPECT_FALSE(object->IsDetached()) << object->GetTypeCode();
    }
    EXPECT_EQ(m_lineA->Format(), m_format);
    EXPECT_EQ(m_lineB->Format(), m_format);
    EXPECT_EQ(m_format->Lines().size(), 2u);
    EXPECT_EQ(m_lineA->Line(), CLineDefaults::s_records[2].Get());

    m_project->UndoRedoCommand(1);
    EXPECT_TRUE(m_lineB->IsDetached());
    // The redo must also empty the format's list, or the detached format would still point at
    // detached lines.
    EXPECT_TRUE(m_format->Lines().empty());
}

}  // namespace
}  // namespace qvtest

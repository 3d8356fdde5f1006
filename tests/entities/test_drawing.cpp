/*
 * Tests a chart's drawings: how their kind decides which texts, records and properties they hold,
 * what they write for a file version, and how bounds, styles and names change them. Most tests set
 * up design defaults, make a chart and a drawing of some kind, then call Watch and compare the
 * entries a change leaves in the log. Defaults have to be in place before the drawing is made or
 * changes kind, since it takes them at that moment. A small writer collects written properties,
 * and Replay feeds kind and flags back in.
 */
#include <gtest/gtest.h>

#include "core/CProject.h"
#include "core/ProjectDates.h"
#include "entities/DrawingFixture.h"
#include "styles/CDateTimeStyle.h"
#include "styles/CQvImageStyle.h"

namespace qvtest {
namespace {

std::vector<std::string> Log(const CChangeLog& changes)
{
    return changes.m_log;
}

// Collects what a drawing writes: ids in order and their 32-bit or 16-bit values.
class CDrawingWriter final : public XAction {
public:
    explicit CDrawingWriter(int32_t version) : m_version(version) {}
    // The low four bits of the id tell how to read the value: 2 for 16 bits, 4 and 10 for 32 bits,
    // 3 for text. Id 18 is 0x12 and so read as 16 bits, id 67 is 0x43 and so a text.
    void OnProperty(int32_t id, const void* value, int32_t length) override
    {
        m_ids.push_back(id);
        int32_t shown = 0;
        if (value && (id & 0xF) == 2) {
            // Read as signed: 0x4021 comes out unchanged, but a word with its top bit set would
            // show as negative.
            shown = *static_cast<const int16_t*>(value);
        } else if (value && ((id & 0xF) == 4 || (id & 0xF) == 10)) {
            shown = *static_cast<const int32_t*>(value);
        } else if (value && (id & 0xF) == 3) {
            // The length counts UTF-16 units, not bytes.
            m_texts[id] = QString::fromUtf16(static_cast<const char16_t*>(value), length);
        }
        // Stored for texts, null values and other types as well, with 0 as the value, so Has finds
        // every id that was written.
        m_values[id] = shown;
    }
    // Version 0 is reported as a null pointer, which stands for no particular target version.
    // Otherwise the pointer leads into this writer and is good only as long as the writer lives.
    const int32_t* GetFormatVersion() override { return m_version ? &m_version : nullptr; }
    bool Has(int32_t id) const { return m_values.count(id) != 0; }

    int32_t m_version;
    std::vector<int32_t> m_ids;
    std::map<int32_t, int32_t> m_values;
    std::map<int32_t, QString> m_texts;
};

// Plays the written properties back into a drawing, as a file reader does.
void Replay(CDrawing* drawing, const CDrawingWriter& written)
{
    // Keeps the order of writing, because the flags act on the kind already set: 0x4021 turns a
    // rich-text box into a line label. Other properties are left out.
    for (int32_t id : written.m_ids) {
        if (id == kDrawingPropKind || id == kDrawingPropFlags) {
            // Narrowed back to the 16 bits that these two properties take; a 32-bit value would
            // not match what the setter reads.
            const int16_t value = static_cast<int16_t>(written.m_values.at(id));
            drawing->SetPropertyById(id, &value, 0);
        }
    }
}

TEST_F(DrawingTest, ANewDrawingIsAFreeShapeWithTheShapeDefaults)
{
    CSetUpScope setUp(*m_project);
    // The default records are entered before the drawing is created, so that there is something
    // for it to take.
    AddDefaultItem(kDrawingShape, kPropBoxShadow)->Record(0) = Record(kTypeShadow);
    CDesignItem* box = AddDefaultItem(kDrawingShape, kPropBoxStyle);
    box->Record(0) = Record(kTypeBckFmt);
    box->Record(1) = Record(kTypeBoxFmt);
    CChart* chart = MakeChart();
    auto* drawing =
        dynamic_cast<CDrawing*>(m_project->CreateObject(chart, kTypeDrawing, 5, nullptr));
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->GetDrawingType(), kDrawingShape);
    EXPECT_EQ(drawing->Flags(), 0);
    // The two records of the box style item land in slots B and C; slot A is only checked to be
    // filled.
    EXPECT_EQ(drawing->Slot(CDrawing::kSlotB), box->Record(0).Get());
    EXPECT_EQ(drawing->Slot(CDrawing::kSlotC), box->Record(1).Get());
    EXPECT_NE(drawing->Slot(CDrawing::kSlotA), nullptr);
    EXPECT_EQ(IdsOf(chart->FreeDrawings().Items()), std::vector<int32_t>{5});
    QString name;
    drawing->GetDisplayName(name);
    EXPECT_EQ(name, "--Drawing--");
}

TEST_F(DrawingTest, KindChangesGiveUpWhatTheNewKindLacksAndTakeItsDefaults)
{
    CSetUpScope setUp(*m_project);
    CDesignItem* line = AddDefaultItem(kDrawingLine, kPropLineStyle);
    line->Record(0) = Record(kTypeArrowFmt);
    line->Record(1) = Record(kTypeArrowFmt);
    line->Record(2) = Record(kTypeLineFmt);
    AddDefaultItem(kDrawingLine, kPropLineShadow)->Record(0) = Record(kTypeShadow);
    CChart* chart = MakeChart();
    CDrawing* text = AddDrawing(chart, kDrawingTextBox);
    text->SetName(XVariant::InitString("Hello"));
    CDataUnknown* slotA = text->Slot(CDrawing::kSlotA);

    Watch();
    const int16_t shape = kDrawingShape;
    text->SetPropertyById(kDrawingPropKind, &shape, 0);
    // The text goes first, then the three references 218, 234 and 250 of slots D, E and F, and the
    // kind itself is recorded last.
    EXPECT_EQ(Log(m_changes),
              (std::vector<std::string>{"Before 67", "RefBefore 218", "RefBefore 234",
                                        "RefBefore 250", "Change 18"}));
    EXPECT_TRUE(text->Text().isEmpty());
    // Both kinds use slot A, so its record survives the change.
    EXPECT_EQ(text->Slot(CDrawing::kSlotA), slotA);
    for (int slot : {CDrawing::kSlotD, CDrawing::kSlotE, CDrawing::kSlotF}) {
        EXPECT_EQ(text->Slot(slot), nullptr) << slot;
    }

    m_changes.m_log.clear();
    // Setting the kind it already has must not give up or record anything.
    text->SetPropertyById(kDrawingPropKind, &shape, 0);
    EXPECT_TRUE(m_changes.m_log.empty());

    const int16_t lineKind = kDrawingLine;
    text->SetPropertyById(kDrawingPropKind, &lineKind, 0);
    // References 170, 186 and 202 belong to slots A, B and C, which get the records of the line
    // defaults. No entry tells of slot D, emptied by the step before, though it ends up filled.
    EXPECT_EQ(Log(m_changes), (std::vector<std::string>{"RefBefore 170", "RefBefore 186",
                                                        "RefBefore 202", "Change 18"}));
    EXPECT_EQ(text->Slot(CDrawing::kSlotA), line->Record(0).Get());
    EXPECT_EQ(text->Slot(CDrawing::kSlotB), line->Record(1).Get());
    EXPECT_EQ(text->Slot(CDrawing::kSlotC), line->Record(2).Get());
    EXPECT_NE(text->Slot(CDrawing::kSlotD), nullptr);
}

TEST_F(DrawingTest, TheLabelFlagTurnsARichTextBoxIntoALabelOnlyWithANewLowByte)
{
    CSetUpScope setUp(*m_project);
    CChart* chart = MakeChart();
    struct SCase {
        uint16_t before;
        uint16_t given;
        uint16_t after;
        int32_t kind;
    };
    // In the first case the low byte goes from 0x00 to 0x21, so bit 0x4000 makes a label and is
    // then dropped. In the second the low byte is already 0x21 and the bit has no effect. The
    // third shows that bits 0x0300 aren't kept either.
    const SCase cases[] = {
        {0x0000, 0x4021, 0x0021, kDrawingLineLabel},
        {0x0021, 0x4021, 0x0021, kDrawingRichTextBox},
        {0x0021, 0x0321, 0x0021, kDrawingRichTextBox},
    };
    for (const SCase& c : cases) {
        CDrawing* drawing = AddDrawing(chart, kDrawingRichTextBox);
        drawing->SetPropertyById(kDrawingPropFlags, &c.before, 0);
        // Watching starts after the first flags are set, so that only the second write can show in
        // the log.
        Watch();
        drawing->SetPropertyById(kDrawingPropFlags, &c.given, 0);
        EXPECT_EQ(drawing->Flags(), c.after) << c.given;
        EXPECT_EQ(drawing->GetDrawingType(), c.kind) << c.given;
        // A log entry is expected exactly when the stored flags differ, however many bits were
        // dropped on the way.
        EXPECT_EQ(m_changes.m_log.empty(), c.before == c.after) << c.given;
    }
}

TEST_F(DrawingTest, ALineLabelIsWrittenAsARichTextBoxForOlderVersionsAndReadBack)
{
    CSetUpScope setUp(*m_project);
    CChart* chart = MakeChart();
    CDrawing* label = AddDrawing(chart, kDrawingLineLabel);
    const uint16_t flags = 0x21;
    label->SetPropertyById(kDrawingPropFlags, &flags, 0);
    label->SetName(XVariant::InitString("On the line"));

    CDrawingWriter old(0x900F1);
    label->WriteProperties(old);
    EXPECT_EQ(old.m_values[kDrawingPropKind], kDrawingRichTextBox);
    // The old form marks a label by adding 0x4000 to the stored flags: 0x21 becomes 0x4021, the
    // same bit the flag setter looks for.
    EXPECT_EQ(old.m_values[kDrawingPropFlags], 0x4021);
    EXPECT_EQ(old.m_texts[kDrawingPropText], "On the line");
    CDrawingWriter current(0);
    label->WriteProperties(current);
    EXPECT_EQ(current.m_values[kDrawingPropKind], kDrawingLineLabel);
    EXPECT_EQ(current.m_values[kDrawingPropFlags], 0x21);

    // The reading half takes place in a quiet scope, as loading from a file would.
    CDataFactory::CQuietScope loading(*m_project);
    auto* read = dynamic_cast<CDrawing*>(m_project->CreateObject(chart, kTypeDrawing, 90, nullptr));
    ASSERT_NE(read, nullptr);
    // The drawing starts without the low byte 0x21, so the written flags bring a new one and the
    // label flag takes effect.
    Replay(read, old);
    EXPECT_EQ(read->GetDrawingType(), kDrawingLineLabel);
    EXPECT_EQ(read->Flags(), 0x21);
}

TEST_F(DrawingTest, WritingFollowsTheKindAndTheTargetVersion)
{
    CSetUpScope setUp(*m_project);
    CChart* chart = MakeChart();
    CDrawing* comment = AddDrawing(chart, kDrawingComment);
    comment->SetExtraText3("Third");
    CDrawing* date = AddDrawing(chart, kDrawingDateBox);
    Set(date, kDrawingPropNumber, 2);
    struct SCase {
        CDrawing* drawing;
        int32_t version;
        int32_t property;
        bool written;
    };
    // The third text of a comment is written without a target version but not for 0x700F1. A date
    // box writes its number in place of a text, and neither position nor hosted content is written
    // for this comment.
    const SCase cases[] = {
        {comment, 0, kDrawingPropText3, true},     {comment, 0x700F1, kDrawingPropText3, false},
        {comment, 0, kDrawingPropText, true},      {date, 0, kDrawingPropNumber, true},
        {date, 0, kDrawingPropText, false},        {date, 0, kDrawingPropText3, false},
        {comment, 0, kDrawingPropPosition, false}, {comment, 0, kDrawingPropHosted, false},
    };
    for (const SCase& c : cases) {
        CDrawingWriter written(c.version);
        c.drawing->WriteProperties(written);
        EXPECT_EQ(written.Has(c.property), c.written)
            << c.drawing->GetDrawingType() << " " << c.property << " " << c.version;
    }
    CDrawingWriter written(0);
    date->WriteProperties(written);
    // The kind has to come first, since a reader needs it before it can make sense of the
    // properties after it.
    EXPECT_EQ(written.m_ids.front(), kDrawingPropKind);
    EXPECT_EQ(written.m_values[kDrawingPropNumber], 2);
}

TEST_F(DrawingTest, SetBoundsAtANewPlaceRecordsOnlyThePlaceAndUndoPutsItBack)
{
    CChart* chart = MakeChart();
    CDrawing* drawing = AddDrawing(chart, kDrawingShape);
    // Left, top, right and bottom, passed below with a length of 4: the count of doubles, not
    // bytes.
    const double start[] = {1, 1, 3, 2};
    {
        CSetUpScope setUp(*m_project);
        drawing->SetPropertyById(kDrawingPropBounds, start, 4);
    }
    {
        CDoingScope doing(m_project.Get());
        // From 1,1,3,2 to 5,6,7,7 the size stays 2 by 1, so this is purely a move.
        drawing->SetBounds(CDRect(5, 6, 7, 7));
    }
    EXPECT_DOUBLE_EQ(drawing->Bounds().left, 5);
    // One step back returns all four edges to the values given during set-up.
    m_project->UndoRedoCommand(-1);
    EXPECT_DOUBLE_EQ(drawing->Bounds().left, 1);
    EXPECT_DOUBLE_EQ(drawing->Bounds().top, 1);
    EXPECT_DOUBLE_EQ(drawing->Bounds().right, 3);
    EXPECT_DOUBLE_EQ(drawing->Bounds().bottom, 2);

    Watch();
    drawing->SetBounds(CDRect(5, 6, 7, 7));
    // Nothing but the place is recorded, as the size is the same as before.
    EXPECT_EQ(Log(m_changes), std::vector<std::string>{"Change 313"});
    m_changes.m_log.clear();
    drawing->SetBounds(CDRect(5, 6, 8, 8));
    // From 2 by 1 the size becomes 3 by 2, so the whole rectangle is recorded although its corner
    // stays at 5,6.
    EXPECT_EQ(Log(m_changes), std::vector<std::string>{"Change 297"});
}

TEST_F(DrawingTest, APictureSizedByPercentKeepsItsCornerAndAZeroSizeKeepsItsRectangle)
{
    CSetUpScope setUp(*m_project);
    CChart* chart = MakeChart();
    CDrawing* picture = AddDrawing(chart, kDrawingPicture);
    struct SCase {
        double width;
        double height;
        double newWidth;
        double newHeight;
    };
    // Without a picture of its own the drawing's size is the natural one.
    const SCase cases[] = {{100, 40, 50, 80}, {0, 40, 0, 40}};
    for (const SCase& c : cases) {
        const double bounds[] = {10, 20, 10 + c.width, 20 + c.height};
        // Setting the bounds anew in each round keeps the size left by the last one from becoming
        // the natural size of the next.
        picture->SetPropertyById(kDrawingPropBounds, bounds, 4);
        XPropAuto<CPropT<CQvImageStyle, kPropImageStyle>> style(CQvImageStyle::kMaskPlacement);
        // In this mode the two scales are percentages of the natural size.
        style.sizeMode = 1;
        style.scaleX = 50;
        style.scaleY = 200;
        picture->SetStyle(style);
        EXPECT_DOUBLE_EQ(picture->Bounds().left, 10);
        EXPECT_DOUBLE_EQ(picture->Bounds().top, 20);
        EXPECT_DOUBLE_EQ(picture->Bounds().right - picture->Bounds().left, c.newWidth);
        EXPECT_DOUBLE_EQ(picture->Bounds().bottom - picture->Bounds().top, c.newHeight);
    }
}

TEST_F(DrawingTest, TextsComeOutByKind)
{
    CSetUpScope setUp(*m_project);
    CChart* chart = MakeChart();
    CDrawing* date = AddDrawing(chart, kDrawingDateBox);
    Set(date, kDrawingPropNumber, 1);
    // Starts with a text in it, so that a call that leaves its output alone would be noticed.
    XVariant out = XVariant::InitString("stale");
    // A date box answers with success and an empty text, unlike a shape, which has no text to
    // give.
    EXPECT_TRUE(date->GetPlainText(out, 0));
    EXPECT_EQ(out.Kind(), kVarText);
    EXPECT_TRUE(out.Text().isEmpty());

    CDrawing* rich = AddDrawing(chart, kDrawingRichTextBox);
    rich->SetName(XVariant::InitString("abc"));
    EXPECT_TRUE(rich->GetRichText(out, 0));
    // The braces come from the rich-text fake and mark the rich form; the plain form below has
    // none.
    EXPECT_EQ(out.Text(), "{abc}");
    EXPECT_TRUE(rich->GetPlainText(out, 0));
    EXPECT_EQ(out.Text(), "abc");

    CDrawing* shape = AddDrawing(chart, kDrawingShape);
    EXPECT_FALSE(shape->GetPlainText(out, 0));
    // The failed call also clears the variant, which still held "abc" from the rich-text box.
    EXPECT_EQ(out.Kind(), kVarEmpty);
}

TEST_F(DrawingTest, TheProjectAnswersItsDatesOnlyOnceTheyAreSet)
{
    double date = 0;
    // Index 0 has a date from the start, while 1 and 2 are refused until properties 56 and 97 have
    // been set.
    EXPECT_TRUE(GetProjectDate(*m_project, 0, date));
    EXPECT_FALSE(GetProjectDate(*m_project, 1, date));
    EXPECT_FALSE(GetProjectDate(*m_project, 2, date));
    const double printed = 45000.5;
    m_project->SetPropertyById(56, &printed, 0);
    // Two flag bytes, passed with their count of 2. They are set along with the date before index
    // 1 is asked again.
    const uint8_t flags[] = {1, 0};
    m_project->SetPropertyById(97, flags, 2);
    EXPECT_TRUE(GetProjectDate(*m_project, 1, date));
    // The stored date comes back with its fraction, not rounded to a whole day.
    EXPECT_DOUBLE_EQ(date, printed);
    EXPECT_TRUE(GetProjectDate(*m_project, 7, date));
    EXPECT_GT(date, 40000);
}

TEST_F(DrawingTest, SettingTheSameTextRecordsNothingButDerivesTheFormatsAgain)
{
    CSetUpScope setUp(*m_project);
    // A text box takes both records of this item; the second is the text format that slot F is
    // checked for below.
    CDesignItem* font = AddDefaultItem(kDrawingTextBox, kPropTextStyle);
    font->Record(0) = Record(kTypeLogFont);
    font->Record(1) = Record(kTypeTextFmt);
    CChart* chart = MakeChart();
    CDrawing* text = AddDrawing(chart, kDrawingTextBox);
    text->SetName(XVariant::InitString("Bold"));
    // Weight belongs to the text format record.
    ASSERT_NE(text->Slot(CDrawing::kSlotF), nullptr);
    CTextStyle style(CTextStyle::kMaskWeight);
    ASSERT_TRUE(text->GetStoredTextStyle(style));
    EXPECT_EQ(style.logFont.lfWeight, 700);

    Watch();
    // With an empty change log, a growing read count is what shows that the formats were derived
    // again.
    const int reads = m_richText.m_charReads;
    text->SetName(XVariant::InitString("Bold"));
    EXPECT_TRUE(m_changes.m_log.empty());
    EXPECT_GT(m_richText.m_charReads, reads);
}

// A text style that carries some fields of the text format changes those and keeps the others
// of the held format: the format record takes whole records only, and refusing a part would
// fail the edit (and with it every later step of a file being read).
TEST_F(DrawingTest, APartTextStyleKeepsTheRestOfTheHeldFormat)
{
    CSetUpScope setUp(*m_project);
    CDesignItem* font = AddDefaultItem(kDrawingTextBox, kPropTextStyle);
    font->Record(0) = Record(kTypeLogFont);
    font->Record(1) = Record(kTypeTextFmt);
    CChart* chart = MakeChart();
    CDrawing* text = AddDrawing(chart, kDrawingTextBox);
    text->SetName(XVariant::InitString("Bold"));
    ASSERT_NE(text->Slot(CDrawing::kSlotF), nullptr);

    // The mask carries the colour alone, so the weight has to come from the format the drawing
    // holds.
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> colour(CTextStyle::kMaskColor);
    colour.color = 0x0000FF;
    text->SetStyle(colour);
    // SetStyle gives the test nothing to check, so a refused record would have to be noticed in
    // the project's last error.
    EXPECT_FALSE(IsFailureCode(m_project->GetLastError())) << m_project->GetLastError();
    // Asks for both fields in one read: the weight of 700 derived from the text and the colour
    // just set must stand side by side.
    CTextStyle style(CTextStyle::kMaskWeight | CTextStyle::kMaskColor);
    ASSERT_TRUE(text->GetStoredTextStyle(style));
    EXPECT_EQ(style.logFont.lfWeight, 700);
    EXPECT_EQ(style.color, 0x0000FFu);
}

// A style that gives one field of a held pen or box format changes that field and keeps
// the rest of the held record.
TEST_F(DrawingTest, APartLineOrBoxStyleKeepsTheRestOfTheHeldRecord)
{
    CSetUpScope setUp(*m_project);
    CDesignItem* pen = AddDefaultItem(kDrawingLine, kPropLineStyle);
    pen->Record(0) = Record(kTypeArrowFmt);
    pen->Record(1) = Record(kTypeArrowFmt);
    pen->Record(2) = Record(kTypeLineFmt);
    CDesignItem* box = AddDefaultItem(kDrawingShape, kPropBoxStyle);
    box->Record(1) = Record(kTypeBckFmt);
    box->Record(2) = Record(kTypeBoxFmt);
    CChart* chart = MakeChart();
    CDrawing* line = AddDrawing(chart, kDrawingLine);
    CDrawing* shape = AddDrawing(chart, kDrawingShape);
    ASSERT_NE(line->Slot(CDrawing::kSlotC), nullptr);
    ASSERT_NE(shape->Slot(CDrawing::kSlotC), nullptr);
    // Reads every field beforehand, so that the untouched ones can be compared after the changes.
    CLineStyle penBefore(CLineStyle::kAllFieldsMask);
    ASSERT_TRUE(line->GetLineStyle(penBefore));
    CBoxStyle boxBefore(CBoxStyle::kAllFieldsMask);
    ASSERT_TRUE(shape->GetBoxStyle(boxBefore));

    XPropAuto<CPropT<CLineStyle, kPropLineStyle>> direction(CLineStyle::kMaskDirection);
    direction.direction = 4;  // right to left
    line->SetStyle(direction);
    XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> octagon(CBoxStyle::kMaskShape);
    octagon.shape = CBoxStyle::kShapeOctagon;
    shape->SetStyle(octagon);
    // Given as a second style of its own, so the octagon set just before must survive a change to
    // the frame.
    XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> frame(CBoxStyle::kMaskFrameStyle);
    frame.frameStyle = CBoxStyle::kFrameNone;
    shape->SetStyle(frame);
    EXPECT_FALSE(IsFailureCode(m_project->GetLastError())) << m_project->GetLastError();

    CLineStyle penAfter(CLineStyle::kAllFieldsMask);
    ASSERT_TRUE(line->GetLineStyle(penAfter));
    EXPECT_EQ(penAfter.direction, 4);
    EXPECT_EQ(penAfter.color, penBefore.color);
    EXPECT_EQ(penAfter.width, penBefore.width);
    CBoxStyle boxAfter(CBoxStyle::kAllFieldsMask);
    ASSERT_TRUE(shape->GetBoxStyle(boxAfter));
    EXPECT_EQ(boxAfter.frameStyle, CBoxStyle::kFrameNone);
    EXPECT_EQ(boxAfter.shape, CBoxStyle::kShapeOctagon);
    // Neither box style named the line colour, so it must match the reading taken before them.
    EXPECT_EQ(boxAfter.lineColor, boxBefore.lineColor);
}

TEST_F(DrawingTest, NamesOfTheWrongKindReportAnErrorAndEmptyTheContent)
{
    CSetUpScope setUp(*m_project);
    CChart* chart = MakeChart();
    CDrawing* date = AddDrawing(chart, kDrawingDateBox);
    // A number other than 0 comes first, so that the emptying by the wrong name can be seen.
    Set(date, kDrawingPropNumber, 4);
    date->SetName(XVariant::InitString("x"));
    EXPECT_EQ(date->Number(), 0);
    // The text is refused with error -2, yet the drawing still answers with a name: an integer, as
    // its kind demands.
    EXPECT_EQ(m_project->GetLastError(), -2);
    XVariant out;
    EXPECT_TRUE(date->GetName(out));
    EXPECT_EQ(out.Kind(), kVarInt);
}

TEST_F(DrawingTest, HostingAskedOfAShapeMakesNothingWithoutAMaker)
{
    // The maker is shared beyond this test, so the installed one is kept and put back in the last
    // line. The checks in between use EXPECT because a failing ASSERT would return before that.
    const HostedMaker installed = SetHostedMaker(kHostedTable, nullptr);
    CSetUpScope setUp(*m_project);
    CChart* chart = MakeChart();
    CDrawing* shape = AddDrawing(chart, kDrawingShape);
    const int16_t table = kHostedTable;
    shape->SetPropertyById(kDrawingPropHosted, &table, 0);
    // Asking for a hosted table without a maker leaves the drawing with no content rather than a
    // half-made table.
    EXPECT_EQ(shape->ContentObject(), nullptr);
    EXPECT_FALSE(shape->HasSpecialContentB());
    EXPECT_EQ(shape->GetTable(), nullptr);
    SetHostedMaker(kHostedTable, installed);
}

TEST_F(DrawingTest, TheDrawingStyleReadsAndAppliesKindFlagsBoundsAndTexts)
{
    CSetUpScope setUp(*m_project);
    CChart* chart = MakeChart();
    CDrawing* drawing = AddDrawing(chart, kDrawingShape);
    XPropAuto<CPropT<CDrawingStyle, kPropDrawingStyle>> style(0);
    // Only fields named in the mask are applied; top, bottom and the other texts stay as they are.
    style.mask = CDrawingStyle::kMaskFlagsLow | CDrawingStyle::kMaskLeft |
                 CDrawingStyle::kMaskRight | CDrawingStyle::kMaskFlag11 | CDrawingStyle::kMaskText1;
    style.flagsLow = 0x3;
    // Left is given larger than right on purpose: the drawing swaps them, and the bounds below
    // read 2 and 9.
    style.left = 9;
    style.right = 2;
    style.flag11 = 1;
    style.text1.SetString("first");
    drawing->SetStyle(style);
    // The low flags 0x3 and flag 11, which is bit 0x800, share one word: 0x803.
    EXPECT_EQ(drawing->Flags(), 0x803);
    EXPECT_EQ(drawing->HasFlag11(), 1);
    EXPECT_DOUBLE_EQ(drawing->Bounds().left, 2);
    EXPECT_DOUBLE_EQ(drawing->Bounds().right, 9);
    EXPECT_EQ(drawing->ExtraText(1), "first");

    CDrawingStyle read(0);
    ASSERT_TRUE(drawing->GetDrawingStyle(read));
    // The reader sets the mask itself, although 0 was passed in: every field is reported except
    // the one of bit 0x1000.
    EXPECT_EQ(read.mask, CDrawingStyle::kAllFieldsMask & ~0x1000u);
    EXPECT_EQ(read.drawingKind, kDrawingShape);
    EXPECT_EQ(read.flagsLow, 3);
    EXPECT_EQ(read.flag11, 1);
    EXPECT_EQ(read.anchorKind, CDrawingStyle::kAnchorNone);

    CDateTimeStyle date(0);
    // A shape has no date format, so the call fails and leaves the mask at 0.
    EXPECT_FALSE(drawing->GetDateTimeStyle(date));
    EXPECT_EQ(date.mask, 0u);
}

}  // namespace
}  // namespace qvtest

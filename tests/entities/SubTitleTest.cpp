/*
 * Checks a chart's subtitle through its numbered properties: which writes are recorded as changes,
 * when the text's look is derived again, and what is asked of the rich text for a given file
 * version. The fixture swaps in a logging rich-text object for the length of a test and looks up
 * subtitle 2. A test then writes a text or value and compares the change log with the calls the
 * fake has noted.
 */
#include <algorithm>
#include <utility>
#include <vector>

#include "entities/FakeRichText.h"
#include "entities/SubChartFixture.h"
#include "styles/CTextStyle.h"
#include "text/XRichText.h"

namespace qvtest {
namespace {

// The rich-text fake, also logging the field-code kinds it is asked to expand and the
// sub-charts it is given; the codes of the kinds listed in m_present are found.
class CTitleRichText final : public CFakeRichText {
public:
    // Notes the request before answering, so kinds that aren't found show up in m_expanded too.
    bool ExpandFieldCode(int32_t targetType, XChSubChart* context) override
    {
        m_expanded.push_back(targetType);
        m_contexts.push_back(context);
        return std::find(m_present.begin(), m_present.end(), targetType) != m_present.end();
    }
    void SetFormattedText(const CTextStyle& style, QStringView text, XChSubChart* context) override
    {
        CFakeRichText::SetFormattedText(style, text, context);
        m_contexts.push_back(context);
    }
    void GetPlainText(QString& text) override
    {
        CFakeRichText::GetPlainText(text);
        text.prepend("plain:");
    }

    std::vector<int32_t> m_expanded;
    std::vector<int32_t> m_present;
    // Filled by ExpandFieldCode and SetFormattedText alike, so a test clears it before counting
    // entries.
    std::vector<XChSubChart*> m_contexts;
};

class SubTitleTest : public SubChartTest {
protected:
    // m_rich is declared ahead of m_former and so is already constructed when its address is
    // handed out here.
    SubTitleTest() : m_former(SetDrawingRichText(&m_rich))
    {
        XPtr<CDataUnknown> found;
        m_main->FindObject(kTypeSubTitle, 2, &found);
        m_title = dynamic_cast<CSubTitle*>(found.Get());
    }
    // The former rich text goes back in before the members, m_rich among them, are destroyed.
    ~SubTitleTest() override { SetDrawingRichText(m_former); }

    void SetText(const QString& text)
    {
        // The length counts UTF-16 units, not bytes.
        m_title->SetPropertyById(kSubTitlePropText, text.utf16(),
                                 static_cast<int32_t>(text.size()));
    }

    CTitleRichText m_rich;
    XRichText* m_former = nullptr;
    CSubTitle* m_title = nullptr;
};

TEST_F(SubTitleTest, TitlesStartWithTheDesignLook)
{
    ASSERT_NE(m_title, nullptr);
    EXPECT_EQ(m_title->GetId(), 2);
    EXPECT_NE(m_title->Font(), nullptr);
    EXPECT_NE(m_title->TextFormat(), nullptr);
    EXPECT_NE(m_title->Shadow(), nullptr);
    QString name;
    m_title->GetDisplayName(name);
    EXPECT_EQ(name, "--SubTitle--");
}

TEST_F(SubTitleTest, ValueWithinToleranceRecordsNothing)
{
    Watch();
    CDoingScope doing(m_project.Get());
    const double start = m_title->Value();
    // A step of 1e-10 counts as no change, while the step of 0.5 below is recorded and reported.
    const double near = start + 1e-10;
    m_title->SetPropertyById(kSubTitlePropValue, &near, 0);
    EXPECT_TRUE(m_changes.m_log.empty());
    EXPECT_EQ(Reported(m_main) & kChangedSubTitle, 0U);
    const double other = start + 0.5;
    m_title->SetPropertyById(kSubTitlePropValue, &other, 0);
    EXPECT_EQ(m_changes.m_log, (std::vector<std::string>{"Change 24"}));
    EXPECT_EQ(Reported(m_main) & kChangedSubTitle, kChangedSubTitle);
    EXPECT_EQ(m_title->Value(), other);
}

TEST_F(SubTitleTest, SameTextRecordsNothingButDerivesItsLookAgain)
{
    CSetUpScope setUp(*m_project);
    SetText("Title");
    Watch();
    // The read counter is what shows the text was gone through again, since the change log stays
    // empty.
    const int reads = m_rich.m_charReads;
    SetText("Title");
    EXPECT_TRUE(m_changes.m_log.empty());
    EXPECT_GT(m_rich.m_charReads, reads);
    // The text's bold characters became the title's font.
    CTextStyle style(CTextStyle::kMaskWeight);
    ASSERT_TRUE(m_title->GetTextStyle(style));
    EXPECT_EQ(style.logFont.lfWeight, 700);
    // An empty text keeps the font.
    CDataUnknown* font = m_title->Font();
    SetText("");
    EXPECT_EQ(m_title->Text(), "");
    EXPECT_EQ(m_title->Font(), font);
}

TEST_F(SubTitleTest, OlderVersionsGetTheirFieldCodesResolved)
{
    struct SCase {
        int32_t version;
        std::vector<int32_t> expanded;
    };
    // The requests grow as the version falls: none at 0x601F2, kind 16 at 0x600F2, kinds 15 and 16
    // at 0x600F1. Version 0 asks for none either.
    const SCase cases[] = {
        {0, {}},
        {0x601F2, {}},
        {0x600F2, {16}},
        {0x600F1, {15, 16}},
    };
    {
        CSetUpScope setUp(*m_project);
        SetText("Page &[16]");
    }
    // Kind 15 is still expected at 0x600F1, because the fake logs it before failing to find it.
    m_rich.m_present = {16};
    for (const SCase& c : cases) {
        m_rich.m_expanded.clear();
        CPropertyWriter writer;
        writer.m_version = c.version;
        m_title->WriteProperties(writer);
        // The version alters the field codes asked for, not the properties written or their order.
        EXPECT_EQ(writer.m_ids, (std::vector<int32_t>{24, 58, 74, 42, 83}));
        EXPECT_EQ(m_rich.m_expanded, c.expanded) << c.version;
    }
}

TEST_F(SubTitleTest, EmptyTextReportsAlignmentBitsAndEmptyTexts)
{
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> style(CTextStyle::kMaskAlign);
    ASSERT_TRUE(m_title->GetStyle(style, 0));
    EXPECT_EQ(style.align & 0x18, 0x18);
    XVariant plain;
    m_title->GetPlainText(plain, true);
    EXPECT_EQ(plain.Kind(), kVarText);
    EXPECT_TRUE(plain.Text().isEmpty());
}

TEST_F(SubTitleTest, ResolvedTextUsesTheSubChartOnlyWhenAsked)
{
    {
        CSetUpScope setUp(*m_project);
        SetText("Chart");
    }
    // Setting the text may have logged contexts too; cleared here, the two reads below are entries
    // 0 and 1.
    m_rich.m_contexts.clear();
    XVariant rich;
    m_title->GetText(rich, true);
    EXPECT_EQ(rich.Text(), "{Chart}");
    XVariant plain;
    m_title->GetPlainText(plain, false);
    // The prefix proves that the text came through the fake's GetPlainText.
    EXPECT_EQ(plain.Text(), "plain:Chart");
    ASSERT_EQ(m_rich.m_contexts.size(), 2U);
    EXPECT_EQ(m_rich.m_contexts[0], static_cast<XChSubChart*>(m_main));
    EXPECT_EQ(m_rich.m_contexts[1], nullptr);
}

TEST_F(SubTitleTest, RecordIdsThatNameNoRecordTakeTheDesignRecord)
{
    // The title starts with the design's font, so falling back to the design record gives this
    // same pointer.
    CDataUnknown* font = m_title->Font();
    CSetUpScope setUp(*m_project);
    const int32_t missing = 424242;
    m_title->SetPropertyById(kSubTitlePropFont, &missing, 0);
    m_title->SetPropertyById(kSubTitlePropShadow, &missing, 0);
    EXPECT_EQ(m_title->Font(), font);
    EXPECT_NE(m_title->Shadow(), nullptr);
}

}  // namespace
}  // namespace qvtest

/*
 * Checks how the page titles of a chart are read from XML and how field codes are split out of
 * their texts. Fake titles and a fake sub-chart stand in for the real ones and record what
 * ReadTitles sets on them, while a fake rich text records the codes inserted. The fixture parses a
 * content string, makes the fake chart the context's root and runs the reader; the tests then
 * compare the records. The splitting is also tested alone, without a project.
 */
#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "ContentTestSupport.h"
#include "entities/CDrawing.h"
#include "entities/FakeRichText.h"
#include "entities/XChSubChart.h"
#include "entities/XChSubTitle.h"
#include "storage/FileResult.h"
#include "styles/CSubTitleStyle.h"

namespace {

using namespace qvtest;
using namespace QVML;

// A title object that keeps its width and text.
class CRecordingTitle final : public CFakeEntity<XChSubTitle> {
public:
    using CFakeEntity::CFakeEntity;
    void SetStyle(XProperty& property) override
    {
        m_kinds.push_back(property.GetPropId());
        // Every property is recorded by its id, but only one that holds a CSubTitleStyle changes
        // the width, so later text and shadow properties leave it as it was.
        if (auto* title = dynamic_cast<XPropT<CSubTitleStyle>*>(&property)) {
            m_width = title->titleValue;
        }
    }
    void SetName(const XVariant& value) override { m_text = value.Text(); }
    std::vector<int> m_kinds;
    // Starts at a value no test expects, so a title whose width was never set fails even where 0
    // is wanted.
    double m_width = -1;
    QString m_text;
};

// A sub-chart with the six page titles, and one that takes chart styles.
class CTitledSubChart final : public CFakeEntity<XChSubChart> {
public:
    explicit CTitledSubChart(CDataUnknown* owner) : CFakeEntity(owner, 1, -41)
    {
        for (int i = 1; i <= 6; ++i) {
            m_titles.emplace_back(new CRecordingTitle(owner, i, -40));
        }
    }
    bool FindSubTitle(int32_t titleId, XPtr<XChSubTitle>& out) override
    {
        // Cleared first, so an id outside 1 to 6 leaves no earlier title in the caller's pointer.
        out.ResetObjectPtr();
        if (titleId < 1 || titleId > 6) {
            return false;
        }
        out = XPtr<XChSubTitle>(m_titles[static_cast<size_t>(titleId - 1)].Get());
        return true;
    }
    void SetStyle(XProperty& property) override { m_kinds.push_back(property.GetPropId()); }
    std::vector<XPtr<CRecordingTitle>> m_titles;
    std::vector<int> m_kinds;
};

// Keeps the field codes inserted, as (position, code).
class CCodeRichText final : public CFakeRichText {
public:
    void InsertFieldCode(int position, int32_t code) override
    {
        m_codes.emplace_back(position, code);
    }
    // Kept in call order, because the order matters: inserting at 5 before 9 would shift the text
    // that position 9 refers to.
    std::vector<std::pair<int, int32_t>> m_codes;
};

class TitlesXmlTest : public CContentTest {
protected:
    TitlesXmlTest() { m_oldRich = SetDrawingRichText(&m_rich); }
    // Puts the earlier rich text back, since m_rich dies with the fixture and must not stay
    // installed.
    ~TitlesXmlTest() override { SetDrawingRichText(m_oldRich); }

    void ReadTitlesOf(const std::string& content)
    {
        Parse(content);
        m_chart = XPtr<CTitledSubChart>(new CTitledSubChart(m_project.Get()));
        m_context->SetRootSubChart(m_chart.Get());
        // A failure here ends only this helper, and the calling test goes on.
        ASSERT_EQ(Run(&ReadTitles), ywx::kFileOk);
    }
    // Takes 1 to 6, and needs ReadTitlesOf first, which makes the chart.
    CRecordingTitle& Title(int number)
    {
        return *m_chart->m_titles[static_cast<size_t>(number - 1)];
    }

    CCodeRichText m_rich;
    XRichText* m_oldRich = nullptr;
    XPtr<CTitledSubChart> m_chart;
};

TEST(TitleFieldCodes, ComeOutWithTheirPositions)
{
    struct SCase {
        QString text;
        QString plain;
        std::vector<std::pair<int, int32_t>> fields;
    };
    // Positions count in the text with the codes taken out: "Page " is 5 characters and " of "
    // brings it to 9. Codes with no plain text before them all stand at 0.
    const SCase cases[] = {
        {QStringLiteral("Page &[PageNumber] of &[Pages]"),
         QStringLiteral("Page  of "),
         {{5, 0}, {9, 1}}},
        {QStringLiteral("&[Today]&[Current Time]"), QString(), {{0, 2}, {0, 6}}},
        {QStringLiteral("&[Author]&[E-Mail]&[Path]&[File]&[Created]&[Modified]x"),
         QStringLiteral("x"),
         {{0, 9}, {0, 10}, {0, 7}, {0, 8}, {0, 3}, {0, 4}}},
        // Another case or spelling stays text.
        {QStringLiteral("&[pages] &[Page]&"), QStringLiteral("&[pages] &[Page]&"), {}},
        {QStringLiteral("a\r\nb\rc\n"), QStringLiteral("a\nb\nc\n"), {}},
    };
    for (const SCase& c : cases) {
        const STitleText split = SplitTitleFieldCodes(c.text);
        EXPECT_EQ(split.text, c.plain) << c.text.toStdString();
        EXPECT_EQ(split.fields, c.fields) << c.text.toStdString();
    }
}

TEST_F(TitlesXmlTest, FillsTheSixTitlesWithWidthsAndCodes)
{
    ReadTitlesOf(
        "<styles><texts><textInfo id='t'/></texts></styles>"
        "<titles headerWidth='2.5' footerWidth='1.5'>"
        "<leftHeader valueInfoRef='t'>Page &amp;[PageNumber] of &amp;[Pages]</leftHeader>"
        "<centerHeader>Middle</centerHeader><rightFooter>&amp;[Today]&amp;[Current Time]"
        "</rightFooter></titles>");
    // Titles 1 to 3 are the headers and 4 to 6 the footers; the middle one of each row gets 0, not
    // the given width.
    const double widths[] = {2.5, 0, 2.5, 1.5, 0, 1.5};
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(Title(i).m_width, widths[i - 1]) << i;
        // Width, look, shadow, then the read-back text style.
        EXPECT_EQ(Title(i).m_kinds, (std::vector<int>{kPropSubTitleStyle, kPropTextStyle,
                                                      kPropTextShadow, kPropTextStyle}))
            << i;
    }
    EXPECT_EQ(Title(1).m_text, QStringLiteral("{Page  of }"));
    EXPECT_EQ(Title(2).m_text, QStringLiteral("{Middle}"));
    // No right header is given, yet its text is still set, to an empty one.
    EXPECT_EQ(Title(3).m_text, QStringLiteral("{}"));
    // Inserted from the last: the time first, then the date before it.
    EXPECT_EQ(m_rich.m_codes,
              (std::vector<std::pair<int, int32_t>>{{9, 1}, {5, 0}, {0, 6}, {0, 2}}));
    // The charts default's look goes to the chart.
    EXPECT_FALSE(m_chart->m_kinds.empty());
    EXPECT_EQ(m_chart->m_kinds.front(), kPropSubChartStyle);
    EXPECT_EQ(m_project->GetMode(), m_context->SavedMode());
}

TEST_F(TitlesXmlTest, WithoutTitlesEveryTitleIsEmptied)
{
    ReadTitlesOf("");
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(Title(i).m_text, QStringLiteral("{}")) << i;
        // Zero rather than the starting -1 shows that the width is written even without a titles
        // element.
        EXPECT_EQ(Title(i).m_width, 0) << i;
    }
}

}  // namespace

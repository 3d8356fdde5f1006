/*
 * Checks how the text of a chart link turns into one box of a chart. The first tests take the text
 * steps singly: splitting it into name and value pairs, decoding percent escapes, and matching
 * keywords character by character. The fixture then loads a small chart and runs whole links
 * through OpenLinkParameters, which hands the box it finds to a callback that can refuse it. The
 * last test goes through ApplyChartLinkParameters, where an opener object takes the place of that
 * callback.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QUrl>
#include <vector>

#include "FindChartDocs.h"
#include "app/CQuorvinDocBase.h"
#include "core/XIterator.h"
#include "entities/XChSubChart.h"
#include "find/FindStartup.h"
#include "find/LinkParameters.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "panels/common/ModelAccess.h"
#include "storage/xml/ContentReadFixture.h"
#include "util/ObjectNames.h"

namespace {

using nmPars::ParameterPairs;

// A true result says nothing about how many pairs were found: the empty text also succeeds, with
// an empty list.
ParameterPairs SplitLink(const char* text)
{
    ParameterPairs pairs;
    EXPECT_TRUE(nmPars::SplitParameters(QString::fromUtf8(text), nmPars::SSeparators(), pairs));
    return pairs;
}

TEST(FindLinkTextTest, PairsAreSplitAtTheSeparators)
{
    using P = std::pair<QString, QString>;
    // An empty value counts only when a separator follows it: "a=&b=1" keeps a with "", while "a="
    // and the final "b=" yield nothing. A separator met before any "=" is dropped and the name
    // runs on, so "a&b=1" names "ab". After the first "=", further ones belong to the value.
    const struct {
        const char* text;
        ParameterPairs pairs;
    } cases[] = {
        {"a=1&&b=2", {P{"a", "1"}, P{"b", "2"}}},
        {"a=1&", {P{"a", "1"}}},
        {"=1", {}},
        {"a=", {}},
        {"a", {}},
        {"a&b=1", {P{"ab", "1"}}},
        {"a=x=y&b=", {P{"a", "x=y"}}},
        {"a=&b=1", {P{"a", ""}, P{"b", "1"}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitLink(c.text), c.pairs) << c.text;
    }
}

TEST(FindLinkTextTest, EscapesAreDecoded)
{
    // Malformed escapes are not copied through: the G in "%G1" counts as zero, giving character 1,
    // and the unfinished "%4" vanishes. A decoded zero character is dropped too, and a plus sign
    // stays a plus sign.
    const struct {
        const char* text;
        QString decoded;
    } cases[] = {
        {"%41%4a", QStringLiteral("AJ")},
        {"%G1", QString(QChar(1))},
        {"ab%4", QStringLiteral("ab")},
        {"a+b%20c", QStringLiteral("a+b c")},
        {"%00x", QStringLiteral("x")},
        // A run that is UTF-8 reads as UTF-8; a single byte as the Western code page.
        {"%C3%A9t%C3%A9", QStringLiteral("\u00e9t\u00e9")},
        {"caf%E9", QStringLiteral("caf\u00e9")},
        {"%80", QStringLiteral("\u20ac")},
    };
    for (const auto& c : cases) {
        // Starts out non-empty so that a decoder that appended to its output would fail.
        QString out = QStringLiteral("stale");
        nmPars::DecodeParameter(QString::fromLatin1(c.text), out);
        EXPECT_EQ(out, c.decoded) << c.text;
    }
}

TEST(FindLinkTextTest, KeywordsMatchOnceFromTheStart)
{
    nmPars::SKeyword chart{QStringLiteral("chart"), -1, 0};
    nmPars::SKeyword subChart{QStringLiteral("subchart"), -1, 1};
    // False makes the match ignore case, as "SUBCHART" shows below; the plain matcher gets true
    // and rejects "Chart".
    nmPars::COnceStrComparer once(false);
    once.AddKeyword(&chart);
    once.AddKeyword(&subChart);
    auto feed = [](nmPars::CStrComparer& comparer, const QString& text) {
        comparer.Reset();
        for (const QChar c : text) {
            int id = -1;
            int length = -1;
            if (comparer.Match(c, id, length)) {
                // Packs both results into one number: "subchart" has id 1 and length 8, giving
                // 108, and "chart" has id 0 and length 5, giving 5.
                return id * 100 + length;
            }
            EXPECT_EQ(id, -1);
        }
        return -1;
    };
    EXPECT_EQ(feed(once, QStringLiteral("ChartName")), 5);
    EXPECT_EQ(feed(once, QStringLiteral("SUBCHART")), 108);
    EXPECT_EQ(feed(once, QStringLiteral("xchart")), -1);
    EXPECT_EQ(feed(once, QStringLiteral("chat")), -1);
    // The plain matcher finds a keyword anywhere a failure lets it start again.
    nmPars::CStrComparer plain(true);
    plain.AddKeyword(&chart);
    EXPECT_EQ(feed(plain, QStringLiteral("xchart")), 5);
    EXPECT_EQ(feed(plain, QStringLiteral("Chart")), -1);
}

// A chart with a field whose name has a blank and one that begins with a keyword.
class FindLinkChartTest : public qvtest::ContentReadTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(
            Load(qvtest::FindChartDocumentOf({{"Last Name", "text"}, {"ChartName", "text"}},
                                             {{"Smith", "Q"}, {"Jones", "R"}, {"smith", "S"}})),
            0);
        ASSERT_TRUE(m_project->GetMainSubChart(&m_subChart) && m_subChart);
        ASSERT_TRUE(m_subChart->GetChart(&m_chart) && m_chart);
        ywx::VisitIfMember(
            m_subChart.Get(),
            [](ywx::XChPosition* position, void* context) {
                static_cast<std::vector<ywx::XChPosition*>*>(context)->push_back(position);
            },
            &m_boxes);
        // Three records give four positions, and the record in row n sits at index n: Smith 1,
        // Jones 2, smith 3. The tests index up to 3, so a different count has to stop them here.
        ASSERT_EQ(m_boxes.size(), 4u);
        // Encoded because the names are pasted into link text, where a blank, "&" or "=" would
        // otherwise be read as part of the link.
        m_chartName = QString::fromLatin1(
            QUrl::toPercentEncoding(ywx::GetInterfaceObjectName(m_chart.Get())));
        m_subChartName = QString::fromLatin1(
            QUrl::toPercentEncoding(ywx::GetInterfaceObjectName(m_subChart.Get())));
    }

    // The box the link lands on; null when it lands nowhere.
    ywx::XObj* Open(const QString& text, bool accept = true)
    {
        m_landed = nullptr;
        m_landedChart = nullptr;
        const bool opened =
            nmPars::OpenLinkParameters(text, nmPars::SSeparators(), m_project.Get(),
                                       [this, accept](ywx::XObj* box, ywx::XChart* chart) {
                                           m_landed = box;
                                           m_landedChart = chart;
                                           return accept;
                                       });
        // A refused box is still recorded in m_landed, so the expected result needs both an
        // accepting callback and a box.
        EXPECT_EQ(opened, accept && m_landed != nullptr) << text.toStdString();
        return opened ? m_landed : nullptr;
    }

    ywx::XPtr<ywx::XChSubChart> m_subChart;
    ywx::XPtr<ywx::XChart> m_chart;
    std::vector<ywx::XChPosition*> m_boxes;
    QString m_chartName;
    QString m_subChartName;
    ywx::XObj* m_landed = nullptr;
    ywx::XChart* m_landedChart = nullptr;
};

TEST_F(FindLinkChartTest, CriteriaNameTheBox)
{
    ywx::XObj* jones = m_boxes[2];
    EXPECT_EQ(Open(QStringLiteral("Last%20Name=Jones")), jones);
    EXPECT_EQ(m_landedChart, m_chart.Get());
    EXPECT_EQ(Open(QStringLiteral("Last%20Name=smith")), m_boxes[3]);
    // Values compare exactly, case included.
    EXPECT_EQ(Open(QStringLiteral("Last%20Name=JONES")), nullptr);
    // A field named like a keyword is a criterion.
    EXPECT_EQ(Open(QStringLiteral("ChartName=R")), jones);
    // A name of no field is no criterion: the first box of the sub-chart.
    EXPECT_EQ(Open(QStringLiteral("last%20name=Jones")), m_boxes[1]);
    // Criteria must hold together: Jones has R in ChartName, and Q belongs to Smith.
    EXPECT_EQ(Open(QStringLiteral("Last%20Name=Jones&ChartName=Q")), nullptr);
    // A target that refuses the box: the link did not open.
    EXPECT_EQ(Open(QStringLiteral("Last%20Name=Jones"), false), nullptr);
}

TEST_F(FindLinkChartTest, ChartAndSubChartChooseWhereToLook)
{
    EXPECT_EQ(Open(QStringLiteral("chart=") + m_chartName + QStringLiteral("&subchart=") +
                   m_subChartName),
              m_boxes[1]);
    EXPECT_EQ(Open(QStringLiteral("CHART=") + m_chartName), m_boxes[1]);
    // The keyword matches as a prefix, so "chartx" is read as "chart" and names an unknown chart.
    // Were it just an unknown field name, the link would land on the first box.
    EXPECT_EQ(Open(QStringLiteral("chartx=no%20such%20chart")), nullptr);
    // An unknown chart ends the search even though the criterion fits a record.
    EXPECT_EQ(Open(QStringLiteral("chart=no%20such%20chart&Last%20Name=Jones")), nullptr);
    EXPECT_EQ(Open(QStringLiteral("subchart=nowhere")), nullptr);
    EXPECT_FALSE(nmPars::OpenLinkParameters(QStringLiteral("a=1"), nmPars::SSeparators(), nullptr,
                                            [](ywx::XObj*, ywx::XChart*) { return true; }));
}

TEST_F(FindLinkChartTest, TheDocumentRouteHandsTheBoxToTheOpener)
{
    // Collects its calls in lists so that the test can also check that the box is handed over
    // exactly once.
    struct CLinkOpener final : ywx::IChartLinkOpener {
        void SetLinkedDocument(ywx::CQuorvinDocBase*) override {}
        bool NavigateToItem(ywx::XObj* item, ywx::XChart* chart) override
        {
            items.push_back(item);
            charts.push_back(chart);
            return true;
        }
        std::vector<ywx::XObj*> items;
        std::vector<ywx::XChart*> charts;
    } opener;
    EXPECT_TRUE(
        nsFind::ApplyChartLinkParameters(*m_project, QStringLiteral("Last%20Name=Jones"), &opener));
    ASSERT_EQ(opener.items.size(), 1u);
    EXPECT_EQ(opener.items[0], m_boxes[2]);
    EXPECT_EQ(opener.charts[0], m_chart.Get());
    // An unknown name such as x opened the first box in the fixture's tests; with a null opener
    // the result is false.
    EXPECT_FALSE(nsFind::ApplyChartLinkParameters(*m_project, QStringLiteral("x=1"), nullptr));
}

}  // namespace

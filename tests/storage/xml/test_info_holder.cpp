#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/XPtr.h"
#include "storage/xml/CInfoHolder.h"

namespace {

using namespace QVML;

// An info that only remembers its element.
class CPlainInfo final : public QV4::CXml, public ywx::CObj {
public:
    explicit CPlainInfo(Node node) : CXml(node) {}
};

TEST(InfoHolderTest, FirstOfAnIdWinsAndTheWalkFollowsTheIdOrder)
{
    CInfoHolder holder;
    std::vector<ywx::XPtr<CPlainInfo>> infos;
    // Ids given out of order, with a repeat and ids that only differ in case or length.
    const char* const ids[] = {"b", "a10", "B", "a", "", "a2", "b", "a1"};
    QV4::CXml::Node node = 0;
    for (const char* id : ids) {
        infos.emplace_back(new CPlainInfo(node++));
        holder.Insert(QString::fromLatin1(id), infos.back().Get());
    }
    EXPECT_EQ(holder.Size(), 6u);
    EXPECT_EQ(holder.Lookup(QStringLiteral("b"), false), infos[0].Get());
    EXPECT_EQ(holder.Lookup(QStringLiteral("missing"), false), nullptr);
    holder.SetDefault(infos[4].Get());
    EXPECT_EQ(holder.Lookup(QStringLiteral("missing"), true), infos[4].Get());
    EXPECT_EQ(holder.Lookup(QString(), true), infos[4].Get());

    QStringList seen;
    std::vector<QV4::CXml::Node> nodes;
    holder.ForEach([&](const QString& id, QV4::CXml* info) {
        seen.append(id);
        nodes.push_back(info->GetNode());
    });
    EXPECT_EQ(seen, (QStringList{"B", "a", "a1", "a10", "a2", "b"}));
    EXPECT_EQ(nodes, (std::vector<QV4::CXml::Node>{2, 3, 7, 1, 5, 0}));
}

// Ids given as the document's bytes and as text find the same entries, through growth and a
// reserve, whether short ASCII, accented or longer than any inline buffer.
TEST(InfoHolderTest, BytesAndTextFindTheSameIdsAtAnySize)
{
    CInfoHolder holder;
    std::vector<ywx::XPtr<CPlainInfo>> infos;
    std::vector<QString> ids;
    constexpr int kCount = 3000;
    for (int i = 0; i < kCount; ++i) {
        if (i == kCount / 2) {
            holder.Reserve(2 * kCount);
        }
        QString id = QStringLiteral("Person_%1").arg(i);
        if (i % 7 == 0) {
            id += QStringLiteral("_\u00e9\u4e2d");
        }
        if (i % 500 == 0) {
            id += QString(80, QLatin1Char('x'));
        }
        const QByteArray bytes = id.toUtf8();
        infos.emplace_back(new CPlainInfo(static_cast<QV4::CXml::Node>(i)));
        ids.push_back(id);
        const std::string_view view(bytes.constData(), static_cast<size_t>(bytes.size()));
        ASSERT_FALSE(holder.ContainsUtf8(view));
        // Every other id goes in as bytes, the rest as text.
        ASSERT_TRUE(i % 2 == 0 ? holder.InsertUtf8(view, infos.back().Get())
                               : holder.Insert(id, infos.back().Get()));
        EXPECT_FALSE(holder.InsertUtf8(view, infos.back().Get()));
        EXPECT_FALSE(holder.Insert(id, infos.back().Get()));
    }
    EXPECT_EQ(holder.Size(), static_cast<size_t>(kCount));
    for (int i = 0; i < kCount; ++i) {
        const QByteArray bytes = ids[static_cast<size_t>(i)].toUtf8();
        const std::string_view view(bytes.constData(), static_cast<size_t>(bytes.size()));
        EXPECT_EQ(holder.LookupUtf8(view, false), infos[static_cast<size_t>(i)].Get());
        EXPECT_EQ(holder.Lookup(ids[static_cast<size_t>(i)], false),
                  infos[static_cast<size_t>(i)].Get());
    }
    EXPECT_EQ(holder.LookupUtf8("Person_", false), nullptr);
    EXPECT_EQ(holder.LookupUtf8({}, false), nullptr);
    EXPECT_FALSE(holder.InsertUtf8({}, infos.front().Get()));
}

// Style lists are small and asked for the same ids again and again: repeats, ids that differ
// only early on, a miss that is entered later and growth past a small list all answer as the
// first lookup did.
TEST(InfoHolderTest, RepeatedLookupsByBytesKeepTheirAnswers)
{
    CInfoHolder holder;
    std::vector<ywx::XPtr<CPlainInfo>> infos;
    std::vector<std::string> ids;
    const auto enter = [&](const std::string& id) {
        infos.emplace_back(new CPlainInfo(static_cast<QV4::CXml::Node>(infos.size())));
        ids.push_back(id);
        return holder.InsertUtf8(id, infos.back().Get());
    };
    // Same length and last byte: they would share a remembered place.
    for (const char* id : {"ab1", "cd1", "ef1", "Info_9", "Box_19", "Line_1", "a"}) {
        ASSERT_TRUE(enter(id));
    }
    const std::string longId(40, 'q');
    ASSERT_TRUE(enter(longId));
    const auto checkAll = [&] {
        for (int round = 0; round < 3; ++round) {
            for (size_t i = 0; i < ids.size(); ++i) {
                ASSERT_EQ(holder.LookupUtf8(ids[i], false), infos[i].Get()) << ids[i];
                ASSERT_TRUE(holder.ContainsUtf8(ids[i])) << ids[i];
            }
        }
    };
    checkAll();
    EXPECT_EQ(holder.LookupUtf8("gh1", false), nullptr);
    EXPECT_EQ(holder.LookupUtf8("ab", false), nullptr);
    EXPECT_EQ(holder.LookupUtf8("ab1 ", false), nullptr);
    ASSERT_TRUE(enter("gh1"));
    EXPECT_FALSE(holder.InsertUtf8("ab1", infos.back().Get()));
    checkAll();
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(enter("Grown_" + std::to_string(i)));
    }
    checkAll();
}

// Lists are mostly asked in the order their ids were entered, but any order, a miss, an id
// that only extends the next one and a repeat must all give the same answers.
TEST(InfoHolderTest, LookupsInAnyOrderFindTheirOwnEntry)
{
    CInfoHolder holder;
    std::vector<ywx::XPtr<CPlainInfo>> infos;
    const auto enter = [&](const std::string& id) {
        infos.emplace_back(new CPlainInfo(static_cast<QV4::CXml::Node>(infos.size())));
        return holder.InsertUtf8(id, infos.back().Get());
    };
    const std::string ids[] = {"P1", "P10", "P2", "P3", "p3", "P30"};
    for (const std::string& id : ids) {
        ASSERT_TRUE(enter(id));
    }
    // A list as large as the people of a chart, not a small style list.
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(enter("Filler_" + std::to_string(i)));
    }
    // Each step: the id asked for and the entry that answers (-1 for none).
    const std::pair<const char*, int> steps[] = {
        {"P1", 0},  {"P10", 1}, {"P2", 2}, {"P3", 3},    {"p3", 4},  {"P30", 5}, {"P1", 0},
        {"P2", 2},  {"P1", 0},  {"P", -1}, {"P10", 1},   {"P4", -1}, {"P3", 3},  {"P3", 3},
        {"P30", 5}, {"P30", 5}, {"p3", 4}, {"P300", -1}, {"", -1},   {"P2", 2},  {"P10", 1},
    };
    for (const auto& [id, entry] : steps) {
        EXPECT_EQ(holder.LookupUtf8(id, false),
                  entry < 0 ? nullptr : infos[static_cast<size_t>(entry)].Get())
            << id;
        EXPECT_EQ(holder.ContainsUtf8(id), entry >= 0) << id;
    }
}

}  // namespace

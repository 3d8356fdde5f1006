#include <gtest/gtest.h>

#include <QString>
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

}  // namespace

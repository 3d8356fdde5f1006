#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "core/CDataUnknown.h"
#include "storage/copy/CMarker.h"
#include "storage/copy/XStorage.h"
#include "storage/filters/COffice.h"
#include "storage/zdx/CSaveStorage.h"
#include "undo/CDataHolded.h"

namespace {

using ywx::CDataUnknown;
using ywx::XPtr;

constexpr int32_t kNodeType = 7001;
constexpr int32_t kNodeValue = 4;

// A data object that reports the objects it refers to, one int property and its children.
class CMarkNode final : public ywx::CDataHolded {
public:
    explicit CMarkNode(int32_t id) : CDataHolded(nullptr, id) {}

    int32_t GetTypeCode() override { return kNodeType; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
    void WriteReferences(ywx::XAction& action) override
    {
        for (CDataUnknown* object : refs) {
            action.OnReference(object);
        }
    }
    void WriteProperties(ywx::XAction& action) override
    {
        int32_t value = GetId() * 10;
        action.OnProperty(kNodeValue, &value, 1);
    }
    void WriteChildren(ywx::XAction& action) override
    {
        for (const XPtr<CMarkNode>& child : children) {
            action.OnChild(child.Get());
        }
    }

    std::vector<XPtr<CMarkNode>> children;
    std::vector<CDataUnknown*> refs;

private:
    ~CMarkNode() override = default;
};

XPtr<CMarkNode> Node(int32_t id)
{
    XPtr<CMarkNode> node(new CMarkNode(id));
    // Objects start unmarked, as a project's unmarking leaves them.
    node->UpdateAttachedBit(false);
    return node;
}

// Writes the calls it receives as texts: "B id nested", "P id value", "E id nested".
class CRecordingStorage final : public ywx::XStorage, public ywx::CObj {
public:
    bool BeginObject(int32_t, int32_t id, bool real) override
    {
        calls.push_back("B" + std::to_string(id) + (real ? "+" : "-"));
        return refuse != id;
    }
    void PutProperty(int32_t propertyId, const void* value, int32_t) override
    {
        if (propertyId == kNodeValue) {
            calls.push_back("P" + std::to_string(*static_cast<const int32_t*>(value)));
        }
    }
    void EndObject(int32_t, int32_t id, bool real) override
    {
        calls.push_back("E" + std::to_string(id) + (real ? "+" : "-"));
    }

    std::vector<std::string> calls;
    int32_t refuse = -100;
};

// Marks from the root and writes the root's owned tree, as a save storage does.
std::vector<std::string> MarkAndWrite(CRecordingStorage& storage, CMarkNode* root,
                                      const std::vector<CDataUnknown*>& roots = {})
{
    ywx::CMarker marker(&storage, 0xB00F2);
    marker.MarkIfUnmarked(root);
    for (CDataUnknown* object : roots) {
        marker.MarkIfUnmarked(object);
    }
    storage.calls.push_back("|");
    marker.MarkOwned(root);
    std::vector<std::string> calls = storage.calls;
    marker.RestoreMarks();
    return calls;
}

TEST(ZdxMarker, OwnedAndReferencedObjectsAreWalkedOnce)
{
    // root owns a (which owns c) and b; b refers to c and to an outside object x.
    XPtr<CMarkNode> root = Node(1);
    XPtr<CMarkNode> a = Node(2);
    XPtr<CMarkNode> b = Node(3);
    XPtr<CMarkNode> c = Node(4);
    XPtr<CMarkNode> x = Node(5);
    root->children = {a, b};
    a->children = {c};
    b->refs = {c.Get(), x.Get()};
    CRecordingStorage storage;
    const std::vector<std::string> calls = MarkAndWrite(storage, root.Get());
    // Marking visits each object once, in the order it is reached; only the owned tree is
    // written, so x, reached only by reference, is marked but never written.
    const std::vector<std::string> expected = {
        "B1-", "B2-", "B4-", "E4-", "E2-", "B3-", "B5-", "E5-", "E3-", "E1-", "|",  "B1+",
        "P10", "B2+", "P20", "B4+", "P40", "E4+", "E2+", "B3+", "P30", "E3+", "E1+"};
    EXPECT_EQ(calls, expected);
}

TEST(ZdxMarker, UnmarkedOwnerIsWalkedSilently)
{
    // The storage refuses b in the marking pass: b stays unmarked, but its child c is marked
    // as a separate root and is written inside b's silent walk.
    XPtr<CMarkNode> root = Node(1);
    XPtr<CMarkNode> b = Node(3);
    XPtr<CMarkNode> c = Node(4);
    root->children = {b};
    b->children = {c};
    CRecordingStorage storage;
    storage.refuse = 3;
    const std::vector<std::string> calls = MarkAndWrite(storage, root.Get(), {c.Get()});
    const std::vector<std::string> expected = {"B1-", "B3-", "E1-", "B4-", "E4-", "|",
                                               "B1+", "P10", "B4+", "P40", "E4+", "E1+"};
    EXPECT_EQ(calls, expected);
}

TEST(ZdxMarker, DeepChainKeepsTheCallOrder)
{
    constexpr int32_t kDepth = 100000;
    XPtr<CMarkNode> root = Node(0);
    CMarkNode* last = root.Get();
    for (int32_t id = 1; id < kDepth; ++id) {
        XPtr<CMarkNode> child = Node(id);
        last->children.push_back(child);
        last = child.Get();
    }
    CRecordingStorage storage;
    const std::vector<std::string> calls = MarkAndWrite(storage, root.Get());
    ASSERT_EQ(calls.size(), static_cast<size_t>(kDepth) * 5 + 1);
    EXPECT_EQ(calls[static_cast<size_t>(kDepth) * 2 + 1], "B0+");
    EXPECT_EQ(calls[static_cast<size_t>(kDepth) * 2 + 2], "P0");
    EXPECT_EQ(calls[static_cast<size_t>(kDepth) * 2 + 3], "B1+");
    EXPECT_EQ(calls[static_cast<size_t>(kDepth) * 4], "P" + std::to_string((kDepth - 1) * 10));
    EXPECT_EQ(calls.back(), "E0+");
    // The chain is taken apart from the top, so that no destructor recurses through it.
    XPtr<CMarkNode> next = root;
    root = {};
    while (next) {
        XPtr<CMarkNode> child = next->children.empty() ? XPtr<CMarkNode>() : next->children[0];
        next->children.clear();
        next = child;
    }
}

TEST(ZdxMarker, NoOverseerStopsTheSave)
{
    XPtr<CRecordingStorage> target(new CRecordingStorage);
    ZD5::CSaveStorage storage(target.Get(), nullptr);
    int32_t error = 0;
    EXPECT_FALSE(storage.WriteAll(&error));
    EXPECT_EQ(error, ywx::IMarkedOverseer::kNoRoot);
    EXPECT_TRUE(target->calls.empty());
}

// Lists the properties an object reports.
class CPropertyList final : public ywx::XAction {
public:
    void OnProperty(int32_t propertyId, const void*, int32_t) override
    {
        ids.push_back(propertyId);
    }
    std::vector<int32_t> ids;
};

TEST(ZdxOffice, WritesItsValueOnlyOnceSet)
{
    XPtr<ywx::COffice> office(new ywx::COffice(nullptr, 5));
    CPropertyList before;
    office->WriteProperties(before);
    EXPECT_TRUE(before.ids.empty());
    const int32_t value = 42;
    EXPECT_EQ(office->SetPropertyById(4, &value, 1), 0);
    EXPECT_EQ(office->GetOfficeValue(), ywx::COffice::kNoValue);
    office->SetPropertyById(ywx::COffice::kPropIdValue, &value, 1);
    CPropertyList after;
    office->WriteProperties(after);
    EXPECT_EQ(after.ids, (std::vector<int32_t>{ywx::COffice::kPropIdValue}));
    EXPECT_EQ(office->GetOfficeValue(), 42);
    // A stand-in takes the owner and id of each record it is read for.
    XPtr<CMarkNode> owner = Node(9);
    office->Retarget(owner.Get(), 6);
    EXPECT_EQ(office->GetOwner(), owner.Get());
    EXPECT_EQ(office->GetId(), 6);
    office->Retarget(nullptr, 5);
}

}  // namespace

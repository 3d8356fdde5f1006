/*
 * Checks what the iterators promise their callers: Next hands out one object per call, and at the
 * end answers false and leaves the holder empty. Walk drives an iterator to its end and returns
 * the raw pointers, which the tests compare with what was put in. Reference counts and the
 * destroyed counters given to CCounted show who keeps an object alive. The same walk is then
 * checked through XIterHolder, which keeps the current object itself and starts over when asked
 * for a count.
 */
#include <gtest/gtest.h>

#include "TestObjects.h"
#include "core/XIterator.h"

using namespace ywx;
using qvtest::CCounted;

namespace {
// A stand-in for a data object: answers AsDataObject with a non-null part of itself.
class CFakeData : public CObj {
public:
    // The result is fit only for a test against null: the object is no CDataUnknown, so nothing
    // may be called through it.
    CDataUnknown* AsDataObject() override { return reinterpret_cast<CDataUnknown*>(this); }
};

// Begins wherever the iterator stands and does not call Reset, so a caller that needs the whole
// list must pass an iterator at its start. The returned pointers hold no reference; the caller
// keeps the objects alive.
std::vector<XObj*> Walk(XIterator& it)
{
    std::vector<XObj*> seen;
    XPtr<XObj> out;
    while (it.Next(out)) {
        seen.push_back(out.Get());
        out.ResetObjectPtr();
    }
    EXPECT_TRUE(out.IsNull());
    return seen;
}
}  // namespace

TEST(IteratorTest, EmptyListIterator)
{
    std::vector<CCounted*> list;
    XPtr<XObj> owner(new CCounted);
    XPtr<XIterator> it(new CListIterator<CCounted>(owner.Get(), &list));
    EXPECT_EQ(0, it->GetCount());
    EXPECT_FALSE(it->Reset());
    XPtr<XObj> out;
    EXPECT_FALSE(it->Next(out));
    EXPECT_TRUE(out.IsNull());
}

TEST(IteratorTest, ListIteratorKeepsOwnerAndSeesChanges)
{
    int destroyed = 0;
    XPtr<CCounted> a(new CCounted), b(new CCounted);
    std::vector<CCounted*> list{a.Get()};
    XPtr<XIterator> it;
    {
        XPtr<XObj> owner(new CCounted(&destroyed));
        // Once this block ends the iterator holds the only reference to the owner, so destroyed
        // stays 0 until the iterator itself goes.
        it = XPtr<XIterator>(new CListIterator<CCounted>(owner.Get(), &list));
    }
    EXPECT_EQ(0, destroyed);
    // The iterator was given the address of the vector, so an element added later is part of the
    // walk.
    list.push_back(b.Get());
    EXPECT_EQ((std::vector<XObj*>{a.Get(), b.Get()}), Walk(*it));
    it.ResetObjectPtr();
    EXPECT_EQ(1, destroyed);
}

TEST(IteratorTest, MapIteratorWalksInKeyOrderAndEndsWithKeyMinusOne)
{
    XPtr<CCounted> a(new CCounted), b(new CCounted);
    std::map<int, CCounted*> map{{5, b.Get()}, {-3, a.Get()}};
    XPtr<XObj> owner(new CCounted);
    XPtr<CMapIterator<CCounted>> it(new CMapIterator<CCounted>(owner.Get(), &map));
    int key = 0;
    XPtr<XObj> out;
    ASSERT_TRUE(it->NextWithKey(key, out));
    EXPECT_EQ(-3, key);
    EXPECT_TRUE(out.EqualsObject(a.Get()));
    out.ResetObjectPtr();
    map.erase(-3);  // removing the entry just given does not upset the walk
    ASSERT_TRUE(it->NextWithKey(key, out));
    EXPECT_EQ(5, key);
    out.ResetObjectPtr();
    EXPECT_FALSE(it->NextWithKey(key, out));
    EXPECT_EQ(-1, key);
    EXPECT_TRUE(it->Rewind());
    // Only key 5 is left after the erase, and the count follows the map as it is now.
    EXPECT_EQ(1, it->GetCount());

    std::map<int, CCounted*> empty;
    CMapIterator<CCounted>* emptyIt = new CMapIterator<CCounted>(owner.Get(), &empty);
    XPtr<XMapIterator> hold(emptyIt);
    EXPECT_FALSE(hold->Rewind());
    EXPECT_FALSE(hold->NextWithKey(key, out));
    EXPECT_EQ(-1, key);
}

TEST(IteratorTest, StdListStopsAtNullAndFakeHoldsOneOrNone)
{
    XPtr<CCounted> a(new CCounted), b(new CCounted);
    XPtr<CStdListIterator> list(new CStdListIterator);
    list->Add(a.Get());
    // A null entry ends the walk just as the end of the list does, so b is never reached.
    list->Add(nullptr);
    list->Add(b.Get());
    EXPECT_EQ(std::vector<XObj*>{a.Get()}, Walk(*list));

    XPtr<XIterator> one(new CFakeIterator(a.Get()));
    EXPECT_EQ(1, one->GetCount());
    EXPECT_EQ(std::vector<XObj*>{a.Get()}, Walk(*one));
    XPtr<XIterator> none(new CFakeIterator());
    EXPECT_EQ(0, none->GetCount());
    EXPECT_TRUE(Walk(*none).empty());
}

TEST(IteratorTest, AutoListSurvivesReleases)
{
    CAutoStdListIterator stackIt;
    {
        XPtr<XIterator> p(&stackIt);
    }
    // The count left is the object's own. Were it to reach zero, the release would destroy an
    // object that lives on the stack.
    EXPECT_EQ(1, stackIt.RefCount());
}

TEST(IteratorTest, AnyObjListStartsAtNullPosition)
{
    XPtr<CCounted> a(new CCounted);
    XPtr<CXAnyObjList> list(new CXAnyObjList);
    list->Add(a.Get());
    XPtr<XObj> out;
    EXPECT_FALSE(list->Next(out));
    EXPECT_TRUE(list->Reset());
    EXPECT_EQ(std::vector<XObj*>{a.Get()}, Walk(*list));
    // Only the holder a is counted: the list still contains the object but took no reference to
    // it.
    EXPECT_EQ(1, a->RefCount());
}

TEST(IterHolderTest, WalksDataObjectsAndCountRestarts)
{
    XPtr<CFakeData> a(new CFakeData), b(new CFakeData);
    XPtr<CCounted> plain(new CCounted);
    XPtr<CStdListIterator> list(new CStdListIterator);
    list->Add(a.Get());
    list->Add(plain.Get());
    list->Add(b.Get());

    XIterHolder holder;
    EXPECT_EQ(0, holder.Count());
    EXPECT_FALSE(holder.NextObject());
    holder.Iterator() = list;
    ASSERT_TRUE(holder.NextObject());
    EXPECT_EQ(a.Get(), holder.CurrentRoot());
    ASSERT_TRUE(holder.NextObject());
    EXPECT_EQ(nullptr, holder.Current());  // not a data object
    EXPECT_EQ(3, holder.Count());          // rewinds
    ASSERT_TRUE(holder.NextObject());
    EXPECT_EQ(a.Get(), holder.CurrentRoot());
    // Starts at 1 because the call above already took the first object after the rewind.
    int n = 1;
    while (holder.NextObject()) {
        ++n;
    }
    EXPECT_EQ(3, n);
    EXPECT_EQ(nullptr, holder.CurrentRoot());
}

TEST(IteratorTest, AHolderReusedAcrossNextReleasesWhatItHeld)
{
    // A holder reused for a whole walk must not keep what it was handed, or every item but the
    // last would never go.
    int destroyed = 0;
    {
        XPtr<CCounted> a(new CCounted(&destroyed));
        XPtr<CCounted> b(new CCounted(&destroyed));
        XPtr<XObj> owner(new CCounted);
        std::vector<CCounted*> list{a.Get(), b.Get()};
        XPtr<CStdListIterator> stdList(new CStdListIterator);
        stdList->Add(a.Get());
        stdList->Add(b.Get());
        const XPtr<XIterator> iterators[] = {
            XPtr<XIterator>(stdList.Get()),
            XPtr<XIterator>(new CListIterator<CCounted>(owner.Get(), &list))};
        for (const XPtr<XIterator>& it : iterators) {
            XPtr<XObj> out;
            int seen = 0;
            while (it->Next(out)) {
                ++seen;
            }
            EXPECT_EQ(2, seen);
            EXPECT_TRUE(out.IsNull());
        }
    }
    // Had Next overwritten the holder without releasing, a would still be referenced here and the
    // counter would fall short of 2.
    EXPECT_EQ(2, destroyed);
}

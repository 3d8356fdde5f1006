/*
 * Checks XPtr's reference counting across casts between interfaces, identity comparison, reset,
 * assignment and the hand-over of raw references. Test objects report destruction through an int
 * declared before the pointers, so it outlives them. The last test covers stack objects whose
 * counting does nothing.
 */
#include <gtest/gtest.h>

#include "TestObjects.h"
#include "core/XPtr.h"

using namespace ywx;
using qvtest::CCounted;

namespace {

// Virtual inheritance lets both interfaces in CBoth share one XObj; otherwise converting a CBoth
// to XObj would be ambiguous.
class XFirst : public virtual XObj {
public:
    virtual int First() const = 0;
};
class XSecond : public virtual XObj {
public:
    virtual int Second() const = 0;
};
class CBoth : public CObj, public XFirst, public XSecond {
public:
    explicit CBoth(int* destroyed) : m_destroyed(destroyed) {}
    ~CBoth() override { ++*m_destroyed; }
    int First() const override { return 1; }
    int Second() const override { return 2; }

private:
    int* m_destroyed;
};

// Takes and drops a reference to itself while being destroyed.
class CReentrant : public CObj {
public:
    explicit CReentrant(int* destroyed) : m_destroyed(destroyed) {}
    ~CReentrant() override
    {
        // This pair moves the count up and down during destruction. If Release started another
        // destruction on reaching zero, this destructor would run again.
        AddRef();
        Release();
        ++*m_destroyed;
    }

private:
    int* m_destroyed;
};

}  // namespace

TEST(XPtrTest, InterfacesOfOneObjectShareIdentityAndCount)
{
    int destroyed = 0;
    {
        XPtr<XFirst> first(new CBoth(&destroyed));
        XObj* root = first.Root();
        auto second = XPtr<XSecond>::Cast(root);
        ASSERT_TRUE(second);
        EXPECT_EQ(2, dynamic_cast<CObj*>(root)->RefCount());
        // The two pointers have different interface types, so equality means the same underlying
        // object.
        EXPECT_TRUE(first == second);
        EXPECT_TRUE(second.EqualsObject(root));
        EXPECT_FALSE(second.DiffersFromObject(root));
        EXPECT_EQ(2, second->Second());
    }
    EXPECT_EQ(1, destroyed);
}

TEST(XPtrTest, CastFromOtherTypeOrNullIsEmptyAndLeavesCount)
{
    int destroyed = 0;
    XPtr<XObj> plain(new CCounted(&destroyed));
    // CCounted doesn't implement XFirst, so the cast yields an empty pointer and takes no
    // reference.
    auto asFirst = XPtr<XFirst>::Cast(plain.Root());
    EXPECT_TRUE(asFirst.IsNull());
    EXPECT_EQ(1, dynamic_cast<CObj*>(plain.Get())->RefCount());
    EXPECT_TRUE(XPtr<XFirst>::Cast(static_cast<XObj*>(nullptr)).IsNull());
    EXPECT_FALSE(CastAssign<XFirst>(plain.Root()));
    EXPECT_TRUE(XPtr<XFirst>().EqualsObject(nullptr));
}

TEST(XPtrTest, ResetEmptiesBeforeDestroyingAndDestroysOnce)
{
    int destroyed = 0;
    XPtr<XObj> empty;
    empty.ResetObjectPtr();
    EXPECT_TRUE(empty.IsNull());

    XPtr<XObj> reentrant(new CReentrant(&destroyed));
    reentrant.ResetObjectPtr();
    EXPECT_TRUE(reentrant.IsNull());
    EXPECT_EQ(1, destroyed);
}

TEST(XPtrTest, AssignmentTakesNewBeforeReleasingOld)
{
    int destroyed = 0;
    XPtr<XObj> a(new CCounted(&destroyed));
    XPtr<XObj>& alias = a;
    // Releasing before adding would drop the count from 1 to 0 and destroy the object about to be
    // stored.
    a = alias;  // self-assignment keeps the object
    EXPECT_EQ(0, destroyed);
    XPtr<XObj> b(new CCounted(&destroyed));
    a = b;
    EXPECT_EQ(1, destroyed);
    EXPECT_TRUE(a == b);
}

TEST(XPtrTest, DetachAndAdoptHandOverOneReference)
{
    int destroyed = 0;
    XPtr<XObj> a(new CCounted(&destroyed));
    XObj* raw = a.Detach();
    EXPECT_TRUE(a.IsNull());
    XPtr<XObj> b;
    // Detach left the reference with raw, and this call takes it over without adding one. A
    // counting assignment would give 2, and the reset below would then destroy nothing.
    b.AssignNoAddRef(raw);
    EXPECT_EQ(1, dynamic_cast<CObj*>(raw)->RefCount());
    b.ResetObjectPtr();
    EXPECT_EQ(1, destroyed);
}

TEST(XPtrTest, CastAssignAndStoreAddRefFillOutPointer)
{
    int destroyed = 0;
    XPtr<XFirst> first(new CBoth(&destroyed));
    XPtr<XSecond> out;
    EXPECT_TRUE(CastAssign(first.Root(), &out));
    EXPECT_TRUE(out == first);
    XPtr<XFirst> stored;
    EXPECT_TRUE(XStoreAddRef(first.Get(), &stored));
    // The three references belong to first, out and stored.
    EXPECT_EQ(3, dynamic_cast<CObj*>(first.Root())->RefCount());
    // XQueryFail returns false and also empties the pointer it is given.
    EXPECT_FALSE(XQueryFail(&stored));
    EXPECT_TRUE(stored.IsNull());
}

TEST(CAutoObjTest, CountingDoesNothing)
{
    struct CLocal : CAutoObj {};
    CLocal local;
    {
        // local lives on the stack, so p must not delete it when its scope ends.
        XPtr<XObj> p(&local);
        EXPECT_EQ(-1, local.AddRef());
    }
    EXPECT_EQ(-1, local.Release());
}

#include <gtest/gtest.h>

#include "core/ExactCast.h"
#include "core/XObj.h"

using namespace ywx;

namespace {

// A small hierarchy shaped like the model's: an interface and a data root that both sit on the
// virtual object root, the usual class implementing both, a class derived from it and another
// class that implements the interface on its own.
class XFace : public virtual XObj {
public:
    virtual int Answer() = 0;
};

class CRoot : public CObj {
public:
    virtual ~CRoot() = default;
};

class CUsual : public XFace, public CRoot {
public:
    int Answer() override { return 1; }
};

class CDerived final : public CUsual {
public:
    int Answer() override { return 2; }
};

class COther final : public XFace, public CRoot {
public:
    int Answer() override { return 3; }
};

class CPlain final : public CRoot {};

TEST(ExactCastTest, GivesTheSameAnswerAsTheDynamicCastForEveryClass)
{
    CUsual usual;
    CDerived derived;
    COther other;
    CPlain plain;
    CRoot* const roots[] = {&usual, &derived, &other, &plain, nullptr};
    for (CRoot* root : roots) {
        SCOPED_TRACE(root ? typeid(*root).name() : "null");
        EXPECT_EQ(ExactCast<CUsual>(root), dynamic_cast<CUsual*>(root));
        EXPECT_EQ(ExactCast<CDerived>(root), dynamic_cast<CDerived*>(root));
        EXPECT_EQ(ExactCast<COther>(root), dynamic_cast<COther*>(root));
        // Through the usual class, and across to the interface for the others.
        EXPECT_EQ((CastVia<CUsual, XFace>(root)), dynamic_cast<XFace*>(root));
        EXPECT_EQ((CastVia<COther, XFace>(root)), dynamic_cast<XFace*>(root));
    }
    EXPECT_EQ((CastVia<CUsual, XFace>(static_cast<CRoot*>(&derived)))->Answer(), 2);
    EXPECT_EQ((CastVia<CUsual, XFace>(static_cast<CRoot*>(&other)))->Answer(), 3);
}

}  // namespace

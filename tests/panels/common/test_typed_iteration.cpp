/*
 * Checks the walks over lists of objects: the plain list iterator, the one-object iterator, the
 * typed walk that stops at a foreign object, and the property list that keeps one entry per
 * property id. Lists are filled and then rewound with Reset before they are read. The end of a
 * walk shows as a false Next together with a cleared output, so most tests check both.
 */
#include <gtest/gtest.h>

#include "core/XIterator.h"
#include "panels/common/XTypedIter.h"
#include "styles/CStdPropList.h"
#include "styles/CTextStyle.h"
#include "styles/XPropT.h"

using namespace ywx;

namespace {

// Virtual inheritance lets CIterTestItem share a single XObj between CObj and this interface, so
// its conversion to XObj is not ambiguous.
class XIterTestItem : public virtual XObj {};
class CIterTestItem final : public CObj, public XIterTestItem {};
// Lacks the item interface, which makes it the foreign object for the typed walk.
class CIterTestOther final : public CObj {};

// A list iterator over the objects, in order, as its creators fill it.
XPtr<XIterator> IterTestListOf(std::initializer_list<XObj*> objects)
{
    XPtr<CStdListIterator> list(new CStdListIterator);
    for (XObj* object : objects) {
        list->Add(object);
    }
    // Filling does not count as rewinding; this puts the iterator at the first object for the
    // test.
    list->Reset();
    return XPtr<XIterator>(list.Get());
}

// Makes a text style that claims just the fields in the mask, so that two of them can agree on one
// field and differ in the height.
XPtr<XProperty> IterTestTextStyle(uint32_t mask, int height)
{
    XPtr<XProperty> property;
    EXPECT_TRUE(CreateProperty(&property, kPropTextStyle));
    auto* style = dynamic_cast<XPropT<CTextStyle>*>(property.Get());
    style->SetMask(mask);
    style->logFont.lfHeight = height;
    return property;
}

}  // namespace

TEST(ListIteratorTest, NullElementEndsTheWalkButCounts)
{
    XPtr<XObj> a(new CIterTestItem);
    XPtr<XObj> b(new CIterTestItem);
    XPtr<XIterator> list = IterTestListOf({a.Get(), nullptr, b.Get()});
    XPtr<XObj> out;
    ASSERT_TRUE(list->Next(out));
    EXPECT_EQ(out, a);
    EXPECT_FALSE(list->Next(out));
    EXPECT_FALSE(out);
    // The walk does not step over the null: the third object stays out of reach, though the count
    // of 3 includes it.
    EXPECT_FALSE(list->Next(out));
    EXPECT_EQ(list->GetCount(), 3);

    // A list whose first entry is null is still not empty.
    EXPECT_TRUE(IterTestListOf({nullptr, a.Get()})->Reset());
}

TEST(ListIteratorTest, EmptyListsAndTheOneObjectIterator)
{
    XPtr<XObj> a(new CIterTestItem);
    XPtr<XIterator> empty = IterTestListOf({});
    // Starts out holding an object, so the failed Next is seen to clear it.
    XPtr<XObj> out(a);
    EXPECT_FALSE(empty->Reset());
    EXPECT_FALSE(empty->Next(out));
    EXPECT_FALSE(out);
    EXPECT_EQ(empty->GetCount(), 0);

    // The one-object iterator made with null acts as an empty list, not as a list with one null
    // entry.
    XPtr<XIterator> none(new CFakeIterator(nullptr));
    EXPECT_FALSE(none->Reset());
    EXPECT_EQ(none->GetCount(), 0);

    XPtr<XIterator> one(new CFakeIterator(a.Get()));
    ASSERT_TRUE(one->Reset());
    EXPECT_TRUE(one->Next(out));
    EXPECT_EQ(out, a);
    EXPECT_FALSE(one->Next(out));
}

TEST(TypedIterTest, StopsAtTheFirstForeignObject)
{
    XPtr<XObj> first(new CIterTestItem);
    XPtr<XObj> other(new CIterTestOther);
    XPtr<XObj> last(new CIterTestItem);
    XPtr<XIterator> list = IterTestListOf({first.Get(), other.Get(), last.Get()});

    XTypedIter<XIterTestItem> walk(list.Root());
    ASSERT_TRUE(walk.Next());
    EXPECT_EQ(walk.Current(), first);
    // The second object lacks the interface, and the walk ends there with no current object,
    // although an item of the right type follows.
    EXPECT_FALSE(walk.Next());
    EXPECT_FALSE(walk.Current());

    // The plain walk takes every object as it is.
    XPtr<XIterator> again = IterTestListOf({first.Get(), other.Get()});
    XTypedIter<XObj> plain(again.Root());
    EXPECT_TRUE(plain.Next());
    EXPECT_TRUE(plain.Next());
    EXPECT_EQ(plain.Current(), other);
    EXPECT_FALSE(plain.Next());
}

TEST(TypedIterTest, AnObjectThatIsNoIteratorEndsAtOnce)
{
    XPtr<XObj> item(new CIterTestItem);
    // The walk accepts a plain object and looks for an iterator in it; finding none, or getting
    // null, is an empty walk and not an error.
    XTypedIter<XIterTestItem> walk(item.Get());
    EXPECT_FALSE(walk.Next());
    XTypedIter<XIterTestItem> none(static_cast<XObj*>(nullptr));
    EXPECT_FALSE(none.Next());

    XPtr<XIterator> missing;
    XPtr<XIterTestItem> out;
    EXPECT_FALSE(NextAs(missing, out));
    EXPECT_FALSE(out);
}

TEST(PropertyListTest, KeepsOnePropertyPerIdIntersected)
{
    CStdPropList list;
    EXPECT_FALSE(list.Add(nullptr));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.Reset());
    XPtr<XObj> out;
    EXPECT_FALSE(list.Next(out));
    EXPECT_FALSE(out);

    const uint32_t both = CTextStyle::kMaskHeight | CTextStyle::kMaskWeight;
    XPtr<XProperty> first = IterTestTextStyle(both, 10);
    XPtr<XProperty> second = IterTestTextStyle(both, 12);
    EXPECT_TRUE(list.Add(first.Get()));
    // Adding a second property with the same id succeeds without a new entry. The first object
    // stays in the list and is itself narrowed to the fields in which both agree.
    EXPECT_TRUE(list.Add(second.Get()));
    EXPECT_EQ(list.Count(), 1);
    ASSERT_TRUE(list.Reset());
    ASSERT_TRUE(list.Next(out));
    EXPECT_EQ(out.Root(), first.Root());
    // The heights differ, so only the weight is shared.
    EXPECT_EQ(first->GetMask() & both, uint32_t(CTextStyle::kMaskWeight));
}

TEST(PropertyListTest, ElementsComeByIdAndOutliveTheList)
{
    XPtr<XProperty> line;
    XPtr<XProperty> box;
    ASSERT_TRUE(CreateProperty(&line, kPropLineStyle));
    ASSERT_TRUE(CreateProperty(&box, kPropBoxStyle));
    XPtr<XObj> firstOut;
    XPtr<XObj> secondOut;
    {
        CStdPropList list;
        list.Add(line.Get());
        // Added after the line style but handed out first, because the elements come in the order
        // of their ids.
        list.Add(box.Get());
        ASSERT_TRUE(list.Reset());
        ASSERT_TRUE(list.Next(firstOut));
        ASSERT_TRUE(list.Next(secondOut));
        list.Clear();
        EXPECT_EQ(list.Count(), 0);
    }
    // The test gives up its own references too, after the list was cleared and destroyed, so the
    // objects would be gone if Next had not handed out counted ones.
    line.ResetObjectPtr();
    box.ResetObjectPtr();
    // Only the handed-out references keep them now.
    ASSERT_TRUE(firstOut && secondOut);
    EXPECT_EQ(firstOut->AsProperty()->GetPropId(), kPropBoxStyle);
    EXPECT_EQ(secondOut->AsProperty()->GetPropId(), kPropLineStyle);
}

/*
 * Tests the set of selected chart elements: its order, the mark it leaves on each element, the
 * lookup and walk over the model objects behind the elements, the content flags, and when marks
 * are drawn. New elements go in at the head, and the head is the primary element, so the expected
 * orders run from the latest added to the first. Each test declares its selection after the
 * elements, so the selection is destroyed while they still exist.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "SceneFakes.h"
#include "entities/XChDrawing.h"
#include "platform/graphics/CGraphics.h"
#include "scene/CQVChangeNotice.h"
#include "scene/CQVChart.h"
#include "scene/CQVSelection.h"
#include "scene/ChartDrawContext.h"

using namespace ywx;
using scenetest::CSceneElement;
using scenetest::CTypedDrawing;

namespace {

class CObject final : public CObj {};

// Copies the list from its head, so a comparison checks the order as well as the members.
std::vector<CQVElement*> Order(const CQVSelection& selection)
{
    return {selection.GetElementList().begin(), selection.GetElementList().end()};
}

}  // namespace

TEST(Selection, OrderMarksAndPrimary)
{
    CSceneElement a(ekBox), b(ekBox), c(ekFreeObject);
    CQVSelection selection;
    EXPECT_TRUE(selection.Add(&a));
    EXPECT_TRUE(selection.Add(&b));
    EXPECT_FALSE(selection.Add(&a));  // kept in its place
    EXPECT_EQ(Order(selection), (std::vector<CQVElement*>{&b, &a}));
    EXPECT_TRUE(selection.IsPrimary(&b));
    EXPECT_EQ(selection.GetLast(), &a);
    EXPECT_TRUE(a.IsSelected(nullptr));

    // Moves an element that is already selected to the head; the list keeps its two members.
    selection.MakePrimary(&a);
    EXPECT_EQ(Order(selection), (std::vector<CQVElement*>{&a, &b}));
    EXPECT_FALSE(selection.Remove(&c));
    EXPECT_TRUE(selection.Remove(&b));
    EXPECT_FALSE(b.IsSelected(nullptr));
    EXPECT_FALSE(selection.Contains(&b));
    EXPECT_FALSE(selection.Add(nullptr));
    EXPECT_FALSE(selection.IsPrimary(nullptr));

    // Forgetting leaves the marks; clearing takes them and the tag.
    selection.Add(&c);
    selection.SetTag(7);
    selection.ForgetAll();
    EXPECT_TRUE(selection.IsEmpty());
    EXPECT_TRUE(c.IsSelected(nullptr));
    // The element still carries its mark but is no longer in the list. It has to be added again
    // for Clear to reach it and take the mark off.
    selection.Add(&c);
    selection.Clear();
    EXPECT_FALSE(c.IsSelected(nullptr));
    EXPECT_EQ(selection.GetTag(), 0);
}

TEST(Selection, ObjectsByHashAndTheModelWalk)
{
    XPtr<CObject> first(new CObject), second(new CObject), third(new CObject);
    // Two elements show the same object, so the lookup must keep finding it until the second of
    // them is removed. The margins element has no object, which matters to the walk below.
    CSceneElement a(ekBox, first.Get()), margins(ekMargins), c(ekBox, third.Get()),
        twin(ekBox, first.Get());
    CQVSelection selection;
    selection.Add(&c);
    selection.Add(&margins);
    selection.Add(&a);
    selection.Add(&twin);
    EXPECT_TRUE(selection.ContainsObject(first.Get()));
    EXPECT_FALSE(selection.ContainsObject(second.Get()));
    selection.Remove(&twin);
    EXPECT_TRUE(selection.ContainsObject(first.Get()));  // still shown by a
    selection.Remove(&a);
    EXPECT_FALSE(selection.ContainsObject(first.Get()));
    // Back at the head, this makes the walk order a, margins, c.
    selection.Add(&a);

    // The walk stops at the margins, which show no object, though c follows.
    ASSERT_TRUE(selection.Reset());
    XPtr<XObj> object;
    EXPECT_TRUE(selection.Next(object));
    EXPECT_EQ(object.Get(), first.Get());
    // A failed step also sets the output to null, so the object of the step before can't be taken
    // for a new one. The next call fails again instead of going on to c.
    EXPECT_FALSE(selection.Next(object));
    EXPECT_EQ(object.Get(), nullptr);
    EXPECT_FALSE(selection.Next(object));

    // Removing the element under the cursor moves the cursor on.
    selection.Remove(&margins);
    selection.Reset();
    selection.Next(object);
    // The list is a, c by now, and the step before returned a's object and left the cursor on c.
    // Removing c puts the cursor at the end, so the next step fails.
    selection.Remove(&c);
    EXPECT_FALSE(selection.Next(object));
}

TEST(Selection, ContentFlagsStopOnceTheMaskIsFound)
{
    XPtr<CTypedDrawing> type3(new CTypedDrawing(3)), type7(new CTypedDrawing(7)),
        type8(new CTypedDrawing(8)), type0(new CTypedDrawing(0));
    CSceneElement comment(ekComment), box(ekBox), legend(ekLegend), text(ekFreeObject, type3.Get()),
        note(ekLineLabel, type7.Get()), label(ekFreeObject, type8.Get()),
        plain(ekFreeObject, type0.Get()), title(ekTitle);
    CQVSelection selection;
    selection.Add(&box);
    selection.Add(&comment);  // the head: walked first
    // The comment is met before the box, yet its flag is missing from the answer: just flags in
    // the mask are returned. A mask of 0 asks for everything and walks the whole list.
    EXPECT_EQ(selection.GetContentFlags(CQVSelection::kContentBox), CQVSelection::kContentBox);
    EXPECT_EQ(selection.GetContentFlags(0),
              uint64_t{CQVSelection::kContentBox | CQVSelection::kContentComment});

    for (CQVElement* e :
         std::initializer_list<CQVElement*>{&legend, &text, &note, &label, &plain, &title}) {
        selection.Add(e);
    }
    // Eight elements give six flags, so a flag can't be traced back to a single element.
    EXPECT_EQ(selection.GetContentFlags(0), uint64_t{0x1 | 0x2 | 0x8 | 0x40 | 0x400 | 0x40000000});
    EXPECT_TRUE(selection.ContainsBox());
    EXPECT_TRUE(selection.ContainsLegend());
    EXPECT_TRUE(selection.ContainsDrawing());
    CQVElementList boxes;
    EXPECT_TRUE(selection.CollectOfKind(boxes, ekBox));
    EXPECT_EQ(boxes.GetCount(), 1u);
}

TEST(Selection, ChangeNoticesThatTouchIt)
{
    CSceneElement box(ekBox), line(ekConnector);
    CQVSelection selection;
    selection.Add(&box);
    CQVChangeNotice notice;
    EXPECT_FALSE(selection.IsAffectedBy(nullptr));
    EXPECT_FALSE(selection.IsAffectedBy(&notice));
    notice.layout.SetFlags(CLayoutInfo::kFlagFreeObjectsOnly);
    EXPECT_FALSE(selection.IsAffectedBy(&notice));
    // The same notice leaves a lone box untouched but affects the selection once a connector is in
    // it.
    selection.Add(&line);
    EXPECT_TRUE(selection.IsAffectedBy(&notice));
    notice.code = 17;
    // With the connector gone, the layout flag no longer matters, so the answer comes from the
    // code.
    selection.Remove(&line);
    EXPECT_TRUE(selection.IsAffectedBy(&notice));
}

TEST(Selection, MarksAreDrawnOnlyOnScreen)
{
    CQVChart chart;
    CSceneElement a(ekBox), comment(ekComment);
    CQVSelection selection;
    selection.Add(&a);
    selection.Add(&comment);
    QImage image(4, 4, QImage::Format_ARGB32);
    QPainter painter(&image);
    qvplatform::CGraphics g(painter);

    ChartDrawContext output;
    output.InitFromScale(1.0, &selection);
    output.offScreen = true;
    // Neither call draws: the first context is off screen, and the second call has no chart. A
    // missing context alone is no obstacle, as the call after these shows.
    selection.DrawMarks(g, &output, &chart);
    selection.DrawMarks(g, nullptr, nullptr);
    EXPECT_EQ(a.m_markCalls, 0);

    selection.DrawMarks(g, nullptr, &chart);
    EXPECT_EQ(a.m_markCalls, 1);
    EXPECT_EQ(comment.m_markCalls, 0);  // comments mark themselves
}

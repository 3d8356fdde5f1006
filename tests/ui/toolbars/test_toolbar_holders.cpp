/*
 * Checks the toolbar holders, which keep the value behind a combo box, fill its list and turn a
 * chosen row or typed text into a command. Values go in through the update calls, a changed text
 * asks the redraw site to repaint the command, and an accepted choice reaches the sink as a value
 * paired with the command id. Refused input goes to a message handler shared by the holders, which
 * the tests swap for a recorder and put back afterwards. Later tests run the holders inside a real
 * combo box, and the group tests feed them a fake project, chart and change report.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <string>
#include <utility>
#include <vector>

#include "core/ProjectFixture.h"
#include "core/XIterator.h"
#include "core/XUpdator.h"
#include "definitions/XChExpGroup.h"
#include "model/XChart.h"
#include "styles/CExpGroupStyle.h"
#include "ui/toolbars/CDataHoldersMap.h"
#include "ui/toolbars/CFontSizeHolderEx.h"
#include "ui/toolbars/CGroupsHolder.h"
#include "ui/toolbars/CHolderCombo.h"
#include "ui/toolbars/CLevelHolder.h"
#include "ui/toolbars/CScaleHolderEx.h"
#include "ui/toolbars/HolderMessages.h"

namespace qvtest {
namespace {

using namespace nmQVUI::ToolBar;

// Keeps each command as a pair of value and command id in the order sent, so a test can check both
// the last command and that none was sent.
class CHoldersSink final : public IToolbarSink {
public:
    void OnToolbarComboCommand(int value, int commandId) override
    {
        m_sent.emplace_back(value, commandId);
    }
    std::vector<std::pair<int, int>> m_sent;
};

// One entry per repaint request; the tests use the length of the list to prove that an unchanged
// text causes no repaint.
class CHoldersSite final : public IComboRedrawSite {
public:
    void RedrawCommandButtons(int commandId) override { m_redrawn.push_back(commandId); }
    std::vector<int> m_redrawn;
};

// Catches the refusals the holders show.
class CHolderMessages {
public:
    // The handler writes to m_shown, which is declared before m_old and so is already built when
    // the handler is installed here.
    CHolderMessages()
        : m_old(SetHolderMessageHandler([this](const QString& text) { m_shown.push_back(text); }))
    {
    }
    // Puts the previous handler back while m_shown still exists. Handlers nest this way, so
    // recorders must be destroyed in the reverse order of their creation.
    ~CHolderMessages() { SetHolderMessageHandler(std::move(m_old)); }
    std::vector<QString> m_shown;

private:
    HolderMessageHandler m_old;
};

std::vector<QString> Rows(const QComboBox& box)
{
    std::vector<QString> rows;
    for (int i = 0; i < box.count(); ++i) {
        rows.push_back(box.itemText(i));
    }
    return rows;
}

TEST(ToolbarHolders, TheZoomListHasItsElevenRowsAndAChoiceGoesToTheSink)
{
    CHoldersSink sink;
    CScaleHolderEx holder(nullptr, 32782);
    EXPECT_TRUE(holder.GetText().isEmpty());  // nothing known before the first update
    holder.UpdateScales(0.1, 4.0, 0.75);
    QComboBox box;
    holder.FillList(box);
    EXPECT_EQ(Rows(box),
              (std::vector<QString>{"400 %", "200 %", "150 %", "100 %", "75 %", "50 %", "25 %",
                                    "10 %", "Fit to Width", "Fit to Window", "Custom..."}));
    EXPECT_EQ(box.currentIndex(), 4);  // "75 %"
    // Rows 8 to 10 are commands and send negative codes, while a percentage row sends its number:
    // row 0, "400 %", sends 400.
    const std::pair<int, int> choices[] = {{8, -2}, {9, -1}, {10, -3}, {0, 400}};
    for (const auto& [row, value] : choices) {
        // Selecting a row in code only moves the index; the command is sent by ApplyListChoice,
        // which reads the box's current row.
        box.setCurrentIndex(row);
        EXPECT_TRUE(holder.ApplyListChoice(&sink, box));
        ASSERT_FALSE(sink.m_sent.empty());
        EXPECT_EQ(sink.m_sent.back(), std::make_pair(value, 32782));
    }
    // With no row selected the call still reports true, but nothing reaches the sink.
    box.setCurrentIndex(-1);
    sink.m_sent.clear();
    EXPECT_TRUE(holder.ApplyListChoice(&sink, box));
    EXPECT_TRUE(sink.m_sent.empty());
}

TEST(ToolbarHolders, ATypedZoomIsReadCheckedAndRefusedWithTheRightMessage)
{
    struct SCase {
        const char* text;
        int sent;  // 0: refused
        const char* message;
    };
    // A percent sign is accepted after the number, not before or inside it. Zero and negative
    // numbers count as no measurement, whereas 5 and 401 are readable but out of range. 4294967446
    // is 2^32 + 150, so a parser that wrapped to 32 bits would take it for 150; the longest number
    // does not fit in 64 bits either.
    const SCase cases[] = {
        {"150%", 150, nullptr},
        {"150 %", 150, nullptr},
        {" 150 ", 150, nullptr},
        {"%150", 0, "This is not a valid measurement."},
        {"1%50", 0, "This is not a valid measurement."},
        {"", 0, "This is not a valid measurement."},
        {"abc", 0, "This is not a valid measurement."},
        {"0", 0, "This is not a valid measurement."},
        {"-5", 0, "This is not a valid measurement."},
        {"%", 0, "This is not a valid measurement."},
        {"5", 0, "The number must be between 10 and 400."},
        {"401", 0, "The number must be between 10 and 400."},
        {"4294967446", 0, "The number must be between 10 and 400."},
        {"99999999999999999999999", 0, "The number must be between 10 and 400."},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        CHolderMessages messages;
        CHoldersSink sink;
        // No scales are supplied here, so the limits of 10 and 400 in the messages are the ones
        // the holder starts with.
        CScaleHolderEx holder(nullptr, 32782);
        const bool taken = holder.ApplyTypedText(&sink, QString::fromUtf8(c.text));
        EXPECT_EQ(taken, c.sent != 0);
        if (c.sent != 0) {
            EXPECT_EQ(sink.m_sent, (std::vector<std::pair<int, int>>{{c.sent, 32782}}));
            EXPECT_TRUE(messages.m_shown.empty());
        } else {
            EXPECT_TRUE(sink.m_sent.empty());
            EXPECT_EQ(messages.m_shown, std::vector<QString>{QString::fromUtf8(c.message)});
        }
    }
}

TEST(ToolbarHolders, AZoomUpdateRoundsTheScalesAndIgnoresACurrentZoomOutOfRange)
{
    CHoldersSite site;
    CScaleHolderEx holder(&site, 32782);
    // 1.234 becomes 123.4 and is rounded to 123, the first text the holder has, so the site gets
    // one repaint request.
    holder.UpdateScales(0.1, 4.0, 1.234);
    EXPECT_EQ(holder.GetText(), QStringLiteral("123 %"));
    EXPECT_EQ(site.m_redrawn, std::vector<int>{32782});
    // 1.2349 is 123.49 %, which rounds to 123 again.
    holder.UpdateScales(0.1, 4.0, 1.2349);  // the same percentage: no repaint
    EXPECT_EQ(site.m_redrawn.size(), 1u);
    holder.UpdateScales(0.1, 4.0, 0.05);  // 5 % below a 10 % minimum
    EXPECT_EQ(holder.GetText(), QStringLiteral("123 %"));
    // The minimum drops to 0 in the same call, which lets the rounded 1 % through, and the maximum
    // of 20.0 becomes 2000 %.
    holder.UpdateScales(0.0, 20.0, 0.005);  // 0.5 % rounds to 1
    EXPECT_EQ(holder.GetText(), QStringLiteral("1 %"));
    EXPECT_EQ(holder.GetMax(), 2000);
    // An update needs minimum, maximum and current zoom together; with two values the earlier
    // maximum of 2000 stays.
    holder.Update({QVariant(0.1), QVariant(4.0)});  // too few values: nothing
    EXPECT_EQ(holder.GetMax(), 2000);
}

TEST(ToolbarHolders, TheLevelsListNumbersTheLevelsAndSendsTheChosenOne)
{
    CHoldersSite site;
    CHoldersSink sink;
    CLevelHolder holder(&site, 32785);
    holder.UpdateLevels(3, 6);
    EXPECT_EQ(holder.GetText(), QStringLiteral("3"));
    EXPECT_EQ(site.m_redrawn, std::vector<int>{32785});
    // The repaint depends on the shown text, which is still "3" when the number of levels grows
    // from 6 to 7.
    holder.UpdateLevels(3, 7);  // only the count changed: no repaint
    EXPECT_EQ(site.m_redrawn.size(), 1u);
    holder.UpdateLevels(3, 6);
    QComboBox box;
    holder.FillList(box);
    EXPECT_EQ(Rows(box), (std::vector<QString>{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(box.currentIndex(), 2);
    // Rows count from 0 and levels from 1, so row 4 sends level 5.
    box.setCurrentIndex(4);
    EXPECT_TRUE(holder.ApplyListChoice(&sink, box));
    EXPECT_EQ(sink.m_sent, (std::vector<std::pair<int, int>>{{5, 32785}}));
    // Levels can be picked from the list but not typed, so the text is turned down although 2 is a
    // valid level.
    EXPECT_FALSE(holder.ApplyTypedText(&sink, QStringLiteral("2")));

    // The size goes in as the space on offer and comes back fitted: the width is at least the 40
    // passed in, and the height of 1000 comes down to six rows of font height plus 2.
    QSize size(40, 1000);
    EXPECT_TRUE(holder.GetListSize(box, size));
    EXPECT_EQ(size.width(), std::max(40, QFontMetrics(box.font()).horizontalAdvance("1") + 4));
    EXPECT_EQ(size.height(), (QFontMetrics(box.font()).height() + 2) * 6);
}

TEST(ToolbarHolders, TheFontSizeBoxListsItsSizesAndRefusesSizesOutOfRange)
{
    CHolderMessages messages;
    CHoldersSink sink;
    CFontSizeHolderEx holder(nullptr, 1);
    QComboBox box;
    holder.FillList(box);
    ASSERT_EQ(box.count(), 16);
    EXPECT_EQ(box.itemText(5), QStringLiteral("14"));
    EXPECT_EQ(box.itemText(15), QStringLiteral("72"));
    // No size has been reported yet, so the list is filled but no row is selected.
    EXPECT_EQ(box.currentIndex(), -1);
    holder.UpdateSize(12);
    holder.FillList(box);
    EXPECT_EQ(box.currentText(), QStringLiteral("12"));
    // 2000 is above the largest accepted size of 1638, so the holder shows nothing instead of
    // keeping the earlier 12.
    holder.UpdateSize(2000);
    EXPECT_TRUE(holder.GetText().isEmpty());
    EXPECT_FALSE(holder.ApplyTypedText(&sink, QStringLiteral("1639")));
    EXPECT_FALSE(holder.ApplyTypedText(&sink, QStringLiteral("x")));
    // Spaces around the number are ignored, and this is the one entry of the three that reaches
    // the sink.
    EXPECT_TRUE(holder.ApplyTypedText(&sink, QStringLiteral(" 9 ")));
    EXPECT_EQ(sink.m_sent, (std::vector<std::pair<int, int>>{{9, 1}}));
    EXPECT_EQ(messages.m_shown, (std::vector<QString>{"The number must be between 1 and 1638.",
                                                      "This is not a valid measurement."}));
}

// ---- The map ----

class CMapGallery final : public IGalleryRibbonHandleBit {
public:
    // The log is kept by reference and shared between galleries, so the order of calls across
    // handlers can be read from one list. It must outlive the galleries.
    explicit CMapGallery(std::string name, std::vector<std::string>& log)
        : m_name(std::move(name)), m_log(log)
    {
    }
    void FillGallery(QWidget*, QMenu*, IGalleryButton*) override { m_log.push_back(m_name); }
    // Writes the name and the item number, so a click on item 2 of "seven" reads "seven 2" and
    // differs from a fill, which logs the name alone.
    void OnGalleryItemClick(QWidget*, QMenu*, IGalleryButton*, int item) override
    {
        m_log.push_back(m_name + " " + std::to_string(item));
    }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

// Makes the fallback gallery handler a plain pointer the test can set. It is not owned and starts
// as null, which lets the test cover a map with no handler at all.
class CTestHoldersMap final : public CDataHoldersMap {
public:
    IGalleryRibbonHandleBit* GetDefaultGalleryHandler() override { return m_default; }
    void OnHolderEntry(int, int) override {}
    IGalleryRibbonHandleBit* m_default = nullptr;
};

class CMapButton final : public IGalleryButton {
public:
    explicit CMapButton(int id) : m_id(id) {}
    int GetEffectiveCommandId() const override { return m_id; }
    int m_id;
};

TEST(ToolbarHolders, TheMapMakesHoldersByKindAndForwardsGalleries)
{
    CTestHoldersMap map;
    map.CreateHolder(nullptr, CDataHoldersMap::kKindScale, 32782);
    map.CreateHolder(nullptr, CDataHoldersMap::kKindLevel, 32785);
    map.CreateHolder(nullptr, CDataHoldersMap::kKindGroups, 32800);
    // Neither 5 nor -1 names a kind of holder, so these calls leave nothing to find under their
    // command ids.
    map.CreateHolder(nullptr, 5, 40000);
    map.CreateHolder(nullptr, -1, 40001);
    EXPECT_NE(dynamic_cast<CScaleHolderEx*>(map.FindHolder(32782).get()), nullptr);
    EXPECT_NE(dynamic_cast<CLevelHolder*>(map.FindHolder(32785).get()), nullptr);
    EXPECT_NE(dynamic_cast<CGroupsHolder*>(map.FindHolder(32800).get()), nullptr);
    EXPECT_EQ(map.FindHolder(40000), nullptr);
    EXPECT_EQ(map.FindHolder(40001), nullptr);
    // A weak pointer watches the holder without keeping it alive, so its expiry proves that the
    // map gave up its reference when the same command id was created again.
    const std::weak_ptr<CToolbarDataHolder> old = map.FindHolder(32782);
    map.CreateHolder(nullptr, CDataHoldersMap::kKindFontSize, 32782);  // replaces and releases
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(map.FindHolder(32782)->GetCommandId(), 32782);

    std::vector<std::string> log;
    CMapButton button(7);
    map.FillGallery(nullptr, nullptr, &button);  // no handler at all: nothing
    CMapGallery fallback("default", log);
    map.m_default = &fallback;
    map.AddGalleryHandler(7, std::make_shared<CMapGallery>("seven", log));
    map.FillGallery(nullptr, nullptr, &button);
    map.OnGalleryItemClick(nullptr, nullptr, &button, 2);
    // Without a button the lookup falls to id 0, which has no gallery of its own, so the default
    // handler answers.
    map.FillGallery(nullptr, nullptr, nullptr);  // id 0
    // Id 8 has no gallery registered either, so the click goes to the default as "default 1".
    CMapButton other(8);
    map.OnGalleryItemClick(nullptr, nullptr, &other, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"seven", "seven 2", "default", "default 1"}));
}

// ---- The box ----

TEST(ToolbarHolders, ABoxOpensWithItsHoldersListAndSendsTheRowChosenWithTheKeys)
{
    CHoldersSink sink;
    CHolderComboSite site;
    auto holder = std::make_shared<CScaleHolderEx>(&site, 32782);
    CHolderCombo box(holder, &sink, false);
    // The holder knows only the site; registering the box there is what lets a later UpdateScales
    // reach the box on screen.
    site.AddCombo(&box);
    box.resize(120, 24);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_TRUE(box.ShownText().isEmpty());
    // Changed while the box is visible, so the new text has to travel from the holder through the
    // site to the box.
    holder->UpdateScales(0.1, 4.0, 1.0);
    EXPECT_EQ(box.ShownText(), QStringLiteral("100 %"));

    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Down, Qt::AltModifier);  // opens the list
    ASSERT_TRUE(box.view()->isVisible());
    EXPECT_EQ(box.count(), 11);
    // Row 3 is "100 %", the current zoom. One step down is therefore row 4, "75 %", and Return
    // sends 75.
    EXPECT_EQ(box.currentIndex(), 3);
    QTest::keyClick(box.view(), Qt::Key_Down);
    QTest::keyClick(box.view(), Qt::Key_Return);
    EXPECT_EQ(sink.m_sent, (std::vector<std::pair<int, int>>{{75, 32782}}));
    // The box shows what the view reports, not the row: the view has not zoomed yet.
    EXPECT_EQ(box.ShownText(), QStringLiteral("100 %"));
}

TEST(ToolbarHolders, AnEditableBoxTakesATypedZoomOnEnterAndRestoresARefusedOne)
{
    CHolderMessages messages;
    CHoldersSink sink;
    auto holder = std::make_shared<CScaleHolderEx>(nullptr, 32782);
    // The zoom is set before the box is built, and with no site to pass on repaints the box has to
    // take its first text straight from the holder.
    holder->UpdateScales(0.1, 4.0, 1.0);
    CHolderCombo box(holder, &sink, true);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_EQ(box.lineEdit()->text(), QStringLiteral("100 %"));
    // Selecting everything first makes the typed keys replace the old text instead of being added
    // to it.
    box.lineEdit()->selectAll();
    QTest::keyClicks(box.lineEdit(), QStringLiteral("abc"));
    QTest::keyClick(box.lineEdit(), Qt::Key_Return);
    // The refused text gives way to the holder's current zoom, and one message is shown for it.
    EXPECT_EQ(box.lineEdit()->text(), QStringLiteral("100 %"));
    EXPECT_EQ(messages.m_shown.size(), 1u);
    box.lineEdit()->selectAll();
    QTest::keyClicks(box.lineEdit(), QStringLiteral("250"));
    QTest::keyClick(box.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(sink.m_sent, (std::vector<std::pair<int, int>>{{250, 32782}}));
}

// ---- Groups ----

class CHolderGroup final : public CFakeEntity<XChExpGroup> {
public:
    using CFakeEntity::CFakeEntity;
    int32_t GetId() override { return CDataUnknown::GetId(); }
    bool HasName() override { return true; }
    void GetDisplayName(QString& out) override { out = m_name; }
    // Answers requests for the group style itself and leaves any other property to the base class.
    bool GetStyle(XProperty& property, uint8_t flag) override
    {
        auto* style = dynamic_cast<XPropT<CExpGroupStyle>*>(&property);
        if (!style) {
            return CFakeEntity::GetStyle(property, flag);
        }
        style->GetRecord().groupFlag = m_flag ? 1 : 0;
        // Cuts the mask down to the group flag, and only if the caller asked for it, so the mask
        // tells the caller which fields were really filled in.
        style->SetMask(style->GetMask() & CExpGroupStyle::kMaskGroupFlag);
        return true;
    }
    QString m_name;
    // True by default, so the project's own group, which the fixture merely names, is listed
    // without further setup.
    bool m_flag = true;
};

class CHolderChart final : public CFakeEntity<XChart> {
public:
    using CFakeEntity::CFakeEntity;
    int32_t GetId() override { return CDataUnknown::GetId(); }
    int64_t GetStorageKey() override { return kNoStorageKey; }
    // Hands out the group and returns its id, or -1 with an empty pointer when the chart has none.
    // Tests change m_group directly, which tells the holder nothing.
    int32_t GetRefGroup(XPtr<XChExpGroup>& out) override
    {
        out = m_group;
        return m_group ? m_group->GetId() : -1;
    }
    XPtr<XChExpGroup> m_group;
};

// A hand-made change report: the test names the project and sets flag bits for each type code, and
// Enumerate answers from them.
class CHolderUpdate final : public CObj, public XUpdator {
public:
    uint32_t GetFlags(XObj*) override { return 0; }
    bool Enumerate(int32_t kind, int32_t typeCode, XPtr<XIterator>* out) override
    {
        const auto found = m_flags.find(typeCode);
        // These three kinds ask for lists of objects. They succeed with an empty list whatever the
        // flags say, so a holder cannot learn from them that something changed.
        if (kind == 1 || kind == 2 || kind == 8) {
            // Held by a local pointer first, so the iterator is released even when the caller
            // passes no place to put it.
            XPtr<CStdListIterator> empty(new CStdListIterator);
            if (out) {
                *out = XPtr<XIterator>(empty.Get());
            }
            return true;
        }
        // Other kinds are tested as bits against the flags of the type: with 0x8000 set, a query
        // for 0x8000 is true and one for 0x2000 is false. A type without an entry is false.
        return found != m_flags.end() && (found->second & uint32_t(kind)) != 0;
    }
    XObj* GetProject() override { return m_project; }
    bool HasUpdates() override { return true; }
    bool GetTypeChanges(TypeChangeMap&) override { return false; }
    int32_t GetScope() override { return 0; }
    CDataFactory* GetDataFactory() override { return nullptr; }
    int32_t GetHint() override { return 0; }
    void GetUpdateRect(SUpdateRect&) override {}
    void Reset() override {}

    XObj* m_project = nullptr;
    std::map<int32_t, uint32_t> m_flags;
};

class GroupsHolderTest : public CProjectTest {
protected:
    GroupsHolderTest()
    {
        // Must come before MakeProject, because the project creates its default group with
        // whatever function is bound at that moment, and the cast below needs it to be a
        // CHolderGroup.
        m_oldGroup = BindCreateFunction(kTypeRefGroup, &MakeFake<CHolderGroup, kTypeRefGroup>,
                                        kCreateUnderProject);
        m_project = MakeProject();
        // The project's own default group.
        XPtr<XIterator> groups;
        m_project->GetRefGroups(&groups);
        XPtr<XObj> first;
        if (groups && groups->Next(first)) {
            if (auto* group = dynamic_cast<CHolderGroup*>(first.Get())) {
                group->m_name = QStringLiteral("All");
            }
        }
        // The groups land in m_groups in this order, so index 0 is Sales, 1 is Hidden and 2 is
        // Board. The default group is not in that vector.
        for (const auto& [id, name, flag] :
             {std::tuple{1, "Sales", true}, std::tuple{2, "Hidden", false},
              std::tuple{3, "Board", true}}) {
            auto* group = dynamic_cast<CHolderGroup*>(Create(*m_project, kTypeRefGroup, id));
            EXPECT_NE(group, nullptr);
            if (group) {
                group->m_name = QString::fromUtf8(name);
                group->m_flag = flag;
                m_groups.push_back(group);
            }
        }
        m_chartObject = XPtr<CHolderChart>(new CHolderChart(m_project.Get(), 1, kTypeChart));
        m_chart = m_chartObject.Get();
    }
    ~GroupsHolderTest() override
    {
        // The chart lets go of its group, then the chart and the project are released, and only
        // then is the earlier create function bound again.
        if (m_chart) {
            m_chart->m_group.ResetObjectPtr();
        }
        m_chartObject.ResetObjectPtr();
        m_project.ResetObjectPtr();
        BindCreateFunction(kTypeRefGroup, m_oldGroup, kCreateUnderProject);
    }

    XPtr<CProject> m_project;
    std::vector<CHolderGroup*> m_groups;
    XPtr<CHolderChart> m_chartObject;
    // A plain pointer to the object m_chartObject holds, kept for direct access to the fake's
    // fields.
    CHolderChart* m_chart = nullptr;
    CreateFunction m_oldGroup = nullptr;
};

TEST_F(GroupsHolderTest, TheListHoldsTheFlaggedGroupsWithTheCurrentOneSelected)
{
    ASSERT_NE(m_chart, nullptr);
    CHoldersSite site;
    CHoldersSink sink;
    CGroupsHolder holder(&site, 32800, nullptr);
    QComboBox box;
    // The holder has no chart yet, so there is no project to take groups from.
    holder.FillList(box);  // no chart: an empty list and no size
    EXPECT_EQ(box.count(), 0);
    QSize size(10, 10);
    EXPECT_FALSE(holder.GetListSize(box, size));

    m_chart->m_group = XPtr<XChExpGroup>(m_groups[2]);
    holder.OnActiveChartChanged(m_chart);
    EXPECT_EQ(holder.GetText(), QStringLiteral("Board"));
    EXPECT_EQ(site.m_redrawn, std::vector<int>{32800});
    holder.FillList(box);
    // Hidden has its flag off and is left out, so Board is row 2 although its id is 3.
    EXPECT_EQ(Rows(box), (std::vector<QString>{"All", "Sales", "Board"}));
    EXPECT_EQ(box.currentIndex(), 2);
    box.setCurrentIndex(1);
    EXPECT_TRUE(holder.ApplyListChoice(&sink, box));
    EXPECT_EQ(sink.m_sent, (std::vector<std::pair<int, int>>{{1, 32800}}));

    const QFontMetrics metrics(box.font());
    // The width grows from 10 to the widest name plus 4, and the height shrinks from 1000 to three
    // rows.
    size = QSize(10, 1000);
    EXPECT_TRUE(holder.GetListSize(box, size));
    EXPECT_EQ(size.width(),
              std::max({metrics.horizontalAdvance("All"), metrics.horizontalAdvance("Sales"),
                        metrics.horizontalAdvance("Board")}) +
                  4);
    EXPECT_EQ(size.height(), (metrics.height() + 2) * 3);
}

TEST_F(GroupsHolderTest, TheShownNameFollowsTheChangesThatMayMoveItAndClosingEmptiesTheBox)
{
    ASSERT_NE(m_chart, nullptr);
    CHoldersSite site;
    CGroupsHolder holder(&site, 32800, nullptr);
    m_chart->m_group = XPtr<XChExpGroup>(m_groups[0]);
    holder.OnActiveChartChanged(m_chart);
    ASSERT_EQ(holder.GetText(), QStringLiteral("Sales"));

    m_chart->m_group = XPtr<XChExpGroup>(m_groups[2]);
    struct SCase {
        int32_t typeCode;
        uint32_t flags;
        bool reread;
    };
    // The first two reports must leave the text alone: a chart change with another bit, and a
    // person change with many bits set. The other three may alter the chart's group or its name,
    // so the holder has to read it again.
    const SCase cases[] = {
        {kTypeChart, 0x2000, false}, {kTypePerson, 0xFFFF, false}, {kTypeChart, 0x8000, true},
        {kTypeRefGroup, 0x1, true},  {kTypeCriteria, 0x4, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.typeCode);
        // Each case starts over without a chart, reads Sales, and then has the group switched to
        // Board behind the holder's back. The text can become Board only if OnChange reads the
        // group again.
        holder.OnActiveChartChanged(nullptr);
        m_chart->m_group = XPtr<XChExpGroup>(m_groups[0]);
        holder.OnActiveChartChanged(m_chart);
        m_chart->m_group = XPtr<XChExpGroup>(m_groups[2]);
        CHolderUpdate update;
        update.m_project = m_project.Get();
        update.m_flags[c.typeCode] = c.flags;
        holder.OnChange(update);
        EXPECT_EQ(holder.GetText(), c.reread ? QStringLiteral("Board") : QStringLiteral("Sales"));
    }
    // A change of another project is not the box's business.
    holder.OnActiveChartChanged(nullptr);
    m_chart->m_group = XPtr<XChExpGroup>(m_groups[0]);
    holder.OnActiveChartChanged(m_chart);
    m_chart->m_group = XPtr<XChExpGroup>(m_groups[2]);
    XPtr<CProject> other = MakeProject();
    CHolderUpdate foreign;
    foreign.m_project = other.Get();
    // The same kind of change made the holder reread in the loop above; here the project alone
    // differs, so Sales must stay.
    foreign.m_flags[kTypeRefGroup] = 1;
    holder.OnChange(foreign);
    EXPECT_EQ(holder.GetText(), QStringLiteral("Sales"));

    // Another project closing leaves the box; its own project closing empties it.
    holder.OnProjectClosing(other.Get());
    EXPECT_EQ(holder.GetText(), QStringLiteral("Sales"));
    // Drops the repaints gathered so far, so the check below counts the one caused by closing.
    site.m_redrawn.clear();
    holder.OnProjectClosing(m_project.Get());
    EXPECT_TRUE(holder.GetText().isEmpty());
    // The holder must also let go of the chart, since the chart belongs to the project being
    // closed.
    EXPECT_EQ(holder.GetChart(), nullptr);
    EXPECT_EQ(site.m_redrawn, std::vector<int>{32800});
    QComboBox box;
    holder.FillList(box);
    EXPECT_EQ(box.count(), 0);
}

}  // namespace
}  // namespace qvtest

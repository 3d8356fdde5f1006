/*
 * Checks the observable properties behind the Find settings, and what the settings and search
 * processors build on them. Observers attach to a property on construction, hear of a change
 * before and after the value is stored, and detach when destroyed; handlers and widget triggers
 * work through the same property. The settings records use this to reset values that depend on one
 * another. The last fixture changes settings and asks a build handler, which remembers a search,
 * whether its list still matches the processor passed to it.
 */
#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <vector>

#include "FindFakes.h"
#include "find/FindProcessors.h"
#include "find/FindSettings.h"
#include "find/IFindSettingsContainer.h"
#include "find/Property.h"
#include "view/ViewTestApp.h"

namespace {

using namespace nsFind;

// Writes down every notification with what the property held at the time.
class CPropLog final : public Utils::BaseDelegate<int> {
public:
    // The base class attaches the observer to the property, so constructing it is enough to start
    // the log. The log is held by pointer and must outlive the observer.
    CPropLog(nsProp::CProperty<int>* property, std::vector<QString>* log, QString name)
        : BaseDelegate<int>(property), m_log(log), m_name(std::move(name))
    {
    }
    // Still sees the old value through Property(), since the new one is stored after this pass.
    // Returning false does not stop the change: the OnChanged entry follows with the new value
    // held.
    bool OnChanging(const int* oldValue, const int* newValue) override
    {
        m_log->push_back(QStringLiteral("%1 changing %2>%3 holds %4")
                             .arg(m_name)
                             .arg(*oldValue)
                             .arg(*newValue)
                             .arg(Property()->Get()));
        // Runs after the entry is written, so a test can alter the list of observers in the middle
        // of a pass and still find this call in the log.
        if (onChanging) {
            onChanging();
        }
        return false;
    }
    bool OnChanged(const int* oldValue, const int* newValue) override
    {
        m_log->push_back(QStringLiteral("%1 changed %2>%3 holds %4")
                             .arg(m_name)
                             .arg(*oldValue)
                             .arg(*newValue)
                             .arg(Property()->Get()));
        return false;
    }
    std::function<void()> onChanging;

private:
    std::vector<QString>* m_log;
    QString m_name;
};

class CCountingAction final : public Utils::ITrigAction {
public:
    void Execute() override { ++runs; }
    int runs = 0;
};

TEST(FindPropertyTest, NotifiesInRegistrationOrderAndOnlyOnChange)
{
    nsProp::CProperty<int> property(1);
    std::vector<QString> log;
    auto first = std::make_unique<CPropLog>(&property, &log, QStringLiteral("a"));
    auto second = std::make_unique<CPropLog>(&property, &log, QStringLiteral("b"));

    property.Set(1);
    EXPECT_TRUE(log.empty());

    property.Set(2);
    // The passes do not interleave: both observers hear "changing" while 1 is held, then both hear
    // "changed" with 2 held.
    const std::vector<QString> expected = {
        QStringLiteral("a changing 1>2 holds 1"), QStringLiteral("b changing 1>2 holds 1"),
        QStringLiteral("a changed 1>2 holds 2"), QStringLiteral("b changed 1>2 holds 2")};
    EXPECT_EQ(log, expected);

    // An observer destroyed by another during a pass is not called afterwards.
    log.clear();
    // The second observer goes away during the "changing" pass, before its own turn, so it is
    // missing from that pass and from the "changed" pass as well.
    first->onChanging = [&] { second.reset(); };
    property.Set(3);
    EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("a changing 2>3 holds 2"),
                                         QStringLiteral("a changed 2>3 holds 3")}));
    EXPECT_EQ(property.ObserverCount(), 1u);
    first.reset();
    EXPECT_EQ(property.ObserverCount(), 0u);
    property.Set(4);
    EXPECT_EQ(property.Get(), 4);
}

TEST(FindPropertyTest, CheckersCompareIdentityOrNothing)
{
    // Two fresh boxes are equal by value but are different objects. Replacing one with the other
    // must still count as a change, which shows that the property compares the pointers and not
    // what they point to.
    struct SBox {
        int value = 0;
        bool operator==(const SBox&) const = default;
    };
    using Held = std::shared_ptr<SBox>;
    nsProp::CProperty<Held> shared(std::make_shared<SBox>());
    int calls = 0;
    struct CCount final : Utils::BaseDelegate<Held> {
        CCount(nsProp::CProperty<Held>* p, int* c) : BaseDelegate<Held>(p), count(c) {}
        bool OnChanged(const Held*, const Held*) override
        {
            ++*count;
            return true;
        }
        int* count;
    } counter(&shared, &calls);
    shared.Set(shared.Get());
    EXPECT_EQ(calls, 0);
    shared.Set(std::make_shared<SBox>());
    EXPECT_EQ(calls, 1);

    // Without a checker every assignment is announced.
    nsProp::CProperty<int> unchecked(5, nullptr);
    std::vector<QString> log;
    CPropLog observer(&unchecked, &log, QStringLiteral("u"));
    unchecked.Set(5);
    // Setting 5 over 5 logs one "changing" and one "changed" entry.
    EXPECT_EQ(log.size(), 2u);
}

TEST(FindPropertyTest, ActionsRunForTheValueTakenAndAtOnceForTheCurrentOne)
{
    nsProp::CProperty<int> property(0);
    Utils::ChangePropertyHandler<int> handler(&property);
    auto atOne = std::make_shared<CCountingAction>();
    auto atTwo = std::make_shared<CCountingAction>();
    auto atZero = std::make_shared<CCountingAction>();
    handler.AddAction(1, atOne);
    handler.AddAction(2, atTwo);
    // The property holds 0, so adding actions for 1 and 2 runs neither; the action for 0, added
    // next, runs during AddAction itself.
    EXPECT_EQ(atOne->runs + atTwo->runs, 0);
    handler.AddAction(0, atZero);
    EXPECT_EQ(atZero->runs, 1);
    property.Set(2);
    EXPECT_EQ(atTwo->runs, 1);
    EXPECT_EQ(atOne->runs, 0);

    nsProp::CProperty<int> target(7);
    Utils::PropValueSetter<int> setter(3, &target);
    setter.Execute();
    EXPECT_EQ(target.Get(), 3);
}

TEST(FindPropertyTest, TriggersStartInStepWithTheProperty)
{
    // Qt needs an application object before the first QWidget is constructed.
    qvtest::EnsureViewTestApp();
    QWidget shownAtTwo;
    QWidget hiddenAtTwo;
    QWidget disabledAtTwo;
    nsProp::CProperty<int> property(2);
    // The last argument turns the effect round: with false the widget shows while the value is 2,
    // with true it hides.
    Utils::WindowShowerTrigger<int> shower(2, &shownAtTwo, &property, false);
    Utils::WindowShowerTrigger<int> inverted(2, &hiddenAtTwo, &property, true);
    Utils::WindowDisablerTrigger<int> disabler(2, &disabledAtTwo, &property, true);
    // A new QWidget starts out hidden, so finding this one shown proves that the trigger applied
    // its state on construction, before any change of the property.
    EXPECT_FALSE(shownAtTwo.isHidden());
    EXPECT_TRUE(hiddenAtTwo.isHidden());
    EXPECT_FALSE(disabledAtTwo.isEnabled());
    property.Set(3);
    EXPECT_TRUE(shownAtTwo.isHidden());
    EXPECT_FALSE(hiddenAtTwo.isHidden());
    EXPECT_TRUE(disabledAtTwo.isEnabled());

    // A trigger made while the property holds another value hides its window.
    QWidget other;
    Utils::WindowShowerTrigger<int> late(2, &other, &property, false);
    EXPECT_TRUE(other.isHidden());

    qvtest::CFindFakeContainer container;
    Utils::HeightChangerTrigger<int> height(3, 120, &property, &container);
    property.Set(4);
    property.Set(3);
    // One 120 comes from construction, as the property already holds 3, and one from the return to
    // 3. Moving to 4 asks for no height.
    EXPECT_EQ(container.heights, (std::vector<int>{120, 120}));
}

TEST(FindSettingsTest, HistoryMovesTheTextToTheFront)
{
    // This is a reference to the list shared by the whole process, so the test saves its contents
    // and puts them back at the end.
    QStringList& history = FindsHistories::ProcessHistory();
    const QStringList kept = history;
    history = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    CommonSettings common;
    const auto before = common.Histories.Get();
    auto next = AddHistory(before, QStringLiteral("b"));
    // AddHistory returns a new history object instead of the one passed in, so a property holding
    // it sees a different value.
    EXPECT_NE(next, before);
    EXPECT_EQ(history, (QStringList{"b", "a", "c"}));
    AddHistory(next, QStringLiteral("d"));
    EXPECT_EQ(history, (QStringList{"d", "b", "a", "c"}));
    // Case counts, so "B" is a new entry beside "b". Although next was made before "d" was added,
    // "d" stays: the process list is what grows.
    AddHistory(next, QStringLiteral("B"));
    EXPECT_EQ(history, (QStringList{"B", "d", "b", "a", "c"}));
    history = kept;
}

TEST(FindSettingsTest, RecordsResetWhatDependsOnTheirSettings)
{
    // Both records are built on this one object and react to changes in it, so the test drives
    // them through common.
    auto common = std::make_shared<CommonSettings>();
    ReplaceSettings replace(common);
    AdvancedSettings advanced(common);
    EXPECT_EQ(common->SearchType.Get(), kSearchOneByOne);
    EXPECT_EQ(replace.SearchArea.Get(), kAreaActiveSubChart);

    // Leaving the Replace page folds its options and ends a replacement.
    common->Mode.Set(kModeReplace);
    replace.OptionsShown.Set(true);
    replace.ReplaceType.Set(kReplaceTypeReplace);
    common->Mode.Set(kModeFind);
    EXPECT_FALSE(replace.OptionsShown.Get());
    EXPECT_EQ(replace.ReplaceType.Get(), kReplaceTypeFind);
    // Going from Find to Advanced leaves the options unfolded, because the reset belongs to
    // leaving Replace and not to every change of mode.
    replace.OptionsShown.Set(true);
    common->Mode.Set(kModeAdvanced);
    EXPECT_TRUE(replace.OptionsShown.Get());

    // Selecting all matches works in the sub-chart shown.
    advanced.SearchArea.Set(kAreaEntireChart);
    common->SearchType.Set(kSearchSelectAll);
    EXPECT_EQ(advanced.SearchArea.Get(), kAreaActiveSubChart);
    // Back to one-by-one first, because setting select-all over itself would notify nobody and the
    // next check would prove nothing. A selection is then kept, whereas the entire chart was
    // narrowed.
    common->SearchType.Set(kSearchOneByOne);
    advanced.SearchArea.Set(kAreaSelection);
    common->SearchType.Set(kSearchSelectAll);
    EXPECT_EQ(advanced.SearchArea.Get(), kAreaSelection);

    // "Any Field" turns the blank-field replacement off.
    FindInfoSettings settings(common);
    auto* field = reinterpret_cast<ywx::XChFieldDef*>(&settings);  // compared only
    settings.FieldDef.Set(field);
    // Set to 1 while a field is chosen, so that the 0 found afterwards comes from clearing the
    // field.
    settings.ReplaceBlank.Set(1);
    settings.FieldDef.Set(nullptr);
    EXPECT_EQ(settings.ReplaceBlank.Get(), 0);
}

// The processors' snapshot of a search and what makes it stale.
class FindBuildHandlerTest : public ::testing::Test {
protected:
    // Must stay the first member: both processors take its address, and m_common is a reference to
    // its shared pointer, so a change made through m_common reaches both of them.
    qvtest::CFindFakeContainer m_container;
    CFProcFind m_find{&m_container};
    CFProcReplace m_replace{&m_container};
    std::shared_ptr<CommonSettings>& m_common = m_container.common;
};

TEST_F(FindBuildHandlerTest, TextAndOptionsChangedBackLeaveTheListValid)
{
    m_common->FindWhat.Set(QStringLiteral("Smith"));
    // The handler compares the values it took here with the present ones and does not count
    // changes. "Smith" changed to "Smit" and back is therefore valid again.
    auto handler = m_find.CreateBuildHandler();
    EXPECT_FALSE(handler->NeedsRebuild(&m_find));
    m_common->FindWhat.Set(QStringLiteral("Smit"));
    EXPECT_TRUE(handler->NeedsRebuild(&m_find));
    m_common->FindWhat.Set(QStringLiteral("Smith"));
    EXPECT_FALSE(handler->NeedsRebuild(&m_find));
    m_common->MatchCase.Set(1);
    EXPECT_TRUE(handler->NeedsRebuild(&m_find));
    // Undone before the next option is touched, so that WholeWord alone accounts for the stale
    // answer.
    m_common->MatchCase.Set(0);
    m_common->WholeWord.Set(1);
    EXPECT_TRUE(handler->NeedsRebuild(&m_find));
    m_common->WholeWord.Set(0);
    EXPECT_FALSE(handler->NeedsRebuild(&m_find));

    // Switching the Find page's search type switches its area.
    m_common->SearchType.Set(kSearchSelectAll);
    EXPECT_EQ(m_find.GetSearchArea(), kAreaActiveSubChart);
    EXPECT_TRUE(handler->NeedsRebuild(&m_find));
    m_common->SearchType.Set(kSearchOneByOne);
    EXPECT_EQ(m_find.GetSearchArea(), kAreaEntireChart);
    EXPECT_FALSE(handler->NeedsRebuild(&m_find));
    // The Replace page with another area is another search.
    m_container.replace->SearchArea.Set(kAreaActiveSubChart);
    // The handler came from the Find processor but is compared with the one passed in. A list made
    // on one page thus serves the other as long as their searches agree, here on the entire chart.
    EXPECT_TRUE(handler->NeedsRebuild(&m_replace));
    m_container.replace->SearchArea.Set(kAreaEntireChart);
    EXPECT_FALSE(handler->NeedsRebuild(&m_replace));
}

TEST_F(FindBuildHandlerTest, PerChartSettingsAreWatchedOnlyWhenCurrent)
{
    auto settings = std::make_shared<FindInfoSettings>(m_common);
    // The settings hold the sub-chart they name: these are counted objects.
    const ywx::XPtr<qvtest::CFindFakeSubChart> one(new qvtest::CFindFakeSubChart);
    const ywx::XPtr<qvtest::CFindFakeSubChart> other(new qvtest::CFindFakeSubChart);
    ywx::XChSubChart* oneSubChart = one.Get();
    ywx::XChSubChart* otherSubChart = other.Get();

    // Without per-chart settings the expression and the sub-chart are not watched.
    auto unwatched = m_find.CreateBuildHandler();
    // Comes after the handler was made: what counts is whether there were per-chart settings at
    // that moment, not whether there are some now.
    m_common->CurrentSettings.Set(settings);
    settings->Expression.Set(ywx::XPtr<ywx::CExpression>(new ywx::CExpression));
    settings->SubChart.Set(otherSubChart);
    EXPECT_FALSE(unwatched->NeedsRebuild(&m_find));

    // With them, a new expression object is a change even when it is the same search.
    settings->SubChart.Set(oneSubChart);
    auto watched = m_find.CreateBuildHandler();
    EXPECT_FALSE(watched->NeedsRebuild(&m_find));
    // Sets the same object again, which is no change.
    settings->Expression.Set(settings->Expression.Get());
    EXPECT_FALSE(watched->NeedsRebuild(&m_find));
    const ywx::XPtr<ywx::CExpression> kept = settings->Expression.Get();
    settings->Expression.Set(ywx::XPtr<ywx::CExpression>(new ywx::CExpression));
    EXPECT_TRUE(watched->NeedsRebuild(&m_find));
    // Restores the expression the handler knows, so the next check turns on the sub-chart alone.
    settings->Expression.Set(kept);

    // Another sub-chart matters to a list of the active sub-chart only.
    settings->SubChart.Set(otherSubChart);
    EXPECT_FALSE(watched->NeedsRebuild(&m_find));
    m_common->SearchType.Set(kSearchSelectAll);
    // A new handler is needed because the search type also changes the area; the earlier one would
    // be stale for that reason. This one is made with otherSubChart current, so moving to
    // oneSubChart makes it stale.
    auto subChartList = m_find.CreateBuildHandler();
    settings->SubChart.Set(oneSubChart);
    EXPECT_TRUE(subChartList->NeedsRebuild(&m_find));

    // Another replace field is another search, the kind staying 1.
    auto* firstField = reinterpret_cast<ywx::XChFieldDef*>(&m_container);
    auto* secondField = reinterpret_cast<ywx::XChFieldDef*>(&m_find);
    settings->FieldDef.Set(firstField);
    auto oneField = m_replace.CreateBuildHandler();
    EXPECT_EQ(m_replace.GetSearchKind(), kSearchKindOneField);
    settings->FieldDef.Set(secondField);
    EXPECT_EQ(m_replace.GetSearchKind(), kSearchKindOneField);
    EXPECT_TRUE(oneField->NeedsRebuild(&m_replace));
    settings->FieldDef.Set(firstField);
    EXPECT_FALSE(oneField->NeedsRebuild(&m_replace));
    settings->FieldDef.Set(nullptr);
    EXPECT_TRUE(oneField->NeedsRebuild(&m_replace));

    // Takes the per-chart settings out of the common record, which belongs to the fixture and
    // lives longer than this test's local pointers.
    m_common->CurrentSettings.Set(nullptr);
}

}  // namespace

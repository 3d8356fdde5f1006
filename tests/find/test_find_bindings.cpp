/*
 * Checks the handlers that tie a property to a dialog member, a button caption, a combo box
 * selection or a window's enabled state, along with the option summary text and a field filter.
 * The handler tests share one flow: a CProperty gets a start value, a handler is attached and
 * applies that value at once, and later Set calls drive the target that the expectations read.
 * Handlers receive raw pointers to the property and the target, so both are declared before the
 * handler and outlive it. The first test breaks that order on purpose by destroying its page
 * early.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QWidget>
#include <memory>

#include "WidgetTestApp.h"
#include "core/XObj.h"
#include "core/XPtr.h"
#include "definitions/XChFieldDef.h"
#include "find/ControlBindings.h"
#include "find/FindPageHandlers.h"

namespace {

using namespace nsFind;

// A page with one button and a count of its control refreshes.
class CBindingTestPage final : public CFindPageDlg {
public:
    CBindingTestPage() : CFindPageDlg(nullptr, nullptr, QSize(100, 40))
    {
        // The id 1 given here is the one the renamer tests pass to reach this button, so the two
        // must stay equal.
        button = Named(new QPushButton(QStringLiteral("start"), this), 1);
    }
    QPushButton* button;
    int refreshes = 0;

protected:
    void DoDataExchange(bool save) override
    {
        // A false argument is the direction from members to controls, so this counts pushes to the
        // screen and ignores reads back from it.
        if (!save) {
            ++refreshes;
        }
    }
};

class BindingTest : public ::testing::Test {
protected:
    void SetUp() override { qvtest::EnsureWidgetTestApp(); }
};

TEST_F(BindingTest, AValueReachesTheMemberAndRefreshesOnlyOnAChange)
{
    // The start value must differ from the member's 0, or attaching the binding would change
    // nothing and the first refresh would not be counted. As an int, kSearchOneByOne is 1 and
    // kSearchSelectAll is 0.
    nsProp::CProperty<ESearchType> type{kSearchOneByOne};
    int member = 0;
    auto page = std::make_unique<CBindingTestPage>();
    {
        Utils::SimpleValueChangeHandler<int, ESearchType> binding(page.get(), &member, &type);
        EXPECT_EQ(member, 1);
        EXPECT_EQ(page->refreshes, 1);
        type.Set(kSearchSelectAll);
        EXPECT_EQ(member, 0);
        EXPECT_EQ(page->refreshes, 2);
        // The member already holds it: no refresh.
        member = 1;
        // The member was set to 1 by hand, so the incoming 1 is no change for it, although the
        // property itself does go from select-all to one-by-one. The count therefore stays at 2.
        type.Set(kSearchOneByOne);
        EXPECT_EQ(page->refreshes, 2);
        // Without its dialog the member still follows.
        page.reset();
        // The binding still holds the page it was given, and that page is now destroyed. It has to
        // notice this and skip the refresh while still writing 0 to the member.
        type.Set(kSearchSelectAll);
        EXPECT_EQ(member, 0);
    }
    // The binding went out of scope with the block above and must have taken its observer off the
    // property, which lives on.
    EXPECT_EQ(type.ObserverCount(), 0u);
}

TEST_F(BindingTest, ARenamerPairGivesOneCaptionPerState)
{
    nsProp::CProperty<ESearchType> type{kSearchSelectAll};
    CBindingTestPage page;
    // Both renamers target button 1 and watch the same property, but each has its own trigger
    // value and its own string id. The property starts at select-all, so the first one writes its
    // caption on construction and the second leaves it alone.
    Utils::SimpleControlRenamerHandler<ESearchType> all(kSearchSelectAll, &page, 1, 13008, &type);
    Utils::SimpleControlRenamerHandler<ESearchType> next(kSearchOneByOne, &page, 1, 13009, &type);
    EXPECT_EQ(page.button->text(), QStringLiteral("&Find All"));
    type.Set(kSearchOneByOne);
    EXPECT_EQ(page.button->text(), QStringLiteral("&Find Next"));
    type.Set(kSearchSelectAll);
    EXPECT_EQ(page.button->text(), QStringLiteral("&Find All"));
    // A control the page lacks is no error.
    Utils::SimpleControlRenamerHandler<ESearchType> missing(kSearchSelectAll, &page, 99, 13008,
                                                            &type);
    EXPECT_EQ(page.GetDlgItem(99), nullptr);
}

TEST_F(BindingTest, ARenamerDoesNotRewriteAnEqualCaption)
{
    nsProp::CProperty<bool> shown{false};
    CBindingTestPage page;
    // The button is given by hand the text that string 13004 yields, so the renamer meets an equal
    // caption from the start.
    page.button->setText(QStringLiteral("M&ore >>"));
    Utils::SimpleControlRenamerHandler<bool> more(false, &page, 1, 13004, &shown);
    // No renamer for true exists yet, so this step supplies no caption; going back to false
    // reaches the one for 13004 again.
    shown.Set(true);
    shown.Set(false);
    EXPECT_EQ(page.button->text(), QStringLiteral("M&ore >>"));
    Utils::SimpleControlRenamerHandler<bool> less(true, &page, 1, 13007, &shown);
    // Now true has a renamer as well. It was attached while the property was false, so it changes
    // the caption only at this Set.
    shown.Set(true);
    EXPECT_EQ(page.button->text(), QStringLiteral("L&ess <<"));
}

TEST_F(BindingTest, AComboKeepsItsSelectionForAValueItLacks)
{
    nsProp::CProperty<EAdvOperation> operation{kOperationBlank};
    QComboBox combo;
    combo.addItem(QString(), Utils::ComboItemData(kOperationBlank));
    combo.addItem(QStringLiteral("and"), Utils::ComboItemData(kOperationAnd));
    combo.addItem(QStringLiteral("or"), Utils::ComboItemData(kOperationOr));
    // Starting on "or" makes the handler's first action visible: the property holds
    // kOperationBlank, so attaching must move the index from 2 to 0.
    combo.setCurrentIndex(2);
    Utils::ComboSelSetterHandler<EAdvOperation> selector(&operation, &combo);
    EXPECT_EQ(combo.currentIndex(), 0);
    operation.Set(kOperationAnd);
    EXPECT_EQ(combo.currentIndex(), 1);
    // No item carries this value, so the lookup fails and the combo stays on "and" instead of
    // dropping to no selection (-1).
    operation.Set(kOperationFirstRow);
    EXPECT_EQ(combo.currentIndex(), 1);

    // Field pointers compare by identity, null standing for "Any Field".
    nsProp::CProperty<ywx::XChFieldDef*> field{nullptr};
    QComboBox fields;
    fields.addItem(QStringLiteral("Any Field"), Utils::ComboItemData<ywx::XChFieldDef*>(nullptr));
    // No object lives at this address. It serves purely as a distinct pointer value to compare, so
    // nothing on this path may call through it.
    auto* marker = reinterpret_cast<ywx::XChFieldDef*>(quintptr(0x1000));
    fields.addItem(QStringLiteral("Name"), Utils::ComboItemData(marker));
    Utils::ComboSelSetterHandler<ywx::XChFieldDef*> fieldSelector(&field, &fields);
    EXPECT_EQ(fields.currentIndex(), 0);
    field.Set(marker);
    EXPECT_EQ(fields.currentIndex(), 1);
    field.Set(nullptr);
    EXPECT_EQ(fields.currentIndex(), 0);
    field.Set(nullptr);
}

TEST_F(BindingTest, ADisablerActsWhenTheValueComesAndGoes)
{
    nsProp::CProperty<int> value{0};
    QWidget window;
    // The trigger value is 0 and the property already holds 0, so the window is disabled as soon
    // as the handler is attached.
    Utils::WindowDisablerTrigger<int> disabler(0, &window, &value, true);
    EXPECT_FALSE(window.isEnabled());
    value.Set(1);
    EXPECT_TRUE(window.isEnabled());
    // The window is put by hand into the opposite of what value 1 produced. A handler that wrongly
    // reacted to 1 becoming 2 would enable it again and be caught.
    window.setEnabled(false);
    value.Set(2);
    EXPECT_FALSE(window.isEnabled()) << "leaving 1 for 2 is none of its business";
    // Enabled by hand for the same reason: the following change from 2 to 0 arrives at the trigger
    // value and has to disable the window.
    window.setEnabled(true);
    value.Set(0);
    EXPECT_FALSE(window.isEnabled());
}

TEST_F(BindingTest, TheOptionSummaryCountsOnlyTheValueOne)
{
    struct SCase {
        int matchCase;
        int wholeWord;
        const char* text;
    };
    // The flags are ints, not bools, and a 2 counts as not chosen: {1, 2} lists Match Case alone,
    // and {2, 2} gives an empty text with no heading, just as {0, 0} does.
    const SCase cases[] = {
        {1, 1, "Option(s) Selected:   Match Case, Whole word only"},
        {0, 1, "Option(s) Selected:   Whole word only"},
        {1, 2, "Option(s) Selected:   Match Case"},
        {2, 2, ""},
        {0, 0, ""},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(Utils::OptionSummaryText(c.matchCase, c.wholeWord), QString::fromLatin1(c.text));
    }
}

// A field definition of a given type word and kind.
class CFilterFakeField final : public ywx::CObj, public ywx::XChFieldDef {
public:
    CFilterFakeField(uint32_t typeWord, int32_t kind) : m_typeWord(typeWord), m_kind(kind) {}
    int32_t GetId() override { return 1; }
    uint32_t GetTypeWord() override { return m_typeWord; }
    // The base type is the low byte of the type word. For 0x105 that is 0x105 & 0xFF = 5, the same
    // as for a plain 5, which is how the fourth case below still counts as a picture.
    int32_t GetBaseType() override { return int32_t(m_typeWord & 0xFF); }
    int32_t GetKind() override { return m_kind; }
    bool HasName() override { return true; }
    void GetDisplayName(QString& out) override { out = QStringLiteral("f"); }

private:
    uint32_t m_typeWord;
    int32_t m_kind;
};

TEST_F(BindingTest, ReplaceInOffersNoPicturesNoFlaggedAndNoFormulaFields)
{
    struct SCase {
        uint32_t typeWord;
        int32_t kind;
        bool accepted;
    };
    // Kind and type word are judged separately: kinds 1 and 2 pass, kind 3 is refused whatever its
    // type. Bit 18 alone refuses a text field, while bit 17 next to it does not, so the mask must
    // be exact.
    const SCase cases[] = {
        {1, 1, true},                // text
        {3, 2, true},                // money
        {5, 1, false},               // picture
        {0x105, 1, false},           // picture with other bits
        {1 | (1u << 18), 1, false},  // flag bit 18
        {1 | (1u << 17), 1, true},   // a neighbouring bit
        {4, 3, false},               // formula field
    };
    Utils::FillComboByFindInfoWatcher::FieldsFilter filter;
    // A null field is refused outright, so callers may pass one without a check of their own.
    EXPECT_FALSE(filter.Accept(nullptr));
    for (const SCase& c : cases) {
        ywx::XPtr<CFilterFakeField> field(new CFilterFakeField(c.typeWord, c.kind));
        EXPECT_EQ(filter.Accept(field.Get()), c.accepted) << c.typeWord << " " << c.kind;
    }
}

}  // namespace

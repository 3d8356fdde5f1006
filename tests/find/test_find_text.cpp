/*
 * Checks how a text is matched against the text to find, and how list entries for a match inside a
 * field behave when they are selected or replaced. Matching runs from a table of texts and
 * options. The entries share one fake container, and its FieldCorrector ties them together: a
 * replacement made by one entry shifts the others, so entries of two fields are made before one of
 * them is replaced. The fake view writes down the calls it gets, and the tests compare that
 * record.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FindFakes.h"
#include "core/XObj.h"
#include "entities/XChField.h"
#include "find/FindProcessors.h"
#include "find/Selectors.h"

namespace {

using namespace nsFind;

struct STextCase {
    const char16_t* text;
    const char16_t* what;
    bool matchCase;
    bool wholeWord;
    bool found;
};

TEST(FindTextTest, MatchesByCaseAndWordRules)
{
    // A blank, a comma, a bracket, a parenthesis or an equals sign bounds a whole word, but a
    // hyphen does not, so "Ann-Smith" holds no whole word "Smith". An empty text on either side
    // gives no match.
    const STextCase cases[] = {
        {u"aaaa", u"aa", false, false, true},
        // Later occurrences are examined when the first is no whole word.
        {u"aaa aa", u"aa", false, true, true},
        {u"aaa", u"aa", false, true, false},
        {u"Ann Smith", u"Smith", false, true, true},
        {u"Smith, Ann", u"Smith", false, true, true},
        {u"=Smith", u"Smith", false, true, true},
        {u"Smith", u"Smith", false, true, true},
        {u"(Smith)", u"Smith", false, true, true},
        {u"[Smith]", u"Smith", false, true, true},
        {u"Smithson", u"Smith", false, true, false},
        {u"Ann-Smith", u"Smith", false, true, false},
        {u"Ann", u"an", false, true, false},
        {u"an, the", u"an", false, true, true},
        {u"Jean an", u"an", false, true, true},
        {u"SMITH", u"smith", false, false, true},
        {u"SMITH", u"smith", true, false, false},
        {u"Smith", u"smith", true, false, false},
        {u"Smith", u"", false, false, false},
        {u"", u"Smith", false, false, false},
    };
    for (const STextCase& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const QString what = QString::fromUtf16(c.what);
        EXPECT_EQ(CFProcFind::MatchesText(text, what, c.matchCase, c.wholeWord), c.found)
            << text.toStdString() << " / " << what.toStdString();
    }
}

// A field without a value: replacing in it changes nothing but still moves its neighbours.
class CFindTextField final : public ywx::CObj, public ywx::XChField {};

TEST(FindTextTest, AReplacementMovesTheLaterEntriesOfItsField)
{
    qvtest::CFindFakeContainer container;
    qvtest::CFindFakeCallback view;
    container.replace->ReplaceWith.Set(QStringLiteral("ab"));
    // The entries get plain pointers from Get(). Locals are destroyed in reverse order, so these
    // owners, declared first, outlive the entries.
    ywx::XPtr<CFindTextField> field(new CFindTextField);
    ywx::XPtr<CFindTextField> other(new CFindTextField);
    auto make = [&](ywx::XChField* in, int start, int length) {
        return std::make_shared<EditFieldSelector>(container.common, in, start, length,
                                                   container.replace);
    };
    auto replaced = make(field.Get(), 3, 5);
    auto later = make(field.Get(), 10, 4);
    auto earlier = make(field.Get(), 2, 1);
    auto elsewhere = make(other.Get(), 10, 4);

    // Find Next on the Replace page replaces nothing.
    EXPECT_FALSE(replaced->Replace(&view));
    EXPECT_TRUE(view.log.isEmpty());

    container.replace->ReplaceType.Set(kReplaceTypeReplace);
    EXPECT_TRUE(replaced->Replace(&view));
    EXPECT_EQ(view.log, (QStringList{"begin", "end"}));
    // Five characters at 3 give way to the two of "ab", so what follows moves by 2 - 5 = -3, and
    // 10 becomes 7. The entry at 2 lies before the replaced range and the last one is in another
    // field, so both stay.
    EXPECT_EQ(later->GetStart(), 7);
    EXPECT_EQ(later->GetLength(), 4);
    EXPECT_EQ(earlier->GetStart(), 2);
    EXPECT_EQ(elsewhere->GetStart(), 10);
    EXPECT_EQ(replaced->GetStart(), 3);

    // A whole-box entry never replaces and never leaves the list.
    WholeBoxSelector box(container.common, nullptr);
    EXPECT_FALSE(box.Replace(&view));
    box.Select(&view);
    EXPECT_TRUE(view.goneTo.empty());

    // Entries destroyed are no longer told of corrections.
    later.reset();
    // Four field entries were made and one is gone. A count of 3 also means that the whole-box
    // entry does not observe the corrector.
    EXPECT_EQ(container.common->FieldCorrector.ObserverCount(), 3u);
}

TEST(FindTextTest, FieldEntriesShowTheirRangeOrCollectTheirBox)
{
    qvtest::CFindFakeContainer container;
    qvtest::CFindFakeCallback view;
    ywx::XPtr<CFindTextField> field(new CFindTextField);
    EditFieldSelector entry(container.common, field.Get(), 4, 2, container.replace);
    entry.Select(&view);
    EXPECT_EQ(view.log, (QStringList{"match 4 2"}));
    // A field that has no box adds nothing to a multiple selection.
    container.common->SearchType.Set(kSearchSelectAll);
    entry.Select(&view);
    EXPECT_TRUE(view.found.empty());
    entry.Select(nullptr);
}

}  // namespace

/*
 * Tests the field codes in chart texts: marked snippets, optionally followed by a suffix with a
 * date format word, that are replaced by values from the project, the chart and the sub-chart. The
 * helpers at the top build codes, suffixes and RTF; the tests run these through expansion in plain
 * and rich text and through the searches for formats and kinds. The RTF helpers share one rich
 * edit per thread, so each call overwrites what that edit held. Fixed texts also belong to a
 * thread and are cleared by the test that sets them.
 */
#include <QString>
#include <thread>

#include "FieldCodeFixture.h"
#include "core/DataCreators.h"
#include "model/CAuthor.h"
#include "text/CAuxRichEdit.h"
#include "text/FieldCodes.h"
#include "text/RichEditTypes.h"

namespace qvtest {
namespace {

using qvplatform::CharFormat;

// This character before the closing bracket is what tells a code from typed text: &[File] without
// it is not found as a file code.
const QChar kMark(kFieldCodeMark);

QString Code(int32_t type)
{
    QString code;
    GetFieldCodeText(type, code);
    return code;
}

// The word is written as five digits padded with zeros, so a suffix is nine characters long: two
// opening ones, five digits, the mark and the bracket. For 7 the digits are 00007.
QString Suffix(uint16_t word)
{
    QString suffix;
    FormatSuffix(suffix, word);
    return suffix;
}

// The plain text of an RTF text.
QString PlainOf(const QString& rtf)
{
    // Loads the text into the thread's shared edit, so whatever RtfOf or a test had there is gone
    // afterwards.
    CAuxRichEdit* edit = GetThreadAuxRichEdit(false);
    edit->StreamInRtf(rtf);
    return edit->GetTextRange(0, -1);
}

// Plain text made RTF by the thread's edit, optionally with one range in bold.
QString RtfOf(const QString& plain, int boldStart = -1, int boldEnd = -1)
{
    CAuxRichEdit* edit = GetThreadAuxRichEdit(false);
    edit->StreamInRtf(plain);
    if (boldStart >= 0) {
        CharFormat bold;
        bold.mask = CharFormat::CFM_BOLD;
        bold.effects = CharFormat::CFE_BOLD;
        edit->SetSel(boldStart, boldEnd);
        edit->SetCharFormat(bold, SCF_SELECTION);
    }
    QString rtf;
    edit->StreamOutRtf(rtf);
    return rtf;
}

TEST_F(FieldCodeTest, CodeTextsSuffixesAndTargetRange)
{
    EXPECT_EQ(Code(kHFToday), QStringLiteral("&[Today") + kMark + u']');
    EXPECT_EQ(Code(kHFLastPrinted), QStringLiteral("&[Printed") + kMark + u']');
    EXPECT_EQ(Code(kHFChart), QStringLiteral("&[ChartPath") + kMark + u']');
    EXPECT_EQ(Suffix(32768), QStringLiteral("&[32768") + kMark + u']');
    EXPECT_EQ(Suffix(7), QStringLiteral("&[00007") + kMark + u']');

    EXPECT_EQ(GetFieldTarget(17), nullptr);
    EXPECT_EQ(GetFieldTarget(-1), nullptr);
    QString code = QStringLiteral("kept");
    GetFieldCodeText(17, code);
    EXPECT_EQ(code, QStringLiteral("kept"));
    List().SetFixedText(20, QStringLiteral("x"));  // nothing to set

    for (int32_t type = 0; type < kHFTargetCount; ++type) {
        const CHFTarget* target = GetFieldTarget(type);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->GetType(), type);
        // kDateFieldTypes is the yardstick: a type listed there must take a format, default to the
        // label word and get a suffix, and the others must leave the suffix text as it was.
        const bool date = std::find(std::begin(kDateFieldTypes), std::end(kDateFieldTypes), type) !=
                          std::end(kDateFieldTypes);
        EXPECT_EQ(target->TakesFormat(), date) << type;
        EXPECT_EQ(target->GetDefaultFormat(), date ? kDateWordLabel : 0) << type;
        QString suffix = QStringLiteral("untouched");
        DefaultSuffix(type, suffix);
        EXPECT_EQ(suffix, date ? Suffix(kDateWordLabel) : QStringLiteral("untouched"));
    }
    QString insert;
    ASSERT_TRUE(List().GetInsertText(kHFCreated, insert));
    EXPECT_EQ(insert, Code(kHFCreated) + Suffix(kDateWordLabel));
    EXPECT_FALSE(List().GetInsertText(kHFTargetCount, insert));
}

// The application's date format dialog, confirming a fixed word.
class CChooser final : public XDateFormatChooser {
public:
    // The word goes in as the current format and comes out as the chosen one; started keeps the
    // incoming value so that a test can check both directions.
    bool ChooseDateFormat(uint16_t& word) override
    {
        started = word;
        word = 0x8005;
        return true;
    }
    uint16_t started = 0;
};

TEST_F(FieldCodeTest, OnlyDateTargetsLetTheUserChooseAFormat)
{
    CChooser chooser;
    uint16_t word = kDateWordLabel;
    EXPECT_TRUE(GetFieldTarget(kHFModified)->ChooseFormat(word, &chooser));
    EXPECT_EQ(chooser.started, kDateWordLabel);
    EXPECT_EQ(word, 0x8005);
    // Without a dialog, or for a target that is no date, the answer is false and the word must
    // keep its value of 3.
    word = 3;
    EXPECT_FALSE(GetFieldTarget(kHFModified)->ChooseFormat(word, nullptr));
    EXPECT_FALSE(GetFieldTarget(kHFPath)->ChooseFormat(word, &chooser));
    EXPECT_EQ(word, 3);
}

TEST_F(FieldCodeTest, FormatSuffixParsesOnlyExactShape)
{
    // A suffix is taken only at exactly nine characters with the brackets and mark in place. The
    // five between may start with spaces and a plus sign, but they need a digit and may hold no
    // letter. The number is cut to 16 bits, so 65537 becomes 1.
    struct SCase {
        QString chars;
        bool valid;
        uint16_t word;
    } const cases[] = {
        {Suffix(32768), true, 32768},
        {QStringLiteral("&[00012") + kMark + u']', true, 12},
        {QStringLiteral("&[65537") + kMark + u']', true, 1},  // cut to 16 bits
        {QStringLiteral("&[ +123") + kMark + u']', true, 123},
        {QStringLiteral("&[12a45") + kMark + u']', false, 0},
        {QStringLiteral("&[     ") + kMark + u']', false, 0},
        {QStringLiteral("&[12345]") + kMark, false, 0},
        {QStringLiteral("&(12345") + kMark + u']', false, 0},
        {Suffix(5) + u'x', false, 0},
        {Suffix(5).left(8), false, 0},
    };
    for (const SCase& c : cases) {
        uint16_t word = 99;
        EXPECT_EQ(ParseFormatSuffix(c.chars, word), c.valid) << c.chars.toStdString();
        EXPECT_EQ(word, c.valid ? c.word : 99) << c.chars.toStdString();
    }
}

TEST_F(FieldCodeTest, DateValuesFollowFormatWordAndProjectDates)
{
    XChSubChart* context = SubChart(0);
    const double today = CDateLocale::kToday;
    // The label bit only puts the field's label in front; the date itself is formatted as with
    // word 0.
    EXPECT_EQ(Value(kHFToday, kDateWordLabel, context),
              QStringLiteral("Current Date ") + CDateLocale::Date(today, 0));
    EXPECT_EQ(Value(kHFToday, 0, context), CDateLocale::Date(today, 0));
    const uint16_t withTime = 3 | kDateWordWithTime | (2 << kDateWordTimeShift);
    EXPECT_EQ(Value(kHFToday, withTime, context), CDateLocale::Date(today, withTime));

    // A new project with a start value of 0: created at 0, never modified, never printed.
    EXPECT_EQ(Value(kHFModified, 0, context), QStringLiteral("00/00/00"));
    EXPECT_EQ(Value(kHFModified, kDateWordLabel, context),
              QStringLiteral("Last Modified  00/00/00"));
    EXPECT_EQ(Value(kHFLastPrinted, kDateWordLabel, context),
              QStringLiteral("Last Printed 00/00/00"));
    EXPECT_EQ(Value(kHFRefreshed, kDateWordLabel, context), QStringLiteral("Refreshed 00/00/00"));
    EXPECT_EQ(Value(kHFCreated, kDateWordLabel, context),
              QStringLiteral("Creation Date ") + CDateLocale::Date(0, 0));
    EXPECT_TRUE(Value(kHFCurrentTime, 0, context).startsWith(QStringLiteral("date:46000.5:\n")));

    // Without a context, or without a date formatter, dates are empty.
    for (const int32_t type : kDateFieldTypes) {
        EXPECT_TRUE(Value(type, kDateWordLabel, nullptr).isEmpty()) << type;
    }
    // Comes last because date values stay empty from here on.
    m_host->m_locale = nullptr;
    EXPECT_TRUE(Value(kHFToday, kDateWordLabel, context).isEmpty());
    EXPECT_TRUE(Value(kHFCurrentTime, 0, context).isEmpty());
}

TEST_F(FieldCodeTest, FileValuesSplitProjectPath)
{
    XChSubChart* context = SubChart(0);
    EXPECT_TRUE(Value(kHFPath, 0, context).isEmpty());
    EXPECT_TRUE(Value(kHFFile, 0, context).isEmpty());
    const QString path = QStringLiteral("/home/ann/charts/org.qvx");
    {
        // The path is set inside a set-up scope, and the block closes that scope before the values
        // are read.
        CSetUpScope setUp(*m_project);
        m_project->SetFilePath(&path);
    }
    EXPECT_EQ(Value(kHFPath, 0, context), QStringLiteral("/home/ann/charts/"));
    EXPECT_EQ(Value(kHFFile, 0, context), QStringLiteral("org.qvx"));
    EXPECT_TRUE(Value(kHFPath, 0, nullptr).isEmpty());
}

TEST_F(FieldCodeTest, AuthorValuesComeFromTheLastAuthor)
{
    // Replaces the creator bound for authors and keeps the former one, which goes back at the end
    // so that later tests find the binding unchanged.
    const CreateFunction former = BindCreateFunction(kTypeAuthor, &CAuthor::Creator);
    XChSubChart* context = SubChart(0);
    EXPECT_TRUE(Value(kHFEMail, 0, context).isEmpty());
    const QString names[] = {QStringLiteral("Ann"), QStringLiteral("Bo")};
    const QString mails[] = {QStringLiteral("ann@example.org"), QStringLiteral("bo@example.org")};
    for (int i = 0; i < 2; ++i) {
        m_project->AddAuthor(&names[i], &mails[i]);
    }
    EXPECT_EQ(Value(kHFAuthor, 0, context), names[1]);
    EXPECT_EQ(Value(kHFEMail, 0, context), mails[1]);
    BindCreateFunction(kTypeAuthor, former);
}

TEST_F(FieldCodeTest, SubChartValuesComeFromChartAndList)
{
    XChSubChart* sales = SubChart(1);
    EXPECT_EQ(Value(kHFPageNumber, 0, sales), QStringLiteral("2"));
    EXPECT_EQ(Value(kHFPages, 0, sales), QStringLiteral("3"));
    EXPECT_EQ(Value(kHFSubchart, 0, sales), QStringLiteral("Sales"));
    EXPECT_EQ(Value(kHFSubchartPath, 0, sales), QStringLiteral("Sales"));
    EXPECT_EQ(Value(kHFChart, 0, sales), QStringLiteral("Org"));
    // Having no group shows as twelve no-break spaces, not as an empty text.
    const QString noGroup(12, QChar(u'\u00A0'));
    EXPECT_EQ(Value(kHFGroup, 0, sales), noGroup);
    // A group built without a project counts as no group, so its name must not appear; the next
    // one is built with the project and does show.
    m_chart->m_group = XPtr<XChExpGroup>(
        new CNamedFake<XChExpGroup>(nullptr, 3, kTypeRefGroup, QStringLiteral("Loose")));
    EXPECT_EQ(Value(kHFGroup, 0, sales), noGroup);
    m_chart->m_group = XPtr<XChExpGroup>(
        new CNamedFake<XChExpGroup>(m_project.Get(), 4, kTypeRefGroup, QStringLiteral("Team")));
    EXPECT_EQ(Value(kHFGroup, 0, sales), QStringLiteral("Team"));

    // A sub-chart its chart does not list has no page number; the count still shows.
    XPtr<XChSubChart> stray(
        new CFakeSubChart(m_project.Get(), QStringLiteral("Stray"), m_chart.Get()));
    EXPECT_TRUE(Value(kHFPageNumber, 0, stray.Get()).isEmpty());
    EXPECT_EQ(Value(kHFPages, 0, stray.Get()), QStringLiteral("3"));

    // A top sub-chart is numbered by the start number; negative starts count as 0.
    m_chart->m_start = 0;
    EXPECT_EQ(Value(kHFSubchartNum, 0, sales), QStringLiteral("0"));
    m_chart->m_start = -4;
    EXPECT_EQ(Value(kHFSubchartNum, 0, sales), QStringLiteral("0"));
    m_chart->m_start = 5;
    EXPECT_EQ(Value(kHFSubchartNum, 0, sales), QStringLiteral("5"));

    for (int32_t type = 0; type < kHFTargetCount; ++type) {
        // The group is skipped because its value for no group is not empty.
        if (type != kHFGroup) {
            EXPECT_TRUE(Value(type, 0, nullptr).isEmpty()) << type;
        }
    }
}

TEST_F(FieldCodeTest, SubChartNumbersAndPathsFollowTheParents)
{
    // Top, Sales and Support are top sub-charts; Sales gets four children, the third has one.
    XChSubChart* sales = SubChart(1);
    CFakeSubChart* children[4];
    for (int i = 0; i < 4; ++i) {
        children[i] = AddSubChart(QStringLiteral("Team%1").arg(i + 1), sales);
    }
    CFakeSubChart* grandChild = AddSubChart(QStringLiteral("Crew"), children[2]);
    m_chart->m_start = 0;
    m_chart->m_step = 10;
    EXPECT_EQ(Value(kHFSubchartNum, 0, sales), QStringLiteral("0"));
    // Below the top level, a part is the place in the parent's list, counted from 1, times the
    // step: the third child gives 3 * 10 = 30 and its only child 1 * 10 = 10. The top part is the
    // start number, here 0.
    EXPECT_EQ(Value(kHFSubchartNum, 0, children[2]), QStringLiteral("0.30"));
    EXPECT_EQ(Value(kHFSubchartNum, 0, grandChild), QStringLiteral("0.30.10"));
    EXPECT_EQ(Value(kHFSubchartPath, 0, grandChild), QStringLiteral("Sales/Team3/Crew"));
    m_chart->m_start = 2;
    // A negative step counts as 1, so the fourth child gets 4 rather than -20.
    m_chart->m_step = -5;
    EXPECT_EQ(Value(kHFSubchartNum, 0, children[3]), QStringLiteral("2.4"));
    {
        // The scope opens after the start, step and sub-charts are in place, and must give the
        // same numbers as the plain walk. The page number is 8 because the chart lists 3 top
        // sub-charts, 4 children and then the grandchild.
        CFieldCodeIndexScope scope;
        EXPECT_EQ(Value(kHFSubchartNum, 0, grandChild), QStringLiteral("2.3.1"));
        EXPECT_EQ(Value(kHFPageNumber, 0, grandChild), QStringLiteral("8"));
    }

    // A parent not listing its child adds no part for that level.
    XPtr<XChSubChart> orphan(
        new CFakeSubChart(m_project.Get(), QStringLiteral("Orphan"), m_chart.Get()));
    // Only the child's link to its parent is set; Sales does not list it, so the number stops at
    // the part for Sales.
    static_cast<CFakeSubChart*>(orphan.Get())->m_parent = sales;
    EXPECT_EQ(Value(kHFSubchartNum, 0, orphan.Get()), QStringLiteral("2"));

    // Damaged links that loop end the walk instead of running forever.
    auto* first = static_cast<CFakeSubChart*>(SubChart(0));
    auto* third = static_cast<CFakeSubChart*>(SubChart(2));
    // Top now points to Support and Support back to Top. The path walks up from Top to Support and
    // ends on meeting Top again, which gives Support/Top.
    first->m_parent = third;
    third->m_parent = first;
    EXPECT_EQ(Value(kHFSubchartPath, 0, first), QStringLiteral("Support/Top"));
    EXPECT_FALSE(Value(kHFSubchartNum, 0, first).isEmpty());
    first->m_parent = nullptr;
    third->m_parent = nullptr;
}

TEST_F(FieldCodeTest, IndexScopeAnswersAsTheWalkAndListsOnce)
{
    std::vector<QString> walked;
    for (size_t i = 0; i < 3; ++i) {
        walked.push_back(Value(kHFPageNumber, 0, SubChart(i)) + u'/' +
                         Value(kHFPages, 0, SubChart(i)));
    }
    const int listingsBefore = m_chart->m_listings;
    {
        CFieldCodeIndexScope scope;
        // The inner scope must reuse the index of the outer one: six values are asked for inside,
        // yet the chart may list its sub-charts only once.
        CFieldCodeIndexScope nested;
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(Value(kHFPageNumber, 0, SubChart(i)) + u'/' + Value(kHFPages, 0, SubChart(i)),
                      walked[i]);
        }
    }
    EXPECT_EQ(m_chart->m_listings, listingsBefore + 1);
    EXPECT_EQ(walked[2], QStringLiteral("3/3"));
}

TEST_F(FieldCodeTest, FixedTextsStandInOnTheirThreadOnly)
{
    XChSubChart* sales = SubChart(1);
    List().SetFixedText(kHFPageNumber, QStringLiteral("3"));
    List().SetFixedText(kHFPages, QStringLiteral("7"));
    QString text =
        Code(kHFPageNumber) + QStringLiteral(" of ") + Code(kHFPages) + u' ' + Code(kHFPageNumber);
    QString elsewhere = text;
    // The new thread has no fixed texts and works out the real values, page 2 of 3.
    std::thread other([&] { List().ReplaceAll(elsewhere, sales); });
    other.join();
    List().ReplaceAll(text, sales);
    EXPECT_EQ(text, QStringLiteral("3 of 7 3"));
    EXPECT_EQ(elsewhere, QStringLiteral("2 of 3 2"));

    // A null text removes the fixed one; left in place, it would stand in for later values on this
    // thread.
    List().SetFixedText(kHFPageNumber, QString());
    List().SetFixedText(kHFPages, QString());
    EXPECT_EQ(Value(kHFPageNumber, 0, sales), QStringLiteral("2"));
}

TEST_F(FieldCodeTest, PlainTextReplacementTakesValidSuffixesOnly)
{
    XChSubChart* context = SubChart(0);
    const QString bad = QStringLiteral("&[1x345") + kMark + u']';
    // The three codes cover a valid suffix, which is consumed and adds the label, a malformed one,
    // which stays as text after a date in format 0, and none at all.
    QString text = u'<' + Code(kHFToday) + Suffix(kDateWordLabel) + u'|' + Code(kHFToday) + bad +
                   u'|' + Code(kHFToday) + u'>';
    ReplaceFieldCodesInPlainText(text, context);
    const QString date = CDateLocale::Date(CDateLocale::kToday, 0);
    EXPECT_EQ(text, u'<' + QStringLiteral("Current Date ") + date + u'|' + date + bad + u'|' +
                        date + u'>');

    // A value that looks like a code is not expanded again.
    List().SetFixedText(kHFSubchart, Code(kHFSubchart));
    // The value put in for the sub-chart is its own code. Scanning goes on behind it, so that code
    // stays while the chart code after it still becomes Org; expanding the value again would never
    // end.
    QString again = Code(kHFSubchart) + Code(kHFChart);
    List().ReplaceAll(again, context);
    EXPECT_EQ(again, Code(kHFSubchart) + QStringLiteral("Org"));
    List().SetFixedText(kHFSubchart, QString());
}

TEST_F(FieldCodeTest, PageCodesUsedOnlyByPageValues)
{
    // A list of its own starts with the flag clear, whatever the shared list has expanded before.
    CHFTargetList list;
    QString value;
    for (const int32_t type :
         {int32_t{kHFToday}, int32_t{kHFSubchart}, int32_t{kHFSubchartNum}, 40}) {
        list.Expand(type, value, 0, SubChart(0));
    }
    EXPECT_FALSE(list.PageCodesUsed());
    // Asking for a page value sets the flag even without a context, where the value comes out
    // empty.
    list.Expand(kHFPages, value, 0, nullptr);
    EXPECT_TRUE(list.PageCodesUsed());
}

TEST_F(FieldCodeTest, RichTextValuesKeepTheFormatOfTheirCode)
{
    const QString code = Code(kHFChart);
    const QString plain = QStringLiteral("A ") + code + QStringLiteral(" z");
    // Only the code is bold, from 2 to its end, so the text after it shows whether bold spreads.
    QString rtf = RtfOf(plain, 2, 2 + static_cast<int>(code.size()));
    ASSERT_TRUE(ExpandFieldCodesInRtf(rtf, SubChart(0), nullptr));
    CAuxRichEdit* edit = GetThreadAuxRichEdit(false);
    edit->StreamInRtf(rtf);
    EXPECT_EQ(edit->GetTextRange(0, -1), QStringLiteral("A Org z"));
    edit->SetSel(2, 5);
    EXPECT_TRUE(edit->GetCharFormat(SCF_SELECTION).IsSet(CharFormat::CFE_BOLD));
    edit->SetSel(5, 7);
    EXPECT_FALSE(edit->GetCharFormat(SCF_SELECTION).IsSet(CharFormat::CFE_BOLD));
}

TEST_F(FieldCodeTest, RichTextExpansionSuffixesRemovalAndPlainValues)
{
    XChSubChart* context = SubChart(1);
    const QString bad = QStringLiteral("&[1x345") + kMark + u']';
    const QString date = CDateLocale::Date(CDateLocale::kToday, 0);

    QString rtf = RtfOf(Code(kHFToday) + Suffix(kDateWordLabel) + u' ' + Code(kHFToday) + bad);
    ASSERT_TRUE(ExpandFieldCodesInRtf(rtf, context, nullptr));
    EXPECT_EQ(PlainOf(rtf), QStringLiteral("Current Date ") + date + u' ' + date + bad);

    // No codes: false, the text as it was.
    const QString none = RtfOf(QStringLiteral("nothing here"));
    QString same = none;
    EXPECT_FALSE(ExpandFieldCodesInRtf(same, context, nullptr));
    EXPECT_EQ(same, none);

    // Removing one type leaves the others.
    rtf = RtfOf(Code(kHFSubchart) + u'-' + Code(kHFChart));
    ASSERT_TRUE(ExpandFieldCodeOfTypeInRtf(rtf, kHFSubchart, context, true, nullptr));
    EXPECT_EQ(PlainOf(rtf), u'-' + Code(kHFChart));
    EXPECT_FALSE(ExpandFieldCodeOfTypeInRtf(rtf, kHFSubchart, context, true, nullptr));
    EXPECT_FALSE(ExpandFieldCodeOfTypeInRtf(rtf, 99, context, false, nullptr));

    // Values go in as plain text, never read as RTF.
    List().SetFixedText(kHFPageNumber, QStringLiteral("{\\rtf1 x}"));
    rtf = RtfOf(Code(kHFPageNumber));
    ASSERT_TRUE(ExpandFieldCodesInRtf(rtf, context, nullptr));
    EXPECT_EQ(PlainOf(rtf), QStringLiteral("{\\rtf1 x}"));
    List().SetFixedText(kHFPageNumber, QString());
}

TEST_F(FieldCodeTest, PageIndependentExpansionLeavesPageCodes)
{
    QString plain;
    // The bars split the result so that part number and type agree; no code or value here may hold
    // a bar.
    for (int32_t type = 0; type < kHFTargetCount; ++type) {
        plain += Code(type) + u'|';
    }
    QString rtf = RtfOf(plain);
    ASSERT_TRUE(ExpandPageIndependentFieldCodes(rtf, SubChart(0)));
    const QStringList parts = PlainOf(rtf).split(u'|');
    for (int32_t type = 0; type < kHFTargetCount; ++type) {
        const bool kept =
            std::find(std::begin(kPageDependentFieldTypes), std::end(kPageDependentFieldTypes),
                      type) != std::end(kPageDependentFieldTypes);
        // Compares both ways: a page code must still be there, and a code of another type must be
        // gone.
        EXPECT_EQ(parts[type] == Code(type), kept) << type;
    }
}

TEST_F(FieldCodeTest, DateFormatsAreFoundAndSetInRichText)
{
    // The first date code in the text decides: Today at 10 with word 12 wins over Modified with
    // word 40, which the dots push to 50.
    QString plain = QStringLiteral("0123456789") + Code(kHFToday) + Suffix(12);
    plain += QString(50 - plain.size(), u'.') + Code(kHFModified) + Suffix(40);
    ASSERT_EQ(plain.indexOf(Code(kHFModified)), 50);
    uint16_t word = 0;
    ASSERT_TRUE(FindDateFormat(RtfOf(plain), word));
    EXPECT_EQ(word, 12);

    // Nine characters that are no suffix give 0; fewer than nine leave the word alone.
    word = 77;
    ASSERT_TRUE(FindDateFormat(RtfOf(Code(kHFCreated) + QStringLiteral("123456789")), word));
    EXPECT_EQ(word, 0);
    word = 77;
    ASSERT_TRUE(FindDateFormat(RtfOf(Code(kHFCreated) + QStringLiteral("12")), word));
    EXPECT_EQ(word, 77);
    EXPECT_FALSE(FindDateFormat(RtfOf(Code(kHFPath)), word));

    // Every date code with the word already: nothing changes.
    QString rtf = RtfOf(Code(kHFToday) + Suffix(9) + Code(kHFRefreshed) + Suffix(9));
    const QString before = rtf;
    EXPECT_FALSE(SetDateFormatOfFieldCodes(rtf, 9));
    EXPECT_EQ(rtf, before);

    // Other words are replaced, missing suffixes inserted, other codes untouched.
    rtf = RtfOf(Code(kHFToday) + Suffix(9) + u' ' + Code(kHFCreated) + u' ' + Code(kHFPath));
    ASSERT_TRUE(SetDateFormatOfFieldCodes(rtf, 0x8003));
    EXPECT_EQ(PlainOf(rtf), Code(kHFToday) + Suffix(0x8003) + u' ' + Code(kHFCreated) +
                                Suffix(0x8003) + u' ' + Code(kHFPath));
}

TEST_F(FieldCodeTest, CodeKindsAreFoundInRichText)
{
    EXPECT_TRUE(HasDateFieldCodes(RtfOf(u'x' + Code(kHFRefreshed))));
    EXPECT_FALSE(HasDateFieldCodes(RtfOf(Code(kHFPath) + Code(kHFPages))));
    // Modified is a date code and counts as a file code too.
    EXPECT_TRUE(HasFileFieldCodes(RtfOf(Code(kHFModified))));
    EXPECT_TRUE(HasFileFieldCodes(Code(kHFFile)));  // plain text is taken as it is
    EXPECT_FALSE(HasFileFieldCodes(RtfOf(QStringLiteral("&[File]"))));

    // Occurrences carry kind and format.
    CAuxRichEdit* edit = GetThreadAuxRichEdit(false);
    // RtfOf uses this same edit, but its result is ready before StreamInRtf loads it, so the edit
    // ends up with the text to search.
    edit->StreamInRtf(RtfOf(Code(kHFLastPrinted) + Suffix(5) + Code(kHFLastPrinted)));
    std::vector<CFieldCodeOccurrence> found;
    List().CollectAllFieldCodes(*edit, found);
    ASSERT_EQ(found.size(), 2u);
    // The kind is the type plus 1, times 1000, so even type 0 gives 1000; TargetType undoes this.
    EXPECT_EQ(found[0].kind, (kHFLastPrinted + 1) * 1000);
    EXPECT_EQ(found[0].TargetType(), kHFLastPrinted);
    EXPECT_EQ(found[0].format, 5);
    // An occurrence includes its suffix, so the first ends where the second begins.
    EXPECT_EQ(found[0].end, found[1].start);
    EXPECT_EQ(found[1].format, 0);
}

}  // namespace
}  // namespace qvtest

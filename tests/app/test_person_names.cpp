/*
 * Checks how a full name typed as one text is cleaned, split into first, middle, last and suffix,
 * and put together again in a numbered format. FormatPersonNameText covers the whole way, and its
 * tests compare finished texts. AssignNameParts, SplitNameWords and CapitalizeNameWords are also
 * called directly, to pin down the steps in between. These three write their results into an
 * object the caller passes in, and the tests reuse such objects, so old content has to be
 * replaced.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "app/PersonNames.h"

using namespace ywx;

namespace {

struct SFormatCase {
    int format;
    const char16_t* expected;
};

}  // namespace

TEST(PersonNameTest, EveryFormatBuildsItsParts)
{
    // One name with all four parts runs through formats 1 to 62, so a part that is missing or out
    // of place shows at once. The formats differ in word order, initials, a surname in capitals
    // and the place of the comma. Near twins are not always alike: 21 gives "Smith Jr." but 28
    // gives "SMITH, Jr.".
    const SFormatCase cases[] = {
        {1, u"John Adam Smith Jr."},
        {2, u"John A. Smith Jr."},
        {3, u"John Smith Jr."},
        {4, u"J. A. Smith Jr."},
        {5, u"J. Smith Jr."},
        {6, u"Smith"},
        {7, u"Smith Jr."},
        {8, u"John Adam SMITH Jr."},
        {9, u"John A. SMITH Jr."},
        {10, u"John SMITH Jr."},
        {11, u"J. A. SMITH Jr."},
        {12, u"J. SMITH Jr."},
        {13, u"SMITH"},
        {14, u"SMITH Jr."},
        {15, u"Smith, John Adam Jr."},
        {16, u"Smith, John A. Jr."},
        {17, u"Smith, John Jr."},
        {18, u"Smith, J. A. Jr."},
        {19, u"Smith, J. Jr."},
        {20, u"Smith"},
        {21, u"Smith Jr."},
        {22, u"SMITH, John Adam Jr."},
        {23, u"SMITH, John A. Jr."},
        {24, u"SMITH, John Jr."},
        {25, u"SMITH, J. A. Jr."},
        {26, u"SMITH, J. Jr."},
        {27, u"SMITH"},
        {28, u"SMITH, Jr."},
        {29, u"John Adam Smith"},
        {30, u"John A. Smith"},
        {31, u"J. A. Smith"},
        {32, u"John Smith"},
        {33, u"J. Smith"},
        {34, u"Adam John Smith Jr."},
        {35, u"Adam Smith Jr. John"},
        {36, u"John Adam SMITH"},
        {37, u"John A. SMITH"},
        {38, u"J. A. SMITH"},
        {39, u"John SMITH"},
        {40, u"J. SMITH"},
        {41, u"Adam John SMITH Jr."},
        {42, u"Adam SMITH Jr. John"},
        {43, u"Smith, John Adam"},
        {44, u"Smith, John A."},
        {45, u"Smith, J. A."},
        {46, u"Smith, John"},
        {47, u"Smith, J."},
        {48, u"SMITH, John Adam"},
        {49, u"SMITH, John A."},
        {50, u"SMITH, J. A."},
        {51, u"SMITH, John"},
        {52, u"SMITH, J."},
        {53, u"Smith Jr., John Adam"},
        {54, u"Smith Jr., John A."},
        {55, u"Smith Jr., J. A."},
        {56, u"Smith Jr., John"},
        {57, u"Smith Jr., J."},
        {58, u"SMITH Jr., John Adam"},
        {59, u"SMITH Jr., John A."},
        {60, u"SMITH Jr., J. A."},
        {61, u"SMITH Jr., John"},
        {62, u"SMITH Jr., J."},
    };
    for (const SFormatCase& c : cases) {
        EXPECT_EQ(FormatPersonNameText(QStringLiteral("John Adam Smith Jr."), c.format),
                  QString::fromUtf16(c.expected))
            << "format " << c.format;
    }
}

TEST(PersonNameTest, TypedNamesAreCleanedSplitAndRebuilt)
{
    // Runs of spaces, tabs and line breaks separate words just as one space does. A comma marks
    // the surname as written first, so "SMITH, JOHN" comes out as "John Smith" in format 29. Words
    // such as "van der" and "de la" join the surname and get capitals, and a single word counts as
    // the surname. "J.R." is split after its dot into two initials.
    struct SCase {
        const char* name;
        int format;
        const char* expected;
    } const cases[] = {
        {"  john   adam smith ", 1, "John Adam Smith"},
        {"john\tadam\nsmith", 1, "John Adam Smith"},
        {"SMITH, JOHN", 29, "John Smith"},
        {"Smith, John Adam", 1, "John Adam Smith"},
        {"Ludwig van der Rohe", 15, "Van Der Rohe, Ludwig"},
        {"Maria de la Fuente", 46, "De La Fuente, Maria"},
        {"Ronald Mc Donald", 6, "Mc Donald"},
        {"Cher", 15, "Cher"},
        {"John Smith", 53, "Smith , John"},
        {"john mcDONALD", 13, "MCDONALD"},
        {"john McDONALD", 32, "John McDONALD"},
        {"PAT O'BRIEN", 32, "Pat O'brien"},
        {"J.R. Smith", 31, "J. R. Smith"},
        {"", 15, ""},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(FormatPersonNameText(QString::fromUtf8(c.name), c.format),
                  QString::fromUtf8(c.expected))
            << c.name << " in format " << c.format;
    }
}

TEST(PersonNameTest, UnknownFormatsLeaveTheNameAsItIs)
{
    const QString name = QStringLiteral("  john  SMITH ");
    // 0 and 63 lie just outside the known range of 1 to 62. The name comes back with its spaces
    // and letter case untouched, so no cleaning takes place before the format is checked.
    for (const int format : {0, 63, -1, 1000}) {
        EXPECT_EQ(FormatPersonNameText(name, format), name) << format;
    }
}

TEST(PersonNameTest, PartsOfLongAndInitialledNames)
{
    SNameParts parts;
    AssignNameParts(QStringLiteral("J.R. Smith"), parts);
    EXPECT_EQ(parts.first, QStringLiteral("J."));
    EXPECT_EQ(parts.middle, QStringLiteral("R."));
    EXPECT_EQ(parts.last, QStringLiteral("Smith"));
    EXPECT_TRUE(parts.suffix.isEmpty());

    QStringList words;
    // Twenty words, W1 to W20, are far more than the four parts can take one each. The third
    // becomes the last name and the other seventeen, W4 to W20, go to the suffix together, so none
    // is dropped.
    for (int i = 1; i <= 20; ++i) {
        words << QStringLiteral("W%1").arg(i);
    }
    AssignNameParts(words.join(QLatin1Char(' ')), parts);
    EXPECT_EQ(parts.last, QStringLiteral("W3"));
    EXPECT_EQ(parts.suffix, words.mid(3).join(QLatin1Char(' ')));

    // One first name after the comma leaves the middle name empty.
    SplitNameWords(QStringLiteral("Smith, John"), words);
    // The list is in the order first, middle, last, whatever order was typed, and the empty middle
    // entry keeps the last name at index 2. The extra parentheses stop the macro from splitting
    // its arguments at the commas inside the braces.
    EXPECT_EQ(words, (QStringList{QStringLiteral("John"), QString(), QStringLiteral("Smith")}));
}

TEST(PersonNameTest, CapitalisationLowersOnlyWordsInCapitals)
{
    // Only "SMITH" is wholly in capitals and is lowered after its first letter. The mixed words
    // keep their inner capitals, and "o'neil" has just its first letter raised. The single letter
    // É has nothing after it to lower.
    QString text = QStringLiteral("SMITH McDONALD MacLeod o'neil É");
    CapitalizeNameWords(text);
    EXPECT_EQ(text, QStringLiteral("Smith McDONALD MacLeod O'neil É"));
    // Checks letters outside Latin. The last capital sigma becomes σ and not the word-final form
    // ς, as happens when letters are lowered one at a time.
    QString greek = QStringLiteral("ΠΑΠΑΔΟΠΟΥΛΟΣ");
    CapitalizeNameWords(greek);
    EXPECT_EQ(greek, QStringLiteral("Παπαδοπουλοσ"));
}

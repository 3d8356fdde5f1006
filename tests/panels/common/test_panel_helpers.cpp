/*
 * Checks small helpers that panels share: the backing kind of the application, rectangles in
 * doubles, text style defaults, code page conversion, the edit validator base and the person
 * array. The tests do not depend on each other, and the one that makes widgets first sees to it
 * that a QApplication exists. Several outputs start as "stale", so that a helper which leaves its
 * target alone is noticed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTextEdit>
#include <cstring>

#include "app/ChartAppImpl.h"
#include "panels/common/CPersonArray.h"
#include "panels/common/ModelAccess.h"
#include "styles/CTextStyle.h"
#include "util/CDRect.h"
#include "util/CodePageStrings.h"
#include "view/EditValidators.h"

using namespace ywx;

namespace {

void EnsurePanelHelperApp()
{
    if (QApplication::instance()) {
        return;
    }
    // QApplication keeps referring to argc and argv as long as it lives, so they are static like
    // the application, which is kept to the end of the process.
    static int argc = 1;
    static char name[] = "qv-panel-helper-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// Has no value to offer, so the display text asked of the base must come out empty.
class CPhTextValidator final : public CQVEditFieldValidator {
public:
    CPhTextValidator() : CQVEditFieldValidator(nullptr, nullptr) {}
    bool GetValue(XVariant&) override { return false; }
};

}  // namespace

TEST(PanelHelpersTest, TheReaderBacksItsProjectsAsKind3)
{
    XPtr<CChartAppImpl> app(new CChartAppImpl(QLocale::c()));
    EXPECT_EQ(GetBackingKind(app.Get()), XBackingKind::kReader);
    EXPECT_EQ(GetBackingKind(nullptr), -1);
}

TEST(PanelHelpersTest, RectanglesInDoubles)
{
    const CDRect base(1.0, 2.0, 3.0, 4.0);
    // Equality allows a difference of 0.000001 in a coordinate; 0.0000011 is already too much.
    EXPECT_TRUE(base == CDRect(1.000001, 2.0, 3.0, 4.0));
    EXPECT_TRUE(base != CDRect(1.0000011, 2.0, 3.0, 4.0));
    CDRect grown = base;
    grown.Inflate(0.5, 1.0);
    EXPECT_EQ(grown, CDRect(0.5, 1.0, 3.5, 5.0));
    // The width is right minus left, here 1 - 3 = -2: swapped edges are not put in order.
    EXPECT_LT(CDRect(3.0, 0.0, 1.0, 1.0).Width(), 0.0);
}

TEST(PanelHelpersTest, TextStyleKeepsItsTenFields)
{
    const CTextStyle style(0xFFFF);
    EXPECT_EQ(style.mask, CTextStyle::kAllFieldsMask);
    EXPECT_EQ(style.logFont.lfOutPrecision, 7);
}

TEST(PanelHelpersTest, CodePageStrings)
{
    QByteArray narrow("stale");
    WideToMultiByteString(QString(), narrow, 1252);
    EXPECT_EQ(narrow.size(), 0);
    WideToMultiByteString(QStringLiteral("caf\u00e9"), narrow, 1252);
    EXPECT_EQ(narrow, QByteArray("caf\xe9"));
    QString wide = QStringLiteral("stale");
    EXPECT_EQ(MultiByteToWideString(QByteArray(), wide, 1252), QString());
    EXPECT_EQ(MultiByteToWideString(QByteArray("caf\xe9"), wide, 1252),
              QStringLiteral("caf\u00e9"));

    struct SCase {
        bool buffer;
        int size;
        int answer;
    };
    // No buffer with size 0 asks for the length needed, 4 for "abc" and its terminator. Size 3 has
    // no room for the terminator, so the answer is 0 and the buffer keeps its old content. No
    // buffer with a size other than 0 is refused.
    const SCase cases[] = {{false, 0, 4}, {true, 0, 0}, {true, 8, 4}, {true, 3, 0}, {false, 8, 0}};
    for (const SCase& c : cases) {
        char buffer[8] = "xxxxxxx";
        EXPECT_EQ(WideToNarrow(c.buffer ? buffer : nullptr, u"abc", c.size), c.answer) << c.size;
        if (c.buffer && c.answer > 0) {
            EXPECT_STREQ(buffer, "abc");
        } else {
            EXPECT_EQ(buffer[0], 'x');
        }
    }
}

TEST(PanelHelpersTest, VariantsAsCodePageStrings)
{
    QByteArray narrow("stale");
    EXPECT_TRUE(GetString(XVariant::InitString(QStringLiteral("caf\u00e9")), narrow, 1252));
    EXPECT_EQ(narrow, QByteArray("caf\xe9"));
    EXPECT_TRUE(GetString(XVariant::InitString(QString()), narrow, 1252));
    EXPECT_EQ(narrow.size(), 0);
    narrow = "stale";
    // An integer is not converted to its digits; the call fails and empties the output, while an
    // empty text above succeeds.
    EXPECT_FALSE(GetString(XVariant::InitInt(5), narrow, 1252));
    EXPECT_TRUE(narrow.isEmpty());

    EXPECT_EQ(VariantToString(XVariant::InitString(QStringLiteral("\u00c5s")), 1252),
              QByteArray("\xc5s"));
    EXPECT_TRUE(VariantToString(XVariant(), 1252).isEmpty());
}

TEST(PanelHelpersTest, EditValidatorBase)
{
    EnsurePanelHelperApp();
    CPhTextValidator validator;
    QString text = QStringLiteral("stale");
    validator.GetDisplayText(text);
    EXPECT_TRUE(text.isEmpty());

    QTextEdit first;
    QTextEdit second;
    // Attaching a second control replaces the first without a detach between them.
    validator.Attach(&first, nullptr);
    validator.Attach(&second, nullptr);
    EXPECT_EQ(validator.GetControl(), &second);
}

TEST(PanelHelpersTest, PersonArrayHoldsWhatItLists)
{
    CPersonArray persons;
    // Null is not listed, so the array stays empty.
    persons.AddHeld(nullptr);
    EXPECT_TRUE(persons.IsEmpty());
}

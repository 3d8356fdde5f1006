// The HTML static: its text is built once by its two callbacks when it first shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QUrl>

#include "ui/controls/CIEStatic.h"

namespace qvtest {
namespace {

void EnsureIEStaticTestApp()
{
    if (QApplication::instance()) {
        return;
    }
    // Static because the application keeps referring to them after this function returns.
    static int argc = 1;
    static char name[] = "qv-ie-static-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// Counts calls to both callbacks; each case sets it back to zero.
int g_ieStaticCalls = 0;

bool LoadStaticText(QString& text, intptr_t value)
{
    ++g_ieStaticCalls;
    // Value 1 puts a byte order mark in front, 2 does not, and 0 refuses after text was already
    // added, so a refusal must also drop what was written.
    text += value == 1 ? QStringLiteral("\uFEFF<p>Hello ") : QStringLiteral("<p>");
    return value != 0;
}

bool FillStaticText(QString& text, intptr_t value)
{
    ++g_ieStaticCalls;
    // Closes the paragraph that the load callback opened, so it makes sense only as the second
    // call.
    text += QStringLiteral("<b>world</b></p>");
    return value != 0;
}

TEST(IEStaticTest, TheTextIsBuiltOnceAtTheFirstShowingOrNotAtAll)
{
    EnsureIEStaticTestApp();
    // A refusing load stops the fill from being called, giving one call; without a fill callback
    // neither is called.
    const struct {
        const char* name;
        ywx::CIEStatic::TextCallback load;
        intptr_t loadValue;
        ywx::CIEStatic::TextCallback fill;
        intptr_t fillValue;
        const char* shown;
        int calls;
    } cases[] = {
        {"both answer", &LoadStaticText, 1, &FillStaticText, 1, "Hello world", 2},
        {"load refuses", &LoadStaticText, 0, &FillStaticText, 1, "", 1},
        {"fill refuses", &LoadStaticText, 2, &FillStaticText, 0, "", 2},
        {"no fill", &LoadStaticText, 1, nullptr, 1, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_ieStaticCalls = 0;
        ywx::CIEStatic view(c.load, c.loadValue, c.fill, c.fillValue);
        EXPECT_EQ(view.frameShape(), QFrame::NoFrame);
        // Before the first showing nothing has been built.
        EXPECT_TRUE(view.toPlainText().isEmpty());
        view.show();
        // The mark that may lead the text is not shown.
        EXPECT_EQ(view.toPlainText(), QString::fromLatin1(c.shown));
        EXPECT_EQ(view.IsLoaded(), *c.shown != '\0');
        // A second showing must not build the text again, or the call count below would grow.
        view.hide();
        view.show();
        // Asking directly may answer true only where there is text, and this too must add no
        // calls.
        EXPECT_FALSE(view.LoadText() && *c.shown == '\0');
        EXPECT_EQ(g_ieStaticCalls, c.calls);
    }
}

TEST(IEStaticTest, ItLoadsNoResourcesOfItsOwn)
{
    EnsureIEStaticTestApp();
    ywx::CIEStatic view(&LoadStaticText, 1, &FillStaticText, 1);
    // The request names a local path, and an invalid result means that nothing was read for it.
    EXPECT_FALSE(view.loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("/etc/hosts")))
                     .isValid());
}

}  // namespace
}  // namespace qvtest

/*
 * Checks the shared helpers by their results: integer parsing with its range messages, acceptance
 * of file versions, colour names in both directions, and drawing a bitmap with a transparent
 * colour. The cases stand apart from each other except for the message sink, which is set for the
 * whole process. The parsing case therefore installs Capture first, reads what arrived through
 * g_shown, and resets the sink as its last step.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "util/NamedColors.h"
#include "util/SharedUtils.h"

using namespace ywx;

namespace {
QString g_shown;
void Capture(const QString& text)
{
    g_shown = text;
}
}  // namespace

TEST(SharedUtils, ParseIntInRange)
{
    SetMessageSink(&Capture);
    int value = 0;
    EXPECT_TRUE(ParseIntInRange(" 12 ", 1, 1638, value, true));
    EXPECT_EQ(value, 12);
    QString message;
    // With true as the fifth argument the failure text goes to the sink as well as into message.
    // The later calls pass false and look at message alone.
    EXPECT_FALSE(ParseIntInRange("12pt", 1, 1638, value, true, &message));
    EXPECT_EQ(message, "This is not a valid measurement.");
    EXPECT_EQ(g_shown, message);
    EXPECT_FALSE(ParseIntInRange("0", 1, 1638, value, false, &message));
    EXPECT_EQ(message, "The number must be between 1 and 1638.");
    EXPECT_FALSE(ParseIntInRange("", 1, 1638, value, false, &message));
    EXPECT_EQ(message, "This is not a valid measurement.");
    // Bounds of 0 and 0 mean that no range applies, so -5000 is accepted.
    EXPECT_TRUE(ParseIntInRange("-5000", 0, 0, value, false));
    EXPECT_EQ(value, -5000);
    SetMessageSink(nullptr);
}

TEST(SharedUtils, FormatVersions)
{
    EXPECT_TRUE(IsKnownFormatVersion(242));
    EXPECT_TRUE(IsKnownFormatVersion(0xB01F2));
    // 242 is 0xF2, and 0xC00F2 ends in that same byte yet is refused, so the low byte alone does
    // not decide.
    EXPECT_FALSE(IsKnownFormatVersion(0xC00F2));
    EXPECT_FALSE(IsKnownFormatVersion(0xB00F3));
    // The status is the low 16 bits read as a signed number: 0xFFFF gives -1, whatever the upper
    // half holds.
    EXPECT_EQ(ProjectFileInfo::GetStatus(0x1234FFFF), -1);
    EXPECT_TRUE(ProjectFileInfo::IsReadableKnownVersion(0x4, 1, 242));
    EXPECT_FALSE(ProjectFileInfo::IsReadableKnownVersion(0x4, 0xFFFF, 242));
    EXPECT_FALSE(ProjectFileInfo::IsReadableKnownVersion(0x0, 1, 242));
}

TEST(SharedUtils, ColourNames)
{
    ASSERT_EQ(NamedColorTable().size(), 40u);
    EXPECT_EQ(NamedColorTable().front().stringId, 12345);
    EXPECT_EQ(NamedColorTable().back().stringId, 12384);
    QString name;
    // Red is the low byte, so 0x563412 is written as 12, 34, 56. An unnamed colour returns false
    // but still fills in its hex digits.
    EXPECT_FALSE(ColourToName(0x563412, name, false));
    EXPECT_EQ(name, "123456");
    uint32_t colour = 0;
    ASSERT_TRUE(NameToColour("12 34 56", colour));
    EXPECT_EQ(colour, 0x563412u);
    ASSERT_TRUE(NameToColour("Dark Blue", colour));
    EXPECT_EQ(colour, 139u << 16);
    ASSERT_TRUE(NameToColour("SEAGREEN", colour));
    EXPECT_TRUE(ColourToName(colour, name, false));
    EXPECT_EQ(name, "seagreen");
    EXPECT_TRUE(ColourToName(colour, name, true));
    EXPECT_EQ(name, "sea green");
    EXPECT_FALSE(NameToColour("12345G", colour));
    EXPECT_FALSE(NameToColour("mauve", colour));
}

TEST(SharedUtils, DrawTransparentBitmap)
{
    QImage source(2, 1, QImage::Format_RGB32);
    source.setPixel(0, 0, qRgb(255, 0, 255));
    source.setPixel(1, 0, qRgb(0, 0, 255));
    QImage target(4, 2, QImage::Format_RGB32);
    target.fill(Qt::white);
    {
        QPainter painter(&target);
        // Source pixel (0, 0) has the key colour and leaves the white target at (1, 1) alone; the
        // blue one lands at (2, 1).
        DrawTransparentBitmap(painter, source, 1, 1, 0xFF00FF);
    }
    EXPECT_EQ(target.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(target.pixel(2, 1), qRgb(0, 0, 255));
}

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "expressions/ui/CTextFormatRecord.h"
#include "styles/CTextStyle.h"

using ywx::CTextFormatRecord;

TEST(TextFormatRecordTest, AnEmptyRecordRefusesEveryRequiredPart)
{
    const CTextFormatRecord record(nullptr);
    EXPECT_EQ(record.GetMask(), 0u);
    EXPECT_FALSE(record.GetFlag());
    EXPECT_FALSE(record.GetExtraHandle().has_value());
    ywx::LOGFONTW font{};
    struct SCase {
        const char* message;
        std::function<void()> get;
    };
    const SCase cases[] = {
        {"don't have valid logfont", [&] { record.GetLogFont(font); }},
        {"don't have valid TextColor", [&] { record.GetTextColor(); }},
        {"don't have valid BackgroundColor", [&] { record.GetBackgroundColor(); }},
        {"don't have valid TextAlign", [&] { record.GetTextAlign(); }},
        {"don't have valid SelectedTextColor", [&] { record.GetSelectedTextColor(); }},
        {"don't have valid SelectedBackgroundColor", [&] { record.GetSelectedBackgroundColor(); }},
        {"don't have valid SelectedTextLogfont", [&] { record.GetSelectedTextLogFont(font); }},
    };
    for (const SCase& c : cases) {
        try {
            c.get();
            ADD_FAILURE() << "no exception: " << c.message;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(TextFormatRecordTest, AStyleGivesItsFontAndTheFieldsItsMaskMarks)
{
    ywx::CTextStyle fontOnly(ywx::CTextStyle::kMaskFaceName | ywx::CTextStyle::kMaskHeight);
    fontOnly.logFont = {};
    fontOnly.logFont.lfHeight = -12;
    const CTextFormatRecord fromFont(&fontOnly);
    EXPECT_EQ(fromFont.GetMask(), uint32_t{CTextFormatRecord::kPartLogFont});
    ywx::LOGFONTW font{};
    fromFont.GetLogFont(font);
    EXPECT_EQ(font.lfHeight, -12);

    ywx::CTextStyle full(ywx::CTextStyle::kAllFieldsMask);
    full.logFont = {};
    full.wordWrap = 1;
    full.align = ywx::kTextAlignRight;
    full.color = 0x123456;
    const auto record = CTextFormatRecord::CTextFormatRecordWithBackground(&full, 0xABCDEF);
    EXPECT_EQ(record.GetMask(),
              uint32_t{CTextFormatRecord::kPartLogFont | CTextFormatRecord::kPartTextColor |
                       CTextFormatRecord::kPartBackgroundColor | CTextFormatRecord::kPartTextAlign |
                       CTextFormatRecord::kPartFlag});
    EXPECT_TRUE(record.GetFlag());
    EXPECT_EQ(record.GetTextAlign(), ywx::kTextAlignRight);
    EXPECT_EQ(record.GetTextColor(), 0x123456u);
    EXPECT_EQ(record.GetBackgroundColor(), 0xABCDEFu);
}

TEST(TextFormatRecordTest, SettersMarkTheirPartsAndANullCursorChangesNothing)
{
    CTextFormatRecord record;
    record.SetBackgroundColor(0x10);
    EXPECT_TRUE(record.HasParts(CTextFormatRecord::kPartTextColor |
                                CTextFormatRecord::kPartBackgroundColor));
    EXPECT_FALSE(record.HasParts(CTextFormatRecord::kPartTextColor));

    record.SetExtraHandle(Qt::PointingHandCursor);
    record.SetExtraHandle(std::nullopt);
    EXPECT_EQ(record.GetExtraHandle(), Qt::PointingHandCursor);
    EXPECT_TRUE(record.HasParts(CTextFormatRecord::kPartExtraHandle));

    record.SetFlag(false);
    EXPECT_TRUE(record.HasParts(CTextFormatRecord::kPartFlag));
    EXPECT_FALSE(record.GetFlag());

    record.Clear();
    EXPECT_EQ(record.GetMask(), 0u);
    EXPECT_FALSE(record.GetExtraHandle().has_value());
}

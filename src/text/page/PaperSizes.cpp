/*
 * Looks up the sheet size of a Windows paper code in one constant table of rows sorted by code.
 * The size query and the known-code query share one binary search, so they cannot disagree about
 * which codes exist. A code without a row is answered with the letter size, so a caller that must
 * tell real letter paper from this fallback has to ask whether the code is known. The table is
 * built at compile time and never written, so lookups need no set-up and no locking.
 */
#include "text/page/PaperSizes.h"

#include <algorithm>
#include <array>

#include "text/page/PageSettings.h"

namespace ywx {

namespace {

constexpr double kMillimetresPerInch = 25.4;

struct SPaperRow {
    int16_t code;
    double width;
    double height;
};

constexpr SPaperRow Inches(int16_t code, double width, double height)
{
    return {code, width, height};
}
constexpr SPaperRow Millimetres(int16_t code, double width, double height)
{
    return {code, width / kMillimetresPerInch, height / kMillimetresPerInch};
}

// Sorted by code for the binary search.
constexpr auto kPapers = std::to_array<SPaperRow>({
    Inches(1, 8.5, 11),
    Inches(2, 8.5, 11),
    Inches(3, 11, 17),
    Inches(4, 17, 11),
    Inches(5, 8.5, 14),
    Inches(6, 5.5, 8.5),
    Inches(7, 7.25, 10.5),
    Millimetres(8, 297, 420),
    // A4 uses the very values of a new chart's page, so that the two compare equal.
    Inches(9, kA4WidthInches, kA4HeightInches),
    Inches(10, kA4WidthInches, kA4HeightInches),
    Millimetres(11, 148, 210),
    Millimetres(12, 250, 354),
    Millimetres(13, 182, 257),
    Inches(14, 8.5, 13),
    Millimetres(15, 215, 275),
    Inches(16, 10, 14),
    Inches(17, 11, 17),
    Inches(18, 8.5, 11),
    Inches(19, 3.875, 8.875),
    Inches(20, 4.125, 9.5),
    Inches(21, 4.5, 10.375),
    Inches(22, 4.75, 11),
    Inches(23, 5, 11.5),
    Inches(24, 17, 22),
    Inches(25, 22, 34),
    Inches(26, 34, 44),
    Millimetres(27, 110, 220),
    Millimetres(28, 162, 229),
    Millimetres(29, 324, 458),
    Millimetres(30, 229, 324),
    Millimetres(31, 114, 162),
    Millimetres(32, 114, 229),
    Millimetres(33, 250, 353),
    Millimetres(34, 176, 250),
    Millimetres(35, 176, 125),
    Millimetres(36, 110, 230),
    Inches(37, 3.875, 7.5),
    Inches(38, 3.625, 6.5),
    Inches(39, 14.875, 11),
    Inches(40, 8.5, 12),
    Inches(41, 8.5, 13),
    Millimetres(69, 200, 148),
    Millimetres(70, 105, 148),
    Millimetres(71, 240, 332),
    Millimetres(72, 216, 277),
    Millimetres(73, 120, 235),
    Millimetres(74, 90, 205),
    Inches(75, 11, 8.5),
    Millimetres(76, 420, 297),
    Millimetres(77, 297, 210),
    Millimetres(78, 210, 148),
    Millimetres(79, 364, 257),
    Millimetres(80, 257, 182),
    Millimetres(81, 148, 100),
    Millimetres(82, 148, 200),
    Millimetres(83, 148, 105),
    Millimetres(84, 332, 240),
    Millimetres(85, 277, 216),
    Millimetres(86, 235, 120),
    Millimetres(87, 205, 90),
    Millimetres(88, 128, 182),
    Millimetres(89, 182, 128),
    Inches(90, 12, 11),
    Millimetres(91, 105, 235),
    Millimetres(92, 235, 105),
    Millimetres(93, 146, 215),
    Millimetres(94, 97, 151),
    Millimetres(95, 97, 151),
    Millimetres(96, 102, 165),
    Millimetres(97, 102, 176),
    Millimetres(98, 125, 176),
    Millimetres(99, 110, 208),
    Millimetres(100, 110, 220),
    Millimetres(101, 120, 230),
    Millimetres(102, 160, 230),
    Millimetres(103, 120, 309),
    Millimetres(104, 229, 324),
    Millimetres(105, 324, 458),
    Millimetres(106, 215, 146),
    Millimetres(107, 151, 97),
    Millimetres(108, 151, 97),
    Millimetres(109, 165, 102),
    Millimetres(110, 176, 102),
    Millimetres(111, 176, 125),
    Millimetres(112, 208, 110),
    Millimetres(113, 220, 110),
    Millimetres(114, 230, 120),
    Millimetres(115, 230, 160),
    Millimetres(116, 309, 120),
    Millimetres(117, 324, 229),
    Millimetres(118, 458, 324),
});

// The binary search gives wrong answers on unsorted rows, so a row added out of order stops the
// build here. Two rows with equal codes would pass, and the search would then return the first of
// them.
static_assert(std::is_sorted(kPapers.begin(), kPapers.end(),
                             [](const SPaperRow& a, const SPaperRow& b) {
                                 return a.code < b.code;
                             }));

// The search stops at the first row whose code is not less than the one asked for, which need not
// be a match: 50 stops at row 69 and gives null. The code is compared at full 32-bit width, so
// 65537 is not taken for 1.
const SPaperRow* FindPaper(int32_t code)
{
    const auto it = std::lower_bound(kPapers.begin(), kPapers.end(), code,
                                     [](const SPaperRow& row, int32_t c) { return row.code < c; });
    return it != kPapers.end() && it->code == code ? &*it : nullptr;
}

}  // namespace

CDSize GetPaperSize(int32_t paperCode)
{
    const SPaperRow* row = FindPaper(paperCode);
    if (!row) {
        // Row 1 must stay in the table: this second result is used without a null test.
        row = FindPaper(kPaperLetter);
    }
    return {row->width, row->height};
}

// Code 0, the custom size, has no row and therefore answers false.
bool IsKnownPaperCode(int32_t paperCode)
{
    return FindPaper(paperCode) != nullptr;
}

}  // namespace ywx

/*
 * Checks three value records, CPictureStyle, CSubChartStyle and CSubTitleStyle, in which a mask
 * says which fields count. Each Make function returns a record with its full field mask and chosen
 * values, and CheckRecordCases takes that function together with a table of single changes and
 * their expected outcome. The steps around those tables cover what one changed field can't show:
 * which mask bits construction keeps, how FillFrom and CopyFrom differ, and what an intersection
 * leaves. Tests share no state, because they build their records afresh.
 */
#include <gtest/gtest.h>

#include "styles/CPictureStyle.h"
#include "styles/CSubChartStyle.h"
#include "styles/CSubTitleStyle.h"
#include "styles/RecordCases.h"

using namespace ywx;
using qvtest::CheckRecordCases;
using qvtest::CheckRecordKinds;

namespace {

// A table row must differ from these values to be a change at all. Auto size isn't switched on
// here, so the table can do it, while no-aspect-ratio and option 0x800 are set so that it can
// clear them.
CPictureStyle MakePicture()
{
    CPictureStyle p(CPictureStyle::kAllFieldsMask);
    p.SetNoAspectRatio(true);
    p.SetAlign(CPictureStyle::kAlignCenter | CPictureStyle::kAlignBaseline);
    p.SetOption800(true);
    p.targetSize = {5.0 / 18, 25.0 / 72};
    p.pictureWord = 0x12345678;
    return p;
}

// The paper has to be custom, since the table's extent row would show no difference with a
// standard size. Vertical centring isn't set, which lets the table turn it on as a change.
CSubChartStyle MakeSubChart()
{
    CSubChartStyle s(CSubChartStyle::kAllFieldsMask);
    s.SetCenterHorizontally(true);
    // Or-ed in rather than assigned, so bits that the constructor or the setter above may have
    // left in options survive.
    s.options |= CSubChartStyle::kPageCenterHorizontally | CSubChartStyle::kPageCenterVertically |
                 CSubChartStyle::kPageScaleByPercent;
    s.margins = {0.5, 0.5, 0.5, 0.75};
    s.pairA = {1, 2};
    s.subChartPair = {3, 4};
    s.orientation = CSubChartStyle::kOrientationLandscape;
    s.paperSize = CSubChartStyle::kPaperCustom;
    s.paperExtent = {8.5, 14};
    s.pageMargins = {0.25, 0.25, 0.25, 0.25};
    s.pageOverlap = 1.0 / 6;
    s.pageAcross = 2;
    s.pageDown = 3;
    s.scale1 = 100;
    s.scale2 = 80;
    return s;
}

CSubTitleStyle MakeSubTitle()
{
    CSubTitleStyle t(CSubTitleStyle::kAllFieldsMask);
    t.titleValue = 2.5;
    return t;
}

}  // namespace

TEST(PictureStyleTest, ConstructionAndOptionParts)
{
    for (const uint32_t initial : {0u, 0x3Fu, 0xFFFFFFFFu}) {
        const CPictureStyle p(initial);
        // The constructor drops bits outside 0x2F: 0x3F becomes 0x2F, losing 0x10, and so does
        // 0xFFFFFFFF. The other fields get the same defaults whatever mask is passed.
        EXPECT_EQ(initial & 0x2F, p.mask);
        EXPECT_EQ(0xFF000000u, p.pictureWord);
        EXPECT_EQ(0u, p.options);
        EXPECT_EQ(0.0, p.targetSize.first);
        EXPECT_EQ(0.0, p.targetSize.second);
    }

    // Taking the alignment keeps the other options.
    CPictureStyle dst(CPictureStyle::kMaskNoAspectRatio);
    dst.SetNoAspectRatio(true);
    CPictureStyle src(CPictureStyle::kMaskAlign);
    src.SetAlign(CPictureStyle::kAlignRight);
    src.pictureWord = 1;
    dst.FillFrom(src);
    // 0x05 is the no-aspect-ratio bit the record already had together with the alignment bit it
    // gained.
    EXPECT_EQ(0x05u, dst.mask);
    EXPECT_EQ(CPictureStyle::kAlignRight, dst.Align());
    EXPECT_TRUE(dst.NoAspectRatio());
    EXPECT_EQ(0xFF000000u, dst.pictureWord);  // never filled

    // A whole copy takes the word but not the mask bit outside the fields.
    CPictureStyle word = MakePicture();
    word.mask |= CPictureStyle::kMaskPictureWord;
    CPictureStyle copy(0);
    copy.CopyFrom(word);
    // CopyFrom limits the mask to 0x2F, so the picture word bit set above is gone, yet the word's
    // value still comes across. FillFrom left the word at its default in the step before.
    EXPECT_EQ(0x2Fu, copy.mask);
    EXPECT_EQ(0x12345678u, copy.pictureWord);
}

TEST(PictureStyleTest, ValueOperations)
{
    using P = CPictureStyle;
    // The columns are a change, the mask bit of the field it touches (0 if none), the bit the
    // difference costs, and whether the records still count as equal. The last is true just where
    // the lost bit is 0, so a new row has to keep the two in step. A shift of 5e-10 in the target
    // size is ignored, so that row names a field but loses nothing.
    CheckRecordCases<P>(
        MakePicture,
        {
            {"no aspect ratio", [](P& p) { p.SetNoAspectRatio(false); }, P::kMaskNoAspectRatio,
             P::kMaskNoAspectRatio, false},
            {"auto size", [](P& p) { p.SetAutoSize(true); }, P::kMaskAutoSize, P::kMaskAutoSize,
             false},
            {"align", [](P& p) { p.SetAlign(P::kAlignLeft); }, P::kMaskAlign, P::kMaskAlign, false},
            {"option 0x800", [](P& p) { p.SetOption800(false); }, P::kMaskOption800,
             P::kMaskOption800, false},
            {"target size", [](P& p) { p.targetSize.second = 1; }, P::kMaskTargetSize,
             P::kMaskTargetSize, false},
            {"target size within tolerance", [](P& p) { p.targetSize.first += 5e-10; },
             P::kMaskTargetSize, 0, true},
            {"picture word", [](P& p) { p.pictureWord = 0; }, 0, 0, true},
            {"unowned option bit", [](P& p) { p.options |= 0x400; }, 0, 0, true},
        });
    CheckRecordKinds({kPropPictureStyle}, MakePicture());
}

TEST(SubChartStyleTest, ValueOperations)
{
    using S = CSubChartStyle;
    const S all(0xFFFFFFFF);
    // 0x1FF73 leaves out bits 0x4, 0x8 and 0x80. Fourteen bits remain, as many as the distinct
    // mask constants in the table below, so a new field needs a row there as well as a new value
    // here.
    EXPECT_EQ(0x1FF73u, all.mask);
    EXPECT_EQ(0.0, all.margins.bottom);
    EXPECT_EQ(0.0, all.paperExtent.first);
    EXPECT_EQ(0.0, all.pageMargins.left);

    // Some rows share a bit. Page order and print comments both cost the one page options bit, and
    // the paper code and the custom extent both cost the paper bit. The sub-chart pair counts as
    // different after a shift of only 1e-6.
    CheckRecordCases<S>(
        MakeSubChart,
        {
            {"centre across", [](S& s) { s.SetCenterHorizontally(false); },
             S::kMaskCenterHorizontally, S::kMaskCenterHorizontally, false},
            {"centre down", [](S& s) { s.SetCenterVertically(true); }, S::kMaskCenterVertically,
             S::kMaskCenterVertically, false},
            {"page order", [](S& s) { s.options ^= S::kPageDownThenOver; }, S::kMaskPageOptions,
             S::kMaskPageOptions, false},
            {"print comments", [](S& s) { s.options ^= S::kPagePrintComments; },
             S::kMaskPageOptions, S::kMaskPageOptions, false},
            {"margins", [](S& s) { s.margins.bottom = 1; }, S::kMaskMargins, S::kMaskMargins,
             false},
            {"pair A", [](S& s) { s.pairA.second = 0; }, S::kMaskPairA, S::kMaskPairA, false},
            {"sub-chart pair", [](S& s) { s.subChartPair.first += 1e-6; }, S::kMaskSubChartPair,
             S::kMaskSubChartPair, false},
            {"orientation", [](S& s) { s.orientation = S::kOrientationPortrait; },
             S::kMaskOrientation, S::kMaskOrientation, false},
            {"paper code", [](S& s) { s.paperSize = S::kPaperA4; }, S::kMaskPaper, S::kMaskPaper,
             false},
            {"custom extent", [](S& s) { s.paperExtent.second += 1e-3; }, S::kMaskPaper,
             S::kMaskPaper, false},
            {"page margins", [](S& s) { s.pageMargins.top = 0; }, S::kMaskPageMargins,
             S::kMaskPageMargins, false},
            {"overlap", [](S& s) { s.pageOverlap = 0; }, S::kMaskPageOverlap, S::kMaskPageOverlap,
             false},
            {"across", [](S& s) { s.pageAcross = 1; }, S::kMaskPageAcross, S::kMaskPageAcross,
             false},
            {"down", [](S& s) { s.pageDown = 1; }, S::kMaskPageDown, S::kMaskPageDown, false},
            {"scale", [](S& s) { s.scale1 = 50; }, S::kMaskScale1, S::kMaskScale1, false},
            {"second scale", [](S& s) { s.scale2 = 100; }, S::kMaskScale2, S::kMaskScale2, false},
        });

    // A standard paper has its size from its code: the extents do not count.
    S a4(S::kMaskPaper);
    a4.paperSize = S::kPaperA4;
    a4.paperExtent = {8.27, 11.69};
    S other = a4;
    // Only the paper bit is set, so nothing else can decide the comparison. A changed extent does
    // count under kPaperCustom, as the table's custom extent row expects.
    other.paperExtent = {1, 1};
    EXPECT_TRUE(a4.IsEqual(other));

    // Options that differ only in the page order lose the page options, not the centring.
    S meet = MakeSubChart();
    S order = MakeSubChart();
    order.options ^= S::kPageDownThenOver;
    meet.IntersectWith(order);
    // Both records start with every field and agree in the others, so exactly one mask constant
    // may be missing.
    EXPECT_EQ(S::kAllFieldsMask & ~S::kMaskPageOptions, meet.mask);

    CheckRecordKinds({kPropSubChartStyle}, MakeSubChart());
}

TEST(SubTitleStyleTest, ValueOperations)
{
    using T = CSubTitleStyle;
    // The record has one field and hence one mask bit: 0xFF is cut to 0x01.
    EXPECT_EQ(0x01u, T(0xFF).mask);
    // Going from 2.5 to 3 costs the bit, while a shift of 5e-10 is ignored.
    CheckRecordCases<T>(MakeSubTitle,
                        {
                            {"value", [](T& t) { t.titleValue = 3; }, T::kMaskTitleValue,
                             T::kMaskTitleValue, false},
                            {"value within tolerance", [](T& t) { t.titleValue += 5e-10; },
                             T::kMaskTitleValue, 0, true},
                        });
    CheckRecordKinds({kPropSubTitleStyle}, MakeSubTitle());
}

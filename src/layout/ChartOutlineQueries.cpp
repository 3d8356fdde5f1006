/*
 * Decides whether the chart is laid out on pages, and measures the header and footer texts of a
 * published chart so that room can be kept for them. The paged test gates the other two steps,
 * though a forced background recalculation bypasses it. Measuring takes texts and style from the
 * publishing data and leaves its results in m_publishedBands. The top and bottom bands only grow
 * there and the full-width flags are only ever set, so a fresh measurement relies on the bands
 * having been reset beforehand.
 */
#include <algorithm>
#include <array>

#include "layout/IPublishingData.h"
#include "scene/CQVChart.h"
#include "styles/CTextStyle.h"
#include "text/ThreadAuxRichEdit.h"
#include "util/ScreenDpi.h"

namespace ywx {

namespace {

// Measured header and footer texts get this much room above their own height.
constexpr double kBandAllowance = 1.05;

// These values index the text arrays, and their order matters: the range tests that sort heights
// into the top or bottom band need headers before footers.
constexpr int kFullBand = 0;
constexpr int kHeaderLeft = 1;
constexpr int kHeaderCentre = 2;
constexpr int kHeaderRight = 3;
constexpr int kFooterLeft = 4;
constexpr int kFooterCentre = 5;
constexpr int kFooterRight = 6;
// Texts are measured as if on page 100 of 100, wide enough for the numbers of any page.
constexpr int kMeasuredPageNumber = 100;

}  // namespace

bool CQVChart::IsPaged() const
{
    IPublishingData* publishing = GetPublishingData();
    if (publishing == nullptr) {
        return false;
    }
    switch (publishing->GetPageSourceKind()) {
        case IPublishingData::kSourcePagedA:
        case IPublishingData::kSourcePagedB:
            return true;
        case IPublishingData::kSourceUnpagedA:
        case IPublishingData::kSourceUnpagedB:
        case IPublishingData::kSourceUnpagedC:
            return false;
        // For any other source kind the scaling permission decides: a chart that may not be scaled
        // counts as paged.
        default:
            return !publishing->IsScalingAllowed();
    }
}

void CQVChart::RecalcBackgroundObjects(bool force)
{
    if (!force && !IsPaged()) {
        return;
    }
    for (CQVFreeObj* object : m_pageFreeObjects) {
        object->RecalcUnplaced();
    }
}

void CQVChart::MeasurePublishedHeaderFooter()
{
    IPublishingData* publishing = GetPublishingData();
    if (publishing == nullptr || !IsPaged() || m_model == nullptr) {
        return;
    }
    // The page inside the margins, less the gap the layout keeps around the content.
    CDRect page;
    GetPageRect(page, 0);
    const CDRect& margins = GetExtent();
    const CDPoint& gap = GetShift();
    // Only the part of a margin beyond the gap is taken off: a margin of 1.0 with a gap of 0.25
    // gives an inset of 0.75.
    const double leftInset = margins.left - gap.x;
    const double rightInset = margins.right - gap.x;
    const double topInset = margins.top - gap.y;
    const double bottomInset = margins.bottom - gap.y;
    page.left += leftInset;
    page.right -= rightInset;
    page.top += topInset;
    page.bottom -= bottomInset;
    m_publishedBands.leftTextInset = leftInset;
    m_publishedBands.rightTextInset = rightInset;

    int64_t key = 0;
    GetChartKey(key);
    // Each position has a general text and one for this chart. All are fetched before any is
    // measured, because the width of a centre text depends on whether its neighbours have text.
    std::array<std::array<QString, 2>, IPublishingData::kTextPositionCount> texts;
    std::array<bool, IPublishingData::kTextPositionCount> hasText{};
    for (int p = 0; p < IPublishingData::kTextPositionCount; ++p) {
        auto& pair = texts[static_cast<size_t>(p)];
        pair[0] = publishing->GetPositionText(p, key, kMeasuredPageNumber, kMeasuredPageNumber);
        pair[1] =
            publishing->GetChartPositionText(key, p, kMeasuredPageNumber, kMeasuredPageNumber);
        hasText[static_cast<size_t>(p)] = !pair[0].isEmpty() || !pair[1].isEmpty();
    }
    const auto has = [&hasText](int p) { return hasText[static_cast<size_t>(p)]; };

    const SScreenDpi dpi = GetScreenDpi();
    const double width = page.Width();
    for (int p = 0; p < IPublishingData::kTextPositionCount; ++p) {
        if (!has(p)) {
            continue;
        }
        // Side texts get a quarter of the width and a centre text half, or all of it when both
        // sides are empty. With a width of 8 at 96 dpi that is 192, 384 or 768 pixels.
        double share = 0.25;
        if (p == kFullBand) {
            share = 1.0;
        } else if (p == kHeaderCentre) {
            share = has(kHeaderLeft) || has(kHeaderRight) ? 0.5 : 1.0;
            if (share == 1.0) {
                m_publishedBands.centreHeaderFullWidth = true;
            }
        } else if (p == kFooterCentre) {
            share = has(kFooterLeft) || has(kFooterRight) ? 0.5 : 1.0;
            if (share == 1.0) {
                m_publishedBands.centreFooterFullWidth = true;
            }
        }
        // Margins wider than the page leave no width rather than a negative one.
        const int available = std::max(0, static_cast<int>(dpi.x * width * share));
        CTextStyle style(CTextStyle::kMaskWordWrap);
        publishing->GetHeaderFooterTextStyle(style);
        // A text wider than its share takes its own width rather than breaking inside words.
        style.mask |= CTextStyle::kMaskWordWrap;
        style.wordWrap = 1;
        double height = 0.0;
        for (const QString& text : texts[static_cast<size_t>(p)]) {
            QSize size;
            if (text.isEmpty() || !MeasureRichText(style, text, available, 0, size)) {
                continue;
            }
            // The taller of the two texts counts, not their sum. A height of 48 pixels at 96 dpi
            // becomes 0.5, then 0.525 with the allowance.
            height = std::max(height, size.height() / dpi.y * kBandAllowance);
        }
        if (p == kFullBand) {
            m_publishedBands.fullBand = height;
            m_publishedBands.fullBandOffset = 0.0;
        } else if (p <= kHeaderRight) {
            // Left, centre and right share one band, so the tallest of them sets its height.
            m_publishedBands.topBand = std::max(m_publishedBands.topBand, height);
            m_publishedBands.topTextOffset = topInset;
        } else if (p <= kFooterRight) {
            m_publishedBands.bottomBand = std::max(m_publishedBands.bottomBand, height);
            m_publishedBands.bottomTextOffset = bottomInset;
        }
    }
}

}  // namespace ywx

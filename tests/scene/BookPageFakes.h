/*
 * Answers a page's questions about a book from plain public fields: a test sets the fields, the
 * page reads them through the publishing interface, and the test then looks at the recorded
 * drawing. Texts and FindText pick the text primitives out of that recording. Reads leave the
 * fields alone except for the tally of index key reads. The print job wrapper passes its queries
 * on to an inner fake job and notes the flags on the way.
 */
#pragma once

// A publishing source for the cover, index and contents pages' tests, and helpers that read
// what the pages drew.

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "PrintFakes.h"
#include "RecordingPaintDevice.h"
#include "layout/IPublishingData.h"
#include "layout/LayoutOptions.h"
#include "scene/CQVPrintElem.h"
#include "styles/CTextStyle.h"

namespace booktest {

// The height is negated because a negative LOGFONT height asks for character height rather than
// cell height, so 14 becomes -14. The font is cleared first, as clearing it later would wipe the
// height and weight.
inline ywx::CTextStyle Style(int points, ywx::COLORREF colour = 0)
{
    ywx::CTextStyle s(ywx::CTextStyle::kAllFieldsMask);
    s.logFont = ywx::LOGFONTW{};
    s.SetFaceName(u"Liberation Sans");
    s.logFont.lfHeight = -points;
    s.logFont.lfWeight = 400;
    s.color = colour;
    return s;
}

class CFakeBookSource final : public ywx::IPublishingData {
public:
    struct SIndexEntry {
        QString name;
        std::vector<int64_t> keys;
    };
    struct SContentsEntry {
        int kind = kEntrySubChart;
        QString text;
        int level = 0;
        std::vector<int64_t> keys;
    };

    int GetPageSourceKind() override { return outputKind; }
    bool GetPaperSize(ywx::CDSize& size) override
    {
        size = paper;
        return true;
    }
    bool GetMargins(ywx::CDRect& out) override
    {
        out = margins;
        return true;
    }
    // Writes only the paper size and margins, from the fields GetPaperSize and GetMargins read, so
    // both ways agree; other options keep the caller's values.
    bool FillLayoutOptions(ywx::LayoutOptions& options) override
    {
        options.paperSize = paper;
        options.margins = margins;
        return true;
    }
    bool GetHeaderFooterTextStyle(ywx::CTextStyle& style) override
    {
        style = headingStyle;
        return true;
    }

    bool GetCoverTextStyle(ywx::CTextStyle& style, int which) override
    {
        // An index outside 0 to 2 is refused before the array is read and leaves the caller's
        // style as it was.
        if (which < 0 || which > 2) return false;
        style = coverStyles[which];
        return true;
    }
    void GetCoverTexts(QString& main, QString& top, QString& bottom) override
    {
        main = coverMain;
        top = coverTop;
        bottom = coverBottom;
    }
    QString GetCoverPicturePath() override { return coverPicture; }

    bool GetIndexEntryStyle(ywx::CTextStyle& style) override
    {
        style = entryStyle;
        return true;
    }
    QString GetIndexHeading() override { return indexHeading; }
    int GetIndexMaxColumns() override { return maxColumns; }
    // A set indexCount changes the answer but not the list. With two entries and indexCount 5 the
    // page is told five, and GetIndexEntry returns false for entries 2 to 4.
    int GetIndexEntryCount() override { return indexCount.value_or(int(index.size())); }
    bool GetIndexEntry(int entry, QString& name, std::vector<int64_t>& charts,
                       bool nameOnly) override
    {
        if (entry < 0 || entry >= int(index.size())) return false;
        name = index[size_t(entry)].name;
        // A name-only read leaves charts untouched and is not tallied, so keyQueries tells how
        // often the keys of an entry were really fetched.
        if (!nameOnly) {
            charts = index[size_t(entry)].keys;
            ++keyQueries[entry];
        }
        return true;
    }
    bool IndexRunsDownColumns() override { return downColumns; }

    bool GetContentsEntryStyle(ywx::CTextStyle& style) override
    {
        style = entryStyle;
        return true;
    }
    bool GetContentsSubEntryStyle(ywx::CTextStyle& style) override
    {
        style = subEntryStyle;
        return true;
    }
    QString GetContentsHeading() override { return contentsHeading; }
    int GetContentsIndentation() override { return indentation; }
    // When contentsCount exceeds the list, the extra entries do not fail as index entries do; they
    // read as the default entry.
    int GetContentsEntryCount() override { return contentsCount.value_or(int(contents.size())); }
    int GetContentsEntryKind(int entry) override { return Contents(entry).kind; }
    QString GetContentsEntryText(int entry) override { return Contents(entry).text; }
    int GetContentsEntryLevel(int entry) override { return Contents(entry).level; }
    std::vector<int64_t> GetContentsEntryCharts(int entry) override { return Contents(entry).keys; }

    int outputKind = kSourceComponent;
    ywx::CDSize paper{8.5, 11};
    ywx::CDRect margins{1, 1, 1, 1};
    // COLORREF keeps red in its low byte, so this style is red and the entry style below is green;
    // the sub-entry and cover styles stay black.
    ywx::CTextStyle headingStyle = Style(14, 0x0000FF);
    ywx::CTextStyle entryStyle = Style(10, 0x00FF00);
    ywx::CTextStyle subEntryStyle = Style(8);
    ywx::CTextStyle coverStyles[3] = {Style(24), Style(12), Style(12)};
    QString coverMain, coverTop, coverBottom, coverPicture;
    QString indexHeading = QStringLiteral("Index");
    int maxColumns = 3;
    std::optional<int> indexCount;  // the list's size unless set
    bool downColumns = false;
    std::vector<SIndexEntry> index;
    std::map<int, int> keyQueries;  // per entry, the reads with keys
    QString contentsHeading = QStringLiteral("Contents");
    int indentation = 0;
    std::optional<int> contentsCount;  // the list's size unless set
    std::vector<SContentsEntry> contents;

private:
    const SContentsEntry& Contents(int entry) const
    {
        // Stands in for an index outside the list: kind kEntrySubChart, no text, level 0, no keys.
        // It is static because a reference to it is returned.
        static const SContentsEntry none;
        return entry >= 0 && entry < int(contents.size()) ? contents[size_t(entry)] : none;
    }
};

// A print job that answers as the fake one and keeps the page-count flags it is asked with.
class CFlagJob final : public ywx::ChartPrintJob {
public:
    int GetCurrentPageIndex() const override { return job.GetCurrentPageIndex(); }
    int GetTotalPageCount() const override { return job.GetTotalPageCount(); }
    int GetElementCount() const override { return job.GetElementCount(); }
    int GetPageInElement() const override { return job.GetPageInElement(); }
    int GetChartStartPage(int64_t chartKey, bool pageCountFlag) const override
    {
        // GetFirstPageOfKind appends to the same list, so flags holds both queries' flags in call
        // order.
        flags.push_back(pageCountFlag);
        return job.GetChartStartPage(chartKey, pageCountFlag);
    }
    int GetFirstPageOfKind(int kind, bool pageCountFlag) const override
    {
        flags.push_back(pageCountFlag);
        return job.GetFirstPageOfKind(kind, pageCountFlag);
    }

    printtest::CFakePrintJob job;
    mutable std::vector<bool> flags;
};

// The texts drawn, in order, with their device positions.
inline std::vector<qvtest::SRecordedPrimitive> Texts(
    const std::vector<qvtest::SRecordedPrimitive>& all)
{
    std::vector<qvtest::SRecordedPrimitive> texts;
    for (const auto& p : all) {
        if (p.kind == qvtest::EPrimitive::Text) texts.push_back(p);
    }
    return texts;
}

// The first text drawn that starts with the prefix; null when none does.
inline const qvtest::SRecordedPrimitive* FindText(
    const std::vector<qvtest::SRecordedPrimitive>& all, const QString& prefix)
{
    // The returned pointer goes into the caller's vector, so that vector must outlive it and stay
    // unchanged; a temporary would leave it dangling.
    for (const auto& p : all) {
        if (p.kind == qvtest::EPrimitive::Text && p.text.startsWith(prefix)) return &p;
    }
    return nullptr;
}

}  // namespace booktest

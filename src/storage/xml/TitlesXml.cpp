/*
 * Puts the texts and styles of the page headers, the page footers and chart titles into the
 * project. ReadTitles walks six fixed title elements and finds the matching title object of the
 * root chart for each, while ReadChartTitle takes a title that a chart record already holds. Both
 * end in SetTitle, which posts the styles, separates the field codes from the plain text, builds
 * formatted text from the two and posts that last. ReadTitles finishes by styling the root chart
 * itself from the default chart record.
 */
#include <QString>
#include <array>
#include <string_view>
#include <utility>

#include "core/CDataUnknown.h"
#include "core/CProject.h"
#include "entities/CDrawing.h"
#include "entities/XChSubChart.h"
#include "entities/XChSubTitle.h"
#include "storage/FileResult.h"
#include "storage/xml/CBox.h"
#include "storage/xml/CSub.h"
#include "storage/xml/CTxt.h"
#include "storage/xml/ChartContent.h"
#include "storage/xml/ContentSupport.h"
#include "storage/xml/InfoAccess.h"
#include "styles/CSubTitleStyle.h"
#include "styles/CTextStyle.h"
#include "text/XRichText.h"

namespace QVML {

namespace {

// A field code as it is spelled in the document, with the number the rich text takes for it. Since
// each spelling ends in a bracket, none is the beginning of another, and at most one row can match
// at a position.
struct SFieldCodeText {
    std::u16string_view text;
    int32_t code;
};

// Tested in this order at every position.
constexpr std::array<SFieldCodeText, 10> kFieldCodes{{
    {u"&[PageNumber]", 0},
    {u"&[Today]", 2},
    {u"&[Created]", 3},
    {u"&[Modified]", 4},
    {u"&[E-Mail]", 10},
    {u"&[Author]", 9},
    {u"&[Path]", 7},
    {u"&[File]", 8},
    {u"&[Current Time]", 6},
    {u"&[Pages]", 1},
}};

// The row's place in the table matters as well: ReadTitles derives the title number from it, so
// rows must not be reordered.
struct STitleElement {
    std::string_view path;
    // Whether the title takes the header width, the footer width or none.
    enum { kNone, kHeader, kFooter } width;
};

// Titles 1 to 6.
constexpr std::array<STitleElement, 6> kTitles{{
    {"/qvml:chart/qvml:titles/qvml:leftHeader", STitleElement::kHeader},
    {"/qvml:chart/qvml:titles/qvml:centerHeader", STitleElement::kNone},
    {"/qvml:chart/qvml:titles/qvml:rightHeader", STitleElement::kHeader},
    {"/qvml:chart/qvml:titles/qvml:leftFooter", STitleElement::kFooter},
    {"/qvml:chart/qvml:titles/qvml:centerFooter", STitleElement::kNone},
    {"/qvml:chart/qvml:titles/qvml:rightFooter", STitleElement::kFooter},
}};

constexpr int32_t kTitleMode = 2;

}  // namespace

// Field positions count UTF-16 units in the resulting text, from which the codes are gone. "Page
// &[PageNumber] of &[Pages]" gives "Page  of " with the fields (5, 0) and (9, 1). Codes that touch
// share a position, and the list keeps the order of the document.
STitleText SplitTitleFieldCodes(const QString& text)
{
    QString lines = text;
    // Pairs go first; if single carriage returns were replaced before them, each pair would turn
    // into two line breaks.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QChar(u'\r'), QChar(u'\n'));
    STitleText out;
    out.text.reserve(lines.size());
    // The view points into the buffer of lines, so that string must stay unchanged until the loop
    // is done.
    const std::u16string_view source(reinterpret_cast<const char16_t*>(lines.utf16()),
                                     static_cast<size_t>(lines.size()));
    size_t pos = 0;
    while (pos < source.size()) {
        const SFieldCodeText* match = nullptr;
        if (source[pos] == u'&') {
            for (const SFieldCodeText& code : kFieldCodes) {
                // Near the end substr returns a shorter piece, which simply fails to match. An
                // ampersand that starts no known code, as in "R&D", is kept as ordinary text.
                if (source.substr(pos, code.text.size()) == code.text) {
                    match = &code;
                    break;
                }
            }
        }
        if (match) {
            out.fields.emplace_back(static_cast<int>(out.text.size()), match->code);
            pos += match->text.size();
        } else {
            out.text.append(QChar(source[pos]));
            ++pos;
        }
    }
    return out;
}

// Does nothing for a missing title or one that is no data object. The text record is optional:
// without it the title keeps its present text style and shadow, but width and text are still
// posted.
void SetTitle(CXmlReadContext& context, ywx::XObj* title, QV4::CTxt* text, const QString& value,
              double width)
{
    ywx::CDataUnknown* data = title ? title->AsDataObject() : nullptr;
    if (!data) {
        return;
    }
    ywx::XPtr<ywx::CPropT<ywx::CSubTitleStyle, ywx::kPropSubTitleStyle>> titleStyle(
        new ywx::CPropT<ywx::CSubTitleStyle, ywx::kPropSubTitleStyle>);
    // The mask names the width alone, so the style carries no other field.
    titleStyle->mask = ywx::CSubTitleStyle::kMaskTitleValue;
    titleStyle->titleValue = width;
    PostStyle(context, title, titleStyle.Get());
    if (text) {
        PostStyle(context, title, text);
        PostShadow<ywx::kPropTextShadow>(context, title, text->shadow.Get());
    }
    const STitleText split = SplitTitleFieldCodes(value);
    ywx::XPtr<ywx::CPropT<ywx::CTextStyle, ywx::kPropTextStyle>> style(
        new ywx::CPropT<ywx::CTextStyle, ywx::kPropTextStyle>);
    // Read back after the text style was posted, so that the formatted text is built on the style
    // of the title itself.
    data->GetStyle(*style, 0);
    ywx::XRichText& rich = ywx::DrawingRichText();
    // The rich text object is obtained rather than created here, so its content has to be set
    // before any field is inserted.
    rich.SetText(split.text, *style);
    // From the last: each insertion leaves the positions before it as they were.
    for (auto it = split.fields.rbegin(); it != split.fields.rend(); ++it) {
        rich.InsertFieldCode(it->first, it->second);
    }
    QString formatted;
    rich.GetRtf(*style, formatted);
    PostStyle(context, title, style.Get());
    PostCommand(context, ywx::XCommand::InitKind5WithText(formatted, title));
}

// Such a title has no width of its own and passes 0, as the centre header and footer do.
void ReadChartTitle(CXmlReadContext& context, QV4::CSub& chart, ywx::XObj* title)
{
    SetTitle(context, title, chart.titleText.Get(), chart.title, 0);
}

// A missing width attribute leaves 0. The result is kFileOk in every case, even without a root
// chart, when the elements are read but nothing is posted.
int32_t ReadTitles(CXmlReadContext& context)
{
    double headerWidth = 0;
    double footerWidth = 0;
    context.ReadNumber(CXmlReadContext::kNoNode, "/qvml:chart/qvml:titles/@headerWidth",
                       headerWidth);
    context.ReadNumber(CXmlReadContext::kNoNode, "/qvml:chart/qvml:titles/@footerWidth",
                       footerWidth);
    // Lives until the method returns, so the titles and the chart styles below are all posted
    // within it.
    const CModeScope mode(context.Project(), kTitleMode, context.SavedMode());
    ywx::XChSubChart* chart = context.RootSubChart();
    for (size_t i = 0; i < kTitles.size(); ++i) {
        const auto node = context.FirstNode(CXmlReadContext::kNoNode, kTitles[i].path);
        QString ref;
        if (node != CXmlReadContext::kNoNode) {
            context.ReadAttr(node, "@valueInfoRef", ref);
        }
        // Looked up before the text is read, because the character set of the record decides the
        // code page for decoding it.
        QV4::CTxt* text = LookupInfo<QV4::CTxt>(context.Table(kTableTexts), ref, true);
        const QString value = node != CXmlReadContext::kNoNode
                                  ? context.ReadText(node, text ? text->CodePage() : 0)
                                  : QString();
        ywx::XPtr<ywx::XChSubTitle> title;
        // Title numbers start at 1: row 0, the left header, is title 1, and row 5, the right
        // footer, is title 6. A title whose element is missing is still set, with an empty text,
        // which replaces what it held before.
        if (chart && chart->FindSubTitle(static_cast<int32_t>(i) + 1, title) && title) {
            const double width = kTitles[i].width == STitleElement::kHeader   ? headerWidth
                                 : kTitles[i].width == STitleElement::kFooter ? footerWidth
                                                                              : 0;
            SetTitle(context, title.Get(), text, value, width);
        }
    }
    if (chart) {
        if (auto* style = LookupInfo<QV4::CSub>(context.Table(kTableCharts), QString(), true)) {
            PostStyle(context, chart, style);
            if (QV4::CBox* box = style->box.Get()) {
                PostStyle(context, chart, box);
                PostShadow<ywx::kPropBoxShadow>(context, chart, box->shadow.Get());
            }
        }
    }
    return ywx::kFileOk;
}

}  // namespace QVML

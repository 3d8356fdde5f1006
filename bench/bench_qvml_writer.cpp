/*
 * Times how style records are registered and written through a CXmlWriteContext, with small stub
 * objects standing in for a loaded chart. Each benchmark prepares its inputs before the timed loop
 * and creates a new context inside it, so the record lists start empty on every pass. Two of them
 * end in WriteAndSerialize, which attaches group elements to the chart element and turns the
 * document into bytes in memory; the third writes records straight into two elements and stops at
 * the node count. The stubs are passed as raw pointers, so the vectors that own them are declared
 * outside the loop and outlive the context.
 */
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>
#include <vector>

#include "BenchMemory.h"
#include "BenchScales.h"
#include "core/XObj.h"
#include "entities/XChConnector.h"
#include "entities/XChDrawing.h"
#include "model/XChPosition.h"
#include "storage/xml/infos/CXmlWriteContext.h"
#include "storage/xml/infos/ChCqvAuxLineInfo.h"
#include "storage/xml/infos/ChCqvFreeObjLineInfo.h"
#include "styles/CAuxLineStyle.h"
#include "styles/CBoxStyle.h"
#include "styles/CBranchLayout.h"
#include "styles/CDrawingStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CPictureStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CSpacingStyle.h"
#include "styles/CTextStyle.h"
#include "util/IQvImage.h"

namespace {

using QV4::CXmlWriteContext;
using namespace QV4_WRITE;

// Indexes are reduced modulo this number, so item 23 repeats the look of item 3 and a large n
// mostly exercises finding an existing record rather than adding one.
constexpr int kDistinctStyles = 20;

// A linked picture of its own path.
class CBenchImage final : public IQvImage {
public:
    explicit CBenchImage(QString path) : m_path(std::move(path)) {}
    int32_t GetSourceKind() override { return kImagePath; }
    // Does nothing because the unique_ptr in the benchmark owns the image; deleting here as well
    // would free it twice.
    void Release() override {}
    uint32_t GetFormat() override { return 3; }
    QString GetLocation() override { return m_path; }
    void GetStyleSize(const ywx::CPictureStyle& /*style*/, double& width, double& height) override
    {
        width = 1.25;
        height = 1.5;
    }

private:
    QString m_path;
};

// The height alone keeps the variants apart: variant 0 is Arial at -8 and variant 19 is Verdana at
// -27, while the face merely alternates between even and odd.
ywx::CTextStyle TextStyle(int variant)
{
    ywx::CTextStyle style(ywx::CTextStyle::kAllFieldsMask);
    style.logFont = {};
    style.SetFaceName(variant % 2 == 0 ? u"Arial" : u"Verdana");
    style.logFont.lfHeight = -(8 + variant);
    style.logFont.lfWeight = 400;
    return style;
}

// The shape cycles through 1 to 9, so variants 0, 9 and 18 share shape 1; the line colour and the
// background, which counts down from 0xFFFFFF, still make each variant different.
ywx::CBoxStyle BoxStyle(int variant)
{
    ywx::CBoxStyle style(ywx::CBoxStyle::kAllFieldsMask);
    style.shape = 1 + variant % 9;
    style.frameStyle = 2;
    style.lineStyle = ywx::kPenSolid;
    style.lineColor = static_cast<uint32_t>(variant);
    style.background.kind = ywx::CBackgroundValue::kSimpleColor;
    style.background.color = 0xFFFFFF - static_cast<uint32_t>(variant);
    return style;
}

// The width runs from 0.01 for variant 0 to 0.20 for variant 19, so no two variants are equal
// although the direction takes just the values 1 and 2.
ywx::CLineStyle LineStyle(int variant)
{
    ywx::CLineStyle style(ywx::CLineStyle::kAllFieldsMask);
    style.direction = 1 + variant % 2;
    style.width = 0.01 * (1 + variant);
    style.color = static_cast<uint32_t>(variant);
    return style;
}

// The lists written into their group elements and the document serialised, as a save ends.
size_t WriteAndSerialize(CXmlWriteContext& writer)
{
    // Attaches the new element before returning it, so the order of the calls below is also the
    // order of the groups under the chart element.
    const auto group = [&](const char* name) {
        const auto element = writer.CreateElement(name);
        writer.AppendChild(writer.ChartElement(), element);
        return element;
    };
    const QStringView indent = CXmlWriteContext::IndentUnit();
    // Branches have to come before lines: writing a branch registers the lines of its connectors,
    // and a line registered after the line list was written would be missing from it.
    writer.Branches().WriteAll(writer, group("branches"), indent);
    writer.Fonts().WriteAll(writer, group("fonts"), indent);
    writer.Texts().WriteAll(writer, group("texts"), indent);
    writer.Shadows().WriteAll(writer, group("shadows"), indent);
    writer.Photos().WriteAll(writer, group("photos"), indent);
    writer.Arrows().WriteAll(writer, group("arrows"), indent);
    writer.Lines().WriteAll(writer, group("lines"), indent);
    writer.Spaces().WriteAll(writer, group("spaces"), indent);
    writer.Files().WriteAll(writer, group("files"), indent);
    writer.Backgrounds().WriteAll(writer, group("backgrounds"), indent);
    writer.Boxes().WriteAll(writer, group("boxes"), indent);
    // The size is returned so that callers have a result to pass to DoNotOptimize, which keeps the
    // serialisation from being dropped as unused.
    return static_cast<size_t>(writer.Serialize().size());
}

// Registering the styles of n boxes (text, box and line styles over twenty distinct looks, and a
// photo of its own path for every box), then writing the lists and the document.
void BM_RegisterStyleInfos(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<ywx::CTextStyle> texts;
    std::vector<ywx::CBoxStyle> boxes;
    std::vector<ywx::CLineStyle> lines;
    for (int i = 0; i < kDistinctStyles; ++i) {
        texts.push_back(TextStyle(i));
        boxes.push_back(BoxStyle(i));
        lines.push_back(LineStyle(i));
    }
    ywx::CShadowStyle shadow(ywx::CShadowStyle::kAllFieldsMask);
    std::vector<std::unique_ptr<CBenchImage>> photos;
    // Each image gets its own path, p0.jpg, p1.jpg and so on, so the photo and file lists grow
    // with n while the text, box and line styles repeat. This is the part of the run that shows
    // how lookup behaves in a long list.
    for (int i = 0; i < n; ++i) {
        photos.push_back(std::make_unique<CBenchImage>(QStringLiteral("C:/photos/p%1.jpg").arg(i)));
    }
    ywx::CPictureStyle placement(ywx::CPictureStyle::kAllFieldsMask);
    double peak = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        // The resident size is taken just before the context exists, so the prepared styles and
        // photos are part of the baseline and not of the reported peak.
        const long before = qvbench::StatusBytes("VmRSS:");
        qvbench::ResetPeak();
        CXmlWriteContext writer;
        for (int i = 0; i < n; ++i) {
            const int variant = i % kDistinctStyles;
            writer.AddTextInfo(texts[static_cast<size_t>(variant)], shadow, false);
            writer.AddBoxInfo(boxes[static_cast<size_t>(variant)], shadow);
            writer.AddLineInfo(lines[static_cast<size_t>(variant)], shadow);
            // The photo and the file record are built from the same image pointer, so one box
            // contributes to both lists.
            writer.Photos().FindOrAdd(
                ChCqvPhotoInfo(placement, photos[static_cast<size_t>(i)].get()));
            writer.Files().FindOrAdd(ChCqvFileInfo(photos[static_cast<size_t>(i)].get(), 0));
        }
        bytes = WriteAndSerialize(writer);
        benchmark::DoNotOptimize(bytes);
        // Read while the context is still alive. Its destruction comes at the end of the loop body
        // and therefore still counts towards the time.
        peak = qvbench::PeakMegabytesSince(before);
    }
    state.counters["peak_MiB"] = peak;
    state.counters["file_bytes"] = static_cast<double>(bytes);
    qvbench::ReportChartBoxes(state);
}
// One iteration is fixed per scale, so the library does not repeat the large runs to settle on a
// count.
BENCHMARK(BM_RegisterStyleInfos)->Apply(qvbench::ChartScales)->Iterations(1);

// A connector that gives the same answers whatever flag it is asked with. It sets the mask and,
// for the line, the width; other fields keep what the caller put there.
class CBenchConnector final : public ywx::CObj, public ywx::XChConnector {
public:
    bool GetLineStyle(ywx::CLineStyle& style, uint8_t /*flag*/) override
    {
        style.mask = ywx::CLineStyle::kAllFieldsMask;
        style.width = 0.01;
        return true;
    }
    bool GetLineShadowStyle(ywx::CShadowStyle& style, uint8_t /*flag*/) override
    {
        style.mask = ywx::CShadowStyle::kAllFieldsMask;
        return true;
    }
};

// A position with a branch arrangement, box displacement and two connectors.
class CBenchPosition final : public ywx::CObj, public ywx::XChPosition {
public:
    explicit CBenchPosition(int32_t id) : m_id(id) {}
    int32_t GetId() override { return m_id; }
    // Sets just the style number, which repeats every twenty positions: ids 3 and 23 both give 3.
    bool GetBranchStyle(ywx::CBranchLayout& style, bool /*clamped*/) override
    {
        style.style = m_id % kDistinctStyles;
        return true;
    }
    // Reports success without touching the layout, so the caller goes on with the values it passed
    // in.
    bool GetPositionLayout(ywx::CPosLayout& /*style*/, bool /*clamped*/) override { return true; }
    // Ids 0 and 1 both yield the one connector this position holds, and higher ids yield null and
    // false. The output is assigned in either case, so a pointer left from an earlier lookup does
    // not survive a miss.
    bool FindConnector(int32_t id, ywx::XPtr<ywx::XChConnector>* out) override
    {
        *out = ywx::XPtr<ywx::XChConnector>(id <= 1 ? m_connector.Get() : nullptr);
        return id <= 1;
    }

private:
    int32_t m_id;
    ywx::XPtr<CBenchConnector> m_connector{new CBenchConnector};
};

// One branch and one space registration per position, then the branch list written (which
// registers the connector lines) and the document serialised.
void BM_BranchAndSpaceInfos(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<ywx::XPtr<CBenchPosition>> positions;
    for (int i = 0; i < n; ++i) {
        positions.emplace_back(new CBenchPosition(i));
    }
    ywx::CSpacingStyle spacing(ywx::CSpacingStyle::kAllFieldsMask);
    double peak = 0;
    for (auto _ : state) {
        const long before = qvbench::StatusBytes("VmRSS:");
        qvbench::ResetPeak();
        CXmlWriteContext writer;
        for (int i = 0; i < n; ++i) {
            writer.Branches().FindOrAdd(ChCqvBranchInfo(positions[static_cast<size_t>(i)].Get()));
            // One spacing object is changed before each registration. The top spacing steps from 0
            // to 1.9 and then starts again, giving twenty different values however large n is.
            spacing.topSpacing = 0.1 * (i % kDistinctStyles);
            writer.Spaces().FindOrAdd(ChCqvSpaceInfo(spacing, 0, 0));
        }
        // The connector lines are not registered in the loop above; they arise while the branch
        // list is written, so that work is measured here too.
        benchmark::DoNotOptimize(WriteAndSerialize(writer));
        peak = qvbench::PeakMegabytesSince(before);
    }
    state.counters["peak_MiB"] = peak;
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_BranchAndSpaceInfos)->Apply(qvbench::ChartScales)->Iterations(1);

// A line drawing anchored to a position.
class CBenchDrawing final : public ywx::CObj, public ywx::XChDrawing {
public:
    explicit CBenchDrawing(ywx::XChPosition* anchor) : m_anchor(anchor) {}
    // Sets the anchor and the right and bottom edges; the remaining fields stay as the caller
    // initialised them.
    bool GetDrawingStyle(ywx::CDrawingStyle& style) override
    {
        style.anchorKind = ywx::CDrawingStyle::kAnchorPosition;
        style.anchor = m_anchor;
        style.right = 1;
        style.bottom = 1;
        return true;
    }
    bool GetLineStyle(ywx::CLineStyle& style) override
    {
        style.direction = 3;
        style.width = 0.01;
        return true;
    }
    bool GetLineShadowStyle(ywx::CShadowStyle& /*style*/) override { return true; }

private:
    // Held as the base object type, which is what the anchor field of the drawing style is given.
    ywx::XPtr<ywx::XObj> m_anchor;
};

// Anchored free objects and aux lines whose ends are looked up among the written positions.
void BM_FreeObjectsAndAuxLines(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<ywx::XPtr<CBenchPosition>> positions;
    std::vector<ywx::XPtr<CBenchDrawing>> drawings;
    for (int i = 0; i < n; ++i) {
        positions.emplace_back(new CBenchPosition(i));
        drawings.emplace_back(new CBenchDrawing(positions.back().Get()));
    }
    ywx::CLineStyle line(ywx::CLineStyle::kAllFieldsMask);
    ywx::CShadowStyle shadow(ywx::CShadowStyle::kAllFieldsMask);
    for (auto _ : state) {
        CXmlWriteContext writer;
        for (int i = 0; i < n; ++i) {
            // Maps a zero-based position id to a one-based record number, so id 0 becomes record
            // 1. The map must be complete before the records below are written, because they look
            // up their ends in it.
            writer.SetPositionRecordNumber(i, i + 1);
        }
        // These two elements are not appended to the chart element, as nothing is serialised here;
        // the run measures the building of the records alone.
        const auto freeObjects = writer.CreateElement("freeObjects");
        const auto auxLines = writer.CreateElement("auxLines");
        const QStringView indent = CXmlWriteContext::IndentUnit();
        for (int i = 0; i < n; ++i) {
            ChCqvFreeObjLineInfo record(drawings[static_cast<size_t>(i)].Get());
            record.SetNumber(i + 1);
            record.Write(writer, freeObjects, indent);
        }
        // Aux lines name their boxes by the boxes' ids, here the same as the positions'.
        for (int i = 0; i + 1 < n; ++i) {
            // The line style is registered first because the record refers to it by id. The same
            // style is passed each time, so this also measures repeated lookups.
            ChCqvAuxLineInfo record(ywx::CAuxLineStyle(ywx::CAuxLineStyle::kAllFieldsMask),
                                    writer.AddLineInfo(line, shadow).Id());
            record.boxOne = i;
            record.boxTwo = i + 1;
            record.SetNumber(i + 1);
            record.Write(writer, auxLines, indent);
        }
        benchmark::DoNotOptimize(writer.Document().NodeCount());
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_FreeObjectsAndAuxLines)->Apply(qvbench::ChartScales)->Iterations(1);

}  // namespace

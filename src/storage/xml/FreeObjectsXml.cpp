#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QHashSeed>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/CProject.h"
#include "core/TypeCodes.h"
#include "entities/CDrawing.h"
#include "entities/XChSubChart.h"
#include "model/XChart.h"
#include "storage/FileResult.h"
#include "storage/xml/CBox.h"
#include "storage/xml/CLin.h"
#include "storage/xml/CPht.h"
#include "storage/xml/CPos.h"
#include "storage/xml/CTxt.h"
#include "storage/xml/CUrl.h"
#include "storage/xml/ChartContent.h"
#include "storage/xml/ChartXmlParse.h"
#include "storage/xml/ContentSupport.h"
#include "storage/xml/InfoAccess.h"
#include "styles/CDrawingStyle.h"
#include "styles/CTextStyle.h"
#include "text/XRichText.h"

namespace QVML::detail {

// The ids of every position element below the company, for anchors: collected once per read,
// as views of the document's bytes, which the tree holds for the whole read.
class CAnchorIds {
public:
    bool Contains(QVML::CXmlReadContext& context, const QString& id)
    {
        if (!m_built) {
            Build(context);
        }
        const QByteArray bytes = id.toUtf8();
        return Find(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    }

private:
    // Seeded per process, so that no document can choose ids that all land in one place.
    static size_t Hash(std::string_view id)
    {
        return qHash(QByteArrayView(id.data(), static_cast<qsizetype>(id.size())),
                     QHashSeed::globalSeed());
    }

    bool Find(std::string_view id) const
    {
        if (m_slots.empty()) {
            return false;
        }
        const size_t mask = m_slots.size() - 1;
        for (size_t slot = Hash(id) & mask; m_slots[slot] != 0; slot = (slot + 1) & mask) {
            if (m_ids[m_slots[slot] - 1] == id) {
                return true;
            }
        }
        return false;
    }

    void Build(QVML::CXmlReadContext& context)
    {
        m_built = true;
        const QVML::CXmlTree& tree = context.Tree();
        const QVML::CXmlReadContext::Node company = context.FirstNode(
            QVML::CXmlReadContext::kNoNode, "/qvml:chart/qvml:hierarchy/qvml:company");
        if (company == QVML::CXmlReadContext::kNoNode) {
            return;
        }
        const QVML::CXmlTree::NameId position = tree.FindName(QVML::kChartNamespace, "position");
        const QVML::CXmlTree::NameId idName = tree.FindName("", "id");
        // Every element below the company, depth first without recursion.
        std::vector<QVML::CXmlReadContext::Node> pending{tree.FirstChild(company)};
        while (!pending.empty()) {
            const QVML::CXmlReadContext::Node node = pending.back();
            pending.pop_back();
            if (node == QVML::CXmlReadContext::kNoNode) {
                continue;
            }
            pending.push_back(tree.NextSibling(node));
            if (!tree.IsElement(node)) {
                continue;
            }
            std::string_view id;
            if (tree.NameOf(node) == position && tree.AttributeBytes(node, idName, id)) {
                m_ids.push_back(id);
            }
            pending.push_back(tree.FirstChild(node));
        }
        // A chart has an id per box and asks for a handful: an index costs less than sorting
        // them. Ids seen before need no slot of their own.
        size_t slotCount = 16;
        while (slotCount < m_ids.size() * 2) {
            slotCount *= 2;
        }
        m_slots.assign(slotCount, 0);
        const size_t mask = slotCount - 1;
        for (size_t index = 0; index < m_ids.size(); ++index) {
            size_t slot = Hash(m_ids[index]) & mask;
            while (m_slots[slot] != 0 && m_ids[m_slots[slot] - 1] != m_ids[index]) {
                slot = (slot + 1) & mask;
            }
            if (m_slots[slot] == 0) {
                m_slots[slot] = static_cast<uint32_t>(index + 1);
            }
        }
    }

    bool m_built = false;
    // The document's text is UTF-8 throughout, so ids are the same as bytes as they are as text.
    std::vector<std::string_view> m_ids;
    // Each slot holds an index into m_ids plus one, 0 for a free slot; at least twice as many
    // slots as ids.
    std::vector<uint32_t> m_slots;
};

}  // namespace QVML::detail

namespace QV4 {

// One free object of the chart: the drawing style it gives its drawing, the anchor it names
// and the drawing once made.
class CDrw final : public CXml, public ywx::CPropT<ywx::CDrawingStyle, ywx::kPropDrawingStyle> {
public:
    // Drawing kinds a free object can be.
    enum EKind : int32_t { kKindLine = 1, kKindRectangle = 2, kKindText = 4, kKindPicture = 6 };

    explicit CDrw(Node node) : CXml(node) {}
    void ReadInfo(QVML::CXmlReadContext& context) override;

    QString anchorId;
    // The position ids anchors may name; set by the section before the object is read.
    QVML::detail::CAnchorIds* anchors = nullptr;
    ywx::XPtr<ywx::CDataUnknown> drawing;

private:
    void ReadKind(QVML::CXmlReadContext& context);
    void ReadRect(QVML::CXmlReadContext& context);
    bool MakeDrawing(QVML::CXmlReadContext& context);
    void PostStyles(QVML::CXmlReadContext& context);
    void PostText(QVML::CXmlReadContext& context, CTxt* text);
};

}  // namespace QV4

namespace QVML {

namespace {

using Node = CXmlReadContext::Node;

// While it is made, a drawing without an anchor must not take one from the project's mode.
constexpr int32_t kModeNoAnchors = 2;

// The order in which free objects are made: by the number after the last non-digit of the id
// (the writer numbers them in drawing order), then by the id; ids without such a number last.
struct SCreationKey {
    bool numbered = false;
    QString digits;  // without leading zeros
    QString id;

    explicit SCreationKey(const QString& text) : id(text)
    {
        qsizetype start = text.size();
        while (start > 0 && text.at(start - 1).isDigit() && text.at(start - 1).unicode() < 0x80) {
            --start;
        }
        numbered = start < text.size();
        while (start < text.size() - 1 && text.at(start) == u'0') {
            ++start;
        }
        digits = numbered ? text.mid(start) : QString();
    }
    bool operator<(const SCreationKey& other) const
    {
        if (numbered != other.numbered) {
            return numbered;
        }
        if (digits.size() != other.digits.size()) {
            return digits.size() < other.digits.size();
        }
        if (const int order = QString::compare(digits, other.digits); order != 0) {
            return order < 0;
        }
        return QString::compare(id, other.id) < 0;
    }
};

}  // namespace

int32_t ReadFreeObjects(CXmlReadContext& context)
{
    CInfoHolder& table = context.Table(kTableFreeObjects);
    std::vector<std::pair<SCreationKey, ywx::XPtr<QV4::CDrw>>> objects;
    context.ForEachNode(CXmlReadContext::kNoNode,
                        "/qvml:chart/qvml:hierarchy/qvml:freeObjects/qvml:freeObject",
                        [&](Node node) {
                            const QString id = context.ReadId(node, table);
                            if (id.isEmpty()) {
                                return;
                            }
                            ywx::XPtr<QV4::CDrw> object(new QV4::CDrw(node));
                            table.Insert(id, object.Get());
                            objects.emplace_back(SCreationKey(id), object);
                        });
    table.SetDefault(nullptr);
    std::stable_sort(objects.begin(), objects.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    detail::CAnchorIds anchors;
    for (const auto& [key, object] : objects) {
        CRefusalWatch watch(context);
        object->anchors = &anchors;
        object->ReadInfo(context);
        object->anchors = nullptr;
        watch.LeftOut(object->GetNode(), QStringLiteral("A free object"));
    }
    return ywx::kFileOk;
}

}  // namespace QVML

namespace QV4 {

using QVML::CXmlReadContext;
using QVML::LookupInfo;

void CDrw::ReadKind(CXmlReadContext& context)
{
    drawingKind = kKindRectangle;
    QString type;
    if (context.ReadAttr(GetNode(), "@type", type)) {
        if (type == u"text") {
            drawingKind = kKindText;
        } else if (type == u"horizLine" || type == u"vertLine" || type == u"diagLine") {
            drawingKind = kKindLine;
        } else if (type == u"picture") {
            drawingKind = kKindPicture;
        }
    }
    mask |= ywx::CDrawingStyle::kMaskDrawingKind;
}

void CDrw::ReadRect(CXmlReadContext& context)
{
    const Node node = GetNode();
    context.ReadNumber(node, "qvml:rect/@top", top);
    context.ReadNumber(node, "qvml:rect/@left", left);
    context.ReadNumber(node, "qvml:rect/@right", right);
    context.ReadNumber(node, "qvml:rect/@bottom", bottom);
    if (left > right) {
        std::swap(left, right);
    }
    if (top > bottom) {
        std::swap(top, bottom);
    }
}

void CDrw::ReadInfo(CXmlReadContext& context)
{
    ywx::CProject* project = context.Project();
    const Node node = GetNode();
    QString positionRef;
    context.ReadAttr(node, "qvml:anchor/@positionRef", positionRef);
    if (!positionRef.isEmpty() && anchors && anchors->Contains(context, positionRef)) {
        anchorId = positionRef;
    }
    mask = 0;
    ReadKind(context);
    ReadRect(context);
    // An object without an anchor is made in the no-anchors mode, back to the read's own after it.
    std::optional<QVML::CModeScope> mode;
    if (anchorId.isEmpty()) {
        mode.emplace(project, QVML::kModeNoAnchors, context.SavedMode());
    } else if (auto* position =
                   LookupInfo<CPos>(context.Table(QVML::kTablePositions), anchorId, false)) {
        if (position->model) {
            anchor = ywx::XPtr<ywx::XObj>(position->model.Root());
            anchorKind = ywx::CDrawingStyle::kAnchorPosition;
            mask |= ywx::CDrawingStyle::kMaskAnchor;
        }
    }
    mask |= ywx::CDrawingStyle::kMaskTop | ywx::CDrawingStyle::kMaskLeft |
            ywx::CDrawingStyle::kMaskRight | ywx::CDrawingStyle::kMaskBottom;
    flagsLow = 0;
    flagsHigh = 0;
    mask |= ywx::CDrawingStyle::kMaskFlagsLow | ywx::CDrawingStyle::kMaskFlagsHigh;
    if (MakeDrawing(context)) {
        PostStyles(context);
    }
}

bool CDrw::MakeDrawing(CXmlReadContext& context)
{
    ywx::XChSubChart* subChart = context.RootSubChart();
    ywx::XPtr<ywx::XChart> chart;
    if (!subChart || !subChart->GetChart(&chart) || !chart) {
        return false;
    }
    const int32_t id = chart->CreateDrawing(ywx::SDrawingRequest{});
    ywx::CDataUnknown* chartData = chart->AsDataObject();
    return id != -1 && chartData && chartData->FindObject(ywx::kTypeDrawing, id, drawing) &&
           drawing;
}

void CDrw::PostStyles(CXmlReadContext& context)
{
    const Node node = GetNode();
    ywx::XObj* target = drawing.Root();
    QVML::PostStyle(context, target, this);
    QString ref;
    if (drawingKind == kKindLine) {
        context.ReadAttr(node, "qvml:freeLine/@valueInfoRef", ref);
        if (auto* line = LookupInfo<CLin>(context.Table(QVML::kTableLines), ref, true)) {
            QVML::PostStyle(context, target, line);
            QVML::PostShadow<ywx::kPropLineShadow>(context, target, line->shadow.Get());
        }
    } else {
        context.ReadAttr(node, "@boxInfoRef", ref);
        if (auto* box = LookupInfo<CBox>(context.Table(QVML::kTableBoxes), ref, true)) {
            QVML::PostStyle(context, target, box);
            QVML::PostShadow<ywx::kPropBoxShadow>(context, target, box->shadow.Get());
        }
    }
    if (drawingKind == kKindPicture) {
        ref.clear();
        context.ReadAttr(node, "qvml:freePhoto/@valueInfoRef", ref);
        if (auto* photo = LookupInfo<CPht>(context.Table(QVML::kTablePhotos), ref, true)) {
            QVML::PostStyle(context, target, photo);
        }
        ref.clear();
        context.ReadAttr(node, "qvml:freePhoto/@fileInfoRef", ref);
        ywx::XPtr<ywx::XObj> picture;
        if (CUrl::GetPicture(LookupInfo<CUrl>(context.Table(QVML::kTableFiles), ref, false),
                             picture, context)) {
            QVML::PostValue(context, target, ywx::XVariant::InitObject(picture.Get()));
        }
    }
    if (drawingKind == kKindText) {
        ref.clear();
        context.ReadAttr(node, "qvml:freeText/@valueInfoRef", ref);
        PostText(context, LookupInfo<CTxt>(context.Table(QVML::kTableTexts), ref, true));
    }
}

void CDrw::PostText(CXmlReadContext& context, CTxt* text)
{
    ywx::XObj* target = drawing.Root();
    if (text) {
        QVML::PostStyle(context, target, text);
        QVML::PostShadow<ywx::kPropTextShadow>(context, target, text->shadow.Get());
    }
    const Node element = context.FirstNode(GetNode(), "qvml:freeText");
    QString plain = element == CXmlReadContext::kNoNode
                        ? QString()
                        : context.ReadText(element, text ? text->CodePage() : 0);
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(u'\r', u'\n');
    ywx::XPropAuto<ywx::CPropT<ywx::CTextStyle, ywx::kPropTextStyle>> style(0);
    drawing->GetStyle(style, 0);
    ywx::XRichText& service = ywx::DrawingRichText();
    service.SetText(plain, style);
    QString rich;
    service.GetRtf(style, rich);
    QVML::PostStyle(context, target, &style);
    QVML::PostValue(context, target, ywx::XVariant::InitString(rich));
}

}  // namespace QV4

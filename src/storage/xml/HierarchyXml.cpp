#include <QString>
#include <array>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/CProject.h"
#include "core/ExactCast.h"
#include "core/TypeCodes.h"
#include "core/XIterator.h"
#include "definitions/XChFieldDef.h"
#include "entities/CFieldFmt.h"
#include "entities/COnnector.h"
#include "entities/XChConnector.h"
#include "entities/XChField.h"
#include "entities/XChSubChart.h"
#include "entities/XChSubTitle.h"
#include "model/CChart.h"
#include "model/CPosition.h"
#include "model/XChHierarchy.h"
#include "model/XChRecord.h"
#include "storage/FileResult.h"
#include "storage/xml/CPht.h"
#include "storage/xml/CPos.h"
#include "storage/xml/CTxt.h"
#include "storage/xml/ChartContent.h"
#include "storage/xml/ChartXmlParse.h"
#include "storage/xml/ContentSupport.h"
#include "storage/xml/InfoAccess.h"
#include "styles/CBranchLayout.h"
#include "styles/CL6ItemStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CSubChartStyle.h"
#include "styles/IL6BoxLayout.h"
#include "styles/ILSCell.h"

namespace QV4 {

CPos::~CPos()
{
    std::vector<ywx::XPtr<CPos>> pending;
    pending.reserve(children.size());
    for (ywx::XPtr<CPos>& child : children) {
        pending.push_back(std::move(child));
    }
    children.clear();
    while (!pending.empty()) {
        ywx::XPtr<CPos> item = std::move(pending.back());
        pending.pop_back();
        // Only a record that nothing else holds goes with this reference: its children are
        // taken first, so that it has none left to release.
        if (item->RefCount() == 1) {
            for (ywx::XPtr<CPos>& child : item->children) {
                pending.push_back(std::move(child));
            }
            item->children.clear();
        }
    }
}

}  // namespace QV4

namespace QVML {

namespace {

using Node = CXmlReadContext::Node;
using QV4::CPos;

// The layout flags of a box as its element gives them.
constexpr uint32_t kFlagCollapsed = 0x100;
constexpr uint32_t kFlagHidden = 0x200;
constexpr uint32_t kFlagPictureHidden = 0x400;
constexpr uint32_t kFlagAutoWidth = 0x800;
constexpr uint32_t kFlagAutoHeight = 0x1000;
// The fields every box's layout sets, besides its flags: the displacement of its branch and
// the smallest box size of its spacing.
constexpr uint32_t kBoxLayoutFields = 0x3E1F8;

// Kind codes of model positions as the build asks for them.
constexpr int32_t kModelCoBox = 1;
constexpr int32_t kModelRoot = 5;
constexpr int32_t kModelGroup = 6;
// A position with groups below it keeps its branch's own arrangement.
constexpr uint32_t kStateHoldsGroups = 0x8;
// Connectors by kind: the line out of the box, the lines into it, and the pipe.
constexpr int32_t kConnectorOut = 0;
constexpr int32_t kConnectorLastIn = 3;
// The last connector of a box: like the first, it keeps its line shadow on its own box; the
// ones between keep theirs on the box above.
constexpr int32_t kConnectorLast = 6;
constexpr uint16_t kPictureType = 5;
constexpr int32_t kAssistantCodeMask = 0x1F;
constexpr int32_t kAssistantCode = ywx::CBranchLayout::kBranchOneColumnAssistants;
// The title a sub-chart carries itself.
constexpr int32_t kSubChartTitleId = 0;
// The project parameter that lists the boxes selected when the chart was saved.
constexpr int32_t kParamSelectedBoxes = 1273;
constexpr char16_t kSelectionSeparator = u';';

// The names the hierarchy's elements are read by, found once for the whole section.
struct SPositionNames {
    explicit SPositionNames(const CXmlTree& tree)
        : group(tree.FindName(kChartNamespace, "group")),
          position(tree.FindName(kChartNamespace, "position")),
          boxView(tree.FindName(kChartNamespace, "boxView")),
          id(tree.FindName("", "id")),
          type(tree.FindName("", "type")),
          branchInfoRef(tree.FindName("", "branchInfoRef")),
          spaceInfoRef(tree.FindName("", "spaceInfoRef")),
          personRef(tree.FindName("", "personRef")),
          collapseAt(tree.FindName("", "collapseAt")),
          breakAt(tree.FindName("", "breakAt")),
          selected(tree.FindName("", "selected")),
          hidden(tree.FindName("", "hidden")),
          pictureHidden(tree.FindName("", "pictureHidden")),
          autoWidth(tree.FindName("", "autoWidth")),
          autoHeight(tree.FindName("", "autoHeight")),
          boxLayoutRef(tree.FindName("", "boxLayoutRef")),
          boxInfoRef(tree.FindName("", "boxInfoRef")),
          chartInfoRef(tree.FindName("", "chartInfoRef"))
    {
    }
    CXmlTree::NameId group;
    CXmlTree::NameId position;
    CXmlTree::NameId boxView;
    CXmlTree::NameId id;
    CXmlTree::NameId type;
    CXmlTree::NameId branchInfoRef;
    CXmlTree::NameId spaceInfoRef;
    CXmlTree::NameId personRef;
    CXmlTree::NameId collapseAt;
    CXmlTree::NameId breakAt;
    CXmlTree::NameId selected;
    CXmlTree::NameId hidden;
    CXmlTree::NameId pictureHidden;
    CXmlTree::NameId autoWidth;
    CXmlTree::NameId autoHeight;
    CXmlTree::NameId boxLayoutRef;
    CXmlTree::NameId boxInfoRef;
    CXmlTree::NameId chartInfoRef;
};

// The attributes a box takes from its box view elements, each from the first box view that
// has it (empty for none), gathered in one walk over the views and their attributes.
class CBoxViewValues {
public:
    enum EValue {
        kCollapseAt,
        kBreakAt,
        kSelected,
        kHidden,
        kPictureHidden,
        kAutoWidth,
        kAutoHeight,
        kBoxLayoutRef,
        kBoxInfoRef,
        kChartInfoRef,
        kValueCount,
    };

    CBoxViewValues(const CXmlTree& tree, const SPositionNames& names, Node node)
    {
        const std::array<CXmlTree::NameId, kValueCount> wanted{
            names.collapseAt,    names.breakAt,      names.selected,   names.hidden,
            names.pictureHidden, names.autoWidth,    names.autoHeight, names.boxLayoutRef,
            names.boxInfoRef,    names.chartInfoRef,
        };
        for (Node view = tree.FirstChildNamed(node, names.boxView);
             view != CXmlReadContext::kNoNode; view = tree.NextSiblingNamed(view, names.boxView)) {
            tree.ForEachAttribute(view, [&](CXmlTree::NameId name, std::string_view value) {
                for (size_t i = 0; i < kValueCount; ++i) {
                    if (wanted[i] == name && !m_found[i]) {
                        m_found[i] = true;
                        m_values[i] = value;
                    }
                }
            });
        }
    }

    std::string_view Value(EValue which) const { return m_values[which]; }
    bool Is(EValue which, std::string_view word) const { return m_values[which] == word; }

private:
    std::array<std::string_view, kValueCount> m_values{};
    std::array<bool, kValueCount> m_found{};
};

// Steps 4 to 7 of one element: its kind, styles and flags.
void ReadPositionElement(CXmlReadContext& context, const SPositionNames& names, CPos& record,
                         Node node, const QString& parentId)
{
    const CXmlTree& tree = context.Tree();
    context.CheckCancel();
    record.parentId = parentId;
    const std::string_view type = tree.AttributeBytes(node, names.type);
    if (!type.empty()) {
        record.typeWord = context.SharedText(type);
        if (type == "department" || type == "comanagers" || type == "assistants") {
            record.kind = CPos::kKindGroup;
        } else if (type == "cobox") {
            record.kind = CPos::kKindCoBox;
        }
    }
    record.branch = ywx::XPtr<QV4::CBrn>(LookupInfoUtf8<QV4::CBrn>(
        context.Table(kTableBranches), tree.AttributeBytes(node, names.branchInfoRef), true));
    record.space = ywx::XPtr<QV4::CSpc>(LookupInfoUtf8<QV4::CSpc>(
        context.Table(kTableSpaces), tree.AttributeBytes(node, names.spaceInfoRef), true));
    record.layoutFlags = 0;
    record.startsSubChart = false;
    record.selected = false;
    if (record.kind == CPos::kKindGroup) {
        return;
    }
    const CBoxViewValues view(tree, names, node);
    using EView = CBoxViewValues::EValue;
    if (view.Is(EView::kCollapseAt, "true")) {
        record.layoutFlags |= kFlagCollapsed;
    }
    record.startsSubChart = view.Is(EView::kBreakAt, "true");
    record.selected = view.Is(EView::kSelected, "true");
    if (record.kind == CPos::kKindBox) {
        if (view.Is(EView::kHidden, "true")) {
            record.layoutFlags |= kFlagHidden;
        }
        if (view.Is(EView::kPictureHidden, "true")) {
            record.layoutFlags |= kFlagPictureHidden;
        }
        // Only the exact word turns automatic sizing off.
        if (!view.Is(EView::kAutoWidth, "false")) {
            record.layoutFlags |= kFlagAutoWidth;
        }
        if (!view.Is(EView::kAutoHeight, "false")) {
            record.layoutFlags |= kFlagAutoHeight;
        }
        record.layout = ywx::XPtr<QV4::CLbl>(LookupInfoUtf8<QV4::CLbl>(
            context.Table(kTableLayouts), view.Value(EView::kBoxLayoutRef), true));
        const std::string_view person = tree.AttributeBytes(node, names.personRef);
        if (!person.empty()) {
            record.person = ywx::XPtr<QV4::CPrs>(
                LookupInfoUtf8<QV4::CPrs>(context.Table(kTablePersons), person, false));
        }
        record.box = ywx::XPtr<QV4::CBox>(LookupInfoUtf8<QV4::CBox>(
            context.Table(kTableBoxes), view.Value(EView::kBoxInfoRef), true));
    }
    if (record.startsSubChart) {
        record.chart = ywx::XPtr<QV4::CSub>(LookupInfoUtf8<QV4::CSub>(
            context.Table(kTableCharts), view.Value(EView::kChartInfoRef), true));
    }
}

// Step 9: the record joins its parent once its own children are read.
void Attach(CPos& parent, const ywx::XPtr<CPos>& child)
{
    switch (child->kind) {
        case CPos::kKindCoBox:
            // The co-box carries the reports its co-managers share: it goes to the group that
            // precedes it, the parent's first child.
            if (!parent.children.empty()) {
                parent.children.front()->children.push_front(child);
            }
            return;
        case CPos::kKindGroup:
            if (child->children.empty()) {
                return;
            }
            if (child->typeWord == u"assistants") {
                parent.children.push_front(child);
            } else {
                parent.children.push_back(child);
            }
            return;
        default:
            parent.children.push_back(child);
            return;
    }
}

CPos* RootRecord(CXmlReadContext& context)
{
    return LookupInfo<CPos>(context.Table(kTablePositions), QString(), true);
}

}  // namespace

int32_t ReadHierarchyParse(CXmlReadContext& context)
{
    CInfoHolder& positions = context.Table(kTablePositions);
    ywx::XPtr<CPos> root(new CPos(CXmlReadContext::kNoNode));
    root->branch =
        ywx::XPtr<QV4::CBrn>(LookupInfo<QV4::CBrn>(context.Table(kTableBranches), {}, true));
    root->space =
        ywx::XPtr<QV4::CSpc>(LookupInfo<QV4::CSpc>(context.Table(kTableSpaces), {}, true));
    positions.SetDefault(root.Get());

    const Node company =
        context.FirstNode(CXmlReadContext::kNoNode, "/qvml:chart/qvml:hierarchy/qvml:company");
    if (company == CXmlReadContext::kNoNode) {
        return ywx::kFileOk;
    }
    const CXmlTree& tree = context.Tree();
    const SPositionNames names(tree);
    // Charts have a box per person, which is room enough for nearly all.
    positions.Reserve(positions.Size() + context.Table(kTablePersons).Size());
    auto nextEntry = [&](Node node) {
        while (node != CXmlReadContext::kNoNode &&
               (!tree.IsElement(node) ||
                (tree.NameOf(node) != names.group && tree.NameOf(node) != names.position))) {
            node = tree.NextSibling(node);
        }
        return node;
    };

    // The open elements, each with the next child to read; nesting as deep as the file goes
    // costs heap, not stack. An element's id text is made when its first child needs it as
    // its parent's id, and shared by all its children; most boxes have none.
    struct SOpen {
        ywx::XPtr<CPos> record;
        Node element;
        Node next;
        std::string_view idBytes;
        QString id;
        bool idMade = false;
    };
    std::vector<SOpen> open;
    open.push_back({root, company, nextEntry(tree.FirstChild(company)), {}, {}, false});
    {
        // The company's own id, present or not, is its positions' parent id.
        SOpen& top = open.back();
        tree.Attribute(company, names.id, top.id);
        top.idMade = true;
    }
    while (!open.empty()) {
        SOpen& top = open.back();
        if (top.next == CXmlReadContext::kNoNode) {
            ywx::XPtr<CPos> done = std::move(top.record);
            open.pop_back();
            if (!open.empty()) {
                Attach(*open.back().record, done);
            }
            continue;
        }
        const Node node = top.next;
        top.next = nextEntry(tree.NextSibling(node));
        // An element without an id, or with one taken before, is skipped. Entering the record
        // is the check: one lookup of the id, not two.
        const std::string_view id = tree.AttributeBytes(node, names.id);
        if (id.empty()) {
            continue;
        }
        ywx::XPtr<CPos> record(new CPos(node));
        if (!positions.InsertUtf8(id, record.Get())) {
            continue;
        }
        if (!top.idMade) {
            top.id =
                QString::fromUtf8(top.idBytes.data(), static_cast<qsizetype>(top.idBytes.size()));
            top.idMade = true;
        }
        ReadPositionElement(context, names, *record, node, top.id);
        open.push_back({record, node, nextEntry(tree.FirstChild(node)), id, {}, false});
    }
    return ywx::kFileOk;
}

namespace {

ywx::CChart* ChartOf(ywx::CPosition* position)
{
    return position ? ywx::ExactCast<ywx::CChart>(position->GetChartObject()) : nullptr;
}

// A new box with a record of its own, appended to the owner's children.
ywx::XPtr<ywx::CPosition> MakeBox(CXmlReadContext& context, ywx::CPosition* owner)
{
    ywx::CProject* project = context.Project();
    ywx::CChart* chart = ChartOf(owner);
    ywx::XPtr<ywx::XChHierarchy> hierarchy;
    if (!project || !chart || !owner->GetHierarchy(&hierarchy) || !hierarchy) {
        return {};
    }
    const int32_t id = project->PeekNextId(ywx::kTypeRecord);
    if (id == ywx::kNextFreeId ||
        !project->CreateObject(hierarchy->AsDataObject(), ywx::kTypeRecord, id, nullptr)) {
        return {};
    }
    return ywx::XPtr<ywx::CPosition>(chart->CreateChildPosition(owner, id));
}

// A group below the owner; all assistants groups of a position share one.
ywx::XPtr<ywx::CPosition> MakeGroup(CXmlReadContext& context, ywx::CPosition* owner,
                                    bool assistants)
{
    ywx::CProject* project = context.Project();
    ywx::CChart* chart = ChartOf(owner);
    if (!project || !chart) {
        return {};
    }
    if (assistants) {
        if (ywx::CPosition* existing = owner->AssistantGroupChild()) {
            return ywx::XPtr<ywx::CPosition>(existing);
        }
        ywx::XPtr<ywx::XChHierarchy> hierarchy;
        ywx::XPtr<ywx::XChPosition> made;
        if (owner->GetHierarchy(&hierarchy) && hierarchy) {
            hierarchy->CreateGroupPositions(&made, owner, ywx::kNextFreeId);
        }
        return ywx::XPtr<ywx::CPosition>(ywx::ExactCast<ywx::CPosition>(made.Get()));
    }
    const int32_t id = project->PeekNextId(ywx::kTypePosition);
    if (id == ywx::kNextFreeId) {
        return {};
    }
    return ywx::XPtr<ywx::CPosition>(chart->NewPosition(owner, id, false, nullptr));
}

// The sub-chart style of a chart info: its two centring options, where it gives them.
void ApplyChartStyle(CXmlReadContext& context, QV4::CSub* chart, ywx::XObj* subChart,
                     ywx::XChPosition* root)
{
    if (!chart || !subChart) {
        return;
    }
    ywx::XPropAuto<ywx::CPropT<ywx::CSubChartStyle, ywx::kPropSubChartStyle>> style(0);
    style.mask = chart->mask & (ywx::CSubChartStyle::kMaskCenterHorizontally |
                                ywx::CSubChartStyle::kMaskCenterVertically);
    style.options = chart->options;
    PostStyle(context, subChart, &style);
    ywx::XPtr<ywx::XChSubTitle> titleObject;
    auto* typed = dynamic_cast<ywx::XChSubChart*>(subChart);
    if (typed && typed->FindSubTitle(kSubChartTitleId, titleObject) && titleObject) {
        ReadChartTitle(context, *chart, titleObject.Root());
    }
    const QString title = chart->title.trimmed();
    if (!title.isEmpty()) {
        PostValue(context, subChart, ywx::XVariant::InitString(title));
    }
    if (chart->space && root) {
        PostStyle(context, root, chart->space.Get());
    }
}

// The infos of texts, boxes, lines and shadows stay as the read made them while the hierarchy is
// built, and each is given to many boxes: the project keeps what it made of one for a holder, and
// gives the next holder that holds the same what it gave the last. Shadows, which serve several
// kinds, get a style of each kind they are posted as, made once.
class CKeptStyles {
public:
    explicit CKeptStyles(CXmlReadContext& context)
    {
        if (ywx::CProject* project = context.Project()) {
            m_scope.emplace(*project);
        }
    }

    void Post(CXmlReadContext& context, ywx::XObj* target, ywx::XProperty* style)
    {
        std::optional<ywx::CDataCacher::CKeptStyle> kept;
        if (ywx::CProject* project = context.Project(); project && m_scope) {
            kept.emplace(*project, style);
        }
        PostHeldStyle(context, target, style);
    }

    // Forgets every answer kept so far: a style posted since may have changed what a kept
    // style holds (a box layout's items).
    void Forget(CXmlReadContext& context)
    {
        m_scope.reset();
        if (ywx::CProject* project = context.Project()) {
            m_scope.emplace(*project);
        }
    }

    template <int Kind>
    void PostShadow(CXmlReadContext& context, ywx::XObj* target, const QV4::CShd* shadow)
    {
        if (shadow) {
            Post(context, target, ShadowStyle<Kind>(shadow));
        }
    }

    // The text shadow of a field's format. Formats start with their level design's shadow,
    // which is mostly the very record the file's shadow gives: once the project has answered
    // that record for this style over it, giving the style again would leave the format as it
    // is, and the post is left out.
    void PostTextShadow(CXmlReadContext& context, const ywx::XPtr<ywx::XChField>& format,
                        const QV4::CShd* shadow)
    {
        if (!shadow) {
            return;
        }
        ywx::XProperty* style = ShadowStyle<ywx::kPropTextShadow>(shadow);
        if (KeepsTextShadow(context, *format, *style)) {
            return;
        }
        Post(context, format.Root(), style);
    }

    // The arrows a box of the branch takes: the end arrow of the line into it and the start
    // arrow of the line out of it. One style for each branch info, made once.
    ywx::XProperty* ArrowsStyle(const QV4::CBrn& branch)
    {
        if (m_lastArrows.first == &branch) {
            return m_lastArrows.second;
        }
        ywx::XPtr<ywx::XProperty>& style = m_arrows[&branch];
        if (!style) {
            ywx::XPtr<ywx::CPropT<ywx::CLineStyle, ywx::kPropLineStyle>> made(
                new ywx::CPropT<ywx::CLineStyle, ywx::kPropLineStyle>());
            made->mask = ywx::CLineStyle::kMaskStartArrow | ywx::CLineStyle::kMaskEndArrow;
            if (branch.inConnector) {
                made->startArrow = branch.inConnector->endArrow;
            }
            if (branch.outConnector) {
                made->endArrow = branch.outConnector->startArrow;
            }
            style = ywx::XPtr<ywx::XProperty>(made.Get());
        }
        m_lastArrows = {&branch, style.Get()};
        return style.Get();
    }

    // The line with the fields a connector gives the box its line leaves from (direction,
    // colour, width) taken out: for a connector whose box was given this very line by the
    // connector before, which set those fields to the same values. Null where nothing is left.
    ywx::XProperty* ConnectorOnlyStyle(const QV4::CLin& line)
    {
        if (m_lastConnectorOnly.first == &line) {
            return m_lastConnectorOnly.second;
        }
        ywx::XPtr<ywx::XProperty>& style = m_connectorOnly[&line];
        const uint32_t mask = line.mask & ~kLineSourceBoxFields;
        if (!style && mask != 0) {
            ywx::XPtr<ywx::CPropT<ywx::CLineStyle, ywx::kPropLineStyle>> made(
                new ywx::CPropT<ywx::CLineStyle, ywx::kPropLineStyle>());
            static_cast<ywx::CLineStyle&>(*made) = static_cast<const ywx::CLineStyle&>(line);
            made->mask = mask;
            style = ywx::XPtr<ywx::XProperty>(made.Get());
        }
        m_lastConnectorOnly = {&line, style.Get()};
        return style.Get();
    }

private:
    // What a connector's line style sets on the box its line leaves from.
    static constexpr uint32_t kLineSourceBoxFields =
        ywx::CLineStyle::kMaskDirection | ywx::CLineStyle::kMaskColor | ywx::CLineStyle::kMaskWidth;

    template <int Kind>
    ywx::XProperty* ShadowStyle(const QV4::CShd* shadow)
    {
        // Boxes mostly ask for the shadow the box before asked for; the table holds the style.
        if (m_lastShadow.first == shadow && m_lastShadow.second == Kind) {
            return m_lastStyle;
        }
        ywx::XPtr<ywx::XProperty>& style = m_shadows[{shadow, Kind}];
        if (!style) {
            ywx::XPtr<ywx::CPropT<ywx::CShadowStyle, Kind>> made(
                new ywx::CPropT<ywx::CShadowStyle, Kind>());
            static_cast<ywx::CShadowStyle&>(*made) = static_cast<const ywx::CShadowStyle&>(*shadow);
            style = ywx::XPtr<ywx::XProperty>(made.Get());
        }
        m_lastShadow = {shadow, Kind};
        m_lastStyle = style.Get();
        return m_lastStyle;
    }

    // Whether the format already holds the shadow record that the style gives over it. The
    // answer kept for the style over the held record is what the format's own post would
    // intern, and a format given the record it holds changes nothing. Only inside the read's
    // open edit: a post outside one would open and end an edit of its own.
    bool KeepsTextShadow(CXmlReadContext& context, ywx::XChField& format, ywx::XProperty& style)
    {
        ywx::CProject* project = context.Project();
        auto* typed = ywx::ExactCast<ywx::CFieldFmt>(format.AsDataObject());
        if (!project || !m_scope || !typed ||
            (project->GetDoingDepth() == 0 && !project->IsReplaying())) {
            return false;
        }
        ywx::CDataCached* held = typed->Record(ywx::CFieldFmt::kSlot4);
        if (!held) {
            return false;
        }
        const ywx::CDataCacher::CKeptStyle kept(*project, &style);
        return project->KeptInternOver(&style, style.GetMask(), held, ywx::kTypeShadow,
                                       ywx::CShadowStyle::kAllFieldsMask) == held;
    }

    std::optional<ywx::CDataCacher::CKeptStylesScope> m_scope;
    std::map<std::pair<const QV4::CShd*, int>, ywx::XPtr<ywx::XProperty>> m_shadows;
    std::pair<const QV4::CShd*, int> m_lastShadow{nullptr, 0};
    ywx::XProperty* m_lastStyle = nullptr;
    std::unordered_map<const QV4::CBrn*, ywx::XPtr<ywx::XProperty>> m_arrows;
    std::pair<const QV4::CBrn*, ywx::XProperty*> m_lastArrows{nullptr, nullptr};
    std::unordered_map<const QV4::CLin*, ywx::XPtr<ywx::XProperty>> m_connectorOnly;
    std::pair<const QV4::CLin*, ywx::XProperty*> m_lastConnectorOnly{nullptr, nullptr};
};

// The text infos that the people's value styles name, by the number the read gave the name.
// Every box looks up a text info for each of its fields, and the people name few: each is
// looked up once. The texts list does not change while the hierarchy is built.
class CTextInfosByRef {
public:
    // The info the name of the number gives, the list's default for a name it does not hold.
    QV4::CTxt* Of(CXmlReadContext& context, uint32_t refNumber)
    {
        // Numbers count up from 1 in the order names were first met, one per distinct name of
        // the document; names beyond the table's bound are looked up each time.
        if (refNumber >= kMostKept) {
            return LookupInfo<QV4::CTxt>(context.Table(kTableTexts), context.RefText(refNumber),
                                         true);
        }
        if (refNumber >= m_infos.size()) {
            m_infos.resize(static_cast<size_t>(refNumber) + 1);
        }
        SEntry& entry = m_infos[refNumber];
        if (!entry.known) {
            entry.info =
                LookupInfo<QV4::CTxt>(context.Table(kTableTexts), context.RefText(refNumber), true);
            entry.known = true;
        }
        return entry.info;
    }

private:
    static constexpr uint32_t kMostKept = 1U << 20;
    struct SEntry {
        QV4::CTxt* info = nullptr;
        bool known = false;
    };
    std::vector<SEntry> m_infos;
};

// Hands the person's values and value styles to the box that shows it.
void GivePersonToBox(CXmlReadContext& context, CPos& box, ywx::CPosition& position,
                     CKeptStyles& styles, CTextInfosByRef& texts)
{
    const QV4::CPrs& person = *box.person;
    ywx::XPtr<ywx::XChRecord> record;
    if (position.GetRecord(&record) && record) {
        PostHeldValue(context, record.Root(), ywx::XVariant::InitObject(person.person.Root()));
    }
    for (const auto& [fieldId, text] : person.pendingValues) {
        ywx::XPtr<ywx::XChField> format;
        if (position.FindFieldFormat(fieldId, &format) && format) {
            PostHeldValue(context, format.Root(), ywx::XVariant::InitString(text));
        }
    }
    for (const auto& [fieldId, refNumber] : person.valueStyles) {
        ywx::XPtr<ywx::XChField> format;
        if (!position.FindFieldFormat(fieldId, &format) || !format) {
            continue;
        }
        if ((format->GetBaseType() & 0xFF) == kPictureType) {
            PostHeldStyle(context, format.Root(),
                          LookupInfo<QV4::CPht>(context.Table(kTablePhotos),
                                                context.RefText(refNumber), true));
            continue;
        }
        QV4::CTxt* text = texts.Of(context, refNumber);
        if (text) {
            styles.Post(context, format.Root(), text);
            styles.PostTextShadow(context, format, text->shadow.Get());
        }
    }
}

// The items of box layouts that show their field's label because a box's value style asks for
// it. Layouts are shared by many boxes: each layout's field items are gathered once, and an
// item is written once however many boxes ask.
class CLabelMarks {
public:
    // Answers whether an item was written.
    bool Mark(CXmlReadContext& context, const QV4::CPrs& person, ywxl6::ILSBoxLayout& layout,
              CTextInfosByRef& texts)
    {
        bool marked = false;
        for (const auto& [fieldId, item] : FieldItems(layout)) {
            if (m_marked.count(item.Get()) != 0) {
                continue;
            }
            const uint32_t* style = person.valueStyles.Find(fieldId);
            if (!style) {
                continue;
            }
            const QV4::CTxt* text = texts.Of(context, *style);
            if (!text || !text->showLabel) {
                continue;
            }
            ywx::XPropAuto<ywx::CPropT<ywx::CL6ItemStyle, ywx::kPropL6ItemStyle>> itemStyle(
                ywx::CL6ItemStyle::kMaskShowLabel);
            item->GetStyle(itemStyle);
            itemStyle.itemFlags |= ywx::CL6ItemStyle::kFlagShowLabel;
            itemStyle.mask |= ywx::CL6ItemStyle::kMaskShowLabel;
            PostHeldStyle(context, item.Get(), &itemStyle);
            m_marked.insert(item.Get());
            marked = true;
        }
        return marked;
    }

private:
    using SFieldItems = std::vector<std::pair<int32_t, ywx::XPtr<ywxl6::ILSItem>>>;

    // The field items of the layout's body rows and header and footer bands, a nested layout's
    // aside, by their field's id; picture fields show no label and are left out.
    const SFieldItems& FieldItems(ywxl6::ILSBoxLayout& layout)
    {
        const auto [found, added] = m_layouts.try_emplace(&layout);
        if (!added) {
            return found->second;
        }
        SFieldItems& items = found->second;
        auto* form = dynamic_cast<nsLayoutBox::IForm*>(&layout);
        if (!form) {
            return items;
        }
        auto takeCell = [&](int32_t row, int32_t column) {
            ywx::XPtr<ywxl6::ILSCell> cell;
            if (!layout.GetCell(row, column, &cell) || !cell) {
                return;
            }
            ywx::XPtr<ywxl6::ILSItem> item;
            for (int32_t index = 0; cell->GetItem(index, &item) && item; ++index) {
                ywx::XPtr<ywx::XChFieldDef> field;
                const int32_t fieldId =
                    item->GetItemKind() == kItemField ? item->GetFieldDef(&field) : -1;
                if (fieldId >= 0 && field && (field->GetBaseType() & 0xFF) != kPictureType) {
                    items.emplace_back(fieldId, item);
                }
                item.ResetObjectPtr();
            }
        };
        const int32_t rows = form->GetCount(kBodyBand, true);
        const int32_t columns = form->GetCount(kBodyBand, false);
        for (int32_t row = 0; row < rows; ++row) {
            for (int32_t column = 0; column < columns; ++column) {
                takeCell(row, column);
            }
        }
        for (int32_t band = ywxl6::kBandHeaderFirst; band <= ywxl6::kBandFooterSecond; ++band) {
            const int32_t bandRows = form->GetCount(band, true);
            for (int32_t row = 0; row < bandRows; ++row) {
                takeCell(row, band);
            }
        }
        return items;
    }

    static constexpr int32_t kItemField = 0;
    static constexpr int32_t kBodyBand = 0;

    std::unordered_map<const ywxl6::ILSBoxLayout*, SFieldItems> m_layouts;
    std::unordered_set<const ywxl6::ILSItem*> m_marked;
};

// One frame of the build: a record whose position exists, and how far its build has come.
struct SBuild {
    enum EStage { kChildren, kAfterCoBox };
    explicit SBuild(ywx::XPtr<CPos> built) : record(std::move(built)) {}
    ywx::XPtr<CPos> record;
    size_t next = 0;
    EStage stage = kChildren;
    ywx::XPtr<CPos> coBox;
    // A co-managers group merged into its group position ends its parent's build.
    bool endAfterChild = false;
};

// Steps 3 to 7 of a record, once its children and co-box are built.
void FinishRecord(CXmlReadContext& context, CPos& record, bool hasCoBox, QString& selection,
                  CKeptStyles& styles)
{
    ywx::CPosition* position = record.model.Get();
    QV4::CBrn* branch = record.branch.Get();
    if (position->GetKindCode() != kModelCoBox && record.space) {
        styles.Post(context, position, record.space.Get());
    }
    if (branch) {
        ywx::XPtr<ywx::XIterator> connectors;
        position->GetConnectors(connectors);
        ywx::XPtr<ywx::XObj> item;
        // The shadow last given to each of the two boxes that hold the connectors' shadows.
        // Giving a box the shadow it took from the connector before changes nothing, and only
        // line styles, which leave shadows alone, come between: the repeat is left out.
        const QV4::CShd* ownShadow = nullptr;
        const QV4::CShd* aboveShadow = nullptr;
        // Likewise the line last given to each of the two boxes: the connectors into a box
        // mostly share one line, and only the first gives the box above its fields. Arrows go
        // to the connector's own box and shadows to a format of their own, so nothing between
        // changes those fields.
        const QV4::CLin* ownLine = nullptr;
        const QV4::CLin* aboveLine = nullptr;
        while (connectors && connectors->Next(item)) {
            ywx::CDataUnknown* data = item->AsDataObject();
            auto* connector = data ? ywx::CastVia<ywx::COnnector, ywx::XChConnector>(data)
                                   : dynamic_cast<ywx::XChConnector*>(item.Get());
            if (!connector) {
                continue;
            }
            const int32_t kind = connector->GetId();
            QV4::CLin* line = kind == kConnectorOut ? branch->outConnector.Get()
                              : kind > kConnectorOut && kind <= kConnectorLastIn
                                  ? branch->inConnector.Get()
                                  : branch->pipeConnector.Get();
            if (line) {
                const bool ownBox = kind == kConnectorOut || kind == kConnectorLast;
                const QV4::CLin*& lineGiven = ownBox ? ownLine : aboveLine;
                if (line != lineGiven) {
                    styles.Post(context, item.Get(), line);
                    lineGiven = line;
                } else if (ywx::XProperty* rest = styles.ConnectorOnlyStyle(*line)) {
                    styles.Post(context, item.Get(), rest);
                }
                const QV4::CShd* shadow = line->shadow.Get();
                const QV4::CShd*& given = ownBox ? ownShadow : aboveShadow;
                if (shadow != given) {
                    styles.PostShadow<ywx::kPropLineShadow>(context, item.Get(), shadow);
                    given = shadow;
                }
            }
        }
        if (record.kind != CPos::kKindGroup) {
            styles.Post(context, position, styles.ArrowsStyle(*branch));
        }
    }
    if (record.startsSubChart && !hasCoBox) {
        ywx::XPtr<ywx::XObj> subChart;
        if (position->CreateSubChart(&subChart, false) && subChart) {
            auto* typed = dynamic_cast<ywx::XChSubChart*>(subChart.Get());
            ApplyChartStyle(context, record.chart.Get(), subChart.Get(),
                            typed ? typed->GetRootPosition() : nullptr);
        }
    }
    if (record.selected) {
        if (!selection.isEmpty()) {
            selection += kSelectionSeparator;
        }
        selection += QString::number(position->GetId());
    }
}

}  // namespace

namespace {

// Makes the position of a box below the record's position and gives it its styles and person.
// False when the file asks for a box the chart cannot have.
bool BuildBox(CXmlReadContext& context, ywx::CPosition& owner, CPos& box, CLabelMarks& labels,
              CKeptStyles& styles, CTextInfosByRef& texts, bool& failed)
{
    ywx::XPtr<ywx::CPosition> made;
    if (owner.GetKindCode() == kModelCoBox) {
        // The reports of co-managers need a first co-manager beside the co-box.
        ywx::CPosition* group = owner.GetOwnerPosition();
        if (!group || group->Children().size() < 2) {
            failed = true;
            return false;
        }
    }
    made = MakeBox(context, &owner);
    if (!made) {
        return false;
    }
    box.mask |= kBoxLayoutFields;
    if (box.branch) {
        box.offset = box.branch->boxDisplacement;
        box.mask |= ywx::CPosLayout::kMaskOffset;
    }
    if (box.space) {
        box.boxSize = ywx::CPairD{box.space->boxMinWidth, box.space->boxMinHeight};
        box.mask |= ywx::CPosLayout::kMaskBoxSize;
    }
    if (box.person && box.person->person) {
        GivePersonToBox(context, box, *made, styles, texts);
    }
    ywx::XObj* target = made.Root();
    PostHeldStyle(context, target, &box);
    if (box.box) {
        styles.Post(context, target, box.box.Get());
        styles.PostShadow<ywx::kPropBoxShadow>(context, target, box.box->shadow.Get());
    }
    box.model = made;
    if (box.person && box.person->person && box.layout && box.layout->boxLayout &&
        labels.Mark(context, *box.person, *box.layout->boxLayout, texts)) {
        styles.Forget(context);
    }
    if (box.layout) {
        // Box layout infos, like the other infos, stay unchanged while they are posted, as
        // long as no label mark comes between.
        styles.Post(context, target, box.layout.Get());
    }
    return true;
}

// Step 2 of a record: the arrangement of its branch. Answers the co-box to build next, if any.
ywx::XPtr<CPos> ArrangeBranch(CXmlReadContext& context, CPos& record, const ywx::XPtr<CPos>& coBox)
{
    ywx::CPosition* position = record.model.Get();
    QV4::CBrn* branch = record.branch.Get();
    if (branch && (branch->style & kAssistantCodeMask) == kAssistantCode) {
        ywx::XPropAuto<ywx::CPropT<ywx::CBranchLayout, ywx::kPropBranchStyle>> layout(0);
        layout.mask = ywx::CBranchLayout::kMaskAssistantStyle;
        layout.assistantStyle = branch->style;
        PostHeldStyle(context, position->GetOwnerPosition(), &layout);
        return {};
    }
    if (record.typeWord == u"comanagers") {
        ywx::XPropAuto<ywx::CPropT<ywx::CBranchLayout, ywx::kPropBranchStyle>> layout(0);
        layout.mask = ywx::CBranchLayout::kMaskStyle;
        layout.style = ywx::CBranchLayout::kBranchComanagers;
        PostHeldStyle(context, position, &layout);
        // The arrangement gave the group its co-box, which takes the shared reports.
        if (coBox && position->CoBoxChild()) {
            coBox->model = ywx::XPtr<ywx::CPosition>(position->CoBoxChild());
            return coBox;
        }
        return {};
    }
    if (branch && (position->GetState(false) & kStateHoldsGroups) == 0) {
        // Only the arrangement and the displacement of the branch reach the box; the info is
        // shared, and keeps the change for the boxes after it.
        branch->mask &= ~ywx::CBranchLayout::kMaskAssistantStyle;
        PostHeldStyle(context, position, branch);
    }
    return {};
}

}  // namespace

int32_t ReadHierarchyBuild(CXmlReadContext& context)
{
    CPos* root = RootRecord(context);
    ywx::XChSubChart* subChart = context.RootSubChart();
    ywx::XChPosition* rootPosition = subChart ? subChart->GetRootPosition() : nullptr;
    if (!root || !rootPosition) {
        return ywx::kFileOk;
    }
    root->model = ywx::XPtr<ywx::CPosition>(ywx::ExactCast<ywx::CPosition>(rootPosition));
    if (!root->model) {
        return ywx::kFileOk;
    }
    QString selection;
    CLabelMarks labels;
    CTextInfosByRef texts;
    CKeptStyles styles(context);
    std::vector<SBuild> stack;
    stack.emplace_back(ywx::XPtr<CPos>(root));
    while (!stack.empty()) {
        SBuild& frame = stack.back();
        CPos& record = *frame.record;
        ywx::CPosition* position = record.model.Get();
        if (frame.stage == SBuild::kAfterCoBox) {
            CRefusalWatch watch(context);
            FinishRecord(context, record, !frame.coBox.IsNull(), selection, styles);
            watch.LeftOut(record.GetNode(), QStringLiteral("A style of a branch"));
            stack.pop_back();
            continue;
        }
        if (frame.endAfterChild) {
            stack.pop_back();
            continue;
        }
        if (frame.next < record.children.size()) {
            const ywx::XPtr<CPos> child = record.children[frame.next++];
            if (child->kind == CPos::kKindCoBox) {
                frame.coBox = child;
                continue;
            }
            if (child->kind == CPos::kKindGroup) {
                const int32_t kind = position->GetKindCode();
                if (child->typeWord == u"comanagers" &&
                    (kind == kModelRoot || kind == kModelGroup)) {
                    // Co-managers right below a group position become that group.
                    child->space = record.space;
                    child->model = record.model;
                    frame.endAfterChild = true;
                    stack.emplace_back(child);
                    continue;
                }
                CRefusalWatch watch(context);
                child->model = MakeGroup(context, position, child->typeWord == u"assistants");
                watch.LeftOut(child->GetNode(), QStringLiteral("A group of boxes"));
                if (child->model) {
                    stack.emplace_back(child);
                }
                continue;
            }
            bool failed = false;
            CRefusalWatch watch(context);
            const bool built = BuildBox(context, *position, *child, labels, styles, texts, failed);
            watch.LeftOut(child->GetNode(), QStringLiteral("A box"));
            if (built) {
                stack.emplace_back(child);
            } else if (failed) {
                return ywx::kFileNoReaderOrWriter;
            }
            continue;
        }
        frame.stage = SBuild::kAfterCoBox;
        CRefusalWatch watch(context);
        const ywx::XPtr<CPos> coBox = ArrangeBranch(context, record, frame.coBox);
        watch.LeftOut(record.GetNode(), QStringLiteral("The arrangement of a branch"));
        if (coBox) {
            stack.emplace_back(coBox);
        }
    }

    // The chart's own style: the charts list's default.
    auto* chartStyle = LookupInfo<QV4::CSub>(context.Table(kTableCharts), QString(), true);
    ApplyChartStyle(context, chartStyle, subChart, rootPosition);
    if (!selection.isEmpty() && context.Project()) {
        context.Project()->SetOption(kParamSelectedBoxes, 0, ywx::XVariant::InitString(selection));
    }
    return ywx::kFileOk;
}

}  // namespace QVML

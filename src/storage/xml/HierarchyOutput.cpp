/*
 * Writes the first chart of a project's first scenario as nested elements below a company element,
 * with styles given as references into info lists. WriteHierarchy gets the chart from
 * FindWrittenChart, adds the top sub-chart's info and hands the company element and root position
 * to CHierarchyWalk. The walk keeps pending work on a last-in, first-out stack, so a step pushes
 * what must be written later before what must be written sooner. Helpers and walk share one
 * CXmlWriteContext, which takes the elements, infos and record numbers. A refusal from WritePerson
 * ends the walk and reaches the caller as false.
 */
#include <QString>
#include <cstdint>
#include <vector>

#include "core/CProject.h"
#include "core/ExactCast.h"
#include "core/XIterator.h"
#include "core/XVariant.h"
#include "entities/XChScenario.h"
#include "entities/XChSubChart.h"
#include "entities/XChSubTitle.h"
#include "model/CPosition.h"
#include "model/PositionCodes.h"
#include "model/XChart.h"
#include "storage/xml/ChartOutput.h"
#include "storage/xml/ContentSupport.h"
#include "storage/xml/infos/ChCqvBranchInfo.h"
#include "storage/xml/infos/ChCqvChartInfo.h"
#include "storage/xml/infos/ChCqvLayoutInfo.h"
#include "storage/xml/infos/ChCqvPrintInfo.h"
#include "storage/xml/infos/ChCqvSpaceInfo.h"
#include "styles/CBoxStyle.h"
#include "styles/CBranchLayout.h"
#include "styles/CL6PosStyle.h"
#include "styles/CPosLayout.h"
#include "styles/CShadowStyle.h"
#include "styles/CSpacingStyle.h"
#include "styles/CSubChartStyle.h"
#include "styles/CTextStyle.h"
#include "styles/ILSBoxLayout.h"
#include "util/TextCodePage.h"

namespace QV4 {

namespace {

using ywx::CPosition;
using Element = CXmlWriteContext::Element;

// Bits of a position's state word that its box view shows.
constexpr uint32_t kStateCollapsed = 0x100;
constexpr uint32_t kStateHidden = 0x200;
constexpr uint32_t kStatePictureHidden = 0x400;
constexpr uint32_t kStateAutoWidth = 0x800;
constexpr uint32_t kStateAutoHeight = 0x1000;
// The state word as stored (bits 8 to 10) and as the box shows it (bits 11 and 12).
constexpr int32_t kStoredState = 0;
constexpr int32_t kShownState = 1;
// The arrangement code is the low five bits of a branch style: 0x2A masked with 0x1F gives 0x0A,
// so higher bits do not disturb the comparison in BranchStep.
constexpr int32_t kBranchCodeMask = 0x1F;
// Fill kinds of a box background; a sub-chart without its own fill is read in the chart mode.
constexpr uint32_t kBackgroundKindMask = 0x3F;
// Compared after masking with 0x3F, so a kind of 0x40 also counts as no fill, while 0x41 counts as
// kind 1.
constexpr uint32_t kBackgroundNone = 0;
constexpr int32_t kChartStyleMode = 2;
constexpr int32_t kSubChartTitle = 0;

// The subordinate items of a position in the model's order.
std::vector<CPosition*> ItemsOf(CPosition* position)
{
    // A null position gives an empty list, so callers can pass a missing root without a check of
    // their own. The list copies the pointers but does not own the positions, which must outlive
    // the tasks that hold them.
    if (position == nullptr) {
        return {};
    }
    const auto& children = position->Children();
    return std::vector<CPosition*>(children.begin(), children.end());
}

// Line breaks indent a level deeper, up to a depth where the indent stops growing: in a deep
// chain the indents alone would otherwise grow with the square of the depth.
constexpr qsizetype kMaxIndentLength = 64;

QString Indented(const QString& indent)
{
    // The length is tested before the unit is added, so the longest indent can pass 64: with a
    // unit of three characters, 63 grows to 66 and stays there.
    if (indent.size() >= kMaxIndentLength) {
        return indent;
    }
    return indent + CXmlWriteContext::IndentUnit().toString();
}

// The space info of a spacing style with the box sizes of the position's own layout.
void SetSpaceRef(CXmlWriteContext& writer, CPosition& item, Element element, bool boxSizes)
{
    // Without a readable spacing style the element gets no reference at all. Width and height stay
    // 0 when boxSizes is false, as for groups, or when the layout cannot be read.
    ywx::CSpacingStyle spacing(ywx::CSpacingStyle::kAllFieldsMask);
    if (!item.GetBranchSpacing(spacing, true)) {
        return;
    }
    double width = 0;
    double height = 0;
    ywx::CPosLayout layout(ywx::CPosLayout::kAllFieldsMask);
    if (boxSizes && item.GetPositionLayout(layout, true)) {
        width = layout.boxSize.first;
        height = layout.boxSize.second;
    }
    writer.SetAttribute(
        element, "spaceInfoRef",
        writer.Spaces().FindOrAdd(QV4_WRITE::ChCqvSpaceInfo(spacing, width, height)).Id());
}

void SetBranchRef(CXmlWriteContext& writer, CPosition& item, Element element)
{
    writer.SetAttribute(element, "branchInfoRef",
                        writer.Branches().FindOrAdd(QV4_WRITE::ChCqvBranchInfo(&item)).Id());
}

// The chart info of a sub-chart with its root: its box, title, print and space infos.
QString AddChartInfo(CXmlWriteContext& writer, ywx::XChSubChart& subChart, CPosition* root)
{
    // The four references start empty and stay so where the sub-chart or its root cannot supply
    // the style; the chart info is made either way.
    QString boxRef;
    ywx::CBoxStyle box(ywx::CBoxStyle::kAllFieldsMask);
    ywx::CShadowStyle shadow(ywx::CShadowStyle::kAllFieldsMask);
    if (subChart.GetBoxStyle(box) && subChart.GetBoxShadowStyle(shadow)) {
        ywx::CProject* project = writer.Project();
        // This first reading settles whether the sub-chart has a fill. With no project there is no
        // mode to switch, and the first reading is used even without a fill.
        if ((box.background.kind & kBackgroundKindMask) == kBackgroundNone && project != nullptr) {
            // Without a fill of its own the sub-chart shows the chart's: read it in that mode.
            const QVML::CModeScope mode(project, kChartStyleMode, project->GetMode());
            // Both styles start afresh so that no field of the first reading survives into the
            // second. If the second reading fails, the box reference stays empty instead of
            // falling back to the first.
            box = ywx::CBoxStyle(ywx::CBoxStyle::kAllFieldsMask);
            shadow = ywx::CShadowStyle(ywx::CShadowStyle::kAllFieldsMask);
            if (subChart.GetBoxStyle(box) && subChart.GetBoxShadowStyle(shadow)) {
                boxRef = writer.AddBoxInfo(box, shadow).Id();
            }
        } else {
            boxRef = writer.AddBoxInfo(box, shadow).Id();
        }
    }
    QString titleRef;
    int32_t charset = 0;
    ywx::XPtr<ywx::XChSubTitle> title;
    if (subChart.FindSubTitle(kSubChartTitle, title) && title) {
        ywx::CTextStyle text(ywx::CTextStyle::kAllFieldsMask);
        ywx::CShadowStyle textShadow(ywx::CShadowStyle::kAllFieldsMask);
        if (title->GetTextStyle(text) && title->GetTextShadowStyle(textShadow)) {
            ywx::XVariant value;
            QString plain;
            title->GetPlainText(value, true);
            value.ToCString(plain);
            // The charset is derived from the title's plain text and must be set before
            // AddTextInfo takes the style. The charset of the resulting info also goes into the
            // chart info, which gets 0 when there is no title info.
            text.logFont.lfCharSet = ywx::DetectTextCharset(plain);
            const QV4_WRITE::ChCqvTextInfo& info = writer.AddTextInfo(text, textShadow, false);
            titleRef = info.Id();
            charset = info.charset;
        }
    }
    QString printRef;
    ywx::CSubChartStyle print(ywx::CSubChartStyle::kAllFieldsMask);
    if (subChart.GetSubChartStyle(print)) {
        printRef = writer.Prints().FindOrAdd(QV4_WRITE::ChCqvPrintInfo(print)).Id();
    }
    QString spaceRef;
    ywx::CSpacingStyle spacing(ywx::CSpacingStyle::kAllFieldsMask);
    if (root != nullptr && root->GetBranchSpacing(spacing, true)) {
        double width = 0;
        double height = 0;
        ywx::CPosLayout layout(ywx::CPosLayout::kAllFieldsMask);
        if (root->GetPositionLayout(layout, true)) {
            width = layout.boxSize.first;
            height = layout.boxSize.second;
        }
        spaceRef =
            writer.Spaces().FindOrAdd(QV4_WRITE::ChCqvSpaceInfo(spacing, width, height)).Id();
    }
    return writer.Charts()
        .FindOrAdd(
            QV4_WRITE::ChCqvChartInfo(&subChart, titleRef, boxRef, printRef, spaceRef, charset))
        .Id();
}

// The walk over the hierarchy, one step at a time on a stack of its own: a chain of any depth
// costs heap, never call stack.
class CHierarchyWalk {
public:
    explicit CHierarchyWalk(CXmlWriteContext& writer) : m_writer(writer) {}

    bool Run(Element company, CPosition* root)
    {
        // The company has an empty indent, so its boxes start one unit in. A null root leaves a
        // company without boxes and still succeeds. Step fails when WritePerson does; the tasks
        // then left on the stack make this walk unfit for another run.
        PushBranch(root, company, QString());
        while (!m_stack.empty()) {
            if (!Step()) {
                return false;
            }
        }
        return true;
    }

private:
    enum class ETask {
        kBranch,       // the subordinate items of a position, by kind
        kPositions,    // a run of co-managers, each written as a position
        kCoBox,        // the co-manager box after its group
        kPositionEnd,  // what a position writes after a broken-out sub-chart
    };
    // The index next marks the first item not yet taken, so a task can wait below a whole subtree
    // and resume. For kCoBox, element is the parent that receives the box and second is its group;
    // for kPositionEnd, they are the position and its box view.
    struct STask {
        ETask task;
        Element element;
        QString indent;
        std::vector<CPosition*> items;
        size_t next = 0;
        // kCoBox: the box and its group; kPositionEnd: the position and its box view.
        CPosition* item = nullptr;
        Element second = CXmlWriteContext::kNoElement;
    };

    void PushBranch(CPosition* parent, Element element, const QString& indent)
    {
        m_stack.push_back(STask{ETask::kBranch, element, indent, ItemsOf(parent)});
    }

    bool Step()
    {
        STask& task = m_stack.back();
        switch (task.task) {
            case ETask::kBranch:
                return BranchStep();
            case ETask::kPositions: {
                if (task.next == task.items.size()) {
                    m_stack.pop_back();
                    return true;
                }
                // The index moves on and element and indent are copied first, because
                // BeginPosition pushes onto m_stack, which may relocate the tasks and leave the
                // reference dangling. Co-managers get the task's indent unchanged, the same as
                // their group's.
                CPosition* item = task.items[task.next++];
                const Element element = task.element;
                const QString indent = task.indent;
                return BeginPosition(element, *item, indent);
            }
            case ETask::kCoBox: {
                // The task is moved out because popping destroys it. The group takes its branch
                // and space references from the co-manager box, which is then written as the
                // group's next sibling.
                const STask done = std::move(task);
                m_stack.pop_back();
                m_writer.AppendText(done.second, done.indent);
                SetBranchRef(m_writer, *done.item, done.second);
                SetSpaceRef(m_writer, *done.item, done.second, false);
                return BeginPosition(done.element, *done.item, done.indent);
            }
            case ETask::kPositionEnd: {
                const STask done = std::move(task);
                m_stack.pop_back();
                return EndPosition(done.element, *done.item, done.second, done.indent);
            }
        }
        return false;
    }

    bool BranchStep()
    {
        STask& task = m_stack.back();
        if (task.next == task.items.size()) {
            // This text puts the closing tag on a line of its own at the element's indent. It is
            // added for an empty list too.
            m_writer.AppendText(task.element, task.indent);
            m_stack.pop_back();
            return true;
        }
        const QString itemIndent = Indented(task.indent);
        const Element parent = task.element;
        // The index advances before the kind is examined, so a kind that writes nothing is passed
        // over together with everything below it.
        CPosition* item = task.items[task.next++];
        switch (item->GetKindCode()) {
            case ywx::kLinkCoBox: {
                const Element group = m_writer.CreateElement("group");
                m_writer.AppendChild(parent, group, itemIndent);
                m_writer.SetRecordId(group);
                m_writer.SetAttribute(group, "type", u"comanagers");
                // For the items box, co-managed, co-managed, subordinate, next is 1 here; the run
                // takes items 1 and 2, and next stops at 3, where this branch resumes later.
                std::vector<CPosition*> run;
                while (task.next < task.items.size() &&
                       task.items[task.next]->GetKindCode() == ywx::kLinkCoManaged) {
                    run.push_back(task.items[task.next++]);
                }
                // The item that ends the run stays in the walk and is written after the box.
                STask coBox{ETask::kCoBox, parent, itemIndent, {}};
                coBox.item = item;
                coBox.second = group;
                // The box task goes in first so that the run above it is written first. The order
                // matters to the reader: Attach in HierarchyXml.cpp hands a co-box to its parent's
                // first child, which must already be there.
                m_stack.push_back(std::move(coBox));
                m_stack.push_back(STask{ETask::kPositions, group, itemIndent, std::move(run)});
                return true;
            }
            case ywx::kLinkAssistant:
            case ywx::kLinkSubordinate:
                return BeginPosition(parent, *item, itemIndent);
            case ywx::kLinkGroup: {
                // Groups sit two steps below their parent. With a unit of two spaces and a parent
                // at 4, boxes are at 6, groups at 8 and a group's own items at 10.
                const QString groupIndent = Indented(itemIndent);
                const Element group = m_writer.CreateElement("group");
                m_writer.AppendChild(parent, group, groupIndent);
                m_writer.SetRecordId(group);
                ywx::CBranchLayout branch(ywx::CBranchLayout::kAllFieldsMask);
                // A group whose branch style cannot be read is written as a department.
                const bool assistants = item->GetBranchStyle(branch, true) &&
                                        (branch.style & kBranchCodeMask) ==
                                            ywx::CBranchLayout::kBranchOneColumnAssistants;
                m_writer.SetAttribute(
                    group, "type",
                    assistants ? QStringView(u"assistants") : QStringView(u"department"));
                SetBranchRef(m_writer, *item, group);
                SetSpaceRef(m_writer, *item, group, false);
                PushBranch(item, group, groupIndent);
                return true;
            }
            default:
                // Co-managers without their box and kinds the format has no element for.
                return true;
        }
    }

    // Steps up to the box view's sub-chart; the rest follows once a broken-out branch is
    // written.
    bool BeginPosition(Element parent, CPosition& item, const QString& indent)
    {
        const QString inner = Indented(indent);
        const Element position = m_writer.CreateElement("position");
        m_writer.AppendChild(parent, position, indent);
        // The counter is read once, before WritePerson and SetRecordId, so that the person, the
        // reference and the stored record number agree: 7 gives person_7.
        const int32_t number = m_writer.RecordCounter();
        if (!WritePerson(m_writer, item, number, m_labels)) {
            return false;
        }
        m_writer.SetAttribute(position, "personRef",
                              QStringLiteral("person_") + QString::number(number));
        m_writer.SetPositionRecordNumber(item.GetId(), number);
        m_writer.SetRecordId(position);
        if (item.GetKindCode() == ywx::kLinkCoBox) {
            m_writer.SetAttribute(position, "type", u"cobox");
        }
        const Element boxView = m_writer.CreateElement("boxView");
        m_writer.AppendChild(position, boxView, inner);
        const uint32_t stored = item.GetStateWord(kStoredState);
        if ((stored & kStateCollapsed) != 0) {
            m_writer.SetBoolAttribute(boxView, "collapseAt", true);
        }
        // Pushed before the sub-chart is looked at, so that it lies below any broken-out branch
        // and runs once those boxes are written.
        STask end{ETask::kPositionEnd, position, indent, {}};
        end.item = &item;
        end.second = boxView;
        m_stack.push_back(std::move(end));
        if (item.IsBranchOnSubChart()) {
            // Set before the sub-chart is fetched: a box whose sub-chart cannot be had still says
            // it breaks here, but carries no chartInfoRef.
            m_writer.SetBoolAttribute(boxView, "breakAt", true);
            ywx::XPtr<ywx::XObj> subChart;
            ywx::XPtr<ywx::XChPosition> root;
            if (item.GetBranchSubChart(&subChart, &root) && subChart && root) {
                auto* typed = dynamic_cast<ywx::XChSubChart*>(subChart.Get());
                CPosition* rootPosition = ywx::ExactCast<CPosition>(root.Get());
                if (typed != nullptr) {
                    m_writer.SetAttribute(boxView, "chartInfoRef",
                                          AddChartInfo(m_writer, *typed, rootPosition));
                    // The sub-chart shows twins of the position and its reports, which the
                    // position's own branch writes; only boxes of its own are written here.
                    std::vector<CPosition*> own;
                    // If the root shows two twins and one plain box, the list holds just the plain
                    // one. Its subordinates follow through its own EndPosition.
                    for (CPosition* shown : ItemsOf(rootPosition)) {
                        if ((shown->GetState(false) & ywx::kStateTwin) == 0) {
                            own.push_back(shown);
                        }
                    }
                    m_stack.push_back(STask{ETask::kBranch, position, indent, std::move(own)});
                }
            }
        }
        return true;
    }

    bool EndPosition(Element position, CPosition& item, Element boxView, const QString& indent)
    {
        // The sizing flags are written when off, the others when on, matching ReadPositionElement,
        // which takes anything but the word false as automatic. A shown word of 0x1000 gives
        // autoWidth false and no autoHeight.
        const uint32_t stored = item.GetStateWord(kStoredState);
        const uint32_t shown = item.GetStateWord(kShownState);
        if ((stored & kStateHidden) != 0) {
            m_writer.SetBoolAttribute(boxView, "hidden", true);
        }
        if ((stored & kStatePictureHidden) != 0) {
            m_writer.SetBoolAttribute(boxView, "pictureHidden", true);
        }
        if ((shown & kStateAutoWidth) == 0) {
            m_writer.SetBoolAttribute(boxView, "autoWidth", false);
        }
        if ((shown & kStateAutoHeight) == 0) {
            m_writer.SetBoolAttribute(boxView, "autoHeight", false);
        }
        SetBranchRef(m_writer, item, position);
        SetSpaceRef(m_writer, item, position, true);
        ywx::CBoxStyle box(ywx::CBoxStyle::kAllFieldsMask);
        ywx::CShadowStyle shadow(ywx::CShadowStyle::kAllFieldsMask);
        if (item.GetBoxStyle(box, true) && item.GetBoxShadow(shadow, true)) {
            m_writer.SetAttribute(boxView, "boxInfoRef", m_writer.AddBoxInfo(box, shadow).Id());
        }
        const ywx::XPtr<ywxl6::ILSBoxLayout> layout = BoxLayoutOf(item);
        if (layout) {
            m_writer.SetAttribute(
                boxView, "boxLayoutRef",
                m_writer.Layouts().FindOrAdd(QV4_WRITE::ChCqvLayoutInfo(layout.Get())).Id());
        }
        // The position's own subordinates come last, in the same element as any broken-out boxes.
        // Pushing them instead of recursing keeps the call stack flat.
        PushBranch(&item, position, indent);
        return true;
    }

    CXmlWriteContext& m_writer;
    std::vector<STask> m_stack;
    CLabelFields m_labels;
};

}  // namespace

ywx::XPtr<ywxl6::ILSBoxLayout> BoxLayoutOf(CPosition& position)
{
    ywx::CL6PosStyle style(ywx::CL6PosStyle::kMaskBoxLayout);
    // A successful read is not enough: the mask bit tells whether the layout field was filled.
    // Otherwise the result is null, and EndPosition leaves out boxLayoutRef.
    if (!position.GetL6PositionStyle(style, true) ||
        (style.mask & ywx::CL6PosStyle::kMaskBoxLayout) == 0) {
        return {};
    }
    return style.boxLayout;
}

bool FindWrittenChart(ywx::CProject* project, SWrittenChart& out)
{
    // Clears what an earlier call left. A failure further down can still leave the scenario or
    // chart filled in, so callers must go by the result.
    out = SWrittenChart{};
    if (project == nullptr) {
        return false;
    }
    ywx::XPtr<ywx::XIterator> scenarios;
    project->GetScenarios(&scenarios);
    ywx::XPtr<ywx::XObj> item;
    if (!scenarios || !scenarios->Next(item)) {
        return false;
    }
    out.scenario = ywx::XPtr<ywx::XChScenario>::Cast(item.Get());
    if (!out.scenario) {
        return false;
    }
    ywx::XPtr<ywx::XIterator> charts;
    out.scenario->GetCharts(charts);
    item.ResetObjectPtr();
    if (!charts || !charts->Next(item)) {
        return false;
    }
    out.chart = ywx::XPtr<ywx::XChart>::Cast(item.Get());
    return out.chart && out.chart->GetMainSubChart(out.top) && out.top;
}

bool WriteHierarchy(CXmlWriteContext& writer)
{
    SWrittenChart written;
    const Element hierarchy = writer.Sections().hierarchy;
    // Both conditions are checked before the company element is created, so a failure here adds
    // nothing to the hierarchy.
    if (!FindWrittenChart(writer.Project(), written) || hierarchy == CXmlWriteContext::kNoElement) {
        return false;
    }
    const Element company = writer.CreateElement("company");
    writer.AppendChild(hierarchy, company);
    writer.AppendText(hierarchy);
    // The cast may give null; AddChartInfo then leaves out the space info and the walk writes no
    // boxes.
    CPosition* root = ywx::ExactCast<CPosition>(written.top->GetRootPosition());
    // The charts list names the main chart's info as the default of every chart.
    const QString chartRef = AddChartInfo(writer, *written.top, root);
    // On reading, ReadHierarchyBuild takes the charts list's default as the style of the chart
    // itself, so this reference carries the main chart's title and options.
    writer.SetAttribute(writer.StyleList("charts"), "defaultInfoRef", chartRef);
    CHierarchyWalk walk(writer);
    return walk.Run(company, root);
}

}  // namespace QV4

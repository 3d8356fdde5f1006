/*
 * Finds elements and attributes of a chart's XML tree by path, turns them into typed values and
 * fills the tables of style infos. A path is resolved to name ids, cached, and walked by
 * CPathWalk; SelectFirst and the Read methods build on that walk, and ReadList uses it to fill a
 * table. The tree may still be growing on another thread, so walks can rest on guesses about
 * sections not parsed yet. Settle checks those guesses when the parse has ended and marks the read
 * as failed if one was wrong. Parts of the tree are given back only after that, and a requested
 * stop leaves the reading methods as an exception.
 */
#include "storage/xml/CXmlReadContext.h"

#include <QHash>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <string_view>

#include "core/CProject.h"
#include "entities/XChScenario.h"
#include "entities/XChSubChart.h"
#include "model/XChart.h"
#include "platform/text/CodePages.h"
#include "storage/xml/CAmt.h"
#include "storage/xml/CArw.h"
#include "storage/xml/CAscii85.h"
#include "storage/xml/CBck.h"
#include "storage/xml/CBox.h"
#include "storage/xml/CBrn.h"
#include "storage/xml/CFnt.h"
#include "storage/xml/CLin.h"
#include "storage/xml/CPht.h"
#include "storage/xml/CShd.h"
#include "storage/xml/CSpc.h"
#include "storage/xml/CSub.h"
#include "storage/xml/CTxt.h"
#include "storage/xml/CUrl.h"
#include "storage/xml/ChartXmlParse.h"
#include "storage/xml/ContentSupport.h"
#include "storage/xml/PictureDecodes.h"
#include "storage/xml/XmlValues.h"
#include "styles/Win32Values.h"

namespace QVML {

namespace {

// This prefix belongs to the reader's own paths and stands for kChartNamespace. Elements are
// matched by namespace and local name, so the prefix a document itself uses does not matter.
constexpr std::string_view kElementPrefix = "qvml:";
constexpr std::string_view kA85Filter = "A85";
constexpr char kAttributePrefix = '@';
constexpr int kColorComponentMax = 255;
constexpr int kGreenShift = 8;
constexpr int kBlueShift = 16;
constexpr uint32_t kColorValueMask = 0x00FFFFFF;

// A colour component as a fraction: floor(x * 255 + 0.5) within 0..255; 0 when absent or not a
// number.
uint32_t ColorComponent(CXmlReadContext& context, CXmlTree::NodeIndex node, std::string_view path)
{
    double value = 0;
    if (!context.ReadNumber(node, path, value)) {
        return 0;
    }
    const double scaled = std::floor(value * kColorComponentMax + 0.5);
    // Written as a negation so that a NaN, which fails every comparison, gives 0 as well and does
    // not reach the cast. A value of 0.5 becomes floor(127.5 + 0.5) = 128, and 1.0 becomes
    // floor(255.5) = 255.
    if (!(scaled > 0)) {
        return 0;
    }
    return scaled >= kColorComponentMax ? kColorComponentMax : static_cast<uint32_t>(scaled);
}

}  // namespace

// Speculation is on only for a tree that is still being parsed at this moment; a wait of zero asks
// without blocking. The two attribute names are looked up once here because they are needed for
// nearly every text and info.
CXmlReadContext::CXmlReadContext(const CXmlTree& tree, ywx::CProject* project,
                                 XReadMonitor* monitor)
    : m_tree(tree),
      m_speculating(tree.IsStreaming() && !tree.WaitForEnd(std::chrono::milliseconds(0))),
      m_project(project),
      m_monitor(monitor),
      m_filterName(tree.FindName("", "filter")),
      m_idName(tree.FindName("", "id"))
{
    // A context may work without a project. With one, the main sub chart is the root until
    // CreateReadScenario or SetRootSubChart puts another in its place.
    if (m_project) {
        m_savedMode = m_project->GetMode();
        m_project->GetMainSubChart(&m_rootSubChart);
    }
}

CXmlReadContext::~CXmlReadContext() = default;

void CXmlReadContext::SetRootSubChart(ywx::XChSubChart* subChart)
{
    m_rootSubChart = ywx::XPtr<ywx::XChSubChart>(subChart);
}

bool CXmlReadContext::CreateReadScenario()
{
    if (!m_project) {
        return false;
    }
    const ywx::CDoingScope doing(m_project);
    ywx::XPtr<ywx::XChScenario> scenario;
    ywx::XPtr<ywx::XChart> chart;
    ywx::XPtr<ywx::XChSubChart> subChart;
    // Both the result codes and the pointers are checked, and the members are set after the last
    // check. A failure therefore leaves the scenario and the root sub chart as they were.
    if (m_project->CreateScenario(&scenario, nullptr) < 0 || !scenario ||
        !scenario->CreateChart(chart, nullptr, nullptr, QString(), false) || !chart ||
        !chart->GetMainSubChart(subChart) || !subChart) {
        return false;
    }
    m_scenario = scenario;
    m_rootSubChart = subChart;
    return true;
}

// Splits a path into steps of name ids. "/qvml:chart/qvml:styles/@id" gives absolute, two element
// steps and one attribute step. A step without a known prefix, an empty step as in "a//b", a name
// the tree does not know, and a path of "/" alone all answer false. The steps may then be partly
// filled, so callers must look at the result first.
bool CXmlReadContext::ResolvePath(std::string_view path, std::vector<SStep>& steps,
                                  bool& absolute) const
{
    steps.clear();
    absolute = !path.empty() && path.front() == '/';
    if (absolute) {
        path.remove_prefix(1);
    }
    while (!path.empty()) {
        const size_t slash = path.find('/');
        std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        SStep resolved{CXmlTree::kNoName, false};
        if (!step.empty() && step.front() == kAttributePrefix) {
            resolved.attribute = true;
            resolved.name = m_tree.FindName("", step.substr(1));
        } else if (step.substr(0, kElementPrefix.size()) == kElementPrefix) {
            resolved.name = m_tree.FindName(kChartNamespace, step.substr(kElementPrefix.size()));
        }
        if (resolved.name == CXmlTree::kNoName) {
            return false;
        }
        steps.push_back(resolved);
    }
    return !steps.empty();
}

void CXmlReadContext::ReleaseTexts(std::string_view path)
{
    Release(path, false);
}

void CXmlReadContext::ReleaseContent(std::string_view path)
{
    Release(path, true);
}

void CXmlReadContext::Release(std::string_view path, bool content)
{
    // The context reads through a const tree, so giving parts back needs the separate m_releasable
    // handle, and it must be the very tree being read. Without it a release does nothing.
    if (!m_releasable || m_releasable != &m_tree) {
        return;
    }
    // The parse may have ended since the last look. Settling now carries out the postponed
    // releases before this one, which keeps them in the order they were asked for.
    if (m_speculating && m_tree.WaitForEnd(std::chrono::milliseconds(0))) {
        Settle();
    }
    if (m_speculating) {
        // A read made again needs the whole tree.
        m_keptReleases.emplace_back(std::string(path), content);
        return;
    }
    if (m_speculationFailed) {
        // The read is made again: nothing of the tree may go.
        return;
    }
    // Gathered first: the walk must not meet what is already given back.
    std::vector<Node> nodes;
    ForEachNode(kNoNode, path, [&nodes](Node node) { nodes.push_back(node); });
    for (const Node node : nodes) {
        if (content) {
            m_releasable->ReleaseContent(node);
        } else {
            m_releasable->ReleaseTexts(node);
        }
    }
}

// The reference answered points into the cache or, when that is full, at spare. The caller's spare
// must therefore live as long as the result is used.
const CXmlReadContext::SResolvedPath& CXmlReadContext::Resolved(std::string_view path,
                                                                SResolvedPath& spare)
{
    // The paths are the reader's own words, a few dozen; the cap only guards the memory.
    constexpr size_t kMaxCachedPaths = 1024;
    if (const auto found = m_paths.find(path); found != m_paths.end()) {
        return found->second;
    }
    // Entries stay where they are when the map grows: a caller may hold one while its handler
    // resolves further paths.
    if (m_paths.size() >= kMaxCachedPaths) {
        spare.resolved = ResolvePath(path, spare.steps, spare.absolute);
        return spare;
    }
    SResolvedPath resolved;
    resolved.resolved = ResolvePath(path, resolved.steps, resolved.absolute);
    return m_paths.emplace(std::string(path), std::move(resolved)).first->second;
}

// Notes the guess that no sibling after this node has the given name. Settle compares it with the
// finished document.
void CXmlReadContext::AssumeLast(CXmlTree::NameId name, Node after)
{
    m_assumptions.push_back(SAssumption{name, after});
}

// Finds the next child of the document element with this name, going as far as the parse has come.
// Where the next sibling is not known yet, it tries the tail that is parsed apart, and otherwise
// guesses or waits as waitForParse says. With the parse still inside the people, for example, a
// search for the styles stops at the people element, takes the styles from the tail and records
// where it left the known siblings.
CXmlReadContext::Node CXmlReadContext::SectionAfter(Node after, CXmlTree::NameId name,
                                                    bool waitForParse)
{
    const Node root = m_tree.Root();
    Node current = after;
    for (;;) {
        Node next = kNoNode;
        const bool known = current == kNoNode ? m_tree.TryFirstChild(root, next)
                                              : m_tree.TryNextSibling(current, next);
        if (!known) {
            // The tail's own links are set in order as it is parsed: only the sections the
            // whole parse builds lead to the tail.
            if (current == kNoNode || !m_tree.InTail(current)) {
                const Node tailRoot = m_tree.TailRoot();
                const Node section =
                    tailRoot == kNoNode ? kNoNode : m_tree.FirstChildNamed(tailRoot, name);
                if (section != kNoNode) {
                    // Taking the section skips whatever the parse may still put between current
                    // and the tail, so the place is kept for Settle to walk again.
                    m_tailAssumptions.push_back(STailAssumption{name, current, section});
                    return section;
                }
            }
            // The caller would rather go on than wait: the answer is that no further section
            // exists, and the guess is noted.
            if (!waitForParse) {
                AssumeLast(name, current);
                return kNoNode;
            }
            next = current == kNoNode ? m_tree.FirstChild(root) : m_tree.NextSibling(current);
        }
        // Reaching the end of the siblings and finding the name leave by the same way; kNoNode
        // here is a known absence and needs no assumption.
        if (next == kNoNode || m_tree.NameOf(next) == name) {
            return next;
        }
        current = next;
    }
}

// Checks the guesses against the finished tree, so it must run after the parse has ended. Further
// calls do nothing, because the flag is already cleared.
void CXmlReadContext::Settle()
{
    if (!m_speculating) {
        return;
    }
    // Cleared before the rest: the releases repeated below go through Release, which would
    // postpone them again while the flag is set.
    m_speculating = false;
    if (!m_tailAssumptions.empty()) {
        // Sections of a tail that was given up are no part of the document.
        if (!m_tree.TailJoined()) {
            m_speculationFailed = true;
        }
        for (const STailAssumption& assumption : m_tailAssumptions) {
            if (m_speculationFailed) {
                break;
            }
            // Repeats the search as it would have gone with the whole tree. The first sibling of
            // that name must be the very section taken from the tail; an earlier one of the same
            // name, or none at all, means the read used the wrong section.
            Node node = assumption.after == kNoNode ? m_tree.FirstChild(m_tree.Root())
                                                    : m_tree.NextSibling(assumption.after);
            while (node != kNoNode && node != assumption.section &&
                   m_tree.NameOf(node) != assumption.name) {
                node = m_tree.NextSibling(node);
            }
            m_speculationFailed = node != assumption.section;
        }
        m_tailAssumptions.clear();
    }
    // One later sibling of the same name is enough to fail. If the read took a first people
    // section as the last and a second one follows, its content was missed and the read must be
    // made again.
    for (const SAssumption& assumption : m_assumptions) {
        for (Node node = m_tree.NextSibling(assumption.after); node != kNoNode;
             node = m_tree.NextSibling(node)) {
            if (m_tree.NameOf(node) == assumption.name) {
                m_speculationFailed = true;
            }
        }
    }
    m_assumptions.clear();
    // Swapped out so that the member is empty whatever follows. After a failed guess the postponed
    // releases are dropped, because the repeated read needs the whole tree.
    std::vector<std::pair<std::string, bool>> kept;
    kept.swap(m_keptReleases);
    if (!m_speculationFailed) {
        for (const auto& [path, content] : kept) {
            Release(path, content);
        }
    }
}

// Walks the elements a path selects, one per call of Next, in document order. The count leaves out
// a closing attribute step. An absolute path must name the document element first, and one with no
// element step, such as "/@id", selects nothing.
CXmlReadContext::CPathWalk::CPathWalk(const CXmlTree& tree, const std::vector<SStep>& steps,
                                      size_t count, bool absolute, Node context,
                                      CXmlReadContext* owner)
    : m_tree(tree), m_steps(steps), m_count(count)
{
    // The document element is the first step of an absolute path.
    if (absolute) {
        const Node root = m_tree.Root();
        if (count == 0 || root == kNoNode || m_tree.NameOf(root) != steps[0].name) {
            m_done = true;
            return;
        }
        m_base = root;
        m_first = 1;
        // Set for absolute walks alone, which keeps relative walks away from the guesses about
        // sections.
        m_owner = owner;
    } else {
        if (context == kNoNode) {
            m_done = true;
            return;
        }
        m_base = context;
    }
    // Paths of usual length keep their positions inside the walk without allocating. As m_at then
    // points into the walk object itself, a walk must not be copied or moved.
    if (count <= kInlineSteps) {
        m_at = m_inline.data();
    } else {
        m_more.resize(count);
        m_at = m_more.data();
    }
}

// Each entry of m_at is the current element for the step of the same index, and a call resumes
// from the element answered last. For "/qvml:chart/qvml:styles/qvml:files/qvml:fileInfo" the depth
// runs from 1 to 3. When the fileInfo elements of one list run out, it drops to 2 to look for
// another files element, then to 1, and the walk ends when that finds nothing.
CXmlReadContext::Node CXmlReadContext::CPathWalk::Next()
{
    if (m_done) {
        return kNoNode;
    }
    // No step below the start: the start itself is the one node selected.
    if (m_first == m_count) {
        m_done = true;
        return m_base;
    }
    if (!m_started) {
        m_started = true;
        m_depth = m_first;
        // The sections, the document element's children, may be taken from the tree's tail.
        m_at[m_depth] = m_depth == 1 && m_owner && m_owner->Speculating()
                            ? m_owner->SectionAfter(kNoNode, m_steps[m_depth].name, true)
                            : m_tree.FirstChildNamed(m_base, m_steps[m_depth].name);
    } else {
        m_at[m_depth] = NextAt(m_depth);
    }
    for (;;) {
        if (m_at[m_depth] == kNoNode) {
            if (m_depth == m_first) {
                m_done = true;
                return kNoNode;
            }
            --m_depth;
            m_at[m_depth] = NextAt(m_depth);
            continue;
        }
        // The element matches the last step, so it is a result. Otherwise the walk goes one step
        // down, and a missing child there is handled by the next turn of the loop.
        if (m_depth + 1 == m_count) {
            return m_at[m_depth];
        }
        m_at[m_depth + 1] = m_tree.FirstChildNamed(m_at[m_depth], m_steps[m_depth + 1].name);
        ++m_depth;
    }
}

CXmlReadContext::Node CXmlReadContext::CPathWalk::NextAt(size_t depth)
{
    const CXmlTree::NameId name = m_steps[depth].name;
    // Only the sections, the document element's children, are taken as the last of their name.
    if (depth != 1 || !m_owner || !m_owner->Speculating()) {
        return m_tree.NextSiblingNamed(m_at[depth], name);
    }
    // A walk over a list ends by asking for one more section of the same name. Waiting for that
    // answer would hold the read until the parse has passed all later sections, so absence is
    // assumed.
    return m_owner->SectionAfter(m_at[depth], name, false);
}

// Finds the element a path leads to and, for a path ending in an attribute, that attribute's name
// id. On false the outputs may still be partly set, so callers must go by the result.
bool CXmlReadContext::SelectFirst(Node node, std::string_view path, Node& element,
                                  CXmlTree::NameId& attribute)
{
    element = kNoNode;
    attribute = CXmlTree::kNoName;
    SResolvedPath spare;
    const SResolvedPath& resolved = Resolved(path, spare);
    if (!resolved.resolved) {
        return false;
    }
    const std::vector<SStep>& steps = resolved.steps;
    const bool absolute = resolved.absolute;
    size_t count = steps.size();
    if (steps.back().attribute) {
        attribute = steps.back().name;
        --count;
    }
    // A path such as "@id" has no element step and refers to the given node itself.
    if (count == 0 && !absolute) {
        element = node;
        return node != kNoNode &&
               (attribute == CXmlTree::kNoName || m_tree.HasAttribute(node, attribute));
    }
    // The first element in document order that has the attribute, when one is asked for.
    CPathWalk walk(m_tree, steps, count, absolute, node, this);
    // Elements without the wanted attribute are passed over: if the first of two matching elements
    // lacks it, the second is answered.
    for (Node candidate = walk.Next(); candidate != kNoNode; candidate = walk.Next()) {
        if (attribute == CXmlTree::kNoName || m_tree.HasAttribute(candidate, attribute)) {
            element = candidate;
            break;
        }
    }
    return element != kNoNode;
}

CXmlReadContext::Node CXmlReadContext::FirstNode(Node context, std::string_view path)
{
    Node element = kNoNode;
    CXmlTree::NameId attribute = CXmlTree::kNoName;
    // A path that ends in an attribute selects no element here, even if the attribute exists.
    if (!SelectFirst(context, path, element, attribute) || attribute != CXmlTree::kNoName) {
        return kNoNode;
    }
    return element;
}

QString CXmlReadContext::ReadId(Node node, const CInfoHolder& table)
{
    const std::string_view bytes = ReadIdBytes(node, table);
    if (bytes.empty()) {
        return {};
    }
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Answers nothing for an id the table already holds, just as for a missing one. Callers skip an
// empty id, so of several infos with the same id the first in the document counts.
std::string_view CXmlReadContext::ReadIdBytes(Node node, const CInfoHolder& table) const
{
    if (node == kNoNode) {
        return {};
    }
    const std::string_view id = m_tree.AttributeBytes(node, m_idName);
    if (id.empty() || table.ContainsUtf8(id)) {
        return {};
    }
    return id;
}

// Equal bytes get copies of one QString, which share their characters. Once the table is full, new
// texts are still answered correctly but no longer shared.
QString CXmlReadContext::SharedText(std::string_view bytes)
{
    // A document of distinct values gains nothing from sharing; the cap keeps the table small.
    constexpr size_t kMaxSharedTexts = 4096;
    if (bytes.empty()) {
        return {};
    }
    if (const auto found = m_sharedTexts.find(bytes); found != m_sharedTexts.end()) {
        return found->second;
    }
    QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (m_sharedTexts.size() < kMaxSharedTexts) {
        m_sharedTexts.emplace(std::string(bytes), text);
    }
    return text;
}

// Gives equal bytes the same small number, with 0 kept for an empty reference. This relies on
// m_refTexts holding an entry at index 0 from the start, so that the first distinct reference gets
// 1.
uint32_t CXmlReadContext::RefNumber(std::string_view bytes)
{
    if (bytes.empty()) {
        return 0;
    }
    if (const auto found = m_refNumbers.find(bytes); found != m_refNumbers.end()) {
        return found->second;
    }
    // Each number stands for distinct bytes of the document, so they stay far below the limit.
    const auto number = static_cast<uint32_t>(m_refTexts.size());
    m_refTexts.push_back(SharedText(bytes));
    m_refNumbers.emplace(std::string(bytes), number);
    return number;
}

const QString& CXmlReadContext::RefText(uint32_t number) const
{
    // An unknown number answers the text of entry 0, which is another reason why that entry must
    // exist.
    return number < m_refTexts.size() ? m_refTexts[number] : m_refTexts.front();
}

// Reads an element's text through the filter it names: none gives the text as it stands, A85 is
// decoded straight from the bytes, and other names go to ApplyTextFilter. The code page matters to
// the two filtered ways alone.
QString CXmlReadContext::ReadText(Node node, int codePage)
{
    CheckCancel();
    if (node == kNoNode) {
        return {};
    }
    const std::string_view filter = m_tree.AttributeBytes(node, m_filterName);
    if (filter.empty()) {
        return m_tree.Text(node);
    }
    // Nearly every text of a chart is kept as Ascii85 bytes: decoded from the document's
    // bytes, with no string of the digits made on the way.
    if (filter == kA85Filter) {
        std::string scratch;
        return DecodeA85Utf8(m_tree.TextBytes(node, scratch), codePage);
    }
    return ApplyTextFilter(m_tree.Text(node), SharedText(filter), codePage);
}

// Gives the bytes of a text that names no filter, without making a string. The result may point
// into scratch, so scratch must outlive it. False tells the caller to take another way, such as
// ReadText.
bool CXmlReadContext::UnfilteredTextBytes(Node node, std::string& scratch, std::string_view& out)
{
    CheckCancel();
    if (node == kNoNode || !m_tree.AttributeBytes(node, m_filterName).empty()) {
        return false;
    }
    out = m_tree.TextBytes(node, scratch);
    return true;
}

// The counterpart for texts with the A85 filter: the bytes come out still encoded, and the
// decoding is left to the caller.
bool CXmlReadContext::A85TextBytes(Node node, std::string& scratch, std::string_view& out) const
{
    if (node == kNoNode || m_tree.AttributeBytes(node, m_filterName) != kA85Filter) {
        return false;
    }
    out = m_tree.TextBytes(node, scratch);
    return true;
}

// Reads an attribute or, when the path ends in an element, that element's filtered text. Empty
// values count as absent and leave out untouched, so a caller can set its default beforehand and
// ignore the result.
bool CXmlReadContext::ReadAttr(Node node, std::string_view path, QString& out, int codePage)
{
    Node element = kNoNode;
    CXmlTree::NameId attribute = CXmlTree::kNoName;
    if (path.empty() || !SelectFirst(node, path, element, attribute)) {
        return false;
    }
    QString text;
    if (attribute != CXmlTree::kNoName) {
        CheckCancel();
        m_tree.Attribute(element, attribute, text);
    } else {
        text = ReadText(element, codePage);
    }
    if (text.isEmpty()) {
        return false;
    }
    out = text;
    return true;
}

// Finds the characters of a number without allocating in the usual case. The view in out points
// into buffer or spill, so both must stay alive until the number is parsed.
bool CXmlReadContext::ReadNumberText(Node node, std::string_view path, CShortValue& buffer,
                                     QString& spill, QStringView& out)
{
    Node element = kNoNode;
    CXmlTree::NameId attribute = CXmlTree::kNoName;
    if (path.empty() || !SelectFirst(node, path, element, attribute)) {
        return false;
    }
    if (attribute == CXmlTree::kNoName) {
        spill = ReadText(element, 0);
        out = spill;
        return !spill.isEmpty();
    }
    CheckCancel();
    const std::string_view bytes = m_tree.AttributeBytes(element, attribute);
    if (bytes.empty()) {
        return false;
    }
    // A short ASCII value is widened in place: "0.625" becomes five UTF-16 units in buffer. A byte
    // of 0x80 or more stops the loop early, and the whole value is then converted from UTF-8 into
    // spill.
    if (bytes.size() <= buffer.size()) {
        size_t i = 0;
        while (i < bytes.size() && static_cast<uint8_t>(bytes[i]) < 0x80) {
            buffer[i] = static_cast<char16_t>(bytes[i]);
            ++i;
        }
        if (i == bytes.size()) {
            out = QStringView(buffer.data(), static_cast<qsizetype>(i));
            return true;
        }
    }
    spill = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    out = spill;
    return true;
}

// A value that is absent or cannot be parsed leaves out as it was. ReadHex and ReadNumber keep the
// same rule, which lets callers preset their defaults.
bool CXmlReadContext::ReadInt(Node node, std::string_view path, int32_t& out)
{
    CShortValue buffer;
    QString spill;
    QStringView text;
    if (!ReadNumberText(node, path, buffer, spill, text)) {
        return false;
    }
    const std::optional<int32_t> value = ParseXmlInt(text);
    if (!value) {
        return false;
    }
    out = *value;
    return true;
}

bool CXmlReadContext::ReadHex(Node node, std::string_view path, uint32_t& out)
{
    CShortValue buffer;
    QString spill;
    QStringView text;
    if (!ReadNumberText(node, path, buffer, spill, text)) {
        return false;
    }
    const std::optional<uint32_t> value = ParseXmlHex(text);
    if (!value) {
        return false;
    }
    out = *value;
    return true;
}

bool CXmlReadContext::ReadNumber(Node node, std::string_view path, double& out)
{
    CShortValue buffer;
    QString spill;
    QStringView text;
    if (!ReadNumberText(node, path, buffer, spill, text)) {
        return false;
    }
    const std::optional<double> value = ParseXmlNumber(text);
    if (!value) {
        return false;
    }
    out = *value;
    return true;
}

// Accepts either form of a colour element, a single colorref or separate red, green and blue
// fractions; colorref wins when both are there. False means that the element is missing, not that
// its values are bad.
bool CXmlReadContext::ReadColor(Node node, std::string_view path, uint32_t& out)
{
    const Node element = FirstNode(node, path);
    if (element == kNoNode) {
        return false;
    }
    const CXmlTree::NameId colorRef = m_tree.FindName("", "colorref");
    // The presence of the attribute decides, not its value: an empty or unreadable colorref gives
    // 0 and the components are not consulted.
    if (m_tree.HasAttribute(element, colorRef)) {
        uint32_t value = 0;
        QString text;
        if (ReadAttr(element, "@colorref", text)) {
            value = ParseXmlHex(text).value_or(0);
        }
        // The value for no colour must come through whole, so it is compared before the mask
        // removes the top byte of ordinary colours.
        out = value == ywx::kNoColor ? value : value & kColorValueMask;
        return true;
    }
    const uint32_t red = ColorComponent(*this, element, "@red");
    const uint32_t green = ColorComponent(*this, element, "@green");
    const uint32_t blue = ColorComponent(*this, element, "@blue");
    // Red takes the lowest byte. Red 1.0, green 0.5 and blue 0 give 255, 128 and 0, packed as
    // 0x000080FF.
    out = red | (green << kGreenShift) | (blue << kBlueShift);
    return true;
}

// Reads data that was encoded twice, as Ascii85 digits inside a text that is itself kept with the
// A85 filter. An element with another filter or none is refused. Empty content is a success with
// empty bytes, and a failure leaves out unchanged.
bool CXmlReadContext::ReadBinary(Node node, QByteArray& out)
{
    CheckCancel();
    if (node == kNoNode) {
        return false;
    }
    // The first decoding happens in ReadText, the second here.
    const QString once = ReadText(node, 0);
    if (m_tree.AttributeBytes(node, m_filterName) != kA85Filter) {
        return false;
    }
    const QByteArray cleaned = QV4::CAscii85::Clean(once.toLatin1());
    if (cleaned.isEmpty()) {
        out.clear();
        return true;
    }
    int64_t written = 0;
    QByteArray bytes = QV4::CAscii85::Decode(
        std::string_view(cleaned.constData(), static_cast<size_t>(cleaned.size())), &written);
    // A count that differs from the size of the buffer marks an incomplete decoding, and its bytes
    // are not handed on.
    if (written != bytes.size()) {
        return false;
    }
    out = std::move(bytes);
    return true;
}

// Decodes once, unlike ReadBinary, and does not look at the filter attribute. No digits give an
// empty array.
QByteArray CXmlReadContext::ReadAscii85Text(Node node)
{
    const std::string digits = Ascii85Digits(node);
    return digits.empty() ? QByteArray() : QV4::CAscii85::Decode(digits);
}

std::string CXmlReadContext::Ascii85Digits(Node node)
{
    CheckCancel();
    if (node == kNoNode) {
        return {};
    }
    // Pictures are the largest texts of a chart: their digits go from the document's bytes to
    // the decoder with one copy, unless a character beyond ASCII needs its Latin-1 reading.
    std::string scratch;
    std::string digits;
    if (QV4::CAscii85::CleanAscii(m_tree.TextBytes(node, scratch),
                                  *qvplatform::AsciiBytesOf(qvplatform::kCodePageWestern),
                                  digits)) {
        return digits;
    }
    // The slower way for texts that CleanAscii turns down: the whole text becomes a string, then
    // Latin-1, and is cleaned from there.
    const QByteArray cleaned = QV4::CAscii85::Clean(m_tree.Text(node).toLatin1());
    return std::string(cleaned.constData(), static_cast<size_t>(cleaned.size()));
}

CPictureDecodes& CXmlReadContext::PictureDecodes()
{
    // Made on first use, so a chart whose infos ask for no decoding never has one. ReadFiles tests
    // the member directly for the same reason.
    if (!m_pictureDecodes) {
        m_pictureDecodes = std::make_unique<CPictureDecodes>();
    }
    return *m_pictureDecodes;
}

// A stop leaves by exception from whatever method is reading, so callers must hold what they own
// in objects that clean up after themselves. Without a monitor the read cannot be stopped.
void CXmlReadContext::CheckCancel()
{
    if (m_monitor && m_monitor->StopRequested()) {
        throw CReadCancelled{};
    }
}

// Blocks until the parse has ended, asking about a stop after each wait of 20 milliseconds. False
// covers two cases, a document that did not end whole and a guess that proved wrong; the second
// shows in m_speculationFailed.
bool CXmlReadContext::WaitForWholeDocument()
{
    constexpr std::chrono::milliseconds kStopPoll{20};
    while (!m_tree.WaitForEnd(kStopPoll)) {
        CheckCancel();
    }
    const bool whole = m_tree.EndedWhole();
    // The guesses are settled against a whole document alone; the result of a broken one is false
    // in any case.
    if (whole) {
        Settle();
    }
    return whole && !m_speculationFailed;
}

void CXmlReadContext::AddMessage(int32_t kind, const QString& text, Node node)
{
    if (m_monitor) {
        m_monitor->AddMessage(kind, text, node == kNoNode ? 0 : m_tree.LineOf(node));
    }
}

bool CXmlReadContext::ProjectInGoodState() const
{
    // Having no project counts as a good state, as there is no error to find.
    return !m_project || !ywx::IsFailureCode(m_project->GetLastError());
}

bool CRefusalWatch::LeftOut(CXmlReadContext::Node node, const QString& what)
{
    ywx::CProject* project = m_context.Project();
    // An error is taken as a refusal of this object only if the project was good before. An
    // earlier error is left standing and is not blamed on the object.
    if (!m_wasGood || !project || !ywx::IsFailureCode(project->GetLastError())) {
        return false;
    }
    m_context.AddMessage(kShownMessage, RefusedObjectMessage(what, project->GetLastError()), node);
    // Reset after the message is made, because the message carries the error code. The read can
    // then go on without the refused object.
    project->SetLastError(ywx::kResultOk, true);
    return true;
}

CXmlReadContext::Node CXmlReadContext::FindPrintInfo(const QString& id)
{
    // The first call indexes all the print infos, and later calls just look in the map. When an id
    // occurs twice, emplace keeps the first element.
    if (!m_printInfosIndexed) {
        m_printInfosIndexed = true;
        ForEachNode(kNoNode, "/qvml:chart/qvml:styles/qvml:prints/qvml:printInfo",
                    [this](Node node) {
                        QString key;
                        if (m_tree.Attribute(node, m_idName, key)) {
                            m_printInfos.emplace(key, node);
                        }
                    });
    }
    const auto it = m_printInfos.find(id);
    return it == m_printInfos.end() ? kNoNode : it->second;
}

// Fills one table in three stages: create all infos, read the default, read the rest. Nothing is
// read until every id is in the table, so an info can look up another of its list wherever it
// stands. The remaining infos are read after SetDefault and may therefore draw on the default.
template <class Info>
void CXmlReadContext::ReadList(EInfoTable table, std::string_view itemsPath,
                               std::string_view defaultPath,
                               const std::function<void(Info&)>& afterDefault)
{
    CInfoHolder& holder = m_tables[table];
    ForEachNode(kNoNode, itemsPath, [&](Node node) {
        const QString id = ReadId(node, holder);
        if (!id.isEmpty()) {
            // ReadId has already sorted out missing and repeated ids, so each insertion brings a
            // new one.
            holder.Insert(id, new Info(node));
        }
    });
    ywx::XPtr<Info> defaultInfo;
    if (!defaultPath.empty()) {
        QString id;
        ReadAttr(kNoNode, defaultPath, id);
        defaultInfo = ywx::XPtr<Info>(dynamic_cast<Info*>(holder.Lookup(id, false)));
        // The list names no default, or one it does not hold: an info without an element takes its
        // place and fills itself with built-in values.
        if (!defaultInfo) {
            defaultInfo = ywx::XPtr<Info>(new Info(kNoNode));
        }
        // The default reads while the holder has no default yet, so it takes nothing from one.
        defaultInfo->ReadInfo(*this);
        if (afterDefault) {
            afterDefault(*defaultInfo);
        }
    }
    holder.SetDefault(defaultInfo.Get());
    std::vector<QV4::CXml*> rest;
    // Collected before reading, so that the table is not being walked while ReadInfo runs. The
    // default is left out because it has been read already.
    rest.reserve(holder.Size());
    holder.ForEach([&](const QString&, QV4::CXml* info) {
        if (info != static_cast<QV4::CXml*>(defaultInfo.Get())) {
            rest.push_back(info);
        }
    });
    for (QV4::CXml* info : rest) {
        info->ReadInfo(*this);
    }
}

void CXmlReadContext::ReadShadows()
{
    ReadList<QV4::CShd>(kTableShadows, "/qvml:chart/qvml:styles/qvml:shadows/qvml:shadowInfo",
                        "/qvml:chart/qvml:styles/qvml:shadows/@defaultInfoRef");
}

void CXmlReadContext::ReadFonts()
{
    ReadList<QV4::CFnt>(kTableFonts, "/qvml:chart/qvml:styles/qvml:fonts/qvml:fontInfo",
                        "/qvml:chart/qvml:styles/qvml:fonts/@defaultInfoRef");
}

void CXmlReadContext::ReadTexts()
{
    ReadList<QV4::CTxt>(kTableTexts, "/qvml:chart/qvml:styles/qvml:texts/qvml:textInfo",
                        "/qvml:chart/qvml:styles/qvml:texts/@defaultInfoRef",
                        [this](QV4::CTxt& text) {
                            // The chart's one name format rides on the default text element.
                            if (text.HasElement()) {
                                // A default made from built-in values has no element to read a
                                // format from, so its name format stays as it is.
                                text.ReadNameFormat(*this);
                            }
                        });
}

void CXmlReadContext::ReadFiles()
{
    // The file list has no default and each info reads only its own element: an info is read
    // as soon as the parse brings it in. The list is the bulk of a large chart's styles, and
    // its pictures' digits are then gathered while the parse goes on through the rest of it.
    CInfoHolder& holder = m_tables[kTableFiles];
    ForEachNode(kNoNode, "/qvml:chart/qvml:styles/qvml:files/qvml:fileInfo", [&](Node node) {
        const QString id = ReadId(node, holder);
        if (id.isEmpty()) {
            return;
        }
        // Held by a pointer of its own, so the info is released properly if the table does not
        // take it; in that case it is not read either.
        const ywx::XPtr<QV4::CUrl> info(new QV4::CUrl(node));
        if (holder.Insert(id, info.Get())) {
            info->ReadInfo(*this);
        }
    });
    holder.SetDefault(nullptr);
    // The list is complete, so no further pictures will be handed over for decoding.
    if (m_pictureDecodes) {
        m_pictureDecodes->EndAdding();
    }
}

void CXmlReadContext::ReadPhotos()
{
    ReadList<QV4::CPht>(kTablePhotos, "/qvml:chart/qvml:styles/qvml:photos/qvml:photoInfo",
                        "/qvml:chart/qvml:styles/qvml:photos/@defaultInfoRef");
}

void CXmlReadContext::ReadBackgrounds()
{
    ReadList<QV4::CBck>(kTableBackgrounds,
                        "/qvml:chart/qvml:styles/qvml:backgrounds/qvml:backgroundInfo",
                        "/qvml:chart/qvml:styles/qvml:backgrounds/@defaultInfoRef");
}

void CXmlReadContext::ReadArrows()
{
    ReadList<QV4::CArw>(kTableArrows, "/qvml:chart/qvml:styles/qvml:arrows/qvml:arrowInfo",
                        "/qvml:chart/qvml:styles/qvml:arrows/@defaultInfoRef");
}

void CXmlReadContext::ReadLines()
{
    ReadList<QV4::CLin>(kTableLines, "/qvml:chart/qvml:styles/qvml:lines/qvml:lineInfo",
                        "/qvml:chart/qvml:styles/qvml:lines/@defaultInfoRef");
}

void CXmlReadContext::ReadBoxes()
{
    ReadList<QV4::CBox>(kTableBoxes, "/qvml:chart/qvml:styles/qvml:boxes/qvml:boxInfo",
                        "/qvml:chart/qvml:styles/qvml:boxes/@defaultInfoRef");
}

void CXmlReadContext::ReadAmounts()
{
    ReadList<QV4::CAmt>(kTableAmounts, "/qvml:chart/qvml:styles/qvml:amounts/qvml:amountInfo",
                        "/qvml:chart/qvml:styles/qvml:amounts/@defaultInfoRef");
}

void CXmlReadContext::ReadBranches()
{
    ReadList<QV4::CBrn>(kTableBranches, "/qvml:chart/qvml:styles/qvml:branches/qvml:branchInfo",
                        "/qvml:chart/qvml:styles/qvml:branches/@defaultInfoRef");
}

void CXmlReadContext::ReadSpaces()
{
    ReadList<QV4::CSpc>(kTableSpaces, "/qvml:chart/qvml:styles/qvml:spaces/qvml:spaceInfo",
                        "/qvml:chart/qvml:styles/qvml:spaces/@defaultInfoRef");
}

void CXmlReadContext::ReadCharts()
{
    ReadList<QV4::CSub>(kTableCharts, "/qvml:chart/qvml:styles/qvml:charts/qvml:chartInfo",
                        "/qvml:chart/qvml:styles/qvml:charts/@defaultInfoRef");
}

// Lists that others refer to come first: a text has a shadow, and a chart info has a title text, a
// box and a space, which puts the charts last. Reading a list too early would look up its
// references in tables still empty. The print infos have no table here; FindPrintInfo finds them
// on demand.
void CXmlReadContext::ReadStyleLists()
{
    // The files first: in a chart's document they come before the other lists.
    ReadFiles();
    ReadShadows();
    ReadFonts();
    ReadTexts();
    ReadPhotos();
    ReadBackgrounds();
    ReadArrows();
    ReadLines();
    ReadBoxes();
    ReadAmounts();
    ReadBranches();
    ReadSpaces();
    ReadCharts();
    ComputeDefaultCharset();
}

// Picks the character set that most text infos use, leaving out set 0. The result stays 0 when no
// text names another set.
void CXmlReadContext::ComputeDefaultCharset()
{
    std::map<uint8_t, int> counts;
    m_tables[kTableTexts].ForEach([&counts](const QString&, QV4::CXml* info) {
        const auto* text = dynamic_cast<QV4::CTxt*>(info);
        if (text && text->logFont.lfCharSet != 0) {
            ++counts[text->logFont.lfCharSet];
        }
    });
    m_defaultCharset = 0;
    int best = 0;
    // In ascending order, so that the smallest set wins a tie.
    for (const auto& [charset, count] : counts) {
        // The strict comparison keeps the earlier set on equal counts: sets 2, 5 and 7 used 3, 3
        // and 1 times give 2.
        if (count > best) {
            best = count;
            m_defaultCharset = charset;
        }
    }
}

}  // namespace QVML

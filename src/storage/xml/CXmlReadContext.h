#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/XPtr.h"
#include "storage/xml/CInfoHolder.h"
#include "storage/xml/CXmlTree.h"

namespace ywx {
class CProject;
class XChScenario;
class XChSubChart;
}  // namespace ywx

namespace QVML {

class CPictureDecodes;

// What a read asks of the reader that runs it: whether to stop, and where messages for the user
// go.
class XReadMonitor {
public:
    // True when the user asked to stop the read.
    virtual bool StopRequested() = 0;
    // Keeps the message once per distinct pair, with the first line it was given for (0 for
    // none); those for the user are shown after the read.
    virtual void AddMessage(int32_t kind, const QString& text, uint32_t line) = 0;

protected:
    ~XReadMonitor() = default;
};

// Thrown at a cancel point when the user asked to stop; the read ends with 11.
struct CReadCancelled {};

// The lists of a read, in the order the context keeps them.
enum EInfoTable : int {
    kTableShadows,
    kTableFonts,
    kTableTexts,
    kTableFiles,
    kTablePhotos,
    kTableBackgrounds,
    kTableArrows,
    kTableLines,
    kTableBoxes,
    kTableAmounts,
    kTableBranches,
    kTableSpaces,
    kTableCharts,
    kTableFieldDefs,
    kTableLayouts,
    kTableFreeObjects,
    kTablePersons,
    kTablePositions,
    kTableCount,
};

// The state of one read of a chart document: the parsed tree, the lists of infos by id, the
// project being filled and the value readers every section uses. Paths are written as the
// documents name things: "qvml:name" for an element of the chart namespace, "@name" for an
// attribute, steps joined by "/", and a leading "/" starting at the document element.
class CXmlReadContext {
public:
    using Node = CXmlTree::NodeIndex;
    static constexpr Node kNoNode = CXmlTree::kNoNode;

    CXmlReadContext(const CXmlTree& tree, ywx::CProject* project, XReadMonitor* monitor);
    ~CXmlReadContext();
    CXmlReadContext(const CXmlReadContext&) = delete;
    CXmlReadContext& operator=(const CXmlReadContext&) = delete;

    const CXmlTree& Tree() const { return m_tree; }
    ywx::CProject* Project() const { return m_project; }
    CInfoHolder& Table(EInfoTable table) { return m_tables[table]; }
    const CInfoHolder& Table(EInfoTable table) const { return m_tables[table]; }
    // The project's mode when the read began; the sections that change it set it back.
    int32_t SavedMode() const { return m_savedMode; }
    ywx::XChSubChart* RootSubChart() const { return m_rootSubChart.Get(); }
    // Creates the scenario the read fills, with the chart of a new hierarchy, whose main
    // sub-chart becomes the root sub-chart; false when the project refuses any of them.
    bool CreateReadScenario();
    // The read's scenario; null before CreateReadScenario and when it failed.
    ywx::XChScenario* Scenario() const { return m_scenario.Get(); }
    // Lets a test stand a sub-chart of its own in for the root sub-chart.
    void SetRootSubChart(ywx::XChSubChart* subChart);
    // The folder relative picture paths are taken from; empty when the chart has none.
    const QString& BaseFolder() const { return m_baseFolder; }
    void SetBaseFolder(const QString& folder) { m_baseFolder = folder; }

    // Calls the handler with every node the path selects from the context node, in document
    // order. An absent context node selects nothing unless the path is absolute.
    template <class Handler>
    void ForEachNode(Node context, std::string_view path, Handler&& handler)
    {
        SResolvedPath spare;
        const SResolvedPath& resolved = Resolved(path, spare);
        if (!resolved.resolved || resolved.steps.back().attribute) {
            return;
        }
        CPathWalk walk(m_tree, resolved.steps, resolved.steps.size(), resolved.absolute, context,
                       this);
        for (Node node = walk.Next(); node != kNoNode; node = walk.Next()) {
            handler(node);
        }
    }
    // The first element the path selects; kNoNode for none.
    Node FirstNode(Node context, std::string_view path);

    // Lets the read give back the texts of sections it has read whole (see ReleaseTexts); a
    // context without it keeps every text.
    void SetReleasableTree(CXmlTree* tree) { m_releasable = tree; }
    // Gives back the texts of every element the absolute path selects, for a section that no
    // later reader looks into: a large chart's photos and people would otherwise stay held, as
    // the document's bytes, until the read ends.
    void ReleaseTexts(std::string_view path);
    // The same, and the elements below go too (CXmlTree::ReleaseContent).
    void ReleaseContent(std::string_view path);

    // The element's "@id" when it is not empty and not yet in the table; empty otherwise, and
    // the element is then skipped.
    QString ReadId(Node node, const CInfoHolder& table);
    // The same as the document's bytes, held by the tree.
    std::string_view ReadIdBytes(Node node, const CInfoHolder& table) const;
    // The text of the bytes, shared by every caller that asks for the same bytes: references
    // and words repeat across thousands of elements, and each would otherwise make a string
    // of its own. A null string for no bytes.
    QString SharedText(std::string_view bytes);
    // A number that stands for the text of the bytes, the same for the same bytes, 0 for no
    // bytes; RefText gives the text back (a null string for 0 or a number it never gave).
    // Kept by records that hold a reference per value and would otherwise hold a string each.
    uint32_t RefNumber(std::string_view bytes);
    const QString& RefText(uint32_t number) const;
    // The element's text after its "@filter"; a cancel point.
    QString ReadText(Node node, int codePage);
    // The element's text as the document's UTF-8 bytes when it has no "@filter", so that
    // ReadText gives these bytes decoded whatever the code page (held by the tree, or gathered
    // into scratch); false for a filtered text. A cancel point.
    bool UnfilteredTextBytes(Node node, std::string& scratch, std::string_view& out);
    // The element's text as the document's bytes when its "@filter" is "A85": ReadText gives
    // DecodeA85Utf8 of these bytes. False for any other text; not a cancel point.
    bool A85TextBytes(Node node, std::string& scratch, std::string_view& out) const;
    // The value the path selects: an attribute's text, or an element's filtered text. False,
    // leaving out as it was, when nothing is selected or the text is empty.
    bool ReadAttr(Node node, std::string_view path, QString& out, int codePage = 0);
    // The same value parsed; false, leaving out as it was, when absent or not a number.
    bool ReadInt(Node node, std::string_view path, int32_t& out);
    bool ReadHex(Node node, std::string_view path, uint32_t& out);
    bool ReadNumber(Node node, std::string_view path, double& out);
    // A colour element: "@colorref" in hexadecimal, else "@red", "@green" and "@blue" as
    // fractions. False, leaving out as it was, when there is no such element.
    bool ReadColor(Node node, std::string_view path, uint32_t& out);
    // Bytes kept under "@filter" "A85" as the Ascii85 text of their Ascii85 text.
    bool ReadBinary(Node node, QByteArray& out);
    // The element's raw text as Ascii85 bytes, without filter (pictures and printer settings).
    QByteArray ReadAscii85Text(Node node);
    // The digits ReadAscii85Text decodes, cleaned; a cancel point.
    std::string Ascii85Digits(Node node);
    // Decodes the pictures of the file list on other threads while the read goes on.
    CPictureDecodes& PictureDecodes();

    // Raises the cancel when the user asked to stop.
    void CheckCancel();
    // For a tree read while it is parsed: waits until the parse has ended, as a cancel point.
    // True when the whole document parsed as a chart (always for a tree parsed first); a read
    // that hands what it reads beyond the project, or ends as a success, asks this first.
    bool WaitForWholeDocument();
    // Whether the read relied on a section of the document standing alone where a later one
    // of the same name came: the read is then not the document's, and is made again once the
    // document is parsed (see CPathWalk).
    bool SpeculationFailed() const { return m_speculationFailed; }
    // A message about the element (about no line of the file for kNoNode).
    void AddMessage(int32_t kind, const QString& text, Node node = kNoNode);
    // Whether the project holds no failure.
    bool ProjectInGoodState() const;

    // The style lists, each reading its whole list; ReadStyleLists reads them all in their
    // order and then works out the default character set.
    void ReadShadows();
    void ReadFonts();
    void ReadTexts();
    void ReadFiles();
    void ReadPhotos();
    void ReadBackgrounds();
    void ReadArrows();
    void ReadLines();
    void ReadBoxes();
    void ReadAmounts();
    void ReadBranches();
    void ReadSpaces();
    void ReadCharts();
    void ReadStyleLists();

    // The character set most text infos name (0 not counted, the smallest winning a tie).
    void ComputeDefaultCharset();
    uint8_t DefaultCharset() const { return m_defaultCharset; }

    // The print settings element with the id (the first of an id); kNoNode for none.
    Node FindPrintInfo(const QString& id);

private:
    struct SStep {
        CXmlTree::NameId name;
        bool attribute;
    };
    // The nodes that the first count steps select, one at a time in document order, depth
    // first: the nodes a step selects below one parent all come before those below the
    // parent's next sibling, as in the document. Nothing is allocated for the paths the
    // reader uses, whose steps are few and fixed by the code.
    //
    // While the tree is still parsed, a walk that has met a section (an element below the
    // document element) does not wait for the rest of the document to learn whether another
    // section of that name follows: charts hold each once, and waiting would hold every read
    // until the parse ends. It goes on as if none followed, and the context checks that once
    // the parse has ended; sections given back meanwhile are kept until then.
    class CPathWalk {
    public:
        CPathWalk(const CXmlTree& tree, const std::vector<SStep>& steps, size_t count,
                  bool absolute, Node context, CXmlReadContext* owner = nullptr);
        CPathWalk(const CPathWalk&) = delete;
        CPathWalk& operator=(const CPathWalk&) = delete;
        // The next node; kNoNode once there are no more.
        Node Next();

    private:
        // The next sibling with the step's name at the depth.
        Node NextAt(size_t depth);

        static constexpr size_t kInlineSteps = 8;
        const CXmlTree& m_tree;
        const std::vector<SStep>& m_steps;
        size_t m_count;
        size_t m_first = 0;
        size_t m_depth = 0;
        Node m_base = kNoNode;
        bool m_started = false;
        bool m_done = false;
        // The node reached at each step of the path.
        std::array<Node, kInlineSteps> m_inline{};
        std::vector<Node> m_more;
        Node* m_at = nullptr;
        // The context told of sections the walk took as the last of their name; null when the
        // walk waits for the whole document instead.
        CXmlReadContext* m_owner = nullptr;
    };
    // See CPathWalk. Speculating: the tree is parsed still and nothing has been found wrong.
    bool Speculating() const { return m_speculating; }
    // A walk took the section after which no other of the name was parsed yet as the last.
    void AssumeLast(CXmlTree::NameId name, Node after);
    // The next section of the name after the one given (after the first with kNoNode), for a
    // walk while speculating. Where the parse has not got past a section yet, a section of the
    // name in the tree's tail (see CXmlTree::PlanTail) is taken as the next, which the context
    // checks once the parse has ended; without one, the walk waits for the parse when
    // waitForParse, else takes the section as the last of its name.
    Node SectionAfter(Node after, CXmlTree::NameId name, bool waitForParse);
    // Once the parse has ended: checks what was assumed, and gives back what was kept.
    void Settle();
    // The value ReadAttr gives, for the number parsers: an attribute that is short ASCII, as
    // numbers are, is widened into the buffer and viewed there, with no string made; any other
    // value is read into spill. False as ReadAttr.
    static constexpr size_t kShortValue = 64;
    using CShortValue = std::array<char16_t, kShortValue>;
    bool ReadNumberText(Node node, std::string_view path, CShortValue& buffer, QString& spill,
                        QStringView& out);
    void Release(std::string_view path, bool content);
    // Resolves the path's steps; false when a name never occurs in the document.
    bool ResolvePath(std::string_view path, std::vector<SStep>& steps, bool& absolute) const;
    // A path resolved once: the names of a finished tree do not change, and the same few
    // paths are asked for every element of a list.
    struct SResolvedPath {
        std::vector<SStep> steps;
        bool absolute = false;
        bool resolved = false;
    };
    // The cached resolution, or spare filled when the cache is full.
    const SResolvedPath& Resolved(std::string_view path, SResolvedPath& spare);
    struct SPathHash {
        using is_transparent = void;
        size_t operator()(std::string_view path) const
        {
            return std::hash<std::string_view>()(path);
        }
    };
    // The node or attribute the path selects first: the element, and the attribute's name when
    // the last step is one.
    bool SelectFirst(Node node, std::string_view path, Node& element, CXmlTree::NameId& attribute);
    // Reads one list: registers its elements, chooses and reads its default, then reads the
    // rest. afterDefault runs once the default is read.
    template <class Info>
    void ReadList(EInfoTable table, std::string_view itemsPath, std::string_view defaultPath,
                  const std::function<void(Info&)>& afterDefault = {});

    const CXmlTree& m_tree;
    bool m_speculating = false;
    bool m_speculationFailed = false;
    struct SAssumption {
        CXmlTree::NameId name;
        Node after;
    };
    std::vector<SAssumption> m_assumptions;
    // A section of the tail taken as the next of its name after a section (after none: the
    // first): the tail must be joined, with no section of the name between the two.
    struct STailAssumption {
        CXmlTree::NameId name;
        Node after;
        Node section;
    };
    std::vector<STailAssumption> m_tailAssumptions;
    // Sections given back while speculating: the path, and whether the elements go too.
    std::vector<std::pair<std::string, bool>> m_keptReleases;
    // The same tree where the reader owns it and lets sections' texts go; null otherwise.
    CXmlTree* m_releasable = nullptr;
    ywx::CProject* m_project;
    XReadMonitor* m_monitor;
    std::array<CInfoHolder, kTableCount> m_tables;
    // Made with the first picture; its workers stop when the read ends.
    std::unique_ptr<CPictureDecodes> m_pictureDecodes;
    std::unordered_map<std::string, SResolvedPath, SPathHash, std::equal_to<>> m_paths;
    ywx::XPtr<ywx::XChSubChart> m_rootSubChart;
    ywx::XPtr<ywx::XChScenario> m_scenario;
    int32_t m_savedMode = 0;
    uint8_t m_defaultCharset = 0;
    QString m_baseFolder;
    CXmlTree::NameId m_filterName;
    CXmlTree::NameId m_idName;
    std::map<QString, Node> m_printInfos;
    bool m_printInfosIndexed = false;
    std::unordered_map<std::string, QString, SPathHash, std::equal_to<>> m_sharedTexts;
    // The texts RefNumber gave numbers to, the first standing for no text.
    std::vector<QString> m_refTexts = std::vector<QString>(1);
    std::unordered_map<std::string, uint32_t, SPathHash, std::equal_to<>> m_refNumbers;
};

// Watches the reading of one object. A step that the project refuses (an id the file gives
// twice, say) leaves its failure with the project, and that failure would block every later
// step of the read: the object is reported as left out and the failure cleared, so that the
// read goes on with the rest. A failure the project held before the watch began is not its to
// clear.
class CRefusalWatch {
public:
    explicit CRefusalWatch(CXmlReadContext& context)
        : m_context(context), m_wasGood(context.ProjectInGoodState())
    {
    }
    // True, with a message about the element that names what it describes, when a step since
    // the watch began was refused.
    bool LeftOut(CXmlReadContext::Node node, const QString& what);

private:
    CXmlReadContext& m_context;
    bool m_wasGood;
};

}  // namespace QVML

#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "storage/xml/CXmlTree.h"

namespace QVML {

// The namespace of chart documents.
inline constexpr char kChartNamespace[] = "urn:yarrowmede:qvml";

// What parsing a chart document gave.
enum class EParseOutcome {
    kChart,          // well-formed and valid against the chart schema
    kNotWellFormed,  // not XML, cut short, or with a document type declaration
    kNotChart,       // well-formed but not valid against the chart schema
    kStopped,        // the caller asked to stop before the parse ended
    kWellFormed,     // well-formed, read without a schema
};

struct SParseResult {
    EParseOutcome outcome = EParseOutcome::kNotWellFormed;
    // The first error: its line (0 when unknown) and the library's text of it.
    int line = 0;
    QString message;
    // The first error as one line for the user.
    QString Describe() const;
};

// Asked between the pieces a parse is fed in; true ends the parse as stopped.
using ParseStopQuery = std::function<bool()>;

// Parses the bytes in one streaming pass, validating against the built-in chart schema as it
// goes. With a tree, fills it with the document; without one only checks. Never touches the
// network or the file system: the external-entity loader refuses everything, no DTD is loaded
// and a document type declaration ends the parse.
SParseResult ParseChartXml(const QByteArray& bytes, CXmlTree* tree,
                           const ParseStopQuery& stop = {});
// The same for a document held in pieces, one after the other (no piece needs to be whole).
SParseResult ParseChartXml(std::span<const QByteArray> pieces, CXmlTree* tree,
                           const ParseStopQuery& stop = {});

class CChartTail;

// The same, emptying each piece once the parser has taken it in (it keeps what it still needs
// of it), for a caller that has no further use for the bytes: the document is then never held
// twice over, as bytes and as the tree. With a tail parsed meanwhile into the same streamed
// tree (see CChartTail), joins it where the document turns out to start it.
SParseResult ParseChartXmlReleasing(std::span<QByteArray> pieces, CXmlTree* tree,
                                    const ParseStopQuery& stop = {},
                                    const CChartTail* tail = nullptr);

// The part of a large chart document after its last people section (its titles, layouts and
// styles), parsed on a thread of its own into the tail of a streamed tree (CXmlTree::PlanTail)
// while the whole document is parsed: the styles, which a read needs before everything else,
// then need not wait for the parse of the people before them. The tail is parsed as a
// document of its own: the document's own first bytes up to the end of its document
// element's start tag (so the same encoding and namespaces), then the bytes after the people.
//
// The parse of the whole document still decides everything: it checks every byte as ever,
// and joins the tail only when a people section right below its document element ends
// exactly where the tail was taken to start, its document element declares the same
// namespaces, and the tail parsed whole; it then builds nothing more. Otherwise the tail is
// given up and the whole parse builds the document alone.
class CChartTail {
public:
    // Keeps the pieces, sharing their bytes. Tails smaller than minTailBytes are not parsed.
    CChartTail(std::span<const QByteArray> pieces, size_t minTailBytes);

    // On a thread of its own, once the tree's tail is planned: finds the tail, parses it into
    // the tree and ends the tree's tail (CXmlTree::EndTail), whatever that came to.
    void Parse(CXmlTree& tree, const ParseStopQuery& stop);

    // Read by the whole parse once the tree's tail has ended. Where the tail starts in the
    // document (SIZE_MAX for no tail), the line of the tail's own document it starts on, and
    // the names and namespace declarations of its document element, as one key.
    size_t Offset() const { return m_offset; }
    uint32_t LineAtOffset() const { return m_lineAtOffset; }
    const std::string& RootKey() const { return m_rootKey; }
    // Whether the document's encoding takes a byte a character.
    bool SingleByte() const { return m_singleByte; }

private:
    // Finds the tail and makes the pieces the tail's own document; false for none.
    bool Find();

    std::vector<QByteArray> m_pieces;
    size_t m_minTailBytes;
    size_t m_offset = SIZE_MAX;
    uint32_t m_lineAtOffset = 0;
    bool m_singleByte = false;
    std::string m_rootKey;
};

// The same bounded parse for documents that follow no schema: the outcome of a well-formed
// document is kWellFormed, and texts of only white space are kept, as such a document may carry
// them as values.
SParseResult ParseXmlDocument(std::span<const QByteArray> pieces, CXmlTree* tree,
                              const ParseStopQuery& stop = {});

// The chart schema the program carries.
const char* ChartSchemaText();

}  // namespace QVML

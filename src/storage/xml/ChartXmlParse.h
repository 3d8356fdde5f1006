#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <span>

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

// The same, emptying each piece once the parser has taken it in (it keeps what it still needs
// of it), for a caller that has no further use for the bytes: the document is then never held
// twice over, as bytes and as the tree.
SParseResult ParseChartXmlReleasing(std::span<QByteArray> pieces, CXmlTree* tree,
                                    const ParseStopQuery& stop = {});

// The same bounded parse for documents that follow no schema: the outcome of a well-formed
// document is kWellFormed, and texts of only white space are kept, as such a document may carry
// them as values.
SParseResult ParseXmlDocument(std::span<const QByteArray> pieces, CXmlTree* tree,
                              const ParseStopQuery& stop = {});

// The chart schema the program carries.
const char* ChartSchemaText();

}  // namespace QVML

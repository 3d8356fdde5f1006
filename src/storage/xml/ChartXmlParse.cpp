#include "storage/xml/ChartXmlParse.h"

#include <libxml/SAX2.h>
#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/text/TableCodePages.h"

namespace QVML {

namespace {

// The chart schema. The section readers take any content below the root and skip what they do
// not know, and XML Schema 1.0 cannot admit unknown elements beside known ones of one
// namespace; so the schema names the root, `chart` in the chart namespace, and lets everything
// below it and every attribute on it pass unchecked. Schema locations named by documents are
// never followed.
constexpr char kChartSchema[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"
           targetNamespace="urn:yarrowmede:qvml"
           xmlns="urn:yarrowmede:qvml"
           elementFormDefault="qualified">
  <xs:element name="chart">
    <xs:complexType mixed="true">
      <xs:sequence>
        <xs:any namespace="##any" processContents="skip" minOccurs="0" maxOccurs="unbounded"/>
      </xs:sequence>
      <xs:anyAttribute namespace="##any" processContents="skip"/>
    </xs:complexType>
  </xs:element>
</xs:schema>
)";

// The parser is fed in pieces of this size, so that it never holds a second copy of the file.
constexpr size_t kChunkSize = 65536;
// The push parser detects the encoding from the first four bytes.
constexpr int kEncodingProbeSize = 4;

constexpr int kParseOptions =
    XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

xmlParserInputPtr RefuseExternalEntity(const char* /*url*/, const char* /*id*/,
                                       xmlParserCtxtPtr /*ctxt*/)
{
    return nullptr;
}

void IgnoreSchemaError(void* /*data*/, xmlErrorPtr /*error*/) {}

// What the library's conversion functions answer when the input cannot be converted.
constexpr int kConversionFailed = -2;

// Runs a streaming conversion as the library's conversion functions do: in and out hold the
// lengths given, and on return what was read and written; the answer is the number of bytes
// written, or kConversionFailed at what cannot be converted (after what came before it).
template <class Convert>
int ConvertForLibrary(Convert convert, unsigned char* out, int* outLength, const unsigned char* in,
                      int* inLength)
{
    if (!out || !outLength || !inLength) {
        return kConversionFailed;
    }
    if (!in || *inLength <= 0 || *outLength <= 0) {
        // Also the call that asks a writer for what it puts before the text: nothing.
        *inLength = 0;
        *outLength = 0;
        return 0;
    }
    const qvplatform::SStreamConverted done =
        convert(std::span<const uint8_t>(in, static_cast<size_t>(*inLength)),
                std::span<uint8_t>(out, static_cast<size_t>(*outLength)));
    *inLength = static_cast<int>(done.read);
    *outLength = static_cast<int>(done.written);
    return done.stop == qvplatform::EStreamStop::kUnconvertible ? kConversionFailed : *outLength;
}

int Windows1252Input(unsigned char* out, int* outLength, const unsigned char* in, int* inLength)
{
    return ConvertForLibrary(&qvplatform::Windows1252ToUtf8, out, outLength, in, inLength);
}

int Windows1252Output(unsigned char* out, int* outLength, const unsigned char* in, int* inLength)
{
    return ConvertForLibrary(&qvplatform::Utf8ToWindows1252, out, outLength, in, inLength);
}

// Set up once for the whole program: the library, the loader that refuses every external
// entity, the windows-1252 conversion, and the compiled schema (read-only afterwards, so
// shared by all parses).
xmlSchemaPtr ChartSchema()
{
    static const xmlSchemaPtr schema = [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(&RefuseExternalEntity);
        // Charts are written in windows-1252. The library would convert them through iconv, a
        // quarter of the parse; its own handlers come first, and this one answers as iconv
        // does. The library keeps it until the program ends.
        xmlNewCharEncodingHandler("windows-1252", &Windows1252Input, &Windows1252Output);
        xmlSchemaParserCtxtPtr parser =
            xmlSchemaNewMemParserCtxt(kChartSchema, static_cast<int>(sizeof(kChartSchema) - 1));
        if (!parser) {
            return xmlSchemaPtr{nullptr};
        }
        xmlSchemaSetParserStructuredErrors(parser, &IgnoreSchemaError, nullptr);
        xmlSchemaPtr compiled = xmlSchemaParse(parser);
        xmlSchemaFreeParserCtxt(parser);
        return compiled;
    }();
    return schema;
}

struct SParseState {
    xmlParserCtxtPtr ctxt = nullptr;
    CXmlTree::CBuilder* builder = nullptr;
    bool doctype = false;
    // Whether the document element has started: the schema has then said all it can say.
    bool rootStarted = false;
    bool invalid = false;
    int invalidLine = 0;
    QString invalidMessage;
};

std::string_view View(const xmlChar* text)
{
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

void OnStartElement(void* data, const xmlChar* localName, const xmlChar* /*prefix*/,
                    const xmlChar* uri, int /*namespaceCount*/, const xmlChar** /*namespaces*/,
                    int attributeCount, int /*defaultedCount*/, const xmlChar** attributes)
{
    auto* state = static_cast<SParseState*>(data);
    state->rootStarted = true;
    if (!state->builder) {
        return;
    }
    const int line = xmlSAX2GetLineNumber(state->ctxt);
    state->builder->StartElement(View(uri), View(localName),
                                 line > 0 ? static_cast<uint32_t>(line) : 0);
    // Five entries per attribute: local name, prefix, URI, value start, value end.
    constexpr int kEntries = 5;
    for (int i = 0; i < attributeCount; ++i) {
        const xmlChar** entry = attributes + static_cast<ptrdiff_t>(i) * kEntries;
        const auto* begin = reinterpret_cast<const char*>(entry[3]);
        const auto* end = reinterpret_cast<const char*>(entry[4]);
        state->builder->AddAttribute(View(entry[2]), View(entry[0]),
                                     std::string_view(begin, static_cast<size_t>(end - begin)));
    }
}

void OnEndElement(void* data, const xmlChar* /*localName*/, const xmlChar* /*prefix*/,
                  const xmlChar* /*uri*/)
{
    auto* state = static_cast<SParseState*>(data);
    if (state->builder) {
        state->builder->EndElement();
    }
}

void OnCharacters(void* data, const xmlChar* text, int length)
{
    auto* state = static_cast<SParseState*>(data);
    if (state->builder && length > 0) {
        state->builder->AddText(
            std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(length)));
    }
}

// A document type declaration could bring entities and external subsets along: charts never
// have one, so it ends the parse as damage.
void OnInternalSubset(void* data, const xmlChar* /*name*/, const xmlChar* /*externalId*/,
                      const xmlChar* /*systemId*/)
{
    auto* state = static_cast<SParseState*>(data);
    state->doctype = true;
    xmlStopParser(state->ctxt);
}

void OnValidationError(void* data, xmlErrorPtr error)
{
    auto* state = static_cast<SParseState*>(data);
    if (state->invalid || !error) {
        return;
    }
    state->invalid = true;
    state->invalidLine = error->line > 0 ? error->line : xmlSAX2GetLineNumber(state->ctxt);
    state->invalidMessage = QString::fromUtf8(error->message ? error->message : "").trimmed();
    // Nothing of an invalid document is read; the tree need not grow further.
    state->builder = nullptr;
}

xmlSAXHandler MakeHandler()
{
    xmlSAXHandler handler;
    std::memset(&handler, 0, sizeof(handler));
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = &OnStartElement;
    handler.endElementNs = &OnEndElement;
    handler.characters = &OnCharacters;
    handler.ignorableWhitespace = &OnCharacters;
    handler.cdataBlock = &OnCharacters;
    handler.internalSubset = &OnInternalSubset;
    return handler;
}

// Frees what one parse holds, in the order the library needs.
struct SParseResources {
    xmlSchemaValidCtxtPtr validator = nullptr;
    xmlParserCtxtPtr ctxt = nullptr;
    xmlSchemaSAXPlugPtr plug = nullptr;
    ~SParseResources()
    {
        if (plug) {
            xmlSchemaSAXUnplug(plug);
        }
        if (ctxt) {
            xmlFreeParserCtxt(ctxt);
        }
        if (validator) {
            xmlSchemaFreeValidCtxt(validator);
        }
    }
};

// With release, each piece is emptied once it was fed whole.
SParseResult ParsePieces(std::span<const QByteArray> pieces, CXmlTree* tree,
                         const ParseStopQuery& stop, bool validate, QByteArray* release = nullptr);

SParseResult Failure(EParseOutcome outcome, int line, const QString& message)
{
    SParseResult result;
    result.outcome = outcome;
    result.line = line;
    result.message = message;
    return result;
}

}  // namespace

QString SParseResult::Describe() const
{
    if (line > 0) {
        return QStringLiteral("Line %1: %2").arg(line).arg(message);
    }
    return message;
}

const char* ChartSchemaText()
{
    return kChartSchema;
}

SParseResult ParseChartXml(const QByteArray& bytes, CXmlTree* tree, const ParseStopQuery& stop)
{
    return ParseChartXml(std::span<const QByteArray>(&bytes, 1), tree, stop);
}

SParseResult ParseChartXml(std::span<const QByteArray> pieces, CXmlTree* tree,
                           const ParseStopQuery& stop)
{
    return ParsePieces(pieces, tree, stop, true);
}

SParseResult ParseChartXmlReleasing(std::span<QByteArray> pieces, CXmlTree* tree,
                                    const ParseStopQuery& stop)
{
    return ParsePieces(std::span<const QByteArray>(pieces.data(), pieces.size()), tree, stop, true,
                       pieces.data());
}

SParseResult ParseXmlDocument(std::span<const QByteArray> pieces, CXmlTree* tree,
                              const ParseStopQuery& stop)
{
    return ParsePieces(pieces, tree, stop, false);
}

namespace {

SParseResult ParsePieces(std::span<const QByteArray> pieces, CXmlTree* tree,
                         const ParseStopQuery& stop, bool validate, QByteArray* release)
{
    size_t total = 0;
    for (const QByteArray& piece : pieces) {
        total += static_cast<size_t>(piece.size());
    }
    // Also sets the library up and installs the loader that refuses external entities.
    const xmlSchemaPtr schema = ChartSchema();
    SParseState state;
    SParseResources resources;
    if (validate && schema) {
        resources.validator = xmlSchemaNewValidCtxt(schema);
        if (!resources.validator) {
            return Failure(EParseOutcome::kNotWellFormed, 0,
                           QStringLiteral("The XML validator cannot be created."));
        }
        xmlSchemaSetValidStructuredErrors(resources.validator, &OnValidationError, &state);
    }

    std::unique_ptr<CXmlTree::CBuilder> builder;
    if (tree) {
        // A streamed tree is read while it grows: the reader already holds it, empty.
        if (!tree->IsStreaming()) {
            *tree = CXmlTree();
        }
        builder = std::make_unique<CXmlTree::CBuilder>(*tree, total, !validate);
        state.builder = builder.get();
    }

    xmlSAXHandler handler = MakeHandler();
    // The parser guesses the encoding from the first bytes, gathered across pieces however
    // short they are.
    std::array<char, kEncodingProbeSize> probeBytes{};
    int probe = 0;
    size_t pieceIndex = 0;
    size_t offset = 0;
    while (probe < kEncodingProbeSize && pieceIndex < pieces.size()) {
        const QByteArray& bytes = pieces[pieceIndex];
        const size_t take = std::min(static_cast<size_t>(kEncodingProbeSize - probe),
                                     static_cast<size_t>(bytes.size()) - offset);
        std::memcpy(probeBytes.data() + probe, bytes.constData() + offset, take);
        probe += static_cast<int>(take);
        offset += take;
        if (offset == static_cast<size_t>(bytes.size())) {
            ++pieceIndex;
            offset = 0;
        }
    }
    resources.ctxt = xmlCreatePushParserCtxt(&handler, &state, probeBytes.data(), probe, nullptr);
    if (!resources.ctxt) {
        return Failure(EParseOutcome::kNotWellFormed, 0,
                       QStringLiteral("The XML parser cannot be created."));
    }
    state.ctxt = resources.ctxt;
    xmlCtxtUseOptions(resources.ctxt, kParseOptions);
    if (resources.validator) {
        resources.plug =
            xmlSchemaSAXPlug(resources.validator, &resources.ctxt->sax, &resources.ctxt->userData);
        if (!resources.plug) {
            return Failure(EParseOutcome::kNotWellFormed, 0,
                           QStringLiteral("The XML validator cannot be attached."));
        }
    }

    // The schema checks the document element alone and lets everything below it pass: once the
    // validator has seen that element start, its verdict cannot change, and it is taken out of
    // the parse rather than shown every later element. Only between pieces, as the parser may
    // be inside the validator's handlers during one.
    bool validAtUnplug = true;
    const auto unplugOnceDecided = [&resources, &state, &validAtUnplug] {
        if (resources.plug && state.rootStarted) {
            validAtUnplug = xmlSchemaIsValid(resources.validator) == 1;
            xmlSchemaSAXUnplug(resources.plug);
            resources.plug = nullptr;
        }
    };

    // What a reader of a streamed tree may see after each piece: the tree so far and, once the
    // validator has judged the document element, whether the document may be read at all.
    const auto publish = [&] {
        if (!builder) {
            return;
        }
        int readable = -1;
        if (state.rootStarted && !resources.plug) {
            readable = !validate || (schema && validAtUnplug && !state.invalid) ? 1 : 0;
        }
        builder->Publish(readable);
    };

    // The library raises conversion errors outside the parse: no earlier parse's may linger.
    xmlResetLastError();
    bool stopped = false;
    bool stopAsked = false;
    // Whether the library ended the parse early: mostly for a fault of the document, which it
    // records as such, but also when the bytes cannot be converted from the document's
    // encoding or its memory ran out, which leave the document counted as well-formed.
    bool cutShort = false;
    for (; pieceIndex < pieces.size(); ++pieceIndex) {
        const QByteArray& bytes = pieces[pieceIndex];
        const size_t size = static_cast<size_t>(bytes.size());
        while (offset < size && !stopped) {
            if (stop && stop()) {
                stopAsked = stopped = true;
                break;
            }
            const size_t piece = std::min(kChunkSize, size - offset);
            cutShort = xmlParseChunk(resources.ctxt, bytes.constData() + offset,
                                     static_cast<int>(piece), 0) != 0;
            stopped = cutShort || state.doctype;
            offset += piece;
            unplugOnceDecided();
            publish();
        }
        if (stopped) {
            break;
        }
        // The parser copied what it has not consumed yet into its own buffer.
        if (release) {
            release[pieceIndex] = QByteArray();
        }
        offset = 0;
    }
    if (stopAsked) {
        return Failure(EParseOutcome::kStopped, 0, QStringLiteral("The read was stopped."));
    }
    if (!stopped) {
        cutShort = xmlParseChunk(resources.ctxt, nullptr, 0, 1) != 0;
    }

    if (state.doctype) {
        return Failure(EParseOutcome::kNotWellFormed, xmlSAX2GetLineNumber(resources.ctxt),
                       QStringLiteral("A document type declaration is not allowed in a chart."));
    }
    if (!resources.ctxt->wellFormed) {
        const xmlError* error = xmlCtxtGetLastError(resources.ctxt);
        const int line =
            error && error->line > 0 ? error->line : xmlSAX2GetLineNumber(resources.ctxt);
        const QString message = error && error->message
                                    ? QString::fromUtf8(error->message).trimmed()
                                    : QStringLiteral("The document is not well-formed XML.");
        return Failure(EParseOutcome::kNotWellFormed, line, message);
    }
    if (cutShort) {
        // The conversion runs ahead of the parse: where it failed has no line yet.
        const xmlError* error = xmlGetLastError();
        const bool conversion =
            error && (error->domain == XML_FROM_I18N || error->code == XML_IO_ENCODER ||
                      error->code == XML_ERR_INVALID_ENCODING);
        return Failure(EParseOutcome::kNotWellFormed, 0,
                       conversion ? QStringLiteral("The document holds bytes that its encoding "
                                                   "does not define.")
                                  : QStringLiteral("The document cannot be read to its end."));
    }
    if (!validate) {
        SParseResult result;
        result.outcome = EParseOutcome::kWellFormed;
        return result;
    }
    if (!schema) {
        return Failure(EParseOutcome::kNotChart, 0,
                       QStringLiteral("The chart schema is not available."));
    }
    if (state.invalid || !validAtUnplug ||
        (resources.plug && xmlSchemaIsValid(resources.validator) != 1)) {
        return Failure(EParseOutcome::kNotChart, state.invalidLine,
                       state.invalidMessage.isEmpty()
                           ? QStringLiteral("The document is not a chart.")
                           : state.invalidMessage);
    }
    SParseResult result;
    result.outcome = EParseOutcome::kChart;
    return result;
}

}  // namespace

}  // namespace QVML

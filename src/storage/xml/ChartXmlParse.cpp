#include "storage/xml/ChartXmlParse.h"

#include <libxml/SAX2.h>
#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <strings.h>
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
    CXmlTree* tree = nullptr;
    // The tail this parse may join (see CChartTail), until it joined it or gave it up.
    const CChartTail* tail = nullptr;
    // The document element's names and namespace declarations, as RootKey gives them; kept
    // when rootKey points somewhere.
    std::string* rootKey = nullptr;
    std::string ownRootKey;
    // The elements open now.
    size_t depth = 0;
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

// The names of a document element and the namespaces it declares, as one key: two parses
// whose document elements give the same key read every name below them alike.
std::string RootKey(const xmlChar* uri, const xmlChar* localName, int namespaceCount,
                    const xmlChar** namespaces)
{
    // Separators that XML names and URIs cannot hold.
    constexpr char kPart = '\x01';
    constexpr char kEntry = '\x02';
    std::string key(View(uri));
    key.push_back(kPart);
    key.append(View(localName));
    for (int i = 0; i < namespaceCount; ++i) {
        key.push_back(kEntry);
        key.append(View(namespaces[2 * i]));
        key.push_back(kPart);
        key.append(View(namespaces[2 * i + 1]));
    }
    return key;
}

void OnStartElement(void* data, const xmlChar* localName, const xmlChar* /*prefix*/,
                    const xmlChar* uri, int namespaceCount, const xmlChar** namespaces,
                    int attributeCount, int /*defaultedCount*/, const xmlChar** attributes)
{
    auto* state = static_cast<SParseState*>(data);
    if (state->depth++ == 0 && state->rootKey) {
        *state->rootKey = RootKey(uri, localName, namespaceCount, namespaces);
    }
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

// Where the parser stands in the document's own bytes; -1 when that cannot be told. The
// library's own answer undercounts once what it converted and has not parsed yet outgrows its
// scratch room: for an encoding of a byte a character, the characters not parsed yet are the
// bytes to count back.
long long PositionInDocument(xmlParserCtxtPtr ctxt, bool singleByte)
{
    const xmlParserInputPtr in = ctxt->input;
    if (!in || !in->base || !in->cur || !in->end || in->cur < in->base || in->end < in->cur) {
        return -1;
    }
    if (!in->buf || !in->buf->encoder) {
        return static_cast<long long>(in->consumed) + (in->cur - in->base);
    }
    if (!singleByte) {
        return -1;
    }
    long long unused = 0;
    for (const xmlChar* p = in->cur; p < in->end; ++p) {
        unused += (*p & 0xC0) != 0x80 ? 1 : 0;
    }
    const auto converted = static_cast<long long>(in->buf->rawconsumed);
    return converted >= unused ? converted - unused : -1;
}

// At the end of a people section right below the document element, which the tail may
// follow: joins the tail when it starts right here, in the same namespaces, and parsed whole;
// gives it up when it cannot start here or later.
void MeetTailStart(SParseState& state)
{
    const CChartTail& tail = *state.tail;
    const bool whole = state.tree->WaitForTail();
    const auto giveUp = [&state] {
        state.tail = nullptr;
        state.tree->GiveUpTail();
    };
    if (!whole || tail.Offset() == SIZE_MAX) {
        giveUp();
        return;
    }
    // Where the parser stands in the document's own bytes: right after this end tag.
    const long long consumed = PositionInDocument(state.ctxt, tail.SingleByte());
    if (consumed < 0) {
        giveUp();
        return;
    }
    if (static_cast<size_t>(consumed) < tail.Offset()) {
        // An earlier people section: the tail may start after a later one.
        return;
    }
    if (static_cast<size_t>(consumed) > tail.Offset() || state.ownRootKey != tail.RootKey()) {
        giveUp();
        return;
    }
    if (!state.builder->JoinTail(int64_t{xmlSAX2GetLineNumber(state.ctxt)} - tail.LineAtOffset())) {
        giveUp();
        return;
    }
    state.tail = nullptr;
    // The tail holds the rest: this parse only checks it.
    state.builder = nullptr;
}

void OnEndElement(void* data, const xmlChar* localName, const xmlChar* /*prefix*/,
                  const xmlChar* uri)
{
    auto* state = static_cast<SParseState*>(data);
    if (state->depth > 0) {
        --state->depth;
    }
    if (state->builder) {
        state->builder->EndElement();
        if (state->tail && state->depth == 1 && View(localName) == "people" &&
            View(uri) == kChartNamespace) {
            MeetTailStart(*state);
        }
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

// How one parse runs, beyond its bytes and its tree.
struct SParseSetup {
    // Against the chart schema; else texts of only white space are kept.
    bool validate = true;
    // Each piece is emptied once it was fed whole.
    QByteArray* release = nullptr;
    // For the whole document: the tail it may join.
    const CChartTail* tail = nullptr;
    // For a tail: it is built as the tree's tail, judged only on being well-formed, and the
    // key of its document element goes to rootKey.
    bool buildTail = false;
    std::string* rootKey = nullptr;
};

SParseResult ParsePieces(std::span<const QByteArray> pieces, CXmlTree* tree,
                         const ParseStopQuery& stop, const SParseSetup& setup);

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
    return ParsePieces(pieces, tree, stop, SParseSetup{});
}

SParseResult ParseChartXmlReleasing(std::span<QByteArray> pieces, CXmlTree* tree,
                                    const ParseStopQuery& stop, const CChartTail* tail)
{
    SParseSetup setup;
    setup.release = pieces.data();
    setup.tail = tree && tree->TailPlanned() ? tail : nullptr;
    return ParsePieces(std::span<const QByteArray>(pieces.data(), pieces.size()), tree, stop,
                       setup);
}

SParseResult ParseXmlDocument(std::span<const QByteArray> pieces, CXmlTree* tree,
                              const ParseStopQuery& stop)
{
    SParseSetup setup;
    setup.validate = false;
    return ParsePieces(pieces, tree, stop, setup);
}

namespace {

SParseResult ParsePieces(std::span<const QByteArray> pieces, CXmlTree* tree,
                         const ParseStopQuery& stop, const SParseSetup& setup)
{
    const bool validate = setup.validate && !setup.buildTail;
    QByteArray* const release = setup.release;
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
        // A tail drops blank texts as the whole document's parse does.
        builder =
            std::make_unique<CXmlTree::CBuilder>(*tree, total, !setup.validate, setup.buildTail);
        state.builder = builder.get();
        state.tree = tree;
        state.tail = setup.tail;
    }
    if (setup.buildTail) {
        state.rootKey = setup.rootKey;
    } else if (state.tail) {
        state.rootKey = &state.ownRootKey;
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
        // A tail's document element is not the document's: it says nothing of the document.
        if (state.rootStarted && !resources.plug && !setup.buildTail) {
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

// The bytes of a document held in pieces, by their offset in the document.
class CPieceBytes {
public:
    explicit CPieceBytes(std::span<const QByteArray> pieces) : m_pieces(pieces)
    {
        m_starts.reserve(pieces.size());
        for (const QByteArray& piece : pieces) {
            m_starts.push_back(m_size);
            m_size += static_cast<size_t>(piece.size());
        }
    }
    size_t Size() const { return m_size; }
    // The piece that holds the byte at the offset (below Size).
    size_t PieceOf(size_t offset) const
    {
        return static_cast<size_t>(std::upper_bound(m_starts.begin(), m_starts.end(), offset) -
                                   m_starts.begin()) -
               1;
    }
    size_t StartOf(size_t piece) const { return m_starts[piece]; }
    char At(size_t offset) const
    {
        const size_t piece = PieceOf(offset);
        return m_pieces[piece].constData()[offset - m_starts[piece]];
    }
    // Up to count bytes from the offset.
    std::string Copy(size_t offset, size_t count) const
    {
        std::string out;
        count = std::min(count, m_size - std::min(offset, m_size));
        out.reserve(count);
        while (out.size() < count) {
            const size_t at = offset + out.size();
            const size_t piece = PieceOf(at);
            const size_t within = at - m_starts[piece];
            const size_t take =
                std::min(count - out.size(), static_cast<size_t>(m_pieces[piece].size()) - within);
            out.append(m_pieces[piece].constData() + within, take);
        }
        return out;
    }

private:
    std::span<const QByteArray> m_pieces;
    std::vector<size_t> m_starts;
    size_t m_size = 0;
};

bool IsSpaceByte(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsSingleByteEncoding(const std::string& encoding)
{
    static constexpr std::array<const char*, 5> kKnown = {"windows-1252", "iso-8859-1", "us-ascii",
                                                          "ascii", "latin1"};
    return std::any_of(kKnown.begin(), kKnown.end(), [&encoding](const char* known) {
        return strcasecmp(encoding.c_str(), known) == 0;
    });
}

// The encodings in which every byte below 0x80 is the ASCII character and nothing else, so
// that the markup the tail is found by means what it says: UTF-8, or one of a byte a
// character.
bool IsAsciiCompatible(const std::string& encoding)
{
    return strcasecmp(encoding.c_str(), "utf-8") == 0 || IsSingleByteEncoding(encoding);
}

// The start tag of a document element as its own bytes give it: where it ends, its name and
// its attributes. The prolog before it may hold an XML declaration of an encoding that keeps
// ASCII as it is, comments and processing instructions, and nothing else.
struct SRootTag {
    size_t end = 0;
    bool singleByte = false;
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
};

bool ReadRootTag(std::string_view head, SRootTag& root)
{
    constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
    constexpr std::string_view kDeclaration = "<?xml";
    size_t at = head.substr(0, kUtf8Mark.size()) == kUtf8Mark ? kUtf8Mark.size() : 0;
    if (head.substr(at, kDeclaration.size()) == kDeclaration &&
        at + kDeclaration.size() < head.size() && IsSpaceByte(head[at + kDeclaration.size()])) {
        const size_t end = head.find("?>", at);
        if (end == std::string_view::npos) {
            return false;
        }
        const std::string_view declaration = head.substr(at, end - at);
        if (const size_t named = declaration.find("encoding"); named != std::string_view::npos) {
            const size_t open = declaration.find_first_of("\"'", named);
            if (open == std::string_view::npos) {
                return false;
            }
            const size_t close = declaration.find(declaration[open], open + 1);
            if (close == std::string_view::npos) {
                return false;
            }
            const std::string encoding(declaration.substr(open + 1, close - open - 1));
            if (!IsAsciiCompatible(encoding)) {
                return false;
            }
            root.singleByte = IsSingleByteEncoding(encoding);
        }
        at = end + 2;
    } else if (at == 0 && (head.empty() || head.front() != '<')) {
        // Another byte order mark, or no markup at all.
        return false;
    }
    for (;;) {
        while (at < head.size() && IsSpaceByte(head[at])) {
            ++at;
        }
        if (head.substr(at, 4) == "<!--") {
            const size_t end = head.find("-->", at + 4);
            if (end == std::string_view::npos) {
                return false;
            }
            at = end + 3;
        } else if (head.substr(at, 2) == "<?") {
            const size_t end = head.find("?>", at + 2);
            if (end == std::string_view::npos) {
                return false;
            }
            at = end + 2;
        } else if (head.substr(at, 1) == "<" && head.substr(at, 2) != "<!") {
            break;
        } else {
            // A document type declaration, or not a document.
            return false;
        }
    }
    size_t i = at + 1;
    while (i < head.size() && !IsSpaceByte(head[i]) && head[i] != '>' && head[i] != '/') {
        ++i;
    }
    root.name = std::string(head.substr(at + 1, i - at - 1));
    for (;;) {
        while (i < head.size() && IsSpaceByte(head[i])) {
            ++i;
        }
        if (i >= head.size() || head[i] == '/') {
            // Cut short, or an empty document element: no tail to parse.
            return false;
        }
        if (head[i] == '>') {
            root.end = i + 1;
            return !root.name.empty();
        }
        const size_t nameStart = i;
        while (i < head.size() && !IsSpaceByte(head[i]) && head[i] != '=') {
            ++i;
        }
        const std::string_view name = head.substr(nameStart, i - nameStart);
        while (i < head.size() && IsSpaceByte(head[i])) {
            ++i;
        }
        if (i >= head.size() || head[i] != '=') {
            return false;
        }
        ++i;
        while (i < head.size() && IsSpaceByte(head[i])) {
            ++i;
        }
        if (i >= head.size() || (head[i] != '"' && head[i] != '\'')) {
            return false;
        }
        const size_t close = head.find(head[i], i + 1);
        if (close == std::string_view::npos) {
            return false;
        }
        root.attributes.emplace_back(std::string(name),
                                     std::string(head.substr(i + 1, close - i - 1)));
        i = close + 1;
    }
}

}  // namespace

CChartTail::CChartTail(std::span<const QByteArray> pieces, size_t minTailBytes)
    : m_pieces(pieces.begin(), pieces.end()), m_minTailBytes(minTailBytes)
{
}

bool CChartTail::Find()
{
    // The document element's start tag lies at the very start of a chart.
    constexpr size_t kHeadBytes = 65536;
    // The white space between the people's end tag and the section after it that is looked at.
    constexpr size_t kSpaceBytes = 4096;
    const CPieceBytes bytes(m_pieces);
    const std::string head = bytes.Copy(0, kHeadBytes);
    SRootTag root;
    if (!ReadRootTag(head, root)) {
        return false;
    }
    // The prefix of the chart namespace, as the document element's own name has it.
    const size_t colon = root.name.find(':');
    const std::string prefix =
        colon == std::string::npos ? std::string() : root.name.substr(0, colon);
    const std::string local = colon == std::string::npos ? root.name : root.name.substr(colon + 1);
    const std::string binding = prefix.empty() ? std::string("xmlns") : "xmlns:" + prefix;
    const auto bound = std::find_if(root.attributes.begin(), root.attributes.end(),
                                    [&binding](const auto& a) { return a.first == binding; });
    if (local != "chart" || bound == root.attributes.end() || bound->second != kChartNamespace) {
        return false;
    }
    // The last end tag of a people section in the bytes, wherever it lies: the whole parse
    // checks that it ends one right below the document element.
    const std::string endTag = "</" + (prefix.empty() ? std::string() : prefix + ':') + "people";
    size_t offset = SIZE_MAX;
    bool searched = false;
    for (size_t piece = m_pieces.size(); piece-- > 0 && offset == SIZE_MAX && !searched;) {
        const char* data = m_pieces[piece].constData();
        const size_t start = bytes.StartOf(piece);
        size_t length = static_cast<size_t>(m_pieces[piece].size());
        while (offset == SIZE_MAX && length > 0) {
            const auto* found = static_cast<const char*>(memrchr(data, '>', length));
            if (!found) {
                break;
            }
            length = static_cast<size_t>(found - data);
            const size_t at = start + length;
            if (at < root.end + endTag.size()) {
                searched = true;
                break;
            }
            // White space may come between the name and the '>'.
            size_t nameEnd = at;
            while (nameEnd > root.end && at - nameEnd < kSpaceBytes &&
                   IsSpaceByte(bytes.At(nameEnd - 1))) {
                --nameEnd;
            }
            if (nameEnd >= root.end + endTag.size() && bytes.At(nameEnd - 1) == 'e' &&
                bytes.Copy(nameEnd - endTag.size(), endTag.size()) == endTag) {
                offset = at + 1;
            }
        }
    }
    if (offset == SIZE_MAX || bytes.Size() - offset < m_minTailBytes) {
        return false;
    }
    // The tail starts with the next section (or the document element's end).
    size_t next = offset;
    while (next < bytes.Size() && next - offset < kSpaceBytes && IsSpaceByte(bytes.At(next))) {
        ++next;
    }
    if (next >= bytes.Size() || bytes.At(next) != '<') {
        return false;
    }
    // The tail's own document: the document's first bytes up to the end of the document
    // element's start tag, then the bytes after the people.
    const QByteArray prologue(head.data(), static_cast<qsizetype>(root.end));
    const size_t first = bytes.PieceOf(offset);
    const size_t within = offset - bytes.StartOf(first);
    std::vector<QByteArray> tail;
    tail.reserve(m_pieces.size() - first + 1);
    tail.push_back(prologue);
    tail.emplace_back(m_pieces[first].constData() + within,
                      m_pieces[first].size() - static_cast<qsizetype>(within));
    for (size_t piece = first + 1; piece < m_pieces.size(); ++piece) {
        tail.push_back(std::move(m_pieces[piece]));
    }
    m_pieces = std::move(tail);
    m_offset = offset;
    m_singleByte = root.singleByte;
    m_lineAtOffset = 1 + static_cast<uint32_t>(prologue.count('\n'));
    return true;
}

void CChartTail::Parse(CXmlTree& tree, const ParseStopQuery& stop)
{
    bool whole = false;
    try {
        if (tree.TailPlanned() && Find()) {
            SParseSetup setup;
            setup.release = m_pieces.data();
            setup.buildTail = true;
            setup.rootKey = &m_rootKey;
            whole = ParsePieces(m_pieces, &tree, stop, setup).outcome == EParseOutcome::kWellFormed;
        }
    } catch (...) {
        // Memory or room ran out: the whole parse builds the document alone.
        whole = false;
    }
    m_pieces.clear();
    m_pieces.shrink_to_fit();
    tree.EndTail(whole);
}

}  // namespace QVML

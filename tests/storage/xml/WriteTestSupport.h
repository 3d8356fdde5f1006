#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "XmlTestSupport.h"
#include "platform/io/ByteStream.h"
#include "storage/xml/infos/CXmlWriteContext.h"
#include "styles/CPictureStyle.h"
#include "util/IQvImage.h"

namespace qvtest {

// The lists of a write context placed as a saved chart places them: the group elements inside
// "styles" in the file's order, filled in the order the lists are written, and "layouts" under
// the chart element. The document is then read back by the chart reader.
inline QByteArray WriteInfoLists(QV4::CXmlWriteContext& writer)
{
    using Element = QV4::CXmlWriteContext::Element;
    const Element chart = writer.ChartElement();
    const Element styles = writer.CreateElement("styles");
    writer.AppendChild(chart, styles);
    writer.AppendText(chart);
    const char* groupNames[] = {"files",    "backgrounds", "photos", "shadows", "arrows",
                                "lines",    "boxes",       "fonts",  "texts",   "spaces",
                                "branches", "prints",      "charts", "amounts"};
    std::map<std::string, Element> groups;
    for (const char* name : groupNames) {
        groups[name] = writer.CreateElement(name);
        writer.AppendChild(styles, groups[name]);
        writer.AppendText(styles);
    }
    const QStringView indent = QV4::CXmlWriteContext::IndentUnit();
    const auto flush = [&](auto& list, const char* name) {
        EXPECT_TRUE(list.WriteAll(writer, groups[name], indent)) << name;
        writer.AppendText(groups[name]);
    };
    flush(writer.Branches(), "branches");
    flush(writer.Fonts(), "fonts");
    flush(writer.Texts(), "texts");
    flush(writer.Shadows(), "shadows");
    flush(writer.Photos(), "photos");
    flush(writer.Arrows(), "arrows");
    flush(writer.Lines(), "lines");
    flush(writer.Spaces(), "spaces");
    flush(writer.Files(), "files");
    flush(writer.Backgrounds(), "backgrounds");
    flush(writer.Boxes(), "boxes");
    flush(writer.Prints(), "prints");
    flush(writer.Charts(), "charts");
    flush(writer.Amounts(), "amounts");
    groups["layouts"] = writer.CreateElement("layouts");
    writer.AppendChild(chart, groups["layouts"]);
    writer.AppendText(chart);
    flush(writer.Layouts(), "layouts");
    return writer.Serialize();
}

// The document parsed and its style lists read.
inline std::unique_ptr<SStyleRead> ReadWritten(const QByteArray& bytes)
{
    auto read = std::make_unique<SStyleRead>();
    const QVML::SParseResult parsed = QVML::ParseChartXml(bytes, &read->tree);
    EXPECT_EQ(parsed.outcome, QVML::EParseOutcome::kChart) << parsed.Describe().toStdString();
    read->context = std::make_unique<QVML::CXmlReadContext>(read->tree, nullptr, nullptr);
    read->context->ReadStyleLists();
    return read;
}

// The children of an element that are elements, in order.
inline std::vector<QV4::CXmlWriteTree::Node> ChildElements(const QV4::CXmlWriteTree& tree,
                                                           QV4::CXmlWriteTree::Node element)
{
    std::vector<QV4::CXmlWriteTree::Node> out;
    for (auto c = tree.FirstChild(element); c != QV4::CXmlWriteTree::kNoNode;
         c = tree.NextSibling(c)) {
        if (tree.IsElement(c)) {
            out.push_back(c);
        }
    }
    return out;
}

// The element's markup alone, for checks of layout and order.
inline std::string Markup(const QV4::CXmlWriteTree& tree, QV4::CXmlWriteTree::Node element)
{
    QByteArray out;
    tree.Serialize(element, out);
    return out.toStdString();
}

// A picture for the writer: where it comes from, its format and bytes, and the size it gives
// every style. Asked for another format than its own it writes "converted" bytes.
class CWriterTestImage final : public IQvImage {
public:
    CWriterTestImage(int32_t source, uint32_t format, QString location, QByteArray bytes = {})
        : m_source(source),
          m_format(format),
          m_location(std::move(location)),
          m_bytes(std::move(bytes))
    {
    }
    int32_t GetSourceKind() override { return m_source; }
    void Release() override {}
    uint32_t GetFormat() override { return m_format; }
    QString GetLocation() override { return m_location; }
    bool SaveToStream(qvplatform::ByteStream& stream, uint32_t& format) override
    {
        const uint32_t asked = format == 0 ? m_format : format;
        const QByteArray bytes = asked == m_format ? m_bytes : QByteArray("converted") + m_bytes;
        format = asked;
        return stream.Write(bytes.constData(), bytes.size()) == bytes.size();
    }
    void GetStyleSize(const ywx::CPictureStyle& /*style*/, double& width, double& height) override
    {
        width = 1.25;
        height = 1.5;
    }

private:
    int32_t m_source;
    uint32_t m_format;
    QString m_location;
    QByteArray m_bytes;
};

}  // namespace qvtest

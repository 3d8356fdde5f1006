/*
 * Wraps markup in a chart document, parses it and reads its style lists, so that tests can look up
 * the resulting infos by table and id. ReadStyles parses into the tree of a new SStyleRead, builds
 * the context over that tree and then reads the lists. Info and Default look in the context's
 * tables, so they need a finished ReadStyles behind them.
 */
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <memory>
#include <string>

#include "storage/xml/CXmlReadContext.h"
#include "storage/xml/CXmlTree.h"
#include "storage/xml/ChartXmlParse.h"
#include "storage/xml/InfoAccess.h"

namespace qvtest {

// A chart document around the given content of the root.
inline std::string ChartDocument(const std::string& content)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<q:chart xmlns:q=\"urn:yarrowmede:qvml\" xmlns=\"urn:yarrowmede:qvml\">\n" +
           content + "\n</q:chart>\n";
}

// A parsed chart with its read context, the style lists read (without a project).
struct SStyleRead {
    // Declared before the context built over it, so it is destroyed after the context.
    QVML::CXmlTree tree;
    std::unique_ptr<QVML::CXmlReadContext> context;

    template <class T>
    T* Info(QVML::EInfoTable table, const char* id, bool useDefault = false)
    {
        return QVML::LookupInfo<T>(context->Table(table), QString::fromLatin1(id), useDefault);
    }
    template <class T>
    T* Default(QVML::EInfoTable table)
    {
        return QVML::LookupInfo<T>(context->Table(table), QString(), true);
    }
};

inline std::unique_ptr<SStyleRead> ReadStyles(const std::string& styles,
                                              const std::string& rest = {})
{
    auto read = std::make_unique<SStyleRead>();
    const std::string text = ChartDocument("<styles>" + styles + "</styles>" + rest);
    const QVML::SParseResult parsed =
        QVML::ParseChartXml(QByteArray::fromStdString(text), &read->tree);
    // EXPECT, since ASSERT's bare return does not compile in a function that returns a value.
    EXPECT_EQ(parsed.outcome, QVML::EParseOutcome::kChart) << parsed.Describe().toStdString();
    read->context = std::make_unique<QVML::CXmlReadContext>(read->tree, nullptr, nullptr);
    read->context->ReadStyleLists();
    return read;
}

}  // namespace qvtest

#pragma once

// What the tests read back from a PDF file that the program wrote: its pages and the size of
// each page's paper. Qt writes the page dictionaries as plain text, so a scan finds them.

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <vector>

namespace qvtest {

struct SPdfFacts {
    bool readable = false;
    bool complete = false;  // ends with the end-of-file mark
    int pageCount = 0;
    // The width and height of each page's media box, in points, in file order.
    std::vector<QSizeF> mediaBoxes;
};

inline SPdfFacts ReadPdfFacts(const QString& path)
{
    SPdfFacts facts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return facts;
    }
    const QByteArray bytes = file.readAll();
    facts.readable = bytes.startsWith("%PDF-");
    facts.complete = bytes.trimmed().endsWith("%%EOF");
    const QString text = QString::fromLatin1(bytes);
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    static const QRegularExpression box(QStringLiteral(
        "/MediaBox\\s*\\[\\s*([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s*\\]"));
    for (auto it = page.globalMatch(text); it.hasNext(); it.next()) {
        ++facts.pageCount;
    }
    for (auto it = box.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        facts.mediaBoxes.emplace_back(m.captured(3).toDouble() - m.captured(1).toDouble(),
                                      m.captured(4).toDouble() - m.captured(2).toDouble());
    }
    return facts;
}

}  // namespace qvtest

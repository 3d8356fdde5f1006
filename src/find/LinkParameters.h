#pragma once

#include <QChar>
#include <QString>
#include <functional>
#include <list>
#include <utility>
#include <vector>

namespace ywx {
class XChart;
class XObj;
class XProject;
}  // namespace ywx

namespace nmPars {

// A keyword a matcher looks for, with how far it is matched.
struct SKeyword {
    QString text;
    // Index of the last matched character; -1 when nothing is matched.
    int position = -1;
    // Answered on a full match.
    int id = -1;
};

// Matches keywords against characters fed one at a time. The keywords are not owned.
class CStrComparer {
public:
    explicit CStrComparer(bool caseSensitive) : m_caseSensitive(caseSensitive) {}
    virtual ~CStrComparer() = default;
    CStrComparer(const CStrComparer&) = delete;
    CStrComparer& operator=(const CStrComparer&) = delete;

    void AddKeyword(SKeyword* keyword);
    // Feeds one character. True when a keyword became fully matched: id and length are then its
    // id and text length and every keyword starts again; otherwise both are -1.
    bool Match(QChar c, int& id, int& length);

    virtual std::list<SKeyword*> GetCandidates() { return m_keywords; }
    virtual void Advance(SKeyword& keyword) { ++keyword.position; }
    virtual void Fail(SKeyword& keyword) { keyword.position = -1; }
    virtual void Reset();

protected:
    const std::list<SKeyword*>& Keywords() const { return m_keywords; }

private:
    std::list<SKeyword*> m_keywords;
    bool m_caseSensitive;
};

// A matcher where a keyword that fails once is out until the next reset: it matches only from
// the first character fed after a reset, as a prefix.
class COnceStrComparer final : public CStrComparer {
public:
    using CStrComparer::CStrComparer;

    std::list<SKeyword*> GetCandidates() override { return m_candidates; }
    void Fail(SKeyword& keyword) override;
    void Reset() override;

private:
    std::list<SKeyword*> m_candidates;
};

// The two separators of a parameter text: between a name and its value, and between pairs.
struct SSeparators {
    QString nameValue = QStringLiteral("=");
    QString pair = QStringLiteral("&");
};

using ParameterPairs = std::vector<std::pair<QString, QString>>;

// Splits name=value pairs. A name without a value separator, and a name whose separator ends
// the text, give no pair; empty pairs between separators are skipped. Always true.
bool SplitParameters(const QString& text, const SSeparators& separators, ParameterPairs& out);

// Decodes %XX escapes. A run of escaped bytes is read as UTF-8, or as windows-1252 when it is
// no valid UTF-8; a digit that is no hex digit counts 0, a byte 0 gives nothing and an escape
// the text ends in is dropped.
void DecodeParameter(const QString& text, QString& out);

// Told the box a link names and its chart; true when it went there.
using LinkTarget = std::function<bool(ywx::XObj* box, ywx::XChart* chart)>;

// Finds the box the parameters of a chart link name and hands it to the target: "chart" and
// "subchart" choose where to look, any other name of a field definition asks for that exact
// text in that field. True when a box was found and the target took it.
bool OpenLinkParameters(const QString& text, const SSeparators& separators, ywx::XProject* project,
                        const LinkTarget& target);

}  // namespace nmPars

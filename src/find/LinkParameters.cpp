/*
 * Finds the box that a chart link's parameter text names and hands it to a callback.
 * OpenLinkParameters drives the work: the text is split into pairs, names and values are decoded,
 * and each name is sorted into chart filter, sub-chart filter or field criterion. Splitting comes
 * before decoding, so an escaped separator stays part of its name or value. Then the project's
 * scenarios, charts and sub-charts are walked in order until the target takes a candidate. The
 * matchers keep their progress in the caller's SKeyword objects, which must therefore live as long
 * as the matcher is in use.
 */
#include "find/LinkParameters.h"

#include <QByteArray>
#include <QStringDecoder>

#include "core/XIterator.h"
#include "core/XProject.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChField.h"
#include "entities/XChScenario.h"
#include "entities/XChSubChart.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "panels/common/ModelAccess.h"
#include "platform/text/CodePages.h"
#include "util/ObjectNames.h"

namespace nmPars {

using namespace ywx;

// ---- Matchers ----

void CStrComparer::AddKeyword(SKeyword* keyword)
{
    if (keyword != nullptr) {
        m_keywords.push_back(keyword);
    }
}

void CStrComparer::Reset()
{
    for (SKeyword* keyword : m_keywords) {
        keyword->position = -1;
    }
}

bool CStrComparer::Match(QChar c, int& id, int& length)
{
    id = -1;
    length = -1;
    // A copy: a failing keyword may leave the candidates during the walk.
    const std::list<SKeyword*> candidates = GetCandidates();
    // Keywords are tried in the order they were added and the first to complete wins. The reset
    // that follows also wipes the partial progress of the others, so a keyword never carries
    // characters over from before a match.
    for (SKeyword* keyword : candidates) {
        const int next = keyword->position + 1;
        // An empty keyword text has size 0 and next is at least 0, so it fails here before at()
        // could read out of range.
        if (next < 0 || next >= keyword->text.size()) {
            Fail(*keyword);
            continue;
        }
        const QChar wanted = keyword->text.at(next);
        const bool same = m_caseSensitive ? wanted == c : wanted.toLower() == c.toLower();
        if (!same) {
            Fail(*keyword);
            continue;
        }
        Advance(*keyword);
        if (keyword->position + 1 >= keyword->text.size()) {
            id = keyword->id;
            length = static_cast<int>(keyword->text.size());
            Reset();
            return true;
        }
    }
    return false;
}

// Match asks GetCandidates again for each character, so a keyword removed here gets no further
// characters until Reset refills the list.
void COnceStrComparer::Fail(SKeyword& keyword)
{
    CStrComparer::Fail(keyword);
    m_candidates.remove(&keyword);
}

// Has to be called after the last AddKeyword and before the first Match: AddKeyword fills only the
// base list, and until it is copied here there are no candidates and nothing can match.
void COnceStrComparer::Reset()
{
    CStrComparer::Reset();
    m_candidates = Keywords();
}

// ---- Splitting and decoding ----

bool SplitParameters(const QString& text, const SSeparators& separators, ParameterPairs& out)
{
    enum EKeyword : int { kPairSeparator = 0, kNameSeparator = 1 };
    SKeyword pair{separators.pair, -1, kPairSeparator};
    SKeyword nameValue{separators.nameValue, -1, kNameSeparator};
    CStrComparer comparer(true);
    comparer.AddKeyword(&pair);
    comparer.AddKeyword(&nameValue);
    comparer.Reset();
    bool inValue = false;
    QString name;
    QString value;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool last = i + 1 == text.size();
        int id = -1;
        int length = -1;
        const bool completed = comparer.Match(c, id, length);
        if (!inValue) {
            if (!completed) {
                name.append(c);
            } else if (id == kNameSeparator && !name.isEmpty()) {
                inValue = true;
            }
            // A value separator before any name, and a pair separator here, are dropped.
            continue;
        }
        // Inside a value only the pair separator has a meaning. A further name separator is
        // ordinary text, so "a=b=c" gives the name "a" with the value "b=c".
        const bool endsPair = completed && id == kPairSeparator;
        if (last && !endsPair) {
            value.append(c);
        }
        // The end of the text closes a pair just as a separator does. In "a=1&b=2" the "&" stores
        // a with 1, and the final "2" is first added to the value and then stores b with 2. In
        // "a=&b=2" the "&" arrives while the value is empty, so a is stored with an empty value.
        if (endsPair || last) {
            out.emplace_back(name, value);
            name.clear();
            value.clear();
            inValue = false;
        } else {
            value.append(c);
        }
    }
    return true;
}

namespace {

int HexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    return 0;
}

// A run of escaped bytes as text: UTF-8 when it is valid UTF-8, else the single-byte code page
// that links were written in before.
QString DecodeRun(const QByteArray& run)
{
    if (run.isEmpty()) {
        return QString();
    }
    // Stateless makes a sequence that is cut off at the end of the run an error, instead of
    // keeping it for a later call. Thus C3 A9 decodes to one character as UTF-8, while a lone E9
    // is an error and goes to the code page.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    // The decoder does its work when the result is converted to a QString, so hasError may be
    // asked only after this line.
    const QString decoded = utf8.decode(run);
    if (!utf8.hasError()) {
        return decoded;
    }
    return qvplatform::BytesToText(run, qvplatform::kCodePageWestern);
}

}  // namespace

// Escaped bytes are collected in run and decoded together once an unescaped character or the end
// of the text follows. Decoding them one at a time would break characters that take several UTF-8
// bytes, such as %C3%A9.
void DecodeParameter(const QString& text, QString& out)
{
    constexpr int kHexBase = 16;
    out.clear();
    QByteArray run;
    QString digits;
    bool inEscape = false;
    for (const QChar c : text) {
        if (inEscape) {
            digits.append(c);
            if (digits.size() == 2) {
                // For "%41" this is 16 * 4 + 1 = 65, the letter A. The two characters after a
                // percent sign are taken whatever they are, so "%4G" gives 16 * 4 + 0 = 64.
                const int byte = kHexBase * HexValue(digits.at(0)) + HexValue(digits.at(1));
                // A byte 0 gives nothing.
                if (byte != 0) {
                    run.append(static_cast<char>(byte));
                }
                digits.clear();
                inEscape = false;
            }
            continue;
        }
        if (c == QLatin1Char('%')) {
            inEscape = true;
            continue;
        }
        // The pending bytes go out before the plain character, which keeps the order of the text;
        // an empty run adds nothing.
        out += DecodeRun(run);
        run.clear();
        out.append(c);
    }
    // An escape still open at the end is dropped.
    out += DecodeRun(run);
}

// ---- Opening a link ----

namespace {

enum ELinkKeyword : int { kKeywordChart = 0, kKeywordSubChart = 1, kKeywordNone = -1 };

struct SCriterion {
    int32_t fieldId;
    QString text;
};

// An empty name filters nothing. When a link repeats a chart or sub-chart parameter the last one
// counts, while criteria add up and a box must meet them all.
struct SLinkRequest {
    QString chartName;
    QString subChartName;
    std::vector<SCriterion> criteria;
};

std::vector<XPtr<XChFieldDef>> FieldDefsOf(XProject* project)
{
    std::vector<XPtr<XChFieldDef>> out;
    XPtr<XIterator> fields;
    project->GetFieldDefs(&fields);
    XPtr<XObj> next;
    while (fields && fields->Next(next)) {
        if (XChFieldDef* definition = next ? next->AsFieldDef() : nullptr) {
            out.emplace_back(definition);
        }
        next.ResetObjectPtr();
    }
    return out;
}

// Which keyword the name is: the exact keywords first, then a field of exactly that name, and
// only then a name that begins with a keyword.
int KeywordOf(const QString& name, const QString& decodedName,
              const std::vector<XPtr<XChFieldDef>>& fields)
{
    if (name.compare(QLatin1String("chart"), Qt::CaseInsensitive) == 0) {
        return kKeywordChart;
    }
    if (name.compare(QLatin1String("subchart"), Qt::CaseInsensitive) == 0) {
        return kKeywordSubChart;
    }
    for (const XPtr<XChFieldDef>& field : fields) {
        // Fields are compared with the decoded name, the keywords with the raw one. This test has
        // to precede the prefix match, or a field called "Chart type" would be taken for the chart
        // keyword.
        if (GetInterfaceObjectName(field.Get()) == decodedName) {
            return kKeywordNone;
        }
    }
    SKeyword chart{QStringLiteral("chart"), -1, kKeywordChart};
    SKeyword subChart{QStringLiteral("subchart"), -1, kKeywordSubChart};
    // A keyword that fails is out for good here, which is what makes this a prefix test. With a
    // plain CStrComparer the "chart" at the end of "subchart" would complete too, and as it was
    // added first it would win.
    COnceStrComparer comparer(false);
    comparer.AddKeyword(&chart);
    comparer.AddKeyword(&subChart);
    comparer.Reset();
    for (const QChar c : name) {
        int id = -1;
        int length = -1;
        if (comparer.Match(c, id, length)) {
            return id;
        }
    }
    return kKeywordNone;
}

struct SCriteriaSearch {
    const std::vector<SCriterion>* criteria = nullptr;
    XPtr<XChPosition> found;
};

// Called for the boxes of a sub-chart with the search state as context. The first box that meets
// every criterion is kept and later calls return at once. A box without one of the fields does not
// match, and texts must be equal including case.
void TestBox(XChPosition* box, void* context)
{
    auto& search = *static_cast<SCriteriaSearch*>(context);
    if (search.found || box == nullptr) {
        return;
    }
    for (const SCriterion& criterion : *search.criteria) {
        XPtr<XChField> value;
        if (!box->FindFieldFormat(criterion.fieldId, &value) || !value) {
            return;
        }
        QString text;
        GetValidatedValueText(value.Get(), text, true);
        if (text != criterion.text) {
            return;
        }
    }
    search.found = XPtr<XChPosition>(box);
}

// The box a link without criteria names: the first element under the sub-chart's root, or
// the first one below it when that element is an unnumbered box or a group.
XPtr<XObj> FirstElementOf(XChSubChart* subChart)
{
    XChPosition* root = subChart->GetRootPosition();
    if (root == nullptr) {
        return XPtr<XObj>();
    }
    XPtr<XIterator> elements;
    root->GetChildren(elements);
    XPtr<XObj> element;
    while (elements && elements->Next(element)) {
        auto* position = dynamic_cast<XChPosition*>(element.Get());
        if (position == nullptr || !IsKindCode5Or6(position)) {
            if (element) {
                return element;
            }
            continue;
        }
        XPtr<XIterator> below;
        position->GetChildren(below);
        XPtr<XObj> first;
        // An unnumbered box or a group with nothing below it is passed over, and the next element
        // under the root gets its turn.
        if (below && below->Next(first) && first) {
            return first;
        }
        element.ResetObjectPtr();
    }
    return XPtr<XObj>();
}

// Collects the objects up front, so the loops in OpenLinkParameters no longer depend on the
// iterator while the target runs.
std::vector<XPtr<XObj>> ListOf(XPtr<XIterator> iterator)
{
    std::vector<XPtr<XObj>> out;
    XPtr<XObj> next;
    while (iterator && iterator->Next(next)) {
        if (next) {
            out.push_back(next);
        }
        next.ResetObjectPtr();
    }
    return out;
}

bool NameMatches(const QString& wanted, XObj* object)
{
    return wanted.isEmpty() || GetInterfaceObjectName(object) == wanted;
}

}  // namespace

bool OpenLinkParameters(const QString& text, const SSeparators& separators, XProject* project,
                        const LinkTarget& target)
{
    ParameterPairs pairs;
    // The pairs are still escaped here; each name and value is decoded on its own below.
    SplitParameters(text, separators, pairs);
    if (project == nullptr || !target) {
        return false;
    }
    const std::vector<XPtr<XChFieldDef>> fields = FieldDefsOf(project);
    SLinkRequest request;
    for (const auto& [name, value] : pairs) {
        QString decodedName;
        QString decodedValue;
        DecodeParameter(name, decodedName);
        DecodeParameter(value, decodedValue);
        switch (KeywordOf(name, decodedName, fields)) {
            case kKeywordChart:
                request.chartName = decodedValue;
                break;
            case kKeywordSubChart:
                request.subChartName = decodedValue;
                break;
            default:
                // A name that fits no field definition adds no criterion. If no criterion is left
                // at all, the link is treated as one without criteria and leads to the first
                // element of a sub-chart.
                for (const XPtr<XChFieldDef>& field : fields) {
                    if (GetInterfaceObjectName(field.Get()) == decodedName) {
                        request.criteria.push_back({field->GetId(), decodedValue});
                    }
                }
                break;
        }
    }
    XPtr<XIterator> scenarios;
    project->GetScenarios(&scenarios);
    for (const XPtr<XObj>& scenarioObject : ListOf(scenarios)) {
        auto* scenario = dynamic_cast<XChScenario*>(scenarioObject.Get());
        if (scenario == nullptr) {
            continue;
        }
        XPtr<XIterator> charts;
        scenario->GetCharts(charts);
        for (const XPtr<XObj>& chartObject : ListOf(charts)) {
            auto* chart = dynamic_cast<XChart*>(chartObject.Get());
            if (chart == nullptr || !NameMatches(request.chartName, chart)) {
                continue;
            }
            XPtr<XIterator> subCharts;
            chart->GetSubCharts(subCharts);
            for (const XPtr<XObj>& subChartObject : ListOf(subCharts)) {
                auto* subChart = dynamic_cast<XChSubChart*>(subChartObject.Get());
                if (subChart == nullptr || !NameMatches(request.subChartName, subChart)) {
                    continue;
                }
                XPtr<XObj> candidate;
                if (request.criteria.empty()) {
                    candidate = FirstElementOf(subChart);
                } else {
                    SCriteriaSearch search;
                    search.criteria = &request.criteria;
                    VisitIfMember(subChart, &TestBox, &search);
                    candidate = search.found;
                }
                // Each sub-chart offers at most one candidate. When the target refuses it, the
                // search goes on with the next sub-chart instead of failing.
                if (candidate && target(candidate.Get(), chart)) {
                    return true;
                }
            }
        }
    }
    return false;
}

}  // namespace nmPars

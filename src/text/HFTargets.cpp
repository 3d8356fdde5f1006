/*
 * Turns the field codes embedded in a text, such as a date, a page number or a file name, into
 * values drawn from a context sub-chart and the chart and project it leads to. One target object
 * per code type computes the value, and a target list owns the targets, finds them by type and
 * runs them over plain text or hands RTF to the edit-based functions. Fixed texts, which take the
 * place of computed values, and the position indexes are kept per thread, so what one thread sets
 * does not reach another. StartFieldCodes has to run before GetHFTargetList gives anything but
 * null. Holding a CFieldCodeIndexScope open while many codes are expanded lets page and child
 * positions come from one walk of a chart's list instead of a walk per code.
 */
#include "text/HFTargets.h"

#include <QChar>
#include <QStringList>
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/CDataUnknown.h"
#include "core/ProjectDates.h"
#include "core/XProject.h"
#include "core/XVersion.h"
#include "definitions/XChExpGroup.h"
#include "entities/XChSubChart.h"
#include "model/ModelSupport.h"
#include "model/XAuthor.h"
#include "model/XChart.h"
#include "styles/CChartStyle.h"
#include "text/CAuxRichEdit.h"
#include "text/DateTimeFormatTable.h"
#include "text/FieldCodes.h"
#include "util/ObjectNames.h"
#include "util/StringTable.h"
#include "util/XLocaleInfo.h"

namespace ywx {

namespace {

// Texts that stand for what is missing.
constexpr char16_t kMissingDate[] = u"00/00/00";
// Number of no-break spaces that stand in for the name of a missing group.
constexpr int kMissingGroupLength = 12;
constexpr char16_t kNoBreakSpace = u'\u00A0';

// String-table ids of the date labels.
enum ELabelId : int {
    kLabelLastPrinted = 3003,
    kLabelCreated = 3004,
    kLabelModified = 3005,
    kLabelToday = 3006,
    kLabelRefreshed = 3038,
};

// Kinds of the project's document dates.
enum EDocumentDate : int32_t { kDateCreated = 0, kDateLastPrinted = 1, kDateModified = 2 };

// Source of the serials that key the fixed texts. It only counts up, so a target created later
// cannot pick up a text left under the serial of a destroyed one.
std::atomic<uint64_t> g_nextSerial{1};

// Fixed texts by target serial. Being thread-local, a text set on one thread leaves the values on
// other threads computed as usual, and no lock is needed.
std::unordered_map<uint64_t, QString>& FixedTexts()
{
    thread_local std::unordered_map<uint64_t, QString> texts;
    return texts;
}

// Returns the pointer by reference so that the scope's constructor and destructor can set and
// clear it. Null means that no scope is open on this thread and positions are found by walking the
// lists.
CFieldCodeIndexScope::SIndexes*& CurrentIndexes()
{
    thread_local CFieldCodeIndexScope::SIndexes* indexes = nullptr;
    return indexes;
}

// ---- What a context sub-chart leads to ----

XPtr<XChart> ChartOf(XChSubChart& subChart)
{
    XPtr<XChart> chart;
    subChart.GetChart(&chart);
    return chart;
}

XPtr<XChSubChart> ParentOf(XChSubChart& subChart)
{
    XPtr<XChSubChart> parent;
    subChart.GetParentSubChart(parent);
    return parent;
}

XProject* ProjectOfContext(XChSubChart* context)
{
    return context ? ProjectOf(context->AsDataObject()) : nullptr;
}

// Passes null on from each step, so a result that is not null also proves that the project is not
// null. CHFDateTarget::Expand relies on this when it dereferences the project.
XLocaleInfo* LocaleOf(XProject* project)
{
    XIFHolder* services = project ? project->GetApplicationServices() : nullptr;
    return services ? services->GetLocaleInfoIf() : nullptr;
}

// ---- Positions of sub-charts ----

// Where each sub-chart of a chart stands: its page in the chart's list and its place among the
// children of its parent, which are listed in the order of that same list.
struct SChartIndex {
    XPtr<XObj> chart;  // keeps the keys' owner alive while the index lives
    std::unordered_map<const XObj*, int32_t> pages;        // 1-based
    std::unordered_map<const XObj*, int32_t> childPlaces;  // 1-based
    int32_t count = 0;
};

// Fills both maps in one pass. For a list A, B, C, D where B and C have parent A and D has parent
// B, the pages are 1, 2, 3, 4 and the child places are B 1, C 2, D 1; A gets no child place
// because it has no parent.
SChartIndex BuildIndex(XChart& chart)
{
    SChartIndex index;
    index.chart = XPtr<XObj>(&chart);
    XPtr<XIterator> items;
    chart.GetSubCharts(items);
    std::unordered_map<const XObj*, int32_t> childCounts;  // by parent
    XPtr<XObj> item;
    while (items && items->Next(item)) {
        // Empty items are counted too, which keeps the page numbers and the count equal to those
        // WalkForPosition gives without an index.
        ++index.count;
        if (item) {
            // emplace keeps the first entry, so an item listed twice has the page of its first
            // appearance, as in WalkForPosition.
            index.pages.emplace(item.Get(), index.count);
            if (const XPtr<XChSubChart> subChart = XPtr<XChSubChart>::Cast(item)) {
                if (const XPtr<XChSubChart> parent = ParentOf(*subChart)) {
                    index.childPlaces.emplace(item.Get(), ++childCounts[parent.Get()]);
                }
            }
        }
        item.ResetObjectPtr();
    }
    return index;
}

// Position of an item in a list walked once; 0 when it is not there.
int32_t WalkForPosition(XIterator* items, const XObj* wanted, int32_t* count)
{
    int32_t position = 0;
    int32_t seen = 0;
    XPtr<XObj> item;
    while (items && items->Next(item)) {
        ++seen;
        if (position == 0 && item.Get() == wanted) {
            position = seen;
            // Without a count to deliver the walk can stop at the first match; with one it has to
            // run to the end of the list.
            if (!count) {
                break;
            }
        }
        item.ResetObjectPtr();
    }
    if (count) {
        *count = seen;
    }
    return position;
}

}  // namespace

// Indexes keyed by chart address. Each entry holds a reference to its chart, so the address cannot
// pass to another chart while the entry exists.
struct CFieldCodeIndexScope::SIndexes {
    std::unordered_map<const XObj*, SChartIndex> charts;
};

namespace {

// Builds a chart's index at the first request and returns the same one afterwards. It is a
// snapshot: sub-charts added, removed or moved while the scope is open do not show in it. The
// reference stays valid when further charts are added, because an unordered_map does not move its
// elements.
const SChartIndex& IndexOf(CFieldCodeIndexScope::SIndexes& indexes, XChart& chart)
{
    auto it = indexes.charts.find(&chart);
    if (it == indexes.charts.end()) {
        it = indexes.charts.emplace(&chart, BuildIndex(chart)).first;
    }
    return it->second;
}

// Stored places start at 1, so 0 can only mean that the item is not there.
int32_t Find(const std::unordered_map<const XObj*, int32_t>& places, const XObj* wanted)
{
    const auto found = places.find(wanted);
    return found != places.end() ? found->second : 0;
}

// The 1-based page of a sub-chart in its chart's list (0 when not listed) and the list's count.
int32_t PageOf(XChart& chart, XChSubChart& subChart, int32_t* count)
{
    // With a scope open the chart's list is walked once and later calls are lookups; without one
    // each call walks the list, which adds up when codes are expanded for every page.
    if (CFieldCodeIndexScope::SIndexes* indexes = CurrentIndexes()) {
        const SChartIndex& index = IndexOf(*indexes, chart);
        if (count) {
            *count = index.count;
        }
        return Find(index.pages, &subChart);
    }
    XPtr<XIterator> list;
    chart.GetSubCharts(list);
    return WalkForPosition(list.Get(), &subChart, count);
}

// The 1-based place of a sub-chart among its parent's children; 0 when it is not among them.
int32_t ChildPlaceOf(XChSubChart& parent, XChSubChart& subChart)
{
    // The index belongs to a chart, so it serves only when a scope is open and the sub-chart leads
    // to a chart. Otherwise the parent's own list of children is walked.
    CFieldCodeIndexScope::SIndexes* indexes = CurrentIndexes();
    const XPtr<XChart> chart = indexes ? ChartOf(subChart) : XPtr<XChart>();
    if (chart) {
        return Find(IndexOf(*indexes, *chart).childPlaces, &subChart);
    }
    XPtr<XIterator> list;
    parent.GetChildSubCharts(list);
    return WalkForPosition(list.Get(), &subChart, nullptr);
}

// Calls visit for the context and each sub-chart above it, nearest first. A chain that comes
// back to a sub-chart already seen (damaged links) ends there.
template <class Visit>
void WalkUp(XChSubChart& context, Visit visit)
{
    // Ends a ring of parents: with A below B and B below A, a walk from A visits A and B and stops
    // when A comes up again. No visit gets a null parent in that case.
    std::unordered_set<const XObj*> seen;
    XPtr<XChSubChart> current(&context);
    while (current && seen.insert(current.Get()).second) {
        // The parent is fetched before the visit because the visitor receives it as well; null
        // tells the visitor that it is at the top.
        XPtr<XChSubChart> parent = ParentOf(*current);
        visit(*current, parent.Get());
        current = std::move(parent);
    }
}

// ---- The targets ----

class CHFPageNumberTarget final : public CHFTarget {
public:
    CHFPageNumberTarget() : CHFTarget(kHFPageNumber, u"PageNumber") {}
    void Expand(QString& value, uint16_t, XChSubChart* context) const override
    {
        // GetFixedText writes to the value only when there is a fixed text. Without one, and
        // without a context or a listed page, the value keeps what the caller passed in, unlike in
        // the targets that clear it first.
        if (GetFixedText(value) || !context) {
            return;
        }
        const XPtr<XChart> chart = ChartOf(*context);
        const int32_t page = chart ? PageOf(*chart, *context, nullptr) : 0;
        if (page > 0) {
            value = QString::number(page);
        }
    }
};

class CHFPagesTarget final : public CHFTarget {
public:
    CHFPagesTarget() : CHFTarget(kHFPages, u"Pages") {}
    void Expand(QString& value, uint16_t, XChSubChart* context) const override
    {
        if (GetFixedText(value) || !context) {
            return;
        }
        if (const XPtr<XChart> chart = ChartOf(*context)) {
            int32_t count = 0;
            // Only the count is wanted, so the returned page is ignored and the context need not
            // be in the list itself.
            PageOf(*chart, *context, &count);
            value = QString::number(count);
        }
    }
};

// The five date targets: a date of the project formatted by the word, optionally after a label.
class CHFDateTarget : public CHFTarget {
public:
    // The label id names the string-table text that goes before the date when the word asks for
    // it.
    CHFDateTarget(int32_t type, QStringView name, int labelId)
        : CHFTarget(type, name), m_labelId(labelId)
    {
    }
    bool TakesFormat() const final { return true; }
    bool ChooseFormat(uint16_t& word, XDateFormatChooser* chooser) const final
    {
        return chooser && chooser->ChooseDateFormat(word);
    }
    // A newly inserted date code starts with the label bit as its whole word, so it shows its
    // label until another format is chosen.
    uint16_t GetDefaultFormat() const final { return kDateWordLabel; }

    // Does the steps the date targets share and leaves the choice of date to DateText. If the
    // locale is missing or DateText returns false, the value stays empty and has no label either.
    void Expand(QString& value, uint16_t format, XChSubChart* context) const final
    {
        value.clear();
        XProject* project = ProjectOfContext(context);
        XLocaleInfo* locale = LocaleOf(project);
        XLocaleInfo* formatter = locale;
        if (!formatter) {
            return;
        }
        QString text;
        if (!DateText(*project, *locale, *formatter, format, text)) {
            return;
        }
        // The label and the date are joined with nothing between them, so a separating space has
        // to be part of the label text.
        value = (format & kDateWordLabel) ? LoadResString(m_labelId) + text : text;
    }

protected:
    // The date as text; false when the value stays empty.
    virtual bool DateText(XProject& project, XLocaleInfo& locale, XLocaleInfo& formatter,
                          uint16_t format, QString& text) const = 0;

    static void Format(XLocaleInfo& formatter, double date, uint16_t format, QString& text)
    {
        formatter.FormatDate(text, date, GetDateTimeFormatTable().GetPatternOfFormatWord(format));
    }
    // A date of exactly 0 is no date.
    static void FormatOrMissing(XLocaleInfo& formatter, double date, uint16_t format, QString& text)
    {
        if (date == 0.0) {
            text = QString::fromUtf16(kMissingDate);
        } else {
            Format(formatter, date, format, text);
        }
    }

private:
    int m_labelId;
};

class CHFTodayTarget final : public CHFDateTarget {
public:
    CHFTodayTarget() : CHFDateTarget(kHFToday, u"Today", kLabelToday) {}

protected:
    bool DateText(XProject&, XLocaleInfo& locale, XLocaleInfo& formatter, uint16_t format,
                  QString& text) const override
    {
        Format(formatter, locale.GetNow(), format, text);
        return true;
    }
};

class CHFCreatedTarget final : public CHFDateTarget {
public:
    CHFCreatedTarget() : CHFDateTarget(kHFCreated, u"Created", kLabelCreated) {}

protected:
    bool DateText(XProject& project, XLocaleInfo&, XLocaleInfo& formatter, uint16_t format,
                  QString& text) const override
    {
        double date = 0;
        // A project without this date gives an empty value, not the 00/00/00 that the last-printed
        // date falls back to.
        if (!GetProjectDate(project, kDateCreated, date)) {
            return false;
        }
        Format(formatter, date, format, text);
        return true;
    }
};

class CHFModifiedTarget final : public CHFDateTarget {
public:
    CHFModifiedTarget() : CHFDateTarget(kHFModified, u"Modified", kLabelModified) {}

protected:
    bool DateText(XProject& project, XLocaleInfo&, XLocaleInfo& formatter, uint16_t format,
                  QString& text) const override
    {
        // The stored date counts whether or not it is marked as set.
        double date = 0;
        // The result is ignored on purpose; if the call leaves the date alone, the initial 0 leads
        // to the missing-date text.
        GetProjectDate(project, kDateModified, date);
        FormatOrMissing(formatter, date, format, text);
        return true;
    }
};

class CHFLastPrintedTarget final : public CHFDateTarget {
public:
    CHFLastPrintedTarget() : CHFDateTarget(kHFLastPrinted, u"Printed", kLabelLastPrinted) {}

protected:
    bool DateText(XProject& project, XLocaleInfo&, XLocaleInfo& formatter, uint16_t format,
                  QString& text) const override
    {
        double date = 0;
        // Here the returned flag decides, not the date's value: without a date the result is
        // 00/00/00, still preceded by the label when the word asks for one.
        if (GetProjectDate(project, kDateLastPrinted, date)) {
            Format(formatter, date, format, text);
        } else {
            text = QString::fromUtf16(kMissingDate);
        }
        return true;
    }
};

class CHFRefreshedTarget final : public CHFDateTarget {
public:
    CHFRefreshedTarget() : CHFDateTarget(kHFRefreshed, u"Refreshed", kLabelRefreshed) {}

protected:
    bool DateText(XProject&, XLocaleInfo&, XLocaleInfo& formatter, uint16_t format,
                  QString& text) const override
    {
        // The reader opens no data sources, so no chart has a refresh date.
        FormatOrMissing(formatter, 0.0, format, text);
        // The zero passed above yields 00/00/00 for each word, and returning true keeps the label
        // in front of it.
        return true;
    }
};

class CHFTimeTarget final : public CHFTarget {
public:
    CHFTimeTarget() : CHFTarget(kHFCurrentTime, u"Current Time") {}
    void Expand(QString& value, uint16_t, XChSubChart* context) const override
    {
        value.clear();
        XLocaleInfo* locale = LocaleOf(ProjectOfContext(context));
        XLocaleInfo* formatter = locale;
        if (!formatter) {
            return;
        }
        // An empty date part before the line break leaves the time alone.
        const QString pattern = QLatin1Char('\n') + LocaleTimePattern(true);
        formatter->FormatDate(value, locale->GetNow(), pattern);
    }
};

// The project's file path, split after its last folder separator.
bool SplitFilePath(XChSubChart* context, QString& folder, QString& file)
{
    // Both outputs stay as they were when there is no project, version or path, so callers empty
    // them first.
    XProject* project = ProjectOfContext(context);
    XVersion* version = project ? project->GetVersion() : nullptr;
    QString path;
    if (!version || !version->GetFilePath(path) || path.isEmpty()) {
        return false;
    }
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1;
    folder = path.left(cut);
    file = path.mid(cut);
    return true;
}

class CHFPathTarget final : public CHFTarget {
public:
    CHFPathTarget() : CHFTarget(kHFPath, u"Path") {}
    void Expand(QString& value, uint16_t, XChSubChart* context) const override
    {
        value.clear();
        QString file;
        // The value itself receives the folder part; the file part is dropped.
        SplitFilePath(context, value, file);
    }
};

class CHFFileTarget final : public CHFTarget {
public:
    CHFFileTarget() : CHFTarget(kHFFile, u"File") {}
    void Expand(QString& value, uint16_t, XChSubChart* context) const override
    {
        value.clear();
        QString folder;
        // A project that was never saved has no title to stand in for the name yet.
        SplitFilePath(context, folder, value);
    }
};

// The project's last author.
XPtr<XObj> LastAuthor(XChSubChart* context)
{
    XProject* project = ProjectOfContext(context);
    XVersion* version = project ? project->GetVersion() : nullptr;
    XPtr<XObj> last;
    if (!version) {
        return last;
    }
    XPtr<XIterator> authors;
    version->GetAuthors(&authors);
    XPtr<XObj> item;
    // The list is only read forward, so each author replaces the one before and the final one
    // remains. The item is copied before it is reset for the next call.
    while (authors && authors->Next(item)) {
        last = item;
        item.ResetObjectPtr();
    }
    return last;
}

class CHFAuthorTarget final : public CHFTarget {
public:
    CHFAuthorTarget() : CHFTarget(kHFAuthor, u"Author") {}
    void Expand(QString& value, uint16_t, XChSubChart* context) const override
    {
        value.clear();
        if (const XPtr<XObject> author = XPtr<XObject>::Cast(LastAuthor(context))) {
            author->GetDisplayName(value);
        }
    }
};

class CHFEMailTarget final : public CHFTarget {
public:
    CHFEMailTarget() : CHFTarget(kHFEMail, u"E-Mail") {}
    void Expand(QString& value, uint16_t, XChSubChart* context) const override
    {
        value.clear();
        if (const XPtr<XAuthor> author = XPtr<XAuthor>::Cast(LastAuthor(context))) {
            value = QString::fromUtf16(author->GetEmail());
        }
    }
};

class CHFSubchartTarget final : public CHFTarget {
public:
    CHFSubchartTarget() : CHFTarget(kHFSubchart, u"Subchart") {}
    void Expand(QString& value, uint16_t, XChSubChart* context) const override
    {
        if (context) {
            value = GetInterfaceObjectName(context);
        }
    }
};

class CHFSubchartPathTarget final : public CHFTarget {
public:
    CHFSubchartPathTarget() : CHFTarget(kHFSubchartPath, u"SubchartPath") {}
    void Expand(QString& value, uint16_t, XChSubChart* context) const override
    {
        value.clear();
        if (!context) {
            return;
        }
        QStringList names;
        WalkUp(*context, [&](XChSubChart& subChart, XChSubChart*) {
            // The walk goes from the context upwards, so each name is put in front and the topmost
            // sub-chart ends up first, as in Top/Middle/Context.
            names.push_front(GetInterfaceObjectName(&subChart));
        });
        value = names.join(QLatin1Char('/'));
    }
};

class CHFChartTarget final : public CHFTarget {
public:
    CHFChartTarget() : CHFTarget(kHFChart, u"ChartPath") {}
    void Expand(QString& value, uint16_t, XChSubChart* context) const override
    {
        if (context) {
            // Despite its code, this gives the chart's object name alone, with no folders or
            // parents.
            value = GetInterfaceObjectName(ChartOf(*context).Get());
        }
    }
};

class CHFGroupTarget final : public CHFTarget {
public:
    CHFGroupTarget() : CHFTarget(kHFGroup, u"Group") {}
    void Expand(QString& value, uint16_t, XChSubChart* context) const override
    {
        const XPtr<XChart> chart = context ? ChartOf(*context) : XPtr<XChart>();
        if (!chart) {
            return;
        }
        XPtr<XChExpGroup> group;
        chart->GetRefGroup(group);
        CDataUnknown* object = group ? group->AsDataObject() : nullptr;
        if (object && object->GetOwner()) {
            value = GetInterfaceObjectName(group.Get());
        } else {
            value = QString(kMissingGroupLength, QChar(kNoBreakSpace));
        }
    }
};

class CHFSubchartNumTarget final : public CHFTarget {
public:
    CHFSubchartNumTarget() : CHFTarget(kHFSubchartNum, u"SubchartNum") {}
    void Expand(QString& value, uint16_t, XChSubChart* context) const override
    {
        value.clear();
        if (!context) {
            return;
        }
        // These defaults hold when there is no chart or its style cannot be read. Values from the
        // style are raised to at least 0 for the start and 1 for the step, so a step of 0 cannot
        // turn each place into 0.
        int64_t start = 1;
        int64_t step = 1;
        if (const XPtr<XChart> chart = ChartOf(*context)) {
            CChartStyle style(CChartStyle::kMaskCounts);
            if (chart->GetChartStyle(style)) {
                start = std::max<int64_t>(style.count1, 0);
                step = std::max<int64_t>(style.count2, 1);
            }
        }
        QStringList parts;
        // The topmost sub-chart contributes the start number and each one below it its place times
        // the step. For the third child of the top's second child, start 1 and step 1 give 1.2.3,
        // while start 5 and step 10 give 5.20.30. A level whose place is not found is left out,
        // which shortens the number.
        WalkUp(*context, [&](XChSubChart& subChart, XChSubChart* parent) {
            if (!parent) {
                parts.push_front(QString::number(start));
                return;
            }
            if (const int32_t place = ChildPlaceOf(*parent, subChart); place > 0) {
                parts.push_front(QString::number(place * step));
            }
        });
        value = parts.join(QLatin1Char('.'));
    }
};

// Owner of the program's list. It is empty until StartFieldCodes fills it and is destroyed with
// the other statics at exit.
std::unique_ptr<CHFTargetList>& ProgramList()
{
    static std::unique_ptr<CHFTargetList> list;
    return list;
}

}  // namespace

// ---- Format suffixes ----

bool ParseFormatSuffix(QStringView chars, uint16_t& word)
{
    // The nine characters are &[ at 0 and 1, the number at 2 to 6, the mark at 7 and ] at 8. The
    // length is tested first, so a shorter view is refused before it is indexed. The word is
    // written only on success.
    constexpr int kDigitsStart = 2;
    constexpr int kDigitsEnd = 7;
    if (chars.size() != kFormatSuffixLength || chars[0] != u'&' || chars[1] != u'[' ||
        chars[kDigitsEnd] != kFieldCodeMark || chars[8] != u']') {
        return false;
    }
    // A base-10 number that fills the five places exactly: an optional sign and leading
    // blanks as a C conversion takes them, then digits only.
    QStringView digits = chars.mid(kDigitsStart, kDigitsEnd - kDigitsStart);
    qsizetype at = 0;
    while (at < digits.size() && QStringView(u" \t\n\v\f\r").contains(digits[at])) {
        ++at;
    }
    bool negative = false;
    if (at < digits.size() && (digits[at] == u'+' || digits[at] == u'-')) {
        negative = digits[at] == u'-';
        ++at;
    }
    // Blanks or a sign with nothing after them are no number. A blank after the digits fails in
    // the loop below, so 12 has to be padded on its left.
    if (at == digits.size()) {
        return false;
    }
    int64_t number = 0;
    for (; at < digits.size(); ++at) {
        if (digits[at] < u'0' || digits[at] > u'9') {
            return false;
        }
        // At most five digits get here, so the sum cannot exceed 99999.
        number = number * 10 + (digits[at].unicode() - u'0');
    }
    // Only the low 16 bits are kept: 70000 becomes 4464 and -12 becomes 65524.
    word = static_cast<uint16_t>(negative ? -number : number);
    return true;
}

// The largest word, 65535, has five digits, so padding with zeros always fills the number field
// exactly and ParseFormatSuffix reads the same word back; 42 is written as 00042.
QString MakeFormatSuffix(uint16_t word)
{
    return QStringLiteral("&[%1").arg(word, 5, 10, QLatin1Char('0')) + QChar(kFieldCodeMark) +
           QLatin1Char(']');
}

// ---- CHFTarget ----

CHFTarget::CHFTarget(int32_t type, QStringView name)
    : m_type(type),
      m_code(QStringLiteral("&[") + name.toString() + QChar(kFieldCodeMark) + QLatin1Char(']')),
      m_serial(g_nextSerial.fetch_add(1))
{
}

// A fixed text left behind stays keyed by a serial no other target gets; the thread's texts
// may already be gone when the program's list is destroyed at exit.
CHFTarget::~CHFTarget() = default;

// Leaves the output alone when this thread has no fixed text for the target.
bool CHFTarget::GetFixedText(QString& out) const
{
    const auto& texts = FixedTexts();
    const auto it = texts.find(m_serial);
    if (it == texts.end()) {
        return false;
    }
    out = it->second;
    return true;
}

void CHFTarget::SetFixedText(const QString& text)
{
    // An empty text removes the entry and returns the target to computed values, so a stored text
    // is never empty.
    if (text.isEmpty()) {
        FixedTexts().erase(m_serial);
    } else {
        FixedTexts()[m_serial] = text;
    }
}

// A fixed text wins here for each type of target and the format is then ignored. Calling Expand
// directly skips this check, and only the page number and pages targets make it themselves.
QString CHFTarget::ValueOf(uint16_t format, XChSubChart* context) const
{
    QString value;
    if (!GetFixedText(value)) {
        Expand(value, format, context);
    }
    return value;
}

void CHFTarget::ReplaceIn(QString& text, XChSubChart* context) const
{
    if (!TakesFormat()) {
        // The value is computed only if the code occurs, and once for all its occurrences, since
        // without a format they cannot differ.
        if (text.contains(m_code)) {
            text.replace(m_code, ValueOf(0, context));
        }
        return;
    }
    // Each code is computed on its own: its suffix may ask for another format. The search goes
    // on after the value, which is never searched again.
    QString result;
    // Start of the text not yet copied to the result. For a Today code with a suffix after three
    // characters, the code is found at 3, code and suffix are 9 characters each, and the copying
    // goes on from 21.
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(m_code); at >= 0; at = text.indexOf(m_code, from)) {
        result += QStringView(text).mid(from, at - from);
        qsizetype length = m_code.size();
        uint16_t format = 0;
        // Near the end of the text the view is shorter than a suffix and is refused. Without a
        // valid suffix the format is 0 and the characters after the code stay in the text.
        if (ParseFormatSuffix(QStringView(text).mid(at + length, kFormatSuffixLength), format)) {
            length += kFormatSuffixLength;
        } else {
            format = 0;
        }
        result += ValueOf(format, context);
        from = at + length;
    }
    // A code is never of zero length, so this is positive exactly when something was replaced;
    // otherwise the text is left untouched.
    if (from > 0) {
        result += QStringView(text).mid(from);
        text = std::move(result);
    }
}

// ---- CHFTargetList ----

CHFTargetList::CHFTargetList()
{
    // ReplaceAll works in this order, one target after another over the whole text. A value that
    // itself contains the code of a later target is therefore expanded again, while one containing
    // the code of an earlier target is not.
    m_list.push_back(std::make_unique<CHFTodayTarget>());
    m_list.push_back(std::make_unique<CHFTimeTarget>());
    m_list.push_back(std::make_unique<CHFPathTarget>());
    m_list.push_back(std::make_unique<CHFFileTarget>());
    m_list.push_back(std::make_unique<CHFModifiedTarget>());
    m_list.push_back(std::make_unique<CHFCreatedTarget>());
    m_list.push_back(std::make_unique<CHFLastPrintedTarget>());
    m_list.push_back(std::make_unique<CHFAuthorTarget>());
    m_list.push_back(std::make_unique<CHFEMailTarget>());
    m_list.push_back(std::make_unique<CHFPageNumberTarget>());
    m_list.push_back(std::make_unique<CHFPagesTarget>());
    m_list.push_back(std::make_unique<CHFSubchartTarget>());
    m_list.push_back(std::make_unique<CHFSubchartPathTarget>());
    m_list.push_back(std::make_unique<CHFChartTarget>());
    m_list.push_back(std::make_unique<CHFGroupTarget>());
    m_list.push_back(std::make_unique<CHFRefreshedTarget>());
    m_list.push_back(std::make_unique<CHFSubchartNumTarget>());
    // The table by type only points into the owning list. Each type needs its own target and has
    // to be below kHFTargetCount; CollectAllFieldCodes dereferences the entries without a test, so
    // a new type also needs a target above.
    for (const auto& target : m_list) {
        m_byType[static_cast<size_t>(target->GetType())] = target.get();
    }
}

CHFTargetList::~CHFTargetList() = default;

bool CHFTargetList::ReplaceAll(QString& text, XChSubChart* context)
{
    for (const auto& target : m_list) {
        target->ReplaceIn(text, context);
    }
    // The result does not tell whether a code was found.
    return true;
}

bool CHFTargetList::ReplaceAllInRichText(QString& rtf, XChSubChart* context)
{
    ExpandFieldCodesInRtf(rtf, context, this);
    return true;
}

CHFTarget* CHFTargetList::GetTarget(int32_t type) const
{
    // Types come in as plain numbers, so they are checked before they index the table. Callers
    // treat null as an unknown type and leave their output alone.
    if (type < 0 || type >= kHFTargetCount) {
        return nullptr;
    }
    return m_byType[static_cast<size_t>(type)];
}

void CHFTargetList::GetCode(int32_t type, QString& code) const
{
    if (const CHFTarget* target = GetTarget(type)) {
        code = target->GetCode();
    }
}

// Acts on the calling thread only, so it has to be called on the thread that expands the text.
void CHFTargetList::SetFixedText(int32_t type, const QString& text)
{
    if (CHFTarget* target = GetTarget(type)) {
        target->SetFixedText(text);
    }
}

void CHFTargetList::Expand(int32_t type, QString& value, uint32_t format, XChSubChart* context)
{
    const CHFTarget* target = GetTarget(type);
    if (!target) {
        return;
    }
    // Goes straight to the target, so a fixed text counts only where the target's own Expand looks
    // for it. The format is cut to its low 16 bits.
    target->Expand(value, static_cast<uint16_t>(format), context);
    // Records that a page number or page count was asked for, even if the value came out empty.
    // The flag is atomic because the list is shared between threads while fixed texts are not.
    if (type == kHFPageNumber || type == kHFPages) {
        m_pageCodesUsed.store(true);
    }
}

bool CHFTargetList::GetInsertText(int32_t targetType, QString& text)
{
    const CHFTarget* target = GetTarget(targetType);
    if (!target) {
        return false;
    }
    text = target->GetCode();
    // Date codes are inserted with an explicit suffix, so the default word is stored in the text
    // and a later ReplaceIn reads it back instead of falling to format 0.
    if (target->TakesFormat()) {
        text += MakeFormatSuffix(target->GetDefaultFormat());
    }
    return true;
}

bool CHFTargetList::ExpandFieldCodeOfType(CAuxRichEdit& edit, int32_t targetType,
                                          XChSubChart* context, bool remove)
{
    // The qualifier is needed: inside the class the plain name finds the member function and hides
    // the free one.
    return ywx::ExpandFieldCodeOfType(edit, targetType, context, remove, this);
}

bool CHFTargetList::ExpandFieldCodes(CAuxRichEdit& edit, XChSubChart* context)
{
    // The empty list of exclusions means that the codes of all types are replaced.
    return ywx::ExpandFieldCodes(edit, context, this, {});
}

void CHFTargetList::CollectAllFieldCodes(CAuxRichEdit& edit,
                                         std::vector<CFieldCodeOccurrence>& occurrences)
{
    // One read of the text serves all targets. The occurrences are appended type by type, so they
    // are not in the order of their positions.
    const QString text = edit.GetTextRange(0, -1);
    for (const CHFTarget* target : m_byType) {
        CollectFieldCodesInText(text, *target, occurrences);
    }
}

QString CHFTargetList::ExpandFieldCodeValue(int32_t targetType, uint16_t format,
                                            XChSubChart* context)
{
    // Starts empty, so an unknown type, or a target that leaves its value alone, gives an empty
    // string.
    QString value;
    Expand(targetType, value, format, context);
    return value;
}

// Creates and registers the list on the first call; later calls change nothing. The test takes no
// lock, so the first call has to be finished before other threads use the list. Registration gets
// a plain pointer and ownership stays here.
void StartFieldCodes()
{
    std::unique_ptr<CHFTargetList>& list = ProgramList();
    if (!list) {
        list = std::make_unique<CHFTargetList>();
        RegisterFieldCodes(list.get());
    }
}

CHFTargetList* GetHFTargetList()
{
    return ProgramList().get();
}

// ---- CFieldCodeIndexScope ----

CFieldCodeIndexScope::CFieldCodeIndexScope() : m_outer(CurrentIndexes())
{
    // An inner scope finds the outer one's indexes and creates none, so nested calls share what
    // has already been built.
    if (!m_outer) {
        m_indexes = std::make_unique<SIndexes>();
        CurrentIndexes() = m_indexes.get();
    }
}

CFieldCodeIndexScope::~CFieldCodeIndexScope()
{
    // Only the scope that created the indexes clears the pointer, and it does so before its member
    // frees them. Scopes therefore have to end on the thread that opened them, the inner ones
    // first.
    if (m_indexes) {
        CurrentIndexes() = nullptr;
    }
}

}  // namespace ywx

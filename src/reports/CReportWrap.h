#pragma once

#include <QString>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "reports/CRepGroupWrap.h"
#include "styles/CReportStyle.h"
#include "styles/CTextStyle.h"

namespace ywx {

class CDataUnknown;
class CProject;
class XChFieldDef;
class XChReport;
class XIterator;

// The fields of a project in their order, looked up by object.
class CFieldOrder {
public:
    explicit CFieldOrder(CProject& project);
    // The field's place; -1 for a field that is not the project's.
    int64_t IndexOf(XObj* field) const;

private:
    std::unordered_map<XObj*, int64_t> m_index;
};

// The names of a project's reports, and the first "Report%d" that none of them has. Names are
// only added, so the number searched for only grows: naming many reports costs linear time.
class CReportNames {
public:
    explicit CReportNames(CProject& project);
    QString FirstFree();
    void Add(const QString& name) { m_names.insert(name); }

private:
    std::set<QString> m_names;
    QString m_pattern;
    qsizetype m_next = 1;
};

// A sort key of a report copy.
struct CRepSortWrap {
    XPtr<XChFieldDef> field;
    uint8_t descend = 0;
};

// A column of a report copy.
struct CRepSelWrap {
    XPtr<XChFieldDef> field;
    QString name;
    CTextStyle style{0};
};

// A plain copy of one report, the form in which the packed report list reads and writes
// reports: the settings (as a report settings record), the name, the grouping levels, the level
// of the whole report, the sort keys, the columns, the criteria and six text styles. It is
// built from a report or empty for a new one, and applied to a project through commands as an
// edit would.
class CReportWrap final : public CReportStyle, public CObj {
public:
    // The copy of an existing report.
    CReportWrap(XChReport& report, CProject& project);
    // A new report of the name; an empty name takes the first "Report%d" no report has.
    CReportWrap(CProject& project, const QString& name);

    // Writes the copy into the project: into its report, or into a new report when it has none.
    // The whole is one edit. False when no report could be made.
    bool ApplyToProject(CProject& project, const CFieldOrder* order = nullptr);

    XPtr<XChReport> report;
    QString name;
    std::vector<XPtr<CRepGroupWrap>> groups;
    XPtr<CRepGroupWrap> reportGroup;
    std::vector<CRepSortWrap> sortKeys;
    std::vector<CRepSelWrap> columns;
    CTextStyle header{0};
    CTextStyle ownText{0};
    CTextStyle text36{0};
    CTextStyle column{0};
    CTextStyle count{0};
    CTextStyle totalCount{0};
};

// Deletes the first n items of the iteration, or all but the last -n when n is 0 or less, with
// one delete command.
void DeleteLeadingItems(XIterator* items, CProject& project, int64_t n);

// Sends a style record of a kind to the object as a style command.
void SendStyleCommand(CProject& project, XObj* target, const CReportStyle& style);
void SendStyleCommand(CProject& project, XObj* target, const CRepGroupStyle& style);
void SendStyleCommand(CProject& project, XObj* target, const CTextStyle& style, int kind);

}  // namespace ywx

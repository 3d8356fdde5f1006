#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "panels/info/CFieldDef.h"
#include "styles/CTextStyle.h"

struct _xmlNode;

namespace ywx {
class CRepGroupStyle;
class XChProject;
}  // namespace ywx

namespace Report {

class CPreReport;
class CSummary;

// Reads the XML text of a predefined report into a CPreReport: its columns, groups with their
// summaries, sort keys, report style and four text styles. Fields are named by the standard
// field names and bound to the project's fields through field identification, so that one
// definition fits every project whose fields are identified. Lives for one read.
class CXMLReportCreator {
public:
    // Texts longer than this (in UTF-8) are refused, as the cache refuses longer files.
    static constexpr qsizetype kMaxTextBytes = 16 * 1024 * 1024;

    // Without a project every named field is a placeholder.
    CXMLReportCreator(ywx::XChProject* project, CPreReport* report);

    // False when the text is no well-formed document with a "report" root, has a document type
    // declaration, or lacks a required part; what was read before a failure stays.
    bool Read(const QString& xml);

    // An entry of the field table, keyed by its id text.
    struct SField {
        QString caption;
        ywx::CTextStyle textStyle{0};
        int32_t fieldId = CFieldDef::kNeverUsedId;
        std::shared_ptr<CFieldDef> field;
    };

private:
    void ReadReport(_xmlNode* report);
    void ReadFieldDefs(_xmlNode* fieldDefs);
    int32_t FieldIdOf(int32_t idNumber, const QString& name);
    void ReadSelected(_xmlNode* selected);
    void ReadGroups(_xmlNode* groups);
    std::vector<std::shared_ptr<CSummary>> ReadSummaries(_xmlNode* summaries);
    void ReadSort(_xmlNode* sort);
    void ReadStyle(_xmlNode* style);
    // The entry an id names, or null when the element that names it is to be skipped.
    const SField* Lookup(const QString& idText, bool forSummary) const;

    std::map<QString, SField> m_fields;
    std::map<QString, int32_t> m_standardNames;
    std::map<int32_t, int32_t> m_identified;
    CPreReport* m_report;
    ywx::XChProject* m_project;
    int32_t m_placeholders = 0;
};

}  // namespace Report

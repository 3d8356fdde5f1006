#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>

namespace Report {

// Called with each cached report's name and XML text; false stops the walk.
using ReportVisitor = std::function<bool(const QString& name, const QString& xml)>;

// The report definitions that come as files of their own rather than inside a chart.
class IPredefinedReportCache {
public:
    virtual ~IPredefinedReportCache() = default;

    // Names compare exactly, letter case counting.
    virtual bool Contains(const QString& name) const = 0;
    // The report's XML text; empty for an unknown name.
    virtual QString GetReportXml(const QString& name) const = 0;
    // Every report in name order until the visitor answers false.
    virtual void ForEach(const ReportVisitor& visitor) const = 0;
    // Reads the reports folder anew.
    virtual void Refresh() = 0;
};

// Reads every "*.qvxr" file of the user's "Reports" folder once. A file is an XML document
// whose root "report" has a child "name" that gives the report's name; files are read in
// file-name order, so that of two reports with one name the later file's is kept. Files that
// cannot be read, are no such document or have an empty name are left out quietly.
class PredefinedReportCache final : public IPredefinedReportCache {
public:
    // Largest report file read.
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

    // The reports folder beside the user's chart folder.
    PredefinedReportCache();
    // Another folder, as tests and tools give it.
    explicit PredefinedReportCache(const QString& folder);

    bool Contains(const QString& name) const override;
    QString GetReportXml(const QString& name) const override;
    void ForEach(const ReportVisitor& visitor) const override;
    void Refresh() override;

    const QString& Folder() const { return m_folder; }

private:
    QString m_folder;
    std::map<QString, QString> m_reports;
};

// The folder predefined reports are read from: "Reports" in the user's chart folder
// (".../My Charts/V11/Reports"), under that fixed name in every language.
QString GetPredefinedReportsFolder();

// Reads the bytes of one report file (baseUrl names where it came from): its XML text and its
// name, as ReadPredefinedReport does.
bool ParsePredefinedReport(const QByteArray& bytes, const QByteArray& baseUrl, QString& xml,
                           QString& name);
// Reads one report file: its XML text and its name. False when the file cannot be read or is
// no well-formed document; the name stays empty when the root is not "report" or has no "name".
bool ReadPredefinedReport(const QString& path, QString& xml, QString& name);

}  // namespace Report

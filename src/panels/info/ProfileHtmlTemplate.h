#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/XChProject.h"
#include "core/XPtr.h"
#include "definitions/XChFieldDef.h"
#include "panels/info/ProfileHtmlBits.h"
#include "ui/panels/CXFieldVal.h"

namespace ywx {

namespace ProfilePanel {

// A profile template cut into pieces, with what its pieces read while they render: the field
// names known to the parse, the field values of the shown item and the placeholder picture.
// The HTML profile view owns one; a tooltip can own another.
class CProfileTemplate {
public:
    // Templates are read from local files of at most this size.
    static constexpr qint64 kMaxTemplateBytes = 4 * 1024 * 1024;

    CProfileTemplate() = default;
    ~CProfileTemplate();
    CProfileTemplate(const CProfileTemplate&) = delete;
    CProfileTemplate& operator=(const CProfileTemplate&) = delete;

    // Destroys every piece (picture pieces take their files with them).
    void ClearPieces();
    void AppendPiece(std::unique_ptr<IHtmlBit> piece) { m_pieces.push_back(std::move(piece)); }
    const std::vector<std::unique_ptr<IHtmlBit>>& Pieces() const { return m_pieces; }

    // Field names: the first definition entered under a name keeps it.
    void ClearFieldIds() { m_fieldIds.clear(); }
    void AddFieldName(const QString& name, int32_t id);
    // Enters every field definition of the project that has a name.
    void EnterFieldNames(XChProject* project);
    bool FindFieldId(const QString& name, int32_t& id) const;
    int FieldNameCount() const { return static_cast<int>(m_fieldIds.size()); }

    int32_t GetPlaceholderCount() const { return m_placeholderCount; }
    void SetPlaceholderCount(int32_t count) { m_placeholderCount = count; }

    // The shown item's values; null without an item.
    void SetFieldValues(XPtr<CXFieldValVector> values);
    CXFieldValVector* GetFieldValues() const { return m_values.Get(); }
    // The first value whose field definition has the id; null for none.
    CXFieldVal* FindFieldValue(int32_t fieldId);

    const QString& GetPlaceholderPictureUrl() const { return m_placeholderUrl; }
    void SetPlaceholderPictureUrl(const QString& url) { m_placeholderUrl = url; }

private:
    std::vector<std::unique_ptr<IHtmlBit>> m_pieces;
    QHash<QString, int32_t> m_fieldIds;
    int32_t m_placeholderCount = 0;
    XPtr<CXFieldValVector> m_values;
    // Field id -> index of its first value; built on the first lookup after a change of values.
    QHash<int32_t, int> m_valueIndex;
    bool m_indexBuilt = false;
    QString m_placeholderUrl;
};

// Appends the pieces of a template text: "[@name@]" placeholders of known field names become
// value, picture (after src=") or link (after href=") pieces, everything else plain text.
void ParseProfileTemplate(CProfileTemplate& view, const QString& text);
// Every piece's output, in order.
QString RenderProfileTemplate(CProfileTemplate& view);
// The first value of the view whose field definition has the id; null for none.
CXFieldVal* FindFieldValue(CProfileTemplate& view, int32_t fieldId);
// A template showing every named field definition of the source as one table row; false, with
// an empty text, when the source has no field definitions.
bool BuildDefaultProfileTemplate(XChProject* source, QString& out);

// The local file a template location names: a path or a "file:" URL. Empty for anything else
// (web addresses included).
QString ProfileTemplateLocalPath(const QString& location);
// Reads a template: a regular local file of at most kMaxTemplateBytes, decoded as
// DecodeProfileTemplate does. False for a remote, missing, oversized or unreadable location.
bool ReadProfileTemplateFile(const QString& location, QString& out);
// Page bytes as text: by byte-order mark, else by the page's meta charset, else windows-1252.
QString DecodeProfileTemplate(const QByteArray& bytes);

// The private folder (mode 0700) of this process's profile picture files; empty when none can
// be made.
QString ProfileTempFolder();
// A new empty file in that folder, created exclusively; empty on failure.
QString CreateProfileTempFile(const QString& suffix);
// The one-pixel transparent GIF shown where a picture placeholder has no picture.
QByteArray ProfilePlaceholderGif();

}  // namespace ProfilePanel
}  // namespace ywx

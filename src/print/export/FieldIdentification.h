#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace ywx {
class XChFieldDef;
class XProject;
}  // namespace ywx

// Field identification: which field definition of a project stands for each of the standard
// fields ("Name", "Job Title", "Employee ID", ...) that predefined reports, view templates and
// Track Changes name. Standard fields are numbered from 1 to kStandardFieldCount.
namespace nmIdentify {

inline constexpr int32_t kStandardFieldCount = 27;
// Field ids in an identification: no field, and a field explicitly left unmapped.
inline constexpr int32_t kNoField = -1;
inline constexpr int32_t kUnmappedField = -2;
// Standard indexes the automatic identification fills from the Track Changes settings.
inline constexpr int32_t kStandardName = 1;
inline constexpr int32_t kStandardJobTitle = 2;
inline constexpr int32_t kStandardEmployeeId = 3;

// Standard index -> field id, and field id -> standard index (each field paired at most once).
using CIdentification = std::map<int32_t, int32_t>;
using CReverseIdentification = std::map<int32_t, int32_t>;

// Builds the process-wide tables of standard names on first use.
void LoadStandardFields();
// The name of standard field index in the user-interface language; empty when unknown.
QString GetStandardFieldName(int32_t index);
// The index of a standard field by its exact name, or with `normalised` by its normalised name
// (the given name is normalised first); 0 when unknown.
int32_t FindStandardField(const QString& name, bool normalised);

// Without blanks and underscores, in upper case; the e-mail spellings read as "EMAIL", and a
// name that translates the standard "Job Title" reads as the word for "Title".
void NormalizeFieldName(QString& name);
QString GetNormalizedFieldName(const QString& name);

// Whether the definition's values suit the standard field: its type (names count as text, money
// as numbers) is the one expected, or text is expected and the field holds numbers.
bool IsStandardFieldTypeCompatible(int32_t index, ywx::XChFieldDef* definition);

// Pairs the standard index with the field unless the field is paired already.
void PairStandardField(CIdentification& result, CReverseIdentification& reverse, int32_t index,
                       int32_t fieldId);

// What identification reads of a project.
struct CIdentifyField {
    int32_t id = kNoField;
    uint32_t flags = 0;  // the type word: the value type in the low byte, the format above
    QString name;
};
struct CIdentifySource {
    bool hasStored = false;
    QByteArray stored;  // pairs of 32-bit little-endian integers: standard index, field id
    // The Track Changes fields for name, job title and employee id; -2 while not set.
    int32_t trackingName = kUnmappedField;
    int32_t trackingTitle = kUnmappedField;
    int32_t trackingEmployeeId = kUnmappedField;
    int32_t employeeIdOption = kNoField;   // the project's preferred employee-id field
    int32_t defaultEmployeeId = kNoField;  // the project's default employee-id field
    std::vector<CIdentifyField> fields;    // in the project's order
};
CIdentifySource ReadIdentifySource(ywx::XProject* project);
bool IsStandardFieldTypeCompatible(int32_t index, uint32_t flags);
void IdentifyFieldsFrom(const CIdentifySource& source, CIdentification& result,
                        const std::set<int32_t>* excluded = nullptr,
                        int32_t preferredEmployeeId = kNoField);

// Fills the result from the project's stored identification when it has one, else
// automatically from the Track Changes settings, the field formats and the field names.
// `excluded` ids are not chosen for the Track Changes fields; `preferredEmployeeId` of -1 reads
// the project's option.
void IdentifyFields(ywx::XProject* project, CIdentification& result,
                    const std::set<int32_t>* excluded = nullptr,
                    int32_t preferredEmployeeId = kNoField);

// The fields standing for name, job title and employee id; -1 for each left unpaired.
void IdentifyTrackingFields(ywx::XProject* project, int32_t& nameField, int32_t& titleField,
                            int32_t& employeeIdField);

}  // namespace nmIdentify

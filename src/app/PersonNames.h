#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace ywx {

// The name formats a person's name can be shown in; any other number leaves a name as it is.
constexpr int32_t kFirstPersonNameFormat = 1;
constexpr int32_t kLastPersonNameFormat = 62;
// "Last, First Middle Suffix": the form names are sorted by.
constexpr int32_t kSortPersonNameFormat = 15;

// A name split into its first, middle and last names and the suffix; any may be empty.
struct SNameParts {
    QString first;
    QString middle;
    QString last;
    QString suffix;
};

// Capitalises the first letter of every word; words written all in capitals after their first
// letter are lowered (SMITH becomes Smith, McDONALD stays).
void CapitalizeNameWords(QString& text);
// The words of a name: surname particles (van, de la, Mc …) stay with the word they belong to,
// and a first word followed by a comma moves behind the words after it (Smith, John).
void SplitNameWords(const QString& text, QStringList& words);
void AssignNameParts(const QString& text, SNameParts& parts);
// The part's first character and "."; empty for an empty part.
QString NameInitial(const QString& part);
// The parts joined by single blanks; empty parts after the first are left out.
QString JoinNameParts(const QString& a, const QString& b, const QString& c, const QString& d);
// Rebuilds the text in the format; an empty text or an unknown format is left unchanged.
void ComposePersonName(QString& text, int32_t format);
// A name as typed (any white space) in the format; an unknown format gives it unchanged.
QString FormatPersonNameText(const QString& name, int32_t format);

}  // namespace ywx

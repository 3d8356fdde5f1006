/*
 * Translates between the type words of chart documents and the type codes of field definitions,
 * with one table for both directions. Reading takes the row whose word matches; writing searches
 * by code and settles numeric, general and link fields outside the table. The way back is not
 * exact: "mail" is read as a link field and written as "link".
 */
#include "storage/xml/FieldTypeWords.h"

#include <array>

#include "styles/FieldTypeWord.h"

namespace QVML {

namespace {

struct SWordRow {
    const char16_t* word;
    uint32_t typeWord;
    bool link;
};

constexpr const char16_t* kTextWord = u"text";
constexpr const char16_t* kAmountWord = u"amount";
constexpr const char16_t* kLinkWord = u"link";

constexpr std::array<SWordRow, 10> kWords{{
    {kTextWord, ywx::kTypeWordGeneral, false},
    {u"zip", ywx::kTypeWordZipCode, false},
    {u"phone", ywx::kTypeWordPhone, false},
    {u"ssn", ywx::kTypeWordSocialSecurity, false},
    {u"title", ywx::kTypeWordTitle, false},
    {u"name", ywx::kTypeWordPersonName, false},
    {kAmountWord, ywx::kTypeWordNumber, false},
    {u"photo", ywx::kTypeWordPicture, false},
    {kLinkWord, ywx::kTypeWordGeneral, true},
    {u"mail", ywx::kTypeWordGeneral, true},
}};

}  // namespace

SFieldTypeWord FieldTypeOfWord(QStringView word, bool money)
{
    for (const SWordRow& row : kWords) {
        // The comparison is exact, so "Zip" matches no row and gives a text field.
        if (word == QStringView(row.word)) {
            if (row.typeWord == ywx::kTypeWordNumber && money) {
                return {static_cast<int32_t>(ywx::kTypeWordMoney), false};
            }
            return {static_cast<int32_t>(row.typeWord), row.link};
        }
    }
    return {static_cast<int32_t>(ywx::kTypeWordGeneral), false};
}

const char16_t* WordOfFieldType(int32_t typeCode, bool link)
{
    const auto typeWord = static_cast<uint32_t>(typeCode);
    if (ywx::IsNumericTypeWord(typeWord)) {
        return kAmountWord;
    }
    for (const SWordRow& row : kWords) {
        // Link and general rows are skipped because their code alone does not settle the word. The
        // link flag therefore counts only when no row matches: a zip code field is written as
        // "zip" even with the flag set.
        if (!row.link && row.typeWord != ywx::kTypeWordGeneral &&
            row.typeWord != ywx::kTypeWordNumber && row.typeWord == typeWord) {
            return row.word;
        }
    }
    return link ? kLinkWord : kTextWord;
}

}  // namespace QVML

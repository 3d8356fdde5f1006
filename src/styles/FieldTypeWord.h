#pragma once

#include <cstdint>

namespace ywx {

// The 32-bit type word by which field definitions and the objects that show field values
// describe a value: the value kind in the low byte, the field type in the second byte, and
// bit 0x20000 for the percentage type alone.
enum EFieldTypeWord : uint32_t {
    kTypeWordGeneral = 0x101,
    kTypeWordZipCode = 0x201,
    kTypeWordZipCode4 = 0x301,
    kTypeWordPhone = 0x401,
    kTypeWordSocialSecurity = 0x501,
    kTypeWordTitle = 0x601,
    kTypeWordPersonName = 0x702,
    kTypeWordDate = 0x806,
    kTypeWordNumber = 0x904,
    kTypeWordMoney = 0xA03,
    kTypeWordPercentage = 0x20B03,
    kTypeWordPicture = 0xC05,
    kTypeWordEmail = 0xD01,
};

// A missing field definition counts as a general text field.
inline constexpr uint32_t kTypeWordNoField = kTypeWordGeneral;

// Value kinds, the low byte of a type word.
enum EFieldValueKind : uint32_t {
    kValueKindText = 1,
    kValueKindPersonName = 2,
    kValueKindMoney = 3,
    kValueKindNumber = 4,
    kValueKindPicture = 5,
    kValueKindDate = 6,
};

// Field types, the second byte of a type word.
enum EFieldType : int32_t {
    kFieldTypeGeneral = 1,
    kFieldTypeZipCode = 2,
    kFieldTypeZipCode4 = 3,
    kFieldTypePhone = 4,
    kFieldTypeSocialSecurity = 5,
    kFieldTypeTitle = 6,
    kFieldTypePersonName = 7,
    kFieldTypeDate = 8,
    kFieldTypeNumber = 9,
    kFieldTypeMoney = 10,
    kFieldTypePercentage = 11,
    kFieldTypePicture = 12,
    kFieldTypeEmail = 13,
};

constexpr uint32_t ValueKindOfTypeWord(uint32_t typeWord)
{
    return typeWord & 0xFF;
}

constexpr int32_t FieldTypeOfTypeWord(uint32_t typeWord)
{
    return static_cast<int32_t>((typeWord >> 8) & 0xFF);
}

constexpr bool IsPictureKind(uint32_t typeWord)
{
    return ValueKindOfTypeWord(typeWord) == kValueKindPicture;
}

// Money and numbers: the values that align to the right.
constexpr bool IsNumericTypeWord(uint32_t typeWord)
{
    const uint32_t kind = ValueKindOfTypeWord(typeWord);
    return kind == kValueKindMoney || kind == kValueKindNumber;
}

}  // namespace ywx

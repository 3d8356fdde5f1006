#pragma once

#include <cstdint>
#include <span>

#include "core/CDataFactory.h"
#include "core/TypeCodes.h"

namespace ywx {

class CDataUnknown;
class CPictureUrl;

// Where a field's values live, by the field definition's kind.
enum EFieldScope : int32_t {
    kFieldScopePerson = 1,
    kFieldScopeRecord = 2,
    kFieldScopePosition = 3,
    kFieldScopeCount = 4,
};
// The base type of picture fields.
constexpr int32_t kFieldBasePicture = 5;

// Paths of type codes from the project to the objects that show pictures.
inline constexpr int32_t kDrawingPath[] = {kTypeScenario, kTypeHierarchy, kTypeChart, kTypeDrawing};
inline constexpr int32_t kPersonValuePath[] = {kTypeScenario, kTypeHierarchy, kTypePerson,
                                               kTypeFieldVal};
inline constexpr int32_t kRecordValuePath[] = {kTypeScenario, kTypeHierarchy, kTypeOffice,
                                               kTypeFieldVal};
// Positions at any depth under the sub-charts.
inline constexpr int32_t kPositionValuePath[] = {kTypeScenario, kTypeHierarchy,   kTypeChart,
                                                 kTypeSubChart, kWatchPathNested, kTypePosition,
                                                 kTypePosition, kTypeFieldVal};
inline constexpr int32_t kFieldFormatPath[] = {kTypeScenario, kTypeHierarchy,   kTypeChart,
                                               kTypeSubChart, kWatchPathNested, kTypePosition,
                                               kTypePosition, kTypeFieldFmt};

inline std::span<const int32_t> FieldValuePath(int32_t scope)
{
    switch (scope) {
        case kFieldScopePerson:
            return kPersonValuePath;
        case kFieldScopeRecord:
            return kRecordValuePath;
        default:
            return kPositionValuePath;
    }
}

// The shared picture that an object's value is, or null.
CPictureUrl* PictureShownBy(CDataUnknown* object);

}  // namespace ywx

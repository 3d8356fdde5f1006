#pragma once

#include <QString>
#include <cstdint>

#include "storage/FormatIds.h"

namespace ywx {

// The file types of the family. Chart types are the serializer registry's format ids, whose
// remainder modulo 4 gives the family; pictures and pages follow from 260.
enum EFileType : int32_t {
    kFileTypeNone = 0,
    kFileTypeScreenTemplate = 2,   // .qvs
    kFileTypeOldObjectStream = 3,  // .zd
    kFileTypeXml = 4,              // .qvml
    kFileTypeProjectOld9 = 9,
    kFileTypeProjectOld13 = 13,
    kFileTypeProjectOld17 = 17,
    kFileTypeTemplateOld18 = 18,
    kFileTypeProject9 = 21,
    kFileTypeTemplate9 = 22,
    kFileTypeProject2012 = 25,
    kFileTypeTemplate2012 = 26,
    kFileTypeProject = 29,       // .qvx, the current generation
    kFileTypeTemplate = 30,      // .qvxt
    kFileTypeObjectStream = 31,  // .zdx
    kFileTypeXmlNewest = 32,
    kFileTypeJpeg = 260,
    kFileTypeBitmap = 261,
    kFileTypeGif = 262,
    kFileTypeTiff = 263,
    kFileTypePng = 264,
    kFileTypeMetafile = 265,          // written as SVG
    kFileTypeEnhancedMetafile = 266,  // written as PDF
    kFileTypeHtml = 267,
};

// The type of a path by its extension, compared ignoring case; 0 for none or an unknown one.
EFileType FileTypeFromExtension(const QString& path);
// The type behind a zero-based entry of the Save As type list; 0 outside the list.
EFileType FileTypeFromFilterIndex(int index);

// The four chart families (the object-stream test is IsObjectStreamFormat), each false for 0
// and below. Picture and page types are told apart
// by their callers before any of these is asked.
constexpr bool IsProjectFileType(int32_t type)
{
    return type > 0 && type % 4 == 1;
}
constexpr bool IsPositiveRemainder2(int32_t type)
{
    return type > 0 && type % 4 == 2;
}
constexpr bool IsXmlFileType(int32_t type)
{
    return type > 0 && type % 4 == 0;
}
constexpr bool IsChartFileType(int32_t type)
{
    return IsProjectFileType(type) || IsPositiveRemainder2(type) || IsObjectStreamFormat(type) ||
           IsXmlFileType(type);
}
// A type a chart file on disk can have: one of the chart extensions the reader opens.
bool IsChartFileExtensionType(EFileType type);

}  // namespace ywx

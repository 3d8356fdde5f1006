#include "app/FileTypes.h"

#include <QFileInfo>
#include <array>
#include <utility>

namespace ywx {

namespace {

struct SExtensionType {
    const char* extension;
    EFileType type;
};

// First match wins; ".qvxt" comes before ".qvx" only for the reader's eye, the comparison is
// of whole extensions.
constexpr std::array<SExtensionType, 18> kExtensionTypes{{
    {"qvxt", kFileTypeTemplate},
    {"qvx", kFileTypeProject},
    {"zdx", kFileTypeObjectStream},
    {"qvml", kFileTypeXml},
    {"qvs", kFileTypeScreenTemplate},
    {"zd", kFileTypeOldObjectStream},
    {"jpg", kFileTypeJpeg},
    {"jpeg", kFileTypeJpeg},
    {"gif", kFileTypeGif},
    {"tiff", kFileTypeTiff},
    {"png", kFileTypePng},
    {"bmp", kFileTypeBitmap},
    {"wmf", kFileTypeMetafile},
    {"emf", kFileTypeEnhancedMetafile},
    {"html", kFileTypeHtml},
    {"htm", kFileTypeHtml},
    // Vector pictures are written as SVG and PDF, which stand in for the metafile types.
    {"svg", kFileTypeMetafile},
    {"pdf", kFileTypeEnhancedMetafile},
}};

constexpr std::array<EFileType, 15> kFilterTypes{
    kFileTypeProject,      kFileTypeTemplate, kFileTypeProject2012,
    kFileTypeTemplate2012, kFileTypeProject9, kFileTypeTemplate9,
    kFileTypeXml,          kFileTypeHtml,     kFileTypeJpeg,
    kFileTypeTiff,         kFileTypeGif,      kFileTypePng,
    kFileTypeBitmap,       kFileTypeMetafile, kFileTypeEnhancedMetafile,
};

}  // namespace

EFileType FileTypeFromExtension(const QString& path)
{
    // Only the name's last dot counts: a folder with a dot in it gives no extension.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        return kFileTypeNone;
    }
    const QStringView extension = QStringView(name).mid(dot + 1);
    for (const SExtensionType& entry : kExtensionTypes) {
        if (extension.compare(QLatin1String(entry.extension), Qt::CaseInsensitive) == 0) {
            return entry.type;
        }
    }
    return kFileTypeNone;
}

EFileType FileTypeFromFilterIndex(int index)
{
    if (index < 0 || index >= int(kFilterTypes.size())) {
        return kFileTypeNone;
    }
    return kFilterTypes[size_t(index)];
}

bool IsChartFileExtensionType(EFileType type)
{
    return type > kFileTypeNone && type < kFileTypeJpeg && IsChartFileType(type);
}

}  // namespace ywx

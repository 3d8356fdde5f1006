/*
 * Carries private formats as MIME data and starts drags with them. Setting, testing and reading a
 * format all go through MimeTypeOfFormat, so one name leads to the same type on both sides of a
 * drag. A name that reduces to nothing is not stored, is reported as absent and reads as empty
 * bytes.
 */
#include "ui/controls/COleDataSourceEx.h"

#include <QDrag>
#include <QLatin1StringView>
#include <QWidget>

namespace ywx {

namespace {

constexpr QLatin1StringView kMimePrefix("application/x-quorvin-");
constexpr QLatin1StringView kFormatPrefix("cf_quorvin5.");
constexpr QLatin1StringView kFormatSuffix(" format");

}  // namespace

QString COleDataSourceEx::MimeTypeOfFormat(const QString& formatName)
{
    // Lowered first because the prefix and suffix are matched in lower case: "CXOleDragListCtrl
    // format" leaves "cxoledraglistctrl", to which the MIME prefix is added.
    QString name = formatName.toLower();
    if (name.startsWith(kFormatPrefix)) {
        name.remove(0, kFormatPrefix.size());
    }
    if (name.endsWith(kFormatSuffix)) {
        name.chop(kFormatSuffix.size());
    }
    if (name.isEmpty()) {
        return {};
    }
    return kMimePrefix + name;
}

void COleDataSourceEx::CacheData(const QString& formatName, const QByteArray& bytes)
{
    SetData(MimeTypeOfFormat(formatName), bytes);
}

bool COleDataSourceEx::HasFormat(const QString& formatName) const
{
    const QString type = MimeTypeOfFormat(formatName);
    return !type.isEmpty() && hasFormat(type);
}

QByteArray COleDataSourceEx::GetData(const QString& formatName) const
{
    const QString type = MimeTypeOfFormat(formatName);
    return type.isEmpty() ? QByteArray() : data(type);
}

bool COleDataSourceEx::SetData(const QString& mimeType, const QByteArray& bytes)
{
    if (mimeType.isEmpty()) {
        return false;
    }
    setData(mimeType, bytes);
    return true;
}

Qt::DropAction COleDataSourceEx::DoDragDrop(COleDataSourceEx* source, QWidget* from,
                                            Qt::DropActions allowed, const QPixmap& picture,
                                            const QPoint& hotSpot)
{
    if (!source) {
        return Qt::IgnoreAction;
    }
    // The call owns the source from here, so it is deleted even when no drag can start.
    if (!from) {
        delete source;
        return Qt::IgnoreAction;
    }
    // The drag and drop manager deletes the drag, and the drag its data, once it is over.
    auto* drag = new QDrag(from);
    drag->setMimeData(source);
    if (!picture.isNull()) {
        drag->setPixmap(picture);
        drag->setHotSpot(hotSpot);
    }
    // Returns only when the drag is over; the caller must not use source afterwards.
    return drag->exec(allowed);
}

}  // namespace ywx

#pragma once

#include <QByteArray>
#include <QMimeData>
#include <QPixmap>
#include <QPoint>
#include <QString>

class QWidget;

namespace ywx {

// The data of a drag: each private format travels under a MIME type of its own with its bytes
// unchanged. Any further format set on it, during a drag too, is kept and can be read back.
class COleDataSourceEx : public QMimeData {
public:
    COleDataSourceEx() = default;

    // The MIME type of a registered format name: lower case, less "CF_Quorvin5." and
    // " format"; empty for an empty name.
    static QString MimeTypeOfFormat(const QString& formatName);

    // Offers the bytes under the format.
    void CacheData(const QString& formatName, const QByteArray& bytes);
    bool HasFormat(const QString& formatName) const;
    QByteArray GetData(const QString& formatName) const;
    // Sets data of any MIME type, one it offers or a new one; false only for an empty type.
    bool SetData(const QString& mimeType, const QByteArray& bytes);

    // Drags the data from the widget with the picture under the cursor at hotSpot. The drag
    // takes the data source, which goes with it. The action the drop took; none for a drag that
    // nothing accepted.
    static Qt::DropAction DoDragDrop(COleDataSourceEx* source, QWidget* from,
                                     Qt::DropActions allowed, const QPixmap& picture = {},
                                     const QPoint& hotSpot = {});
};

}  // namespace ywx

#pragma once

#include <QSize>
#include <memory>

#include "util/CDSize.h"

class QIODevice;
class QMimeData;

namespace ywx {

class CQVChart;
class CQuorvinReaderDoc;

// The reader's chart as another program receives it: the document's project as native data
// and the current chart as pictures, and, for a copy of one drawing alone, the drawing itself.
// No embedding: the item only supplies clipboard data.
class CQuorvinReaderSrvrItem {
public:
    // Longest side, in whole units, of the extent reported for a chart.
    static constexpr int kMaxExtentWidth = 32000;

    CQuorvinReaderSrvrItem(CQuorvinReaderDoc* document, bool hasDrawingObjects, bool hasBoxes);

    CQuorvinReaderDoc* GetDocument() const { return m_document; }
    bool HasDrawingObjects() const { return m_hasDrawingObjects; }
    bool HasBoxes() const { return m_hasBoxes; }

    // The document through the device in its object-stream form; the document's object-stream
    // flag is cleared again afterwards. Loading replaces the document's project.
    bool Serialize(QIODevice& device, bool storing);
    // Three 32-bit integers (has boxes, has drawing objects, 0), then Serialize. Loading reads
    // the integers and ignores them; false when they are missing.
    bool SerializeNative(QIODevice& device, bool storing);

    // The native data under "CF_Quorvin5.chart", the current chart as PNG and SVG pictures and,
    // for drawing objects without boxes, the single drawing's own formats. Null without a
    // document or when the native data cannot be written.
    std::unique_ptr<QMimeData> OnGetClipboardData();
    // Places that data on the clipboard; false when there is none or no clipboard.
    bool CopyToClipboard();

    // The scene's page in hundredths of a millimetre, in whole units; a width above 32000
    // becomes 32000 and the height shrinks by the same factor. 0 by 0 without a scene.
    static QSize ChartExtent(const CQVChart* scene);
    static QSize ChartExtent(const CDSize& size);

private:
    CQuorvinReaderDoc* m_document;
    bool m_hasDrawingObjects;
    bool m_hasBoxes;
};

}  // namespace ywx

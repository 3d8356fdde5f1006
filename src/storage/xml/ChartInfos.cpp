/*
 * Reads a sub-chart's page setup, title and references to shared infos from its XML element. Print
 * settings come from a separate print info node, found by id, while text, box and space infos are
 * looked up in the context's tables. The mask gathers a bit for each group of print values taken
 * over, so a default can be told from a value that was read. The tables are only looked up here,
 * so they must be filled before this runs.
 */
#include <QString>
#include <QtEndian>

#include "storage/xml/CBox.h"
#include "storage/xml/CSpc.h"
#include "storage/xml/CSub.h"
#include "storage/xml/CTxt.h"
#include "storage/xml/CXmlReadContext.h"
#include "storage/xml/InfoAccess.h"

namespace QV4 {

namespace {

using ywx::CSubChartStyle;

// Every chart info starts with both page-centring choices.
constexpr uint32_t kInitialOptions =
    CSubChartStyle::kPageCenterHorizontally | CSubChartStyle::kPageCenterVertically;
// Where the printer settings block keeps orientation and paper, and how long it must be to
// hold them.
constexpr qsizetype kOrientationOffset = 76;
constexpr qsizetype kPaperOffset = 78;
// The paper value takes bytes 78 and 79, so 80 bytes is the least that holds both values.
constexpr qsizetype kDevModeMinimum = 80;

// Does no bounds check: the caller must ensure that offset + 2 lies within the bytes. The
// conversion gives the same value on hosts of either byte order.
int16_t Word16At(const QByteArray& bytes, qsizetype offset)
{
    return qFromLittleEndian<int16_t>(bytes.constData() + offset);
}

}  // namespace

// Without an element, only the initial options and mask are set, and the other fields stay as they
// were.
void CSub::ReadInfo(QVML::CXmlReadContext& context)
{
    options = kInitialOptions;
    mask = kMaskPageOptions;
    if (!HasElement()) {
        return;
    }
    const Node node = GetNode();
    QString id;
    // The document default is used only if this read fails; an own id that matches no print info
    // does not fall back to it.
    if (!context.ReadAttr(node, "@printInfoRef", id)) {
        context.ReadAttr(QVML::CXmlTree::kNoNode,
                         "/qvml:chart/qvml:styles/qvml:prints/@defaultInfoRef", id);
    }
    // Print infos are found through an index by id, never through a query built of the id.
    const Node print = id.isEmpty() ? QVML::CXmlTree::kNoNode : context.FindPrintInfo(id);
    if (print != QVML::CXmlTree::kNoNode) {
        context.ReadNumber(print, "qvml:margins/@top", margins.top);
        context.ReadNumber(print, "qvml:margins/@left", margins.left);
        context.ReadNumber(print, "qvml:margins/@right", margins.right);
        context.ReadNumber(print, "qvml:margins/@bottom", margins.bottom);
        mask |= kMaskMargins;
        QString text;
        if (context.ReadAttr(print, "@centerHorizontally", text)) {
            // Any text other than exactly "false" counts as true.
            SetCenterHorizontally(text != u"false");
            mask |= kMaskCenterHorizontally;
        }
        if (context.ReadAttr(print, "@centerVertically", text)) {
            SetCenterVertically(text != u"false");
            mask |= kMaskCenterVertically;
        }
        if (context.ReadAttr(print, "@printOverAndDown", text)) {
            // The sense is inverted: "false" sets the down-then-over bit, anything else clears it.
            options = text == u"false" ? options | kPageDownThenOver : options & ~kPageDownThenOver;
        }
        double overlap = -1;
        // Zero is a valid overlap, whereas the page counts below must be at least 1.
        if (context.ReadNumber(print, "@pageOverlap", overlap) && overlap >= 0) {
            pageOverlap = overlap;
            mask |= kMaskPageOverlap;
        }
        int32_t count = 0;
        if (context.ReadInt(print, "@pageAcross", count) && count > 0) {
            pageAcross = count;
            mask |= kMaskPageAcross;
        }
        count = 0;
        if (context.ReadInt(print, "@pageDown", count) && count > 0) {
            pageDown = count;
            mask |= kMaskPageDown;
        }
        // A block too short to reach the two values gives nothing.
        const QByteArray devMode =
            context.ReadAscii85Text(context.FirstNode(print, "qvml:devmode"));
        if (devMode.size() >= kDevModeMinimum) {
            orientation = Word16At(devMode, kOrientationOffset);
            paperSize = Word16At(devMode, kPaperOffset);
            mask |= kMaskOrientation | kMaskPaper;
        }
    }
    const QVML::CInfoHolder& texts = context.Table(QVML::kTableTexts);
    QString text;
    if (context.ReadAttr(node, "qvml:title/@valueInfoRef", text)) {
        titleText = ywx::XPtr<CTxt>(QVML::LookupInfo<CTxt>(texts, text, true));
    }
    // The text info must be resolved before the title, whose reading takes its code page; without
    // one, 0 is passed.
    const int codePage = titleText ? titleText->CodePage() : 0;
    title.clear();
    context.ReadAttr(node, "qvml:title", title, codePage);
    if (context.ReadAttr(node, "@boxInfoRef", text)) {
        box = ywx::XPtr<CBox>(QVML::LookupInfo<CBox>(context.Table(QVML::kTableBoxes), text, true));
    }
    if (context.ReadAttr(node, "@spaceInfoRef", text)) {
        space =
            ywx::XPtr<CSpc>(QVML::LookupInfo<CSpc>(context.Table(QVML::kTableSpaces), text, true));
    }
}

}  // namespace QV4

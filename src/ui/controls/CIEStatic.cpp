/*
 * Shows HTML made by two callbacks, where the second receives the text the first produced and runs
 * only if the first succeeds.
 */
#include "ui/controls/CIEStatic.h"

#include <QUrl>

#include "util/UserFolders.h"

namespace ywx {

namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;

}  // namespace

CIEStatic::CIEStatic(TextCallback load, intptr_t loadValue, TextCallback fill, intptr_t fillValue,
                     QWidget* parent)
    : QTextBrowser(parent),
      m_load(load),
      m_loadValue(loadValue),
      m_fill(fill),
      m_fillValue(fillValue)
{
    setFrameShape(QFrame::NoFrame);
    // With both off, a click does not navigate the browser itself but still emits anchorClicked.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        // Refused for anything but web and mail addresses.
        OpenWebAddressOnce(url.toString(QUrl::FullyEncoded));
    });
}

bool CIEStatic::LoadText()
{
    if (m_tried) {
        return m_loaded;
    }
    // Set before the callbacks run, so a failure is final and a nested call returns false instead
    // of building again.
    m_tried = true;
    QString text;
    if (!m_load || !m_fill || !m_load(text, m_loadValue) || !m_fill(text, m_fillValue)) {
        return false;
    }
    if (text.startsWith(QChar(kByteOrderMark))) {
        text.remove(0, 1);
    }
    setHtml(text);
    m_loaded = true;
    return true;
}

void CIEStatic::showEvent(QShowEvent* event)
{
    LoadText();
    QTextBrowser::showEvent(event);
}

// The empty answer keeps Qt from reading files named in the HTML.
QVariant CIEStatic::loadResource(int /*type*/, const QUrl& /*name*/)
{
    return {};
}

}  // namespace ywx

#pragma once

#include <QString>
#include <QTextBrowser>
#include <cstdint>

class QUrl;

namespace ywx {

// A static text in HTML: the text is built once, when the control first shows, by a load
// callback and then a fill callback, each given its own value. When either is missing or
// answers false the control stays blank. It loads no pictures or other resources, and its web
// and mail links open in the user's programs.
class CIEStatic : public QTextBrowser {
public:
    using TextCallback = bool (*)(QString& text, intptr_t value);

    CIEStatic(TextCallback load, intptr_t loadValue, TextCallback fill, intptr_t fillValue,
              QWidget* parent = nullptr);

    // Builds and shows the text unless that was done already; whether a text is shown.
    bool LoadText();
    bool IsLoaded() const { return m_loaded; }

    // Nothing: the text brings no pictures or style sheets of its own.
    QVariant loadResource(int type, const QUrl& name) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TextCallback m_load;
    intptr_t m_loadValue;
    TextCallback m_fill;
    intptr_t m_fillValue;
    bool m_tried = false;
    bool m_loaded = false;
};

}  // namespace ywx

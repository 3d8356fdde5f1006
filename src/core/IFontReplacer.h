#pragma once

#include <QString>

namespace ywx {

// Replaces the fonts of a project by ones that a web page can show (see
// CProject::ReplaceToWebFonts); the exporter that asks supplies it.
class IFontReplacer {
public:
    // True, with the replacement in out, when the face has one.
    virtual bool ReplaceFaceName(const QString& face, QString& out) = 0;
    // True, with the replacement in out, when the rich text has one.
    virtual bool ReplaceInText(const QString& text, QString& out) = 0;

protected:
    ~IFontReplacer() = default;
};

}  // namespace ywx

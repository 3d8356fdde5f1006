#pragma once

#include <cstdint>

#include "core/XObj.h"

namespace ywx {

class CShadowStyle;
class CSubTitleStyle;
class CTextStyle;
class XVariant;

// A sub-title (type -40): one of the seven text lines of a sub-chart's page, its id the title
// number (0 title, 1-3 headers, 4-6 footers). The bodies are the answers of objects that are no
// full sub-title: nothing.
class XChSubTitle : public virtual XObj {
public:
    // Style value (kind 8), fields named by the mask (0 for all); false with the mask cleared.
    virtual bool GetSubTitleStyle(CSubTitleStyle& style);
    // The text look the sub-title's own records hold (font and text format).
    virtual bool GetTextStyle(CTextStyle& style);
    virtual bool GetTextShadowStyle(CShadowStyle& style);
    // The text look with the formatting inside the text itself laid over it.
    virtual bool GetRichTextStyle(CTextStyle& style);
    // The text in stored (rich) form with its field codes resolved: against the owning
    // sub-chart when useContext is set, else with no context. Empty text when there is none.
    virtual void GetText(XVariant& out, bool useContext);
    // As GetText, the plain characters.
    virtual void GetPlainText(XVariant& out, bool useContext);

protected:
    ~XChSubTitle() override = default;
};

}  // namespace ywx

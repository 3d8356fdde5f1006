#pragma once

#include "print/XDocumentSubmitter.h"

namespace ywx {

// Sends a document file to a CUPS queue as it is: CUPS's own filters turn PDF, PostScript, text
// and pictures into what the printer takes. Nothing of the document is run.
class CCupsSubmitter final : public XDocumentSubmitter {
public:
    bool Submit(const QString& printer, const QString& path, const QString& title,
                QString& error) override;
};

}  // namespace ywx

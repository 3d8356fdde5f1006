#pragma once

#include <QString>

namespace ywx {

// Hands a document file to the print system. The program's own goes to CUPS; tests register one
// that records what would be sent.
class XDocumentSubmitter {
public:
    virtual ~XDocumentSubmitter() = default;

    // Queues the file on the printer (the default printer when the name is empty) under the
    // title; false with the reason in error when the print system refused it. Called from a
    // worker thread.
    virtual bool Submit(const QString& printer, const QString& path, const QString& title,
                        QString& error) = 0;
};

// The submitter in use; null brings CUPS back.
void RegisterDocumentSubmitter(XDocumentSubmitter* submitter);
XDocumentSubmitter& GetDocumentSubmitter();

}  // namespace ywx

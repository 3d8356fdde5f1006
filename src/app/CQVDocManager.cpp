/*
 * Keeps the list of open documents, each paired with the window that shows it, and owns the
 * documents but not the windows. Opening a path first looks for a document that already has it and
 * otherwise goes to the template. A document enters through AddDocument, gets its window through
 * SetFrame and leaves through RemoveDocument, which takes down the window before the document.
 * Lookups go by document pointer, by frame or by path over the same small list.
 */
#include "app/CQVDocManager.h"

#include <algorithm>

#include "app/CQVRDocTemplate.h"
#include "app/CQuorvinReaderDoc.h"
#include "storage/ProjectEntries.h"
#include "ui/CQVRChildFrame.h"

namespace ywx {

// The template receives this manager while the members declared after it are not constructed yet,
// so its constructor must not call back into the manager.
CQVDocManager::CQVDocManager(XChartApp* app)
    : m_app(app), m_template(std::make_unique<CQVRDocTemplate>(this))
{
}

CQVDocManager::~CQVDocManager()
{
    // Closing here, in the destructor's body, lets the documents still reach the template, the
    // prompts and the recent file sink, which are members and go only afterwards.
    CloseAllDocuments();
}

void CQVDocManager::AddToRecentFileList(const QString& path)
{
    if (m_recentFileSink) {
        m_recentFileSink(path);
    }
}

std::vector<CQVDocManager::SEntry>::iterator CQVDocManager::Find(const CQuorvinReaderDoc* document)
{
    return std::find_if(m_documents.begin(), m_documents.end(), [document](const SEntry& entry) {
        return entry.document.get() == document;
    });
}

std::vector<CQVDocManager::SEntry>::const_iterator CQVDocManager::Find(
    const CQuorvinReaderDoc* document) const
{
    return std::find_if(m_documents.begin(), m_documents.end(), [document](const SEntry& entry) {
        return entry.document.get() == document;
    });
}

CQuorvinReaderDoc* CQVDocManager::FindOpenDocument(const QString& path) const
{
    if (path.isEmpty()) {
        return nullptr;
    }
    const QString wanted = ComparablePath(path);
    for (const SEntry& entry : m_documents) {
        const QString& own = entry.document->GetPathName();
        // A document without a path is skipped, so a new one cannot match. Both sides go through
        // ComparablePath, so two spellings of one file compare equal when their comparable forms
        // do.
        if (!own.isEmpty() && ComparablePath(own) == wanted) {
            return entry.document.get();
        }
    }
    return nullptr;
}

CQuorvinReaderDoc* CQVDocManager::OpenDocumentFile(const QString& path)
{
    if (CQuorvinReaderDoc* open = FindOpenDocument(path)) {
        if (CQVRChildFrame* frame = FindFrame(open); frame != nullptr && m_frameHost != nullptr) {
            m_frameHost->ActivateChildFrame(frame);
        }
        return open;
    }
    return m_template->OpenDocumentFile(path, true);
}

void CQVDocManager::AddDocument(CQuorvinReaderDoc* document)
{
    // A second entry for the same pointer would give it two unique_ptr owners and delete it twice,
    // so a listed document is left as it is.
    if (document == nullptr || Find(document) != m_documents.end()) {
        return;
    }
    document->SetDocManager(this);
    m_documents.push_back({std::unique_ptr<CQuorvinReaderDoc>(document), nullptr});
}

void CQVDocManager::RemoveDocument(CQuorvinReaderDoc* document)
{
    const auto it = Find(document);
    if (it == m_documents.end()) {
        return;
    }
    // The entry is emptied and erased before anything is torn down. A call that comes back while
    // the window closes then no longer finds the document, and the iterator is not used after the
    // erase.
    std::unique_ptr<CQuorvinReaderDoc> gone = std::move(it->document);
    QPointer<CQVRChildFrame> frame = it->frame;
    m_documents.erase(it);
    if (frame) {
        // The window and its views go before the document and its scenes.
        frame->CloseFromDocument();
        // The QPointer turns null if the close already deleted the frame, and the delete then does
        // nothing.
        delete frame.data();
    }
    gone.reset();
}

std::vector<CQuorvinReaderDoc*> CQVDocManager::GetDocuments() const
{
    std::vector<CQuorvinReaderDoc*> documents;
    documents.reserve(m_documents.size());
    for (const SEntry& entry : m_documents) {
        documents.push_back(entry.document.get());
    }
    return documents;
}

void CQVDocManager::SetFrame(const CQuorvinReaderDoc* document, CQVRChildFrame* frame)
{
    if (const auto it = Find(document); it != m_documents.end()) {
        it->frame = frame;
    }
}

CQVRChildFrame* CQVDocManager::FindFrame(const CQuorvinReaderDoc* document) const
{
    const auto it = Find(document);
    return it != m_documents.end() ? it->frame.data() : nullptr;
}

CQuorvinReaderDoc* CQVDocManager::FindDocumentOfFrame(const CQVRChildFrame* frame) const
{
    for (const SEntry& entry : m_documents) {
        if (entry.frame == frame) {
            return entry.document.get();
        }
    }
    return nullptr;
}

bool CQVDocManager::SaveAllModified()
{
    // The reader changes nothing a file keeps: no document is ever modified, so none asks.
    return std::none_of(m_documents.begin(), m_documents.end(),
                        [](const SEntry& entry) { return entry.document->IsModified(); });
}

void CQVDocManager::CloseAllDocuments()
{
    // The newest document closes first. Each close has to end in RemoveDocument, since the loop
    // stops only when the list is empty.
    while (!m_documents.empty()) {
        m_documents.back().document->OnCloseDocument();
    }
}

}  // namespace ywx

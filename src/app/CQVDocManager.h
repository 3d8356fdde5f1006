#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace ywx {

class CQVRChildFrame;
class CQVRDocTemplate;
class CQuorvinReaderDoc;
class IDocumentPrompts;
class XChartApp;

// Where documents get their windows: the main frame makes a child frame for a document and
// brings one forward.
class IDocFrameHost {
public:
    virtual ~IDocFrameHost() = default;
    // A new, hidden document window; null when none can be made.
    virtual CQVRChildFrame* CreateChildFrame(CQuorvinReaderDoc* document) = 0;
    virtual void ActivateChildFrame(CQVRChildFrame* frame) = 0;
};

// The open documents of the program and the one template that opens them. A document opened
// a second time is brought forward, not read again.
class CQVDocManager {
public:
    explicit CQVDocManager(XChartApp* app);
    ~CQVDocManager();
    CQVDocManager(const CQVDocManager&) = delete;
    CQVDocManager& operator=(const CQVDocManager&) = delete;

    XChartApp* GetApp() const { return m_app; }
    CQVRDocTemplate* GetTemplate() const { return m_template.get(); }
    // Without a host documents open without windows (tests, runs without a display).
    void SetFrameHost(IDocFrameHost* host) { m_frameHost = host; }
    IDocFrameHost* GetFrameHost() const { return m_frameHost; }
    void SetPrompts(IDocumentPrompts* prompts) { m_prompts = prompts; }
    IDocumentPrompts* GetPrompts() const { return m_prompts; }
    void SetRecentFileSink(std::function<void(const QString&)> sink)
    {
        m_recentFileSink = std::move(sink);
    }
    void AddToRecentFileList(const QString& path);

    // Opens the file as a document, or brings forward the document that has it open; null
    // when it cannot be opened.
    CQuorvinReaderDoc* OpenDocumentFile(const QString& path);
    // The open document of the path (compared in canonical form); null when none.
    CQuorvinReaderDoc* FindOpenDocument(const QString& path) const;

    // The manager owns its documents from here on.
    void AddDocument(CQuorvinReaderDoc* document);
    // Closes the document's window and deletes it.
    void RemoveDocument(CQuorvinReaderDoc* document);
    std::vector<CQuorvinReaderDoc*> GetDocuments() const;
    bool HasDocuments() const { return !m_documents.empty(); }

    void SetFrame(const CQuorvinReaderDoc* document, CQVRChildFrame* frame);
    CQVRChildFrame* FindFrame(const CQuorvinReaderDoc* document) const;
    CQuorvinReaderDoc* FindDocumentOfFrame(const CQVRChildFrame* frame) const;

    // Asks to save every modified document; false when the user refused.
    bool SaveAllModified();
    // Closes every document, each as its own close does.
    void CloseAllDocuments();

private:
    struct SEntry {
        std::unique_ptr<CQuorvinReaderDoc> document;
        QPointer<CQVRChildFrame> frame;
    };
    std::vector<SEntry>::iterator Find(const CQuorvinReaderDoc* document);
    std::vector<SEntry>::const_iterator Find(const CQuorvinReaderDoc* document) const;

    XChartApp* m_app;
    std::unique_ptr<CQVRDocTemplate> m_template;
    IDocFrameHost* m_frameHost = nullptr;
    IDocumentPrompts* m_prompts = nullptr;
    std::function<void(const QString&)> m_recentFileSink;
    std::vector<SEntry> m_documents;
};

}  // namespace ywx

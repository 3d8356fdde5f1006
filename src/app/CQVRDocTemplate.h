#pragma once

#include <QString>

namespace ywx {

class CQVDocManager;
class CQVRChildFrame;
class CQuorvinReaderDoc;

// The reader's one document template: a reader document in a child frame with a chart view per
// page. A file whose extension gives no type keeps no path, and a document that yields no chart
// page closes again.
class CQVRDocTemplate {
public:
    static constexpr int kResourceId = 129;
    // Fields of the document string.
    enum EDocString : int {
        kWindowTitle = 0,
        kDocName,
        kFileNewName,
        kFilterName,
        kFilterExt,
        kRegFileTypeId,
        kRegFileTypeName,
    };

    explicit CQVRDocTemplate(CQVDocManager* manager) : m_manager(manager) {}

    bool GetDocString(QString& out, int index) const;
    // Opens the file (none: a new document) in a new document and its window; null when it
    // cannot.
    CQuorvinReaderDoc* OpenDocumentFile(const QString& path, bool makeVisible);
    // Fills the frame's pages while the views' initialisation is guarded, shows the frame and
    // makes the selected page's view active.
    void InitialUpdateFrame(CQVRChildFrame* frame, CQuorvinReaderDoc* document, bool makeVisible);

private:
    // Closes what a failed open made.
    void Discard(CQuorvinReaderDoc* document, CQVRChildFrame* frame);

    CQVDocManager* m_manager;
    int m_untitledCount = 0;
};

}  // namespace ywx

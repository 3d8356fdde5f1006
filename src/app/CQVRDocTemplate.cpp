#include "app/CQVRDocTemplate.h"

#include <QApplication>
#include <QFileInfo>

#include "app/CQVDocManager.h"
#include "app/CQuorvinReaderDoc.h"
#include "core/CProject.h"
#include "core/CurrentChart.h"
#include "model/XChart.h"
#include "ui/CQVRChildFrame.h"
#include "ui/tabs/CReaderTabPageContainer.h"
#include "view/ViewGuards.h"

namespace ywx {

namespace {

// The document string of the template's resource, field by field.
const char* const kDocStrings[] = {
    "",
    "Untitled",
    "Drovannic Quorvin",
    "Drovannic Quorvin Files (*.qvx)",
    ".qvx",
    "DrovannicQuorvin.Chart",
    "Drovannic Quorvin Chart",
};

}  // namespace

bool CQVRDocTemplate::GetDocString(QString& out, int index) const
{
    if (index == kFilterName) {
        out = QStringLiteral("Quorvin Chart Files") + QStringLiteral("(*.qvx)");
        return true;
    }
    if (index < kWindowTitle || index > kRegFileTypeName) {
        out.clear();
        return false;
    }
    out = QString::fromLatin1(kDocStrings[index]);
    return true;
}

void CQVRDocTemplate::Discard(CQuorvinReaderDoc* document, CQVRChildFrame* frame)
{
    if (frame != nullptr) {
        frame->CloseFromDocument();
        delete frame;
    }
    m_manager->RemoveDocument(document);
}

CQuorvinReaderDoc* CQVRDocTemplate::OpenDocumentFile(const QString& path, bool makeVisible)
{
    auto* document = new CQuorvinReaderDoc(m_manager->GetApp());
    m_manager->AddDocument(document);
    CQVRChildFrame* frame = nullptr;
    if (IDocFrameHost* host = m_manager->GetFrameHost()) {
        frame = host->CreateChildFrame(document);
        if (frame == nullptr) {
            // A document nobody can see is no open document.
            Discard(document, nullptr);
            return nullptr;
        }
        m_manager->SetFrame(document, frame);
    }
    if (path.isEmpty()) {
        QString title;
        GetDocString(title, kDocName);
        document->SetTitle(title);
        if (!document->OnNewDocument()) {
            Discard(document, frame);
            return nullptr;
        }
        ++m_untitledCount;
    } else {
        bool opened = false;
        {
            // A wait cursor needs the window system; a run without one just reads.
            const bool cursor =
                qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
            if (cursor) {
                QApplication::setOverrideCursor(Qt::WaitCursor);
            }
            opened = document->OnOpenDocument(path);
            if (cursor) {
                QApplication::restoreOverrideCursor();
            }
        }
        if (!opened) {
            Discard(document, frame);
            return nullptr;
        }
        if (document->IsBuiltOnTemplate()) {
            // A chart made from a template is a new, untitled chart: it has no file yet, and a
            // Save must never write over the template.
            QString title;
            GetDocString(title, kDocName);
            document->SetTitle(title);
            ++m_untitledCount;
        } else if (FileTypeFromExtension(path) > kFileTypeNone) {
            document->SetPathName(path, true);
            if (CProject* project = document->GetProject()) {
                project->SetFilePath(&path);
            }
        } else {
            // A file the reader has no type for keeps no path: it is shown by its name.
            document->SetTitle(QFileInfo(path).completeBaseName());
        }
    }
    if (frame == nullptr) {
        // Without windows a document still needs a chart to show.
        XPtr<XChart> chart;
        CProject* project = document->GetProject();
        if (project == nullptr || !GetCurrentChart(*project, &chart) || !chart) {
            document->OnCloseDocument();
            return nullptr;
        }
        return document;
    }
    frame->setWindowTitle(document->GetTitle());
    InitialUpdateFrame(frame, document, makeVisible);
    if (frame->GetPageContainer()->GetPageCount() == 0) {
        document->OnCloseDocument();
        return nullptr;
    }
    return document;
}

void CQVRDocTemplate::InitialUpdateFrame(CQVRChildFrame* frame, CQuorvinReaderDoc* document,
                                         bool makeVisible)
{
    if (frame == nullptr) {
        return;
    }
    {
        ViewInitGuard guard;
        if (document != nullptr) {
            document->ShowProjectInFrame(frame);
        }
        if (makeVisible) {
            frame->ActivateFrame();
        }
    }
    if (frame->GetPageContainer()->GetPageCount() > 0) {
        frame->ActivateCurrentPageView();
    }
}

}  // namespace ywx

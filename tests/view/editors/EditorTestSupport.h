/*
 * Opens a sample chart without program windows, shows it in a view and lets a test start an
 * in-place editor on one of its elements. CEditorSample builds the program, the scene and the view
 * in that order; a test checks IsOpen(), finds a field or free text, and passes it with a
 * CRecordingSite to OpenEditor. What the editor then hands over lands in the site's lists and
 * counters, while the site's answer fields, set beforehand, decide what the editor gets back. The
 * scene may be deleted by its keeper or by the sample, and the keeper's counter settles which.
 */
#pragma once

// What the in-place editor tests share: the sample chart opened by a program of its own and shown
// in a chart view, and an edit site that writes down what the editors hand it.

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "app/AppStartup.h"
#include "app/CQVREditChart.h"
#include "app/CQuorvinReaderApp.h"
#include "boxes/CQVBox.h"
#include "boxes/content/CQVField.h"
#include "core/XVariant.h"
#include "scene/CQVFreeObjBox.h"
#include "styles/CL6PosStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "styles/XProperty.h"
#include "view/CQVEditor.h"
#include "view/CQVView.h"
#include "view/IEditorSite.h"

namespace editortest {

inline QString SampleChartPath()
{
    // The macro must be a string literal, as it is joined to the rest at compile time. cleanPath()
    // folds the two ".." steps by text alone and does not check that the file exists.
    return QDir::cleanPath(QStringLiteral(QV_TEST_DATA "/../../samples/sample.qvml"));
}

inline void EnsureEditorTestApp()
{
    if (!QApplication::instance()) {
        // QApplication keeps references to argc and argv for its whole life, so they are static
        // and not locals of this call.
        static int argc = 1;
        static char name[] = "qv-editor-tests";
        static char* argv[] = {name, nullptr};
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
    }
    // Runs on each call, also when another helper has already made the application.
    ywx::StartApplication(nullptr);
}

// One change handed to the site.
struct SSiteCall {
    int propertyKind = -1;  // -1 for a value
    QString value;
    // Not owned and not kept alive; good for comparing with the expected object.
    ywx::XObj* target = nullptr;
    ywx::XVariant variant;
};

// Writes down what the editor hands over and asks for.
class CRecordingSite final : public ywx::IEditorSite {
public:
    void FormatChanged() override { ++formatChanges; }
    void ApplyProperty(ywx::XProperty* property, ywx::XObj* target) override
    {
        // A null property is noted as -2, so that Values(), which picks out -1, does not take it
        // for a value.
        calls.push_back(
            {property != nullptr ? property->GetPropId() : -2, QString(), target, ywx::XVariant()});
        if (property != nullptr && property->GetPropId() == ywx::kPropL6PositionStyle) {
            if (const auto* style = ywx::RecordOf<ywx::CL6PosStyle>(property)) {
                // A position style can carry two layouts. The mask tells which one was set: with
                // the own-layout bit the own one is kept, otherwise the general one.
                layoutMask = style->mask;
                layout = (style->mask & ywx::CL6PosStyle::kMaskOwnBoxLayout) ? style->ownBoxLayout
                                                                             : style->boxLayout;
            }
        }
    }
    void SetValue(const ywx::XVariant& value, ywx::XObj* target) override
    {
        QString text;
        value.GetString(text);
        calls.push_back({-1, text, target, value});
    }
    void EditNext(bool byTab) override { next.push_back(byTab); }
    void EditPrevious() override { ++previous; }
    void ShowContextMenu() override { ++menus; }
    bool EditLinkDialog(QString& text, QString& address, bool flag) override
    {
        // Text and address are both input and output, so the offered ones are saved before the
        // answers overwrite them. The answers are written even when the link is then refused.
        offeredText = text;
        offeredAddress = address;
        offeredFlag = flag;
        text = answerText;
        address = answerAddress;
        return acceptLink;
    }
    void ApplyLink(ywx::XObj* fieldValue, const QString& text, const QString& address) override
    {
        linkTarget = fieldValue;
        linkText = text;
        linkAddress = address;
        ++links;
    }
    // Only notes the pointer; the editor still belongs to whoever opened it.
    void CancelEdit(ywx::CQVEditor* editor) override { cancelled.push_back(editor); }
    void CopyText(const QString& text) override { copied.push_back(text); }
    bool GetClipboardText(QString& out) override
    {
        // The text is handed out even when the answer is false.
        out = clipboard;
        return hasClipboard;
    }

    std::vector<SSiteCall> Values() const
    {
        std::vector<SSiteCall> out;
        for (const SSiteCall& call : calls) {
            if (call.propertyKind == -1) {
                out.push_back(call);
            }
        }
        return out;
    }

    int formatChanges = 0;
    std::vector<SSiteCall> calls;
    // The box layout of the last position-layout property handed over, and its field.
    ywx::XPtr<ywxl6::ILSBoxLayout> layout;
    uint32_t layoutMask = 0;
    std::vector<bool> next;
    int previous = 0;
    int menus = 0;
    std::vector<ywx::CQVEditor*> cancelled;
    std::vector<QString> copied;
    QString clipboard;
    bool hasClipboard = false;
    QString offeredText;
    QString offeredAddress;
    bool offeredFlag = false;
    QString answerText;
    QString answerAddress;
    bool acceptLink = false;
    ywx::XObj* linkTarget = nullptr;
    QString linkText;
    QString linkAddress;
    int links = 0;
};

class CSceneKeeper final : public ywx::IEditChartOwner {
public:
    void RemoveScene(ywx::CQVREditChart* scene) override
    {
        // Counted before the scene goes, so that the sample's destructor knows it must not delete
        // it again.
        ++removed;
        delete scene;
    }
    int removed = 0;
};

// The sample chart (or a copy with some texts replaced) open in a program of its own and shown
// at 100 % in a chart view.
class CEditorSample {
public:
    // A step that fails returns early and leaves the view empty, which is what IsOpen() reports.
    // The scene is null then too, so the search methods may be used only on an open sample.
    explicit CEditorSample(const std::vector<std::pair<QByteArray, QByteArray>>& replacements = {})
    {
        EnsureEditorTestApp();
        QString path = SampleChartPath();
        if (!replacements.empty()) {
            QFile source(path);
            if (!source.open(QIODevice::ReadOnly)) {
                return;
            }
            QByteArray text = source.readAll();
            for (const auto& [from, to] : replacements) {
                // Each pair replaces every occurrence and works on the result of the pairs before
                // it, so their order can matter.
                text.replace(from, to);
            }
            path = dir.filePath(QStringLiteral("edited.qvml"));
            // Closed at the end of this block, so the whole text is written before the program
            // opens the copy.
            QFile copy(path);
            if (!copy.open(QIODevice::WriteOnly)) {
                return;
            }
            copy.write(text);
        }
        app =
            ywx::XPtr<ywx::CQuorvinReaderApp>(new ywx::CQuorvinReaderApp(QLocale::c(), dir.path()));
        // Set before the document is opened, so that opening it makes no windows of the program's
        // own.
        app->SetCreatesWindows(false);
        if (!app->OpenDocumentFile(path)) {
            return;
        }
        scene = new ywx::CQVREditChart(app->GetOpenChart(), nullptr, &keeper);
        scene->Rebuild();
        view = std::make_unique<ywx::CQVView>();
        view->resize(900, 700);
        view->SetZoomLimits(ywx::CQVView::kDefaultMinZoom, ywx::CQVView::kDefaultMaxZoom);
        view->ShowSharedScene(scene);
        view->SetZoomMode(ywx::kZoomFree);
        view->SetZoomFactor(1.0f);
        view->RefreshScrollSizes(false);
        view->show();
        QCoreApplication::processEvents();
    }
    ~CEditorSample()
    {
        // The view goes first because it still shows the scene. Deleting the scene is harmless
        // after a failed start, when the pointer is null.
        view.reset();
        if (keeper.removed == 0) {
            delete scene;
        }
    }
    // A copy would hold the same raw scene pointer, and both destructors would delete it.
    CEditorSample(const CEditorSample&) = delete;
    CEditorSample& operator=(const CEditorSample&) = delete;

    bool IsOpen() const { return view != nullptr; }

    std::vector<ywx::CQVBox*> Boxes() const
    {
        ywx::CQVBoxList list;
        scene->CollectBoxes(list, false);
        std::vector<ywx::CQVBox*> boxes;
        for (ywx::CQVBox* box : list) {
            // Boxes without a position are left out.
            if (box->GetPosition() != nullptr) {
                boxes.push_back(box);
            }
        }
        return boxes;
    }

    // The first field of the boxes whose start text the test wants, scrolled into view.
    template <class Accept>
    ywx::CQVField* FindField(Accept accept)
    {
        for (ywx::CQVBox* box : Boxes()) {
            ywx::ILayoutManager* manager = box->GetLayoutManager();
            for (ywx::CQVLabel* label = box->FindFirstField(manager); label != nullptr;
                 label = box->FindNextLabel(label, false, manager, nullptr, 0, true)) {
                auto* field = dynamic_cast<ywx::CQVField*>(label);
                // Pictures are passed over before the test's condition is asked, so it is only
                // ever called with other fields.
                if (field != nullptr && !field->IsPicture() && accept(*field)) {
                    view->ScrollToBox(box, false, false);
                    QCoreApplication::processEvents();
                    return field;
                }
            }
        }
        return nullptr;
    }

    // Looks through the chart's free objects before those of the page and skips boxes without
    // text. Null when there is none.
    ywx::CQVFreeObjBox* FindFreeText()
    {
        for (ywx::CQVFreeObjList* list :
             {&scene->GetChartFreeObjects(), &scene->GetPageFreeObjects()}) {
            for (ywx::CQVFreeObj* object : *list) {
                auto* box = dynamic_cast<ywx::CQVFreeObjBox*>(object);
                if (box != nullptr && !box->GetText().isEmpty()) {
                    return box;
                }
            }
        }
        return nullptr;
    }

    // Opens the element's editor over the view, as an owner of edits does: made by the element,
    // given the site, created in the viewport, its first events handled. Empty when the element
    // makes no editor of that kind or the control cannot be made.
    template <class TEditor, class TElement>
    std::unique_ptr<TEditor> OpenEditor(TElement& element, ywx::IEditorSite& site)
    {
        ywx::CQVEditor* made = element.CreateEditor(view.get());
        // The cast fails for another kind of editor, and the pointer then holds nothing, so the
        // made one is deleted by hand below.
        std::unique_ptr<TEditor> editor(dynamic_cast<TEditor*>(made));
        if (editor == nullptr) {
            delete made;
            return nullptr;
        }
        // The site is set before the control is made, so it is there for anything the editor
        // reports from then on. Only its address is passed, so it must outlive the editor.
        editor->SetSite(&site);
        if (editor->Create(view->viewport(), true) == nullptr) {
            return nullptr;
        }
        QCoreApplication::processEvents();
        return editor;
    }

    // Members are destroyed from the last to the first, so the program closes before its temporary
    // folder is removed, and the scene, deleted in the destructor's body, goes while the chart is
    // still open.
    QTemporaryDir dir;
    ywx::XPtr<ywx::CQuorvinReaderApp> app;
    CSceneKeeper keeper;
    ywx::CQVREditChart* scene = nullptr;
    std::unique_ptr<ywx::CQVView> view;
};

}  // namespace editortest

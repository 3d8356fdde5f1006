#pragma once

#include <QTextEdit>
#include <cstdint>

class QTextCursor;
class QTextDocument;

namespace ywx {

// The base of the rich edit controls of the in-place editors: a text edit whose owner can
// freeze the display and suspend the undo history while it rewrites text, and that shows its
// document at a zoom of n/1000. Until the control has attached its document (when it is
// created), freezing and suspending do nothing.
class CXRichTextDocumentBase : public QTextEdit {
public:
    // Zoom numerators stay in [kMinZoomNumerator, 64999]; a larger factor falls back to 63.
    static constexpr uint32_t kZoomDenominator = 1000;
    static constexpr uint32_t kMinZoomNumerator = 16;
    static constexpr uint32_t kOverZoomNumerator = 63000;
    static constexpr uint32_t kMaxZoomWhole = 64;

    explicit CXRichTextDocumentBase(QWidget* parent = nullptr);
    ~CXRichTextDocumentBase() override;

    // Takes the control's document for freezing and undo; false when it has none.
    bool AttachTextDocument();
    void ReleaseTextDocument();
    bool HasTextDocument() const { return m_textDocument != nullptr; }

    // Counted: the control repaints again when every freeze has been undone.
    void FreezeDisplay();
    void UnfreezeDisplay();
    bool IsDisplayFrozen() const { return m_freezeCount > 0; }

    // Counted: changes made while suspended join the undo step of the change before them, so
    // that one undo takes both.
    void SuspendUndo();
    void ResumeUndo();
    bool IsUndoSuspended() const { return m_undoSuspendCount > 0; }

    // A factor of exactly 1 leaves the zoom as it is.
    void SetZoom(double factor);
    double GetZoom() const;
    // The zoom as the control keeps it.
    void GetZoomRatio(uint32_t& numerator, uint32_t& denominator) const;
    void SetZoomRatio(uint32_t numerator, uint32_t denominator);

protected:
    // Opens an edit step on the cursor: a new undo step, or while undo is suspended a part of
    // the step before.
    void BeginEditStep(QTextCursor& cursor) const;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    // A mouse event in document scale, for the control's own handling.
    QMouseEvent Unzoomed(const QMouseEvent& event) const;

private:
    bool IsZoomed() const { return m_zoomNumerator != m_zoomDenominator && m_zoomDenominator != 0; }

    QTextDocument* m_textDocument = nullptr;
    int m_freezeCount = 0;
    int m_undoSuspendCount = 0;
    // A control starts unzoomed (0/0 reads as 1).
    uint32_t m_zoomNumerator = 0;
    uint32_t m_zoomDenominator = 0;
};

}  // namespace ywx

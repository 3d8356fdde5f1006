#pragma once

#include <QPointer>

#include "app/CQuorvinReaderDoc.h"
#include "view/CQVView.h"

namespace ywx {

class CQuorvinReaderDoc;

// A page of a document window: a chart view bound to its document, showing one chart through
// the scene the document shares among all views of that chart.
class CQuorvinReaderView : public CQVView {
public:
    // What the main frame's toolbar combos post to the active view (wParam the value).
    static constexpr int kMsgZoom = 0x922;
    static constexpr int kMsgShowLevel = 0x95B;
    static constexpr int kMsgGroup = 0x96C;

    explicit CQuorvinReaderView(CQuorvinReaderDoc* document, QWidget* parent = nullptr);
    ~CQuorvinReaderView() override;

    CQuorvinReaderDoc* GetDocument() const { return m_document; }
    // The chart the view is to show at its initial update.
    void SetChartToShow(XChart* chart) { m_chartToShow = chart; }
    XChart* GetChartToShow() override;
    // A whole chart comes from the document's shared scene; a branch gets a scene of its own.
    void BuildScene(XChart* chart, XChPosition* root, const CQVChartAttr* options) override;
    void OnInitialUpdate() override;

    // A posted combo message. The zoom is applied here; the level and group commands belong to
    // the reader view's commands and answer false until those exist.
    virtual bool OnViewMessage(int message, int value);
    // Shows the group of that id; false when it cannot.
    virtual bool ApplyGroup(int groupId);

private:
    QPointer<CQuorvinReaderDoc> m_document;
    XChart* m_chartToShow = nullptr;
};

}  // namespace ywx

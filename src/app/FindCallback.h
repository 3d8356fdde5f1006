#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

namespace ywx {
class CQVView;
class XChPosition;
class XChSubChart;
class XObj;
}  // namespace ywx

namespace nsFind {

class IFindCallback;

// What a find callback needs of the find holder: its registration and its message box.
class IFindHolderLink {
public:
    // The message-box flags and answers the holder's message operation speaks.
    enum EMessageFlags : int { kMbOk = 0, kMbYesNo = 4 };
    enum EMessageAnswer : int { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

    virtual ~IFindHolderLink() = default;
    // Registers the callback; the handle is released when the callback goes.
    virtual std::shared_ptr<void> RegisterCallback(IFindCallback* callback) = 0;
    virtual void UnregisterCallback(IFindCallback* callback) = 0;
    // Shows a message; answers the pressed button.
    virtual int ShowMessage(const QString& text, const QString& caption, int flags) = 0;
};

// The host of a search: where to search, how to show and select what was found, and the
// questions the search asks the user.
class IFindCallback {
public:
    // The questions of AskUser.
    enum EQuestion : int {
        kAskNothingFound = 0,
        kAskContinueFromTop = 1,
        kAskSearchCompleted = 2,
        kAskReplaceCompleted = 3,
    };
    // The areas of ForEachPosition.
    enum EArea : int { kAreaWholeChart = 0, kAreaSubChart = 1, kAreaSelection = 2 };
    using PositionFunction = std::function<void(ywx::XChPosition* position)>;

    virtual ~IFindCallback() = default;
    virtual ywx::XChSubChart* GetSearchChart() = 0;
    // Shows a match: a model object that knows its position.
    virtual void ShowMatch(ywx::XObj* match, int first, int second) = 0;
    virtual void GoToPosition(ywx::XChPosition* position) = 0;
    virtual void ResetFound() = 0;
    virtual void AddFound(ywx::XChPosition* position) = 0;
    virtual void SelectFound() = 0;
    // Bracket a run of replacements.
    virtual void BeginEditGroup() = 0;
    virtual void EndEditGroup() = 0;
    virtual bool AskUser(int question) = 0;
    virtual void ForEachPosition(int area, const PositionFunction& function) = 0;
};

// The find callback of a chart view: it searches the view's chart and shows and selects what
// was found there.
class FindCallback : public IFindCallback {
public:
    // Registers itself with the holder when there is one.
    FindCallback(IFindHolderLink* holder, ywx::CQVView* view);
    ~FindCallback() override;
    FindCallback(const FindCallback&) = delete;
    FindCallback& operator=(const FindCallback&) = delete;

    ywx::XChSubChart* GetSearchChart() override;
    void ShowMatch(ywx::XObj* match, int first, int second) override;
    void GoToPosition(ywx::XChPosition* position) override;
    void ResetFound() override;
    void AddFound(ywx::XChPosition* position) override;
    void SelectFound() override;
    bool AskUser(int question) override;
    void ForEachPosition(int area, const PositionFunction& function) override;

    size_t GetFoundCount() const { return m_foundOrder.size(); }
    IFindHolderLink* GetHolder() const { return m_holder; }

protected:
    // The view's hook for the field that shows a match; the reader shows nothing more.
    virtual void OnShowMatchField(ywx::XObj* /*field*/, int /*first*/, int /*second*/) {}
    // Opens the position's sub-chart in the view when it shows another one.
    void ShowSubChartOf(ywx::XChPosition* position);

private:
    IFindHolderLink* m_holder;
    ywx::CQVView* m_view;
    std::shared_ptr<void> m_registration;
    // The found positions, each once, in the order they were found.
    std::unordered_set<ywx::XChPosition*> m_found;
    std::vector<ywx::XChPosition*> m_foundOrder;
};

}  // namespace nsFind

namespace ywx {

// The reader's find callback: replacements need no edit group in a reader.
class ReaderFindCallBack final : public nsFind::FindCallback {
public:
    using FindCallback::FindCallback;
    void BeginEditGroup() override {}
    void EndEditGroup() override {}
};

}  // namespace ywx

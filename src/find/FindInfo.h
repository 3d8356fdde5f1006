#pragma once

#include <memory>

#include "find/FindSettings.h"
#include "find/ISelector.h"

namespace nsFind {

class IBuildHandler;
class IFindCallback;
class IFindProcessor;

// The find state of one chart view.
class IFindInfo {
public:
    // Flags of Execute.
    enum EExecuteFlags : int {
        kExecuteQuery = 1,      // only answer whether Find Next would do something
        kExecuteBackwards = 2,  // Find Previous
    };

    virtual ~IFindInfo() = default;
    virtual bool Execute(int flags) = 0;
    virtual IFindCallback* GetCallback() = 0;
    virtual std::shared_ptr<FindInfoSettings> GetSettings() = 0;
    virtual void SetProcessor(IFindProcessor* processor) = 0;
    // Builds the result list again when the search changed since it was built, or when forced.
    virtual void Prepare(bool force) = 0;
    // The chart's data changed: the next preparation builds the list again, once.
    virtual void MarkStale() = 0;
    virtual bool IsStale() const = 0;
};

// The matches of the last search in a view, a cursor into them, and the view's find settings.
class FindInfo : public IFindInfo {
public:
    FindInfo(IFindCallback* callback, std::shared_ptr<CommonSettings> common,
             std::shared_ptr<ReplaceSettings> replace);
    ~FindInfo() override;
    FindInfo(const FindInfo&) = delete;
    FindInfo& operator=(const FindInfo&) = delete;

    bool Execute(int flags) override;
    IFindCallback* GetCallback() override { return m_callback; }
    std::shared_ptr<FindInfoSettings> GetSettings() override { return m_settings; }
    void SetProcessor(IFindProcessor* processor) override { m_processor = processor; }
    void Prepare(bool force) override;
    void MarkStale() override { m_stale = true; }
    bool IsStale() const override { return m_stale; }
    // Moves to the next (or previous) match and shows it; answers whether it moved (with
    // queryOnly, whether it could).
    virtual bool Step(bool queryOnly, bool backwards, bool interactive);
    // Selects, or replaces, every match at once.
    virtual bool RunAll(bool queryOnly);

    // The number of matches in the list.
    size_t GetMatchCount() const { return m_results.empty() ? 0 : m_results.size() - 1; }
    // How many times the list was built.
    int GetBuildCount() const { return m_builds; }

private:
    bool HasMatches() const { return m_results.size() > 1; }
    bool IsReplacing() const;
    bool CursorOnMatch() const;

    IFindCallback* m_callback;
    IFindProcessor* m_processor = nullptr;
    bool m_atStart = false;
    SelectorList m_results;
    SelectorList::iterator m_cursor;
    std::shared_ptr<IBuildHandler> m_buildHandler;
    std::shared_ptr<CommonSettings> m_common;
    std::shared_ptr<ReplaceSettings> m_replace;
    std::shared_ptr<FindInfoSettings> m_settings;
    int m_builds = 0;
    bool m_stale = false;
};

}  // namespace nsFind

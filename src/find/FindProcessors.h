#pragma once

#include <QDialog>
#include <QLocale>
#include <QString>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/XPtr.h"
#include "definitions/XChFieldDef.h"
#include "find/BuildHandler.h"
#include "find/FindEnums.h"
#include "find/FindSettings.h"
#include "find/ISelector.h"
#include "styles/IL6BoxLayout.h"

class QWidget;

namespace ywxl6 {
class ILSBoxLayout;
}

namespace ywxutils {
class CPosCountContext;
}

namespace ywx {
class XChField;
class XChFieldDef;
class XChPosition;
class XObj;
}  // namespace ywx

namespace nsFind {

class IFindInfo;
class IFindSettingsContainer;

// What one page of the find window searches for.
class IFindProcessor {
public:
    virtual ~IFindProcessor() = default;
    virtual ESearchArea GetSearchArea() = 0;
    virtual int GetSearchKind() = 0;
    // A snapshot of the search it would run now.
    virtual std::shared_ptr<IBuildHandler> CreateBuildHandler() = 0;
    virtual std::shared_ptr<QDialog> CreatePage(QWidget* parent) = 0;
    // Makes the processor the find state's and has the state prepare its list.
    virtual void AttachFindState(IFindInfo* findState, bool force) = 0;
    // Appends a selector for every match in the box; true when it appended any.
    virtual bool CollectSelectors(ywx::XChPosition* box, SelectorList& results) = 0;
    // Bracket one pass over the boxes of an area, so that what all boxes share (the search
    // text, the fields of each content layout) is worked out once.
    virtual void BeginCollecting() {}
    virtual void EndCollecting() {}
    // How the processor's page reaches the settings and the holder; null without a frame.
    virtual IFindSettingsContainer* GetSettingsContainer() { return nullptr; }
};

class CFProcBase : public IFindProcessor {
public:
    explicit CFProcBase(IFindSettingsContainer* container) : m_container(container) {}

    void AttachFindState(IFindInfo* findState, bool force) override;
    IFindSettingsContainer* GetSettingsContainer() override { return m_container; }
    // The text the field shows: amounts and money as their styles show them.
    virtual bool GetValueText(ywx::XChField* value, QString& text);

protected:
    std::shared_ptr<CommonSettings> Common() const;
    std::shared_ptr<ReplaceSettings> Replace() const;
    // The per-chart settings of the chart last reported; null without one.
    std::shared_ptr<FindInfoSettings> Current() const;

    IFindSettingsContainer* m_container;
};

// The processor of the Find page: the text search over the fields the boxes show.
class CFProcFind : public CFProcBase {
public:
    class BuildHandler;

    explicit CFProcFind(IFindSettingsContainer* container) : CFProcBase(container) {}
    ~CFProcFind() override;

    ESearchArea GetSearchArea() override;
    int GetSearchKind() override { return kSearchKindAllFields; }
    std::shared_ptr<IBuildHandler> CreateBuildHandler() override;
    // The Find page, as a child of parent.
    std::shared_ptr<QDialog> CreatePage(QWidget* parent) override;
    bool CollectSelectors(ywx::XChPosition* box, SelectorList& results) override;
    void BeginCollecting() override;
    void EndCollecting() override;

    virtual bool MatchValue(ywx::XChField* value, SelectorList& results);
    virtual bool IsMatchCase();
    virtual bool IsWholeWord();
    virtual QString GetFindWhat();
    virtual bool IsReplaceBlank() { return false; }
    virtual ywx::XChFieldDef* GetSearchField() { return nullptr; }

    // Whether what occurs in text; with wholeWord only between word boundaries. Both texts are
    // compared as given: the caller upper-cases them for a search without case.
    static bool FindsText(const QString& text, const QString& what, bool wholeWord);
    // The same with the search's case rule applied.
    static bool MatchesText(const QString& text, const QString& what, bool matchCase,
                            bool wholeWord);

private:
    // What every box of one pass shares.
    struct SCollectState {
        QString what;
        bool matchCase = false;
        bool wholeWord = false;
        bool replaceBlank = false;
        ywx::XChFieldDef* field = nullptr;
        QLocale locale;
        std::shared_ptr<CommonSettings> common;
        std::shared_ptr<ReplaceSettings> replace;
        // The fields each content layout shows, in layout order; the key is held.
        std::unordered_map<ywxl6::ILSBoxLayout*, std::vector<ywx::XPtr<ywx::XChFieldDef>>> layouts;
        std::vector<ywx::XPtr<ywxl6::ILSBoxLayout>> heldLayouts;
    };
    SCollectState MakeState();
    bool MatchValueIn(SCollectState& state, ywx::XChField* value, SelectorList& results);
    bool CollectIn(SCollectState& state, ywx::XChPosition* box, SelectorList& results);
    const std::vector<ywx::XPtr<ywx::XChFieldDef>>& ShownFields(SCollectState& state,
                                                                ywx::XChPosition* box);

    std::unique_ptr<SCollectState> m_collecting;
};

// The snapshot of a search: the kind and area it ran with, and which of the settings that
// decide its outcome changed since.
class CFProcFind::BuildHandler final : public IBuildHandler {
public:
    // Bits of the change set.
    enum EChangeMask : int {
        kChangedFindWhat = 1,
        kChangedMatchCase = 2,
        kChangedWholeWord = 4,
        kChangedExpression = 8,
        kChangedSubChart = 16,
        kChangedFieldDef = 32,
    };

    BuildHandler(std::shared_ptr<CommonSettings> common, std::shared_ptr<ReplaceSettings> replace,
                 IFindProcessor* processor);
    bool NeedsRebuild(IFindProcessor* processor) override;
    int GetChanges() const { return m_changes; }

private:
    int m_kind = 0;
    int m_area = 0;
    int m_changes = 0;
    std::shared_ptr<CommonSettings> m_common;
    std::shared_ptr<ReplaceSettings> m_replace;
    std::shared_ptr<FindInfoSettings> m_watched;
    std::unique_ptr<Utils::ChangeFixerHandler<QString>> m_textFixer;
    std::unique_ptr<Utils::ChangeFixerHandler<int>> m_caseFixer;
    std::unique_ptr<Utils::ChangeFixerHandler<int>> m_wordFixer;
    std::shared_ptr<Utils::ChangeFixerHandler<ywx::XPtr<ywx::CExpression>>> m_expressionFixer;
    std::shared_ptr<Utils::ChangeFixerHandler<ywx::XChSubChart*>> m_subChartFixer;
    std::shared_ptr<Utils::ChangeFixerHandler<ywx::XChFieldDef*>> m_fieldDefFixer;
    std::shared_ptr<Utils::ChangeFixerHandler<ywx::XChFieldDef*>> m_rowFieldFixer;
};

// The processor of the Replace page: the Find page's search over the Replace page's area, in
// one chosen field, or over the blank fields.
class CFProcReplace : public CFProcFind {
public:
    explicit CFProcReplace(IFindSettingsContainer* container) : CFProcFind(container) {}

    ESearchArea GetSearchArea() override;
    int GetSearchKind() override;
    std::shared_ptr<QDialog> CreatePage(QWidget* parent) override;
    bool IsReplaceBlank() override;
    ywx::XChFieldDef* GetSearchField() override;
};

// The processor of the Advanced Find page: one plain "contains" row runs as the Find page's
// text search over the row's field; anything else tests every box of the area against the
// criteria expression of the chart's settings.
class CFProcAdvFind : public CFProcFind {
public:
    explicit CFProcAdvFind(IFindSettingsContainer* container);
    ~CFProcAdvFind() override;

    ESearchArea GetSearchArea() override;
    int GetSearchKind() override;
    std::shared_ptr<QDialog> CreatePage(QWidget* parent) override;
    bool CollectSelectors(ywx::XChPosition* box, SelectorList& results) override;
    void BeginCollecting() override;
    void EndCollecting() override;
    QString GetFindWhat() override;
    ywx::XChFieldDef* GetSearchField() override;

private:
    // What every box of one criteria pass shares: the expression and one count context that
    // moves from box to box.
    struct SCriteriaPass {
        ywx::XPtr<ywx::CExpression> expression;
        std::shared_ptr<CommonSettings> common;
        ywx::XPtr<ywxutils::CPosCountContext> context;
        ywx::XObj* contextProject = nullptr;
    };
    bool CriteriaTest(SCriteriaPass& pass, ywx::XChPosition* box, SelectorList& results);
    SCriteriaPass MakePass();

    std::unique_ptr<SCriteriaPass> m_pass;
};

}  // namespace nsFind

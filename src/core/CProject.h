#pragma once

#include <QString>
#include <QUuid>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/CDataFactory.h"
#include "core/CUpdateInfo.h"
#include "core/ObjectContainers.h"
#include "core/XFieldDefServices.h"
#include "core/XProject.h"
#include "core/XProjectMode.h"
#include "core/XSaveChoice.h"
#include "core/XStyleDefaultsSource.h"
#include "core/XTrackedReplay.h"
#include "core/XUpdateOwner.h"
#include "core/XVersion.h"
#include "model/CIndexedOrder.h"
#include "platform/io/SecretBytes.h"
#include "storage/ChartFileInfo.h"
#include "undo/XDoingGroups.h"

class QImage;

namespace ywx {

class CDoing;
class CPictureUrl;
class CProjectRecorder;
class CUndoBuf;
class IFontReplacer;
class XChart;
class XChPosition;
class XCommand;
class XIFHolder;
class XBacking;
class XProjectHost;
class XReadBytes;
class XSaveBytes;
class XSubChartKeeper;

// The data of one open file: the factory that creates, owns and finds every stored object of
// the file, the keeper of the per-type collections and options, and the owner of the edit and
// update machinery. The project is itself a stored object (type -48, id 0); it is made
// directly, never by type code, and filled by a loader or by the new-project code.
class CProject final : public CDataFactory,
                       public XProject,
                       public XSaveChoice,
                       public XVersion,
                       public XUpdateOwner,
                       public XTrackedReplay,
                       public XDoingGroups,
                       public XProjectMode,
                       public XFieldDefServices,
                       public XStyleDefaultsSource {
public:
    // The program's build number, whose row of the build table names the build.
    static constexpr int32_t kBuildNumber = 721138;
    // Change flag reported when the file path or the second text changes.
    static constexpr uint32_t kChangedFileInfo = 0x100000;
    // Value kinds of GetValue that the project keeps itself.
    enum EValueKind : int32_t { kValueLoad = 0, kValueFirst = 1, kValueSecond = 2 };
    // Linked field definitions: the first two chosen among the stored fields, the third set
    // by the project's own property.
    enum ELinkedField : int32_t { kLinkedFirst = 1, kLinkedSecond = 2, kLinkedThird = 3 };
    // The property that names the designated field definition (the third linked one).
    static constexpr int32_t kPropLinkedFieldDef = -86;
    // The key bytes that encipher the project's embedded object stream: a byte array sets it,
    // an empty value drops it. Never written to a file or recorded for undo.
    static constexpr int32_t kPropProtectionKey = 1180;

    explicit CProject(XIFHolder* host);
    CProject(const CProject&) = delete;
    CProject& operator=(const CProject&) = delete;

    // XChProject
    void FindFieldDef(int32_t id, XPtr<XChFieldDef>& out) override;
    void FindConstant(int32_t id, XPtr<XChConstant>& out) override;
    bool FindConstantByName(const QString& name, XVariant& value,
                            XPtr<XChConstant>& constant) override;

    // XProject
    void GetFieldDefs(XPtr<XIterator>* out) override;
    const std::vector<CDataUnknown*>* FieldDefOrder() override
    {
        return HasCachedType(kTypeFieldDef) ? nullptr : &m_fieldOrder.Items();
    }
    bool FindFieldDef(int32_t id, XPtr<XChFieldDef>* out) override;
    bool PeekFieldDef(int32_t id, XChFieldDef*& out) override;
    int32_t CreateFieldDef(XPtr<XChFieldDef>* out, int32_t id) override;
    bool GetMainSubChart(XPtr<XChSubChart>* out) override;
    void GetScenarios(XPtr<XIterator>* out) override;
    bool FindScenario(int32_t id, XPtr<XChScenario>* out) override;
    void GetEasyDesigns(XPtr<XIterator>* out) override;
    bool FindEasyDesign(int32_t id, XPtr<XChEasyDesign>* out) override;
    void GetBoxDesigns(XPtr<XIterator>* out) override;
    bool FindBoxDesign(int32_t id, XPtr<XChBoxDesign>* out) override;
    int32_t CreateBoxDesign(XPtr<XChBoxDesign>* out, int32_t id) override;
    void GetCriteria(XPtr<XIterator>* out) override;
    bool FindCriteria(int32_t id, XPtr<XChCriteria>* out) override;
    int32_t CreateCriteria(XPtr<XChCriteria>* out, int32_t id) override;
    void GetRefGroups(XPtr<XIterator>* out) override;
    bool FindRefGroup(int32_t id, XPtr<XChExpGroup>* out) override;
    void GetProfiles(XPtr<XIterator>* out) override;
    bool FindProfile(int32_t id, XPtr<XChProfile>* out) override;
    int32_t CreateProfile(XPtr<XChProfile>* out) override;
    void GetReports(XPtr<XIterator>* out) override;
    bool FindReport(int32_t id, XPtr<XChReport>* out) override;
    int32_t CreateReport(XPtr<XChReport>* out) override;
    bool GetBuiltInIndex1(XPtr<XChIndex>* out, bool includeEmpty) override;
    bool GetBuiltInIndex2(XPtr<XChIndex>* out, bool includeEmpty) override;
    bool GetBuiltInIndex3(XPtr<XChIndex>* out, bool includeEmpty) override;
    bool GetTracking(XPtr<XChTracking>* out) override;
    void GetSummaries(XPtr<XIterator>* out) override;
    bool FindSummary(int32_t id, XPtr<XChSummary>* out) override;
    int32_t CreateSummary(XPtr<XChSummary>* out) override;
    void GetConstants(XPtr<XIterator>* out) override;
    bool FindConstant(int32_t id, XPtr<XChConstant>* out) override;
    void GetIndexes(XPtr<XIterator>* out) override;
    bool FindIndex(int32_t id, XPtr<XChIndex>* out) override;
    int32_t CreateIndex(XPtr<XChIndex>* out) override;
    XIFHolder* GetApplicationServices() override { return m_host.Get(); }
    uint8_t GetFlagA() override { return m_flagA; }
    int32_t GetMode() override { return m_mode; }
    // Switches the project-wide mode and answers the mode before. Entering mode 3 deletes every
    // profile, index and report in one undo step; leaving it applies the designs to the main
    // sub-chart again.
    int32_t SetMode(int32_t mode);
    // Whether a reference group can be written to a file version below 7.
    bool IsRefGroupOldFormat(CDataUnknown* group);

    // XProjectMode
    int32_t GetProjectMode() override { return m_mode; }
    int32_t SetProjectMode(int32_t mode) override { return SetMode(mode); }
    bool IsRecordingUndo() override { return m_doingDepth == 0 || m_doingRecords; }
    XObj* FindByStorageKey(int64_t key) override;
    void ClearHostOptions() override;
    bool GetValue(int32_t kind, double* out) override;
    XVersion* GetVersion() override { return this; }
    bool SetRecordingOff(bool off) override;
    bool SetUndoEnabled(bool enabled) override;
    int32_t GetDoingDepth() override { return m_doingDepth; }
    void SetLastError(int32_t code, bool overwrite) override
    {
        CDataFactory::SetLastError(code, overwrite);
    }
    int32_t GetLinkedFieldId(int32_t kind) override;
    int32_t GetLinkedFieldDef(XPtr<XChFieldDef>* out, bool* flag) override;
    bool GetProjectStyle(CProjectStyle& style) override;
    bool GetDefaultBoxLayout(XPtr<CDataCached>* out) override;
    bool GetPictureStore(XPtr<ywxpu::IPUPicture>* out) override;

    // XStyleDefaultsSource: the number formats come from the value cache's default records;
    // the picture and the box-layout tables are not given yet, so their defaults stay unset.
    XPtr<XObj> GetDefaultPicture() override;
    bool FillFromDefaultTable(EValueTable table, XProperty* property) override;
    XPtr<ywxls::ILSBoxLayout> GetDefaultLegacyBoxLayout() override;
    XPtr<ywxl6::ILSBoxLayout> MakeDefaultPositionLayout() override;
    XLocaleInfo* GetLocaleInfo() override;

    // XSaveChoice: a project saves itself whole, every object of each type, with no options.
    bool ConfirmLosses(XIterator*) override { return false; }
    XObj* GetSaveObject() override { return static_cast<XProject*>(this); }
    int32_t GetCopyMode() override { return 0; }
    bool GetObjectsOfType(int32_t, XPtr<XIterator>* out) override
    {
        if (out) {
            *out = nullptr;
        }
        return true;
    }
    bool GetExtraObjects(XPtr<XIterator>* out) override
    {
        if (out) {
            *out = nullptr;
        }
        return false;
    }
    bool GetSaveOptions(uint32_t*) override { return false; }
    bool AcceptCopy(XObj*) override { return true; }
    int32_t GetSequenceCounter() override;
    void GetBlob(XVariant& out) override { out = m_blob; }
    bool GetOption(int32_t code, int32_t index, XVariant& out) override;
    bool FindOptionObject(int32_t code, int32_t index, XPtr<XObject>* out) override;
    bool SetOption(int32_t code, int32_t index, const XVariant& value) override;
    void RemoveOption(int32_t code, int32_t index) override;

    // XVersion
    uint8_t GetVersionFlag() override { return m_versionFlag; }
    int32_t GetFormatId() override;
    int32_t GetTemplateKind() override;
    bool GetFilePath(QString& out) override;
    void SetFilePath(const QString* path) override;
    bool GetSecondText(QString& out) override;
    void SetSecondText(const QString* text) override;
    bool GetIdentity(QUuid& out) override;
    void GetAuthors(XPtr<XIterator>* out) override;
    void AddAuthor(const QString* name, const QString* text) override;

    // XDataFactory and the factory's virtual operations
    CDataUnknown* GetRootObject() override { return this; }
    // Clears the project down to what every project has, then runs the reader inside one
    // edit in which nothing is recorded; a reader that throws counts as a failed load.
    bool LoadFrom(LoadCallback reader, void* context) override;
    // Writes the project as an object stream into the storage.
    bool SaveTo(XObj* storage) override;
    CDataUnknown* CreateObject(CDataUnknown* owner, int32_t typeCode, int32_t id,
                               CDataUnknown* existing) override;
    XIFHolder* GetHostInterfaceHolder() override { return m_host.Get(); }
    // The application's backing services, null without a host.
    XBacking* GetBacking();
    XObj* GetOwnerInterface() override { return static_cast<XProject*>(this); }
    bool IsQuiet() override;
    bool IsReplaying() override { return m_replaying; }
    bool IsRecordingOff() override { return m_recordingOff; }
    bool IsTrackingBusy() const { return m_trackingBusy; }
    bool IsClosing() const { return m_closing; }
    bool IsTrackingSuspended();
    int32_t NextSerialNumber() override;
    void NoteAttached(CDataUnknown* object) override;
    void NoteDetached(CDataUnknown* object) override;
    void RegisterStorageKey(XObject* object) override;
    void UnregisterStorageKey(XObject* object) override;
    int32_t BeginDoing(int32_t hint, int32_t scope, bool undoable) override;
    int32_t EndDoing(int32_t code, bool overwrite) override;
    void DoFinalize(CDataUnknown* object, XVariant oldValue, int32_t flag) override;
    bool RememberValueInLastStep(CDataUnknown* object, int32_t propertyId, double first,
                                 double second, int32_t value) override;
    XChangeRecorder* GetChangeRecorder() override;
    void CollectCreated(CDataUnknown* object) override;
    void CollectDeleted(CDataUnknown* object) override;
    void CollectChanged(CDataUnknown* object, uint32_t flags) override;

    // XDataUnknown, XObject and XProped of the project's own data object
    int32_t GetTypeCode() override { return kTypeProject; }
    bool Attach() override;
    void unComplete() override;
    void OnFinalRelease() override;
    bool AttachChild(CDataUnknown* child) override;
    void DetachChild(CDataUnknown* child) override;
    bool FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) override;
    void GetObjects(int32_t typeCode, XPtr<XIterator>& out) override;
    using CDataUnknown::FindObject;
    using CDataUnknown::GetObjects;
    using CDataUnknown::GetValue;
    using XProject::GetConstants;
    using XProject::GetFieldDefs;
    void AcceptAction(XAction& action) override;
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override;
    int32_t GetPropIds(const int32_t** kinds) override;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    void OnObjectCreated(CDataUnknown* object) override;
    void OnObjectDeleted(CDataUnknown* object) override;
    void OnFieldWordChanging(XChFieldDef* fieldDef, uint32_t newWord) override;
    void OnFieldWordChanged(XChFieldDef* fieldDef, uint32_t oldWord) override;
    void OnFieldTypeChanging(XChFieldDef* fieldDef, int32_t newType) override;
    void OnFieldTypeChanged(XChFieldDef* fieldDef, int32_t oldType) override;
    void OnFieldFlagChanging(XChFieldDef* fieldDef) override;
    void OnFieldFlagChanged(XChFieldDef* fieldDef) override;
    void OnResurrect(int32_t value, std::shared_ptr<CUndoBuf> buffer) override;

    // Content operations. Each that changes data is one undo step, its changes made through
    // commands to this project. Create operations answer the new id, or -1 with out emptied.
    int32_t GetFieldDefsOfCategory(int32_t category, XPtr<XIterator>* out);
    bool CreateClampingItem(XPtr<CDataUnknown>& holder, XPtr<XChBoxDesign>* out);
    int32_t CreateScenario(XPtr<XChScenario>* out, XChScenario* source);
    // A scenario with a hierarchy, its chart and the chart's main sub-chart; a title text goes
    // into sub-title 0 as rich text, and addPosition adds the top box. Answers 1, or -1.
    int32_t CreateScenarioWithChart(XPtr<XChScenario>* out, const QString* title, bool addPosition);
    int32_t CreateEasyDesign(XPtr<XChEasyDesign>* out, int32_t propertyKind, int32_t id);
    int32_t CreateExpGroup(XPtr<XChExpGroup>* out);
    // The constant of that name, made when there is none; -1 for an empty name.
    int32_t GetOrCreateConstant(XPtr<XChConstant>* out, const QString& name);
    using PositionVisitor = void (*)(XChPosition* position, void* context);
    using ChartVisitor = void (*)(XChart* chart, void* context);
    // Every position of every sub-chart of every chart; below each object the subtrees of its
    // child positions come before the child positions themselves.
    void ForEachPosition(PositionVisitor visitor, void* context);
    // The same walk, visiting only positions whose kind code lies in 2 to 4.
    void ForEachPositionOfKind2To4(PositionVisitor visitor, void* context);
    void ForEachChart(ChartVisitor visitor, void* context);
    // The defaults per field category (the field type's high byte; -1: the project's own) and
    // per drawing kind. A missing default answers false with the property's mask 0.
    bool GetFieldCategoryDefault(int32_t fieldType, XProperty* property);
    void SetFieldCategoryDefault(int32_t fieldType, XProperty* property);
    bool GetDrawingDefault(int32_t drawingKind, XProperty* property);
    void SetDrawingDefault(int32_t drawingKind, XProperty* property);
    // The boxes (elements without flag 0x4) of the first chart of the hierarchy, or the most of
    // any hierarchy's first chart when none is given.
    int32_t CountHierarchyBoxes(CDataUnknown* hierarchy);
    // Shared pictures added to the project's picture store; each answers the picture's id or -1.
    int32_t AddPictureFromBytes(XPtr<CPictureUrl>* out, int32_t kind, int32_t size,
                                const void* bytes, int32_t option);
    // The image as a bitmap file.
    int32_t AddPictureFromHandle(XPtr<CPictureUrl>* out, const QImage& image, int32_t kind);
    // A device-independent bitmap (its info header, colour table and bits, size bytes in all)
    // made into a bitmap file; -1 for a header that does not fit or describes no valid bitmap.
    int32_t AddPictureFromDib(XPtr<CPictureUrl>* out, int32_t size, const void* bitmap,
                              int32_t option);
    // Fills the information record of the project (format, build, current hierarchy, preview,
    // view record, person count, design texts and title) as the flags ask.
    void GetProjectInfo(CChartFileInfo& info, uint32_t flags);
    // A title that, when not empty, the information record shows in place of the title option.
    void SetExplicitTitle(const QString& title) { m_explicitTitle = title; }
    const CThumbnail& GetThumbnail() const { return m_thumbnail; }
    // A preview made for the project, which its file information then keeps.
    void SetThumbnail(const CThumbnail& thumbnail) { m_thumbnail.CopyFrom(thumbnail); }
    // The project's own styles, kept in the field-category defaults under key -1.
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& property) override;
    using CDataUnknown::SetStyle;

    // Project-wide maintenance: each walks the project and every object below it.
    void UnmarkAll();
    void EmbedAllPictures();
    void DeleteDrawingsOfKind7();
    void ReplaceToWebFonts(IFontReplacer& replacer);
    // Makes the objects share one record per distinct text, font, money and amount value,
    // normalised for the format version given.
    void CacheAllFmt(int32_t version);
    void SortFieldDefsByDependency();
    void RefreshGroupFlags();
    void SelectLinkedFieldDefs();

    // XFieldDefServices
    int32_t GetAnyFieldFormulaCount() override { return m_anyFieldFormulas; }
    void AddAnyFieldFormulas(int32_t delta) override { m_anyFieldFormulas += delta; }
    // Work that a change leaves for the end of the outermost edit, run in the order given.
    void AddPendingAction(std::function<void(CProject&)> action);
    size_t GetPendingActionCount() const { return m_pendingActions.size(); }

    // The brackets of a copy into this project.
    void BeginCopy(CDataUnknown* object) override;
    void EndCopy(CDataUnknown* object) override;
    // Record ids of a copy's source mapped to the persons they link to; the copy of records
    // fills it and the end of a scenario's copy clears it.
    std::map<int32_t, int32_t>& GetCopyIdMap() { return m_copyIdMap; }
    // The value of every office an older file held, by office id (the model keeps no office
    // objects); a load starts it empty.
    std::map<int32_t, int32_t>& GetOfficeMap() { return m_officeMap; }
    // Set while a save of marked objects runs.
    void SetSavingMarked(bool on) { m_markedSave = on; }
    // The name of a build in the build table.
    static QString BuildTextOf(int32_t build);

    // XUpdateOwner
    XObj* GetUpdateProject() override { return static_cast<XProject*>(this); }
    CDataFactory* GetUpdateFactory() override { return this; }
    void OnCollectorClosed() override { m_collectorClosed = true; }
    void BeforeUpdatesCleared() override {}
    void AfterUpdatesCleared() override;

    // XDoingGroups: the groups are the Track Changes object's.
    void BeginDoingGroup(int32_t tag) override { OpenDoingGroup(tag); }
    bool OpenDoingGroup(int32_t tag) override;
    void EndDoingGroup() override;

    // XTrackedReplay
    bool IsTrackedReplay() override { return m_trackedReplay; }
    XTrackedReplay* AsTrackedReplay() override { return this; }
    void SetTrackedReplay(bool on) override { m_trackedReplay = on; }

    // Stores a new quiet counter (the one BeginEdit raises and EndEdit lowers) and answers the
    // one before; the suspension counter stays as it is.
    int32_t ExchangeQuietCounter(int32_t value) { return ExchangeQuiet(value); }
    // The bracket of a bulk edit in which nothing is recorded (loading, attaching, resetting,
    // copying). EndEdit answers the factory's stored status.
    void BeginEdit();
    int32_t EndEdit();
    // Empties the project down to what every project has, as a load does before it reads, and
    // lets the current hierarchy go; code pair and version texts stay. Inside a bulk edit.
    void Clear();

    // GetOption, true only when the option holds bytes; else out becomes empty bytes.
    bool GetOptionBytes(int32_t code, XVariant& out, int32_t index);
    XChTracking* GetTrackingObject();
    XSubChartKeeper* GetSubChartKeeper() const { return m_subChartKeeper.get(); }
    int32_t GetHostCapability();
    // The format word becomes the format id, with the template kind in its high half for a
    // template generation; the given template kind is kept either way.
    void SetCodePair(int32_t formatId, int32_t templateKind);
    // Null puts back the build table's name of this build.
    void SetBuildText(const QString* text);
    const QString& GetBuildText() const { return m_buildText; }
    int32_t GetGivenTemplateKind() const { return m_givenTemplateKind; }
    // A template kind that the file information prefers over the format word's, which stays.
    void SetTemplateKindOverride(int32_t templateKind) { m_givenTemplateKind = templateKind; }
    int32_t GetHighestProjectId() const { return m_highestProjectId; }
    CUpdateInfo& GetUpdateInfo() { return *m_updates; }
    bool IsCollectorClosed() const { return m_collectorClosed; }

    // Edit transactions. The outermost CommitDoing commits the step to the undo list or rolls
    // it back, and answers the closed collector; nested ones answer null.
    CUpdateInfo* CommitDoing();
    bool SetDoingNames(const QString* name, const QString* secondName, bool force);
    void SetUpdateScope(int32_t scope, bool force);
    void PrepareEdit(bool clearUndo, bool clearRedo);
    // With a null out, whether the list is not empty.
    bool GetUndoSteps(XPtr<XIterator>* out);
    bool GetRedoSteps(XPtr<XIterator>* out);
    // Takes over the step and puts it at the front of the undo list.
    void PushUndoStep(CDoing* doing);
    void ClearUndoSteps();
    void ClearRedoSteps();
    // A negative count undoes up to that many steps, a positive one redoes them.
    void UndoRedoCommand(int32_t count);
    CDoing* GetCurrentDoing() const { return m_doing.get(); }
    void ProcessFinishedDownloads();

    // Loading, saving and commands.
    void ExecuteCommand(XCommand command);
    // What ExecuteCommand does with an apply-styles command of this target and style, and
    // with a set-names command of this target and value, without building the command: a
    // reader posts one of these per style and value it reads.
    void ApplyStyleTo(XObj* target, XProperty* style);
    void SetNameOf(XObj* target, const XVariant& value);
    // The same for a caller that holds the target, the style and the project for the whole
    // call, as a reader holds what it builds and the infos it gives out: inside an open edit
    // nothing is counted per post.
    void ApplyHeldStyle(XObj* target, XProperty* style);
    void SetHeldName(XObj* target, const XVariant& value);
    void ApplyPictureOptions();
    int32_t LoadFromFile(const QString* path, int32_t formatId);
    int32_t Load(XReadBytes& source, int32_t formatId, const QString* extension);
    int32_t SaveToSink(XSaveBytes& sink, int32_t formatId, int32_t option,
                       const QString* extension);
    int32_t SaveToFile(const QString* path, int32_t formatId);
    // Asks the object's owner to move it before the anchor (none: to the end).
    static void MoveBefore(CDataUnknown* object, CDataUnknown* anchor, int32_t code);
    bool ReadStringOption(int32_t key, QString& out, int32_t secondKey, const QString& defaultText);
    // An integer option: true with its value, or false with the default when the option is
    // missing or holds anything but an integer.
    bool ReadIntOption(int32_t key, int32_t& out, int32_t secondKey, int32_t defaultValue);
    // Stores an integer option; false when the project keeps no option of that key.
    bool WriteIntOption(int32_t key, int32_t value, int32_t secondKey);
    bool HasOption(int32_t key, int32_t secondKey);
    static bool FindProjectObject(CProject* project, int32_t typeCode, int32_t id,
                                  XPtr<CDataUnknown>& out);
    // New object serializers of the object stream; false when none can be made.
    static bool MakeStreamWriterSerializer(XPtr<XObj>& out);
    static bool MakeStreamReaderSerializer(XPtr<XObj>& out);

    // The key under which an option object is filed: its code high, its id low.
    static uint64_t StoredOptionKey(int32_t code, int32_t id);
    // The key the option operations look up; a negative index reads as 0.
    static uint64_t OptionKey(int32_t code, int32_t index);

    // The record that a current hierarchy carries for the view that activated it; the project
    // only keeps it.
    struct SActivationContext {
        int16_t number16 = 0;
        int32_t number32 = 0;
        double value1 = 0;
        double value2 = 0;
        QString text1;
        QString text2;
        uint32_t flags = 0;
    };
    // The current hierarchy; null for none.
    CDataUnknown* GetCurrentHierarchy() const { return m_currentHierarchy.Get(); }
    // Makes a hierarchy current (null: none) with its activation context (null: cleared).
    void SetCurrentHierarchy(CDataUnknown* hierarchy, const SActivationContext* context)
    {
        m_currentHierarchy = XPtr<CDataUnknown>(hierarchy);
        m_activationContext = context ? *context : SActivationContext{};
    }
    const SActivationContext& GetActivationContext() const { return m_activationContext; }

    // The text that protects the project's stream (a password-protected stream keeps it for
    // saving again). Held in memory that is wiped, never in settings, logs or the clipboard.
    const qvplatform::CSecretBytes& GetProtectionText() const { return m_protectionText; }
    void SetProtectionText(qvplatform::CSecretBytes text) { m_protectionText = std::move(text); }
    // The key of kPropProtectionKey; empty when the project has none.
    const qvplatform::CSecretBytes& GetProtectionKey() const { return m_protectionKey; }

private:
    ~CProject() override;

    // The factory's status lies in 0 to 9.
    bool IsInGoodState() const { return !IsFailureCode(GetLastError()); }
    XProjectHost* Host() const;
    // Creates and attaches one object of the default content; null when that fails.
    CDataUnknown* CreateDefault(int32_t typeCode, int32_t id);
    CDataUnknown* CreateDesignDefaults(int32_t id);
    void CreateDefaultContent();
    bool AttachSingle(XPtr<CDataUnknown>& member, CDataUnknown* child);
    void DetachSingle(XPtr<CDataUnknown>& member, CDataUnknown* child);
    // Both refuse a child, leaving an error code with the factory.
    bool RefuseTakenId();
    bool RefuseNotHere();
    CIdList<CDataUnknown>* ListOf(int32_t typeCode);
    CIdMap<CDataUnknown>* MapOf(int32_t typeCode);
    XPtr<CDataUnknown>* BuiltInIndex(int32_t id);
    bool GetBuiltInIndex(int32_t id, XPtr<XChIndex>* out, bool includeEmpty);
    void DetachAllOptions();
    void DetachAllCached(int32_t typeCode);
    void DetachProfiles();
    void RemoveAllFieldDefs();
    // Detaches every record of a cached type except the one with id 0, which is put back
    // from the cache's default record when it is missing.
    void KeepOnlyDefaultRecord(int32_t typeCode);
    void ResetForLoad();
    void ReleaseAllContainers();
    // No field definition keeps the passing class 2 after an outermost edit.
    void SettleFieldClasses();
    // The end of an outermost edit.
    void RunDeferredArrangements(uint32_t bit, bool second);
    void RunPendingActions();
    void MarkFirstFormulaField();
    void RollBack(int32_t error);
    void CommitSteps();
    void ComputeUpdateFlags();
    uint32_t UpdateChart(CDataUnknown* chart, uint32_t projectWord, uint32_t fieldWord, bool full);
    void UpdateChangedPositions();
    // New formula field definitions whose values map other fields reach the dependants hook.
    void NotifyNewMappedFormulas();
    void DiscardCurrentDoing();
    // Command handlers.
    void RunEmptyCommand();
    void RunReader(const XCommand& command);
    void RunWriter(const XCommand& command);
    void CreateObjects(const XCommand& command);
    void DeleteObjects(const XCommand& command);
    void SetNames(const XCommand& command);
    void ApplyStyles(const XCommand& command);
    // A command may run: no failed edit blocks it and the collector is open (else refused).
    bool AcceptsCommand();
    // One style for one object and one value for one object, inside an edit of their own.
    void ApplyOneStyle(XObj* target, XObj* style);
    // Whether an edit is open, so that one of no hint and no scope opened now would be empty.
    bool DoingIsOpen() const;
    void SetOneName(CDataUnknown* object, const XVariant& value);
    void MoveTargetsBefore(const XCommand& command, int32_t code);
    void SortObjects(const XCommand& command);
    void ProcessTrackItems(const XCommand& command);
    void LinkObjects(const XCommand& command, int32_t flag);
    void SetLinkedObject(const XCommand& command);
    bool Belongs(CDataUnknown* object);
    // Places the object after (or before) the neighbour in the list of its type and records
    // the move.
    void MoveInFieldOrder(CDataUnknown* object, CDataUnknown* neighbour, int32_t code);
    void MoveInList(CIdList<CDataUnknown>& list, CDataUnknown* object, CDataUnknown* neighbour,
                    int32_t code);
    void RecordMove(CDataUnknown* object, int32_t code, CDataUnknown* neighbour,
                    CDataUnknown* previous);
    void SetMainSubChart(CDataUnknown* subChart);
    void RelayFieldNotice(bool toFieldDefs, bool toGroups, bool toReports,
                          const std::function<void(CDataUnknown&)>& notice);
    void EndCopyOfProject();
    void DeleteEmptyItems(CDataUnknown* owner);
    void RepairHierarchyLinks();
    void HideListedReports();
    template <class I>
    int32_t CreateTyped(int32_t typeCode, XPtr<I>* out, int32_t id);
    // A listener for type changes that the project can reach through attached owners.
    bool IsReachableSink(CDataUnknown* object) const;

    // The attached objects that hear of type changes, in attach order, each holding one
    // reference of the project's. Declared first, so that it outlives every other member: their
    // teardown may still detach.
    CIndexedOrder<CDataUnknown> m_typeChangeSinks;
    bool m_sinksClosed = false;

    // Owned parts and the identity of the file.
    std::unique_ptr<XSubChartKeeper> m_subChartKeeper;
    QString m_filePath;
    QString m_secondText;
    int32_t m_formatWord = 0;
    int32_t m_givenTemplateKind = -1;
    QString m_buildText;
    uint8_t m_versionFlag = 0;
    QUuid m_identity;
    double m_value0 = 0;
    double m_value1 = 0;
    bool m_value1Set = false;
    bool m_value2Set = false;
    double m_value2 = 0;
    uint8_t m_flagA = 1;
    XPtr<CDataUnknown> m_mainSubChart;
    int32_t m_mode = 0;
    XPtr<CDataUnknown> m_fieldCtgDefaults;
    XPtr<CDataUnknown> m_drawingDefaults;
    XPtr<CDataUnknown> m_defaultCriteria;
    XPtr<CDataUnknown> m_defaultExpGroup;
    // Options by key; each holds the map's reference.
    std::map<uint64_t, CDataUnknown*> m_options;
    XPtr<CDataUnknown> m_currentHierarchy;
    QString m_viewRecord;
    // The view record of the current hierarchy, as it activated itself.
    SActivationContext m_activationContext;
    // Objects by storage key; no references held, kept in step by the objects' attach and
    // detach.
    std::unordered_map<int64_t, XObject*> m_storageKeys;
    // The charts among them, in storage-key order: the end of an edit visits only these.
    std::map<int64_t, XObject*> m_chartKeys;
    int32_t m_highestProjectId = 0;
    XPtr<CDataUnknown> m_pendingClampingItem;
    // The preview that GetProjectInfo makes or drops, and the title that replaces the title
    // option there.
    CThumbnail m_thumbnail;
    QString m_explicitTitle;
    std::vector<std::function<void(CProject&)>> m_pendingActions;
    int32_t m_anyFieldFormulas = 0;
    XVariant m_blob;
    std::map<int32_t, int32_t> m_copyIdMap;
    std::map<int32_t, int32_t> m_officeMap;

    // Edits and updates.
    bool m_doingRecords = true;
    int32_t m_doingDepth = 0;
    std::unique_ptr<CDoing> m_doing;
    // Committed steps, newest first, and undone steps, the next to redo first.
    // Both grow and shrink at the front on every edit, undo and redo.
    using DoingList = std::deque<CDoing*>;
    DoingList m_undoSteps;
    DoingList m_redoSteps;
    std::unique_ptr<CProjectRecorder> m_recorder;
    bool m_undoable = false;
    bool m_replaying = false;
    bool m_closing = false;
    bool m_recordingOff = false;
    bool m_trackingBusy = false;
    bool m_markedSave = false;
    bool m_trackedReplay = false;
    std::unique_ptr<CUpdateInfo> m_updates;
    int32_t m_lastUndoCount = 0;
    bool m_collectorClosed = false;
    bool m_undoEnabled = true;

    // The per-type collections.
    CIdList<CDataUnknown> m_authors;
    CIdList<CDataUnknown> m_scenarios;
    CIdList<CDataUnknown> m_easyDesigns;
    CIdList<CDataUnknown> m_boxDesigns;
    CIdList<CDataUnknown> m_groups;
    CIdList<CDataUnknown> m_profiles;
    CIdList<CDataUnknown> m_reports;
    CIdList<CDataUnknown> m_indexes;
    CIdList<CDataUnknown> m_summaries;
    CIdMap<CDataUnknown> m_constants;
    CIdMap<CDataUnknown> m_clampings;
    CIdMap<CDataUnknown> m_criteria;
    CIdMap<CDataUnknown> m_fieldDefs;
    // The field definitions in attach order (and as moved); the same objects as m_fieldDefs.
    CIdList<CDataUnknown> m_fieldOrder;
    XPtr<CDataUnknown> m_builtInIndexes[3];
    XPtr<CDataUnknown> m_tracking;
    XPtr<CDataUnknown> m_linkedFieldDefs[3];

    XPtr<XIFHolder> m_host;
    qvplatform::CSecretBytes m_protectionText;
    qvplatform::CSecretBytes m_protectionKey;
};

}  // namespace ywx

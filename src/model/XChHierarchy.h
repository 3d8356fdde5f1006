#pragma once

#include <cstdint>

#include "model/XChPosition.h"
#include "model/XChRecord.h"

namespace ywx {

class XChart;
class XChClamping;

// One reporting structure of a scenario; its downs are the top records.
class XChHierarchy : public XChBackBone {
public:
    virtual int64_t GetStorageKey() = 0;
    virtual int32_t GetId() = 0;
    virtual int32_t GetScenario(XPtr<XChScenario>& out) = 0;
    virtual void GetCharts(XPtr<XIterator>& out) = 0;
    virtual void GetRecords(XPtr<XIterator>& out) = 0;
    virtual bool FindRecord(int32_t id, XPtr<XChRecord>& out) = 0;
    virtual bool GetRecordPositions(int32_t recordId, XPtr<XIterator>& out) = 0;
    virtual bool HasNoRecords() = 0;
    // The hierarchy's restriction set; false with an empty out pointer when it has none.
    virtual bool GetRestrictionSet(XPtr<XChClamping>& out);

    // Makes an auxiliary line with the id (-1: the next free one) in every chart of the
    // hierarchy, inside one undoable doing; answers the id, -1 when none was made.
    virtual int32_t CreateAuxLine(int32_t /*id*/) { return -1; }

    // Structure edits made on a position of one chart and mirrored in every chart. Inserts
    // answer the record id used and the new position of the position's own chart; -1 and an
    // empty out pointer when nothing was made.
    virtual int32_t InsertPositionBeside(XPtr<XChPosition>* out, XChPosition* /*position*/,
                                         bool /*before*/, int32_t /*recordId*/)
    {
        return NothingMade(out);
    }
    virtual int32_t InsertSubordinate(XPtr<XChPosition>* out, XChPosition* /*position*/,
                                      int32_t /*recordId*/)
    {
        return NothingMade(out);
    }
    virtual int32_t InsertGroupMember(XPtr<XChPosition>* out, XChPosition* /*position*/,
                                      int32_t /*recordId*/)
    {
        return NothingMade(out);
    }
    virtual int32_t InsertManager(XPtr<XChPosition>* out, XChPosition* /*position*/,
                                  int32_t /*recordId*/)
    {
        return NothingMade(out);
    }
    virtual int32_t CreateGroupPositions(XPtr<XChPosition>* out, XChPosition* /*position*/,
                                         int32_t /*id*/)
    {
        return NothingMade(out);
    }
    virtual int32_t CreateGroupAndChild(XPtr<XChPosition>* out, XChPosition* /*position*/,
                                        int32_t /*id*/)
    {
        return NothingMade(out);
    }
    virtual bool CopyBranchStyle(XChPosition* /*position*/, XChart* /*chart*/) { return false; }
    virtual bool ApplyLevelDefaults(XChPosition* /*position*/, XChart* /*chart*/) { return false; }
    virtual void DeletePositionEverywhere(XChPosition* /*position*/) {}
    virtual void SetPositionValue84(XChPosition* /*position*/, int32_t /*value*/) {}
    virtual void SetArrangement(XChPosition* /*position*/, int32_t /*code*/,
                                int32_t /*preferredId*/)
    {
    }
    virtual void SetGroup(XChPosition* /*position*/, bool /*on*/, int32_t /*code*/, int32_t /*id*/,
                          int32_t /*flag*/)
    {
    }
    virtual void SetNumberedGroup(XChPosition* /*position*/, bool /*on*/, int32_t /*number*/) {}

private:
    static int32_t NothingMade(XPtr<XChPosition>* out)
    {
        if (out) {
            *out = nullptr;
        }
        return -1;
    }

public:
protected:
    ~XChHierarchy() override = default;
};

}  // namespace ywx

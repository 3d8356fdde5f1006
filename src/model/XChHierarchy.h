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
    // Moves a position with its branch under a new parent in every chart; cleanup dissolves
    // an old group left with one member.
    virtual void Relink(XChPosition* /*position*/, XChPosition* /*parent*/, bool /*cleanup*/) {}
    // Orders the position after (-36) or before (-20) the reference (null: to the front or
    // the back) in every chart.
    virtual void OrderAcrossCharts(XChPosition* /*position*/, int32_t /*code*/,
                                   XChPosition* /*reference*/)
    {
    }
    // Moves a box after (mode 0), before (1) or under (2) a target in every chart; refused
    // moves (into the own branch) change nothing.
    virtual void MovePositionGuarded(XChPosition* /*position*/, XChPosition* /*target*/,
                                     int32_t /*mode*/)
    {
    }
    virtual bool MovePosition(XChPosition* /*position*/, XChPosition* /*target*/, int32_t /*mode*/)
    {
        return false;
    }
    // Moves every member of the position's branch (not the position) to a target: type 0 each
    // after the target from the last, 1 from the first, 2 under the target.
    virtual void MoveBranch(XChPosition* /*position*/, XChPosition* /*target*/, int32_t /*type*/) {}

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

#pragma once

namespace ywx {

class CDataFactory;

// Boxes get reference-group marks only from a group's passes or with the state read from a
// file. The projects one of whose boxes ever got a mark are noted, so that the end of an edit
// in a chart of a project with none can skip the walk of the whole chart that clears them.
// A project stays noted for its life: a note is only ever conservative.
void NotePositionMarks(const CDataFactory* factory);
bool PositionMarksNoted(const CDataFactory* factory);
// The project's factory goes away: a later one at the same address starts unnoted.
void ForgetPositionMarks(const CDataFactory* factory);

// While one lives, the charts' end-of-edit upkeep walks the whole chart every time, whatever
// it knows: the walks it skips otherwise can be checked against the full ones.
class CFullChartUpkeepScope {
public:
    CFullChartUpkeepScope();
    ~CFullChartUpkeepScope();
    CFullChartUpkeepScope(const CFullChartUpkeepScope&) = delete;
    CFullChartUpkeepScope& operator=(const CFullChartUpkeepScope&) = delete;
};

bool FullChartUpkeepForced();

}  // namespace ywx

/*
 * Maps the packed three-letter function and scope tags to string-table ids, and from there to
 * display text. The id lookup is a plain switch without state, and the display-name function
 * builds on it, using id 0 as the sign that there is nothing to load. A tag that is to show a name
 * therefore needs a case in the switch.
 */
#include "definitions/FormulaTags.h"

#include "util/StringTable.h"

namespace ywx {

int FormulaTagNameId(int32_t tag)
{
    // Function and scope tags never share a value, so one table serves both.
    switch (tag) {
        // The ids do not follow tag order, so each one is listed: avg, cmp and cnt give 3290, 3295
        // and 3291.
        case kFormulaAlc:
            return 3050;
        case kFormulaAvg:
            return 3290;
        case kFormulaCmp:
            return 3295;
        case kFormulaCnt:
            return 3291;
        case kFormulaDay:
            return 3051;
        case kFormulaEqs:
            return 3035;
        case kFormulaFot:
            return 3292;
        case kFormulaLen:
            return 3044;
        case kFormulaLwr:
            return 3042;
        case kFormulaMap:
            return 3058;
        case kFormulaMax:
            return 3293;
        case kFormulaMin:
            return 3294;
        case kFormulaMon:
            return 3045;
        case kFormulaOcr:
            return 3049;
        case kFormulaPrd:
            return 3296;
        case kFormulaRef:
            return 3300;
        case kFormulaSlt:
            return 3053;
        case kFormulaSlv:
            return 3048;
        case kFormulaSmd:
            return 3055;
        case kFormulaSrt:
            return 3054;
        case kFormulaStd:
            return 3297;
        case kFormulaSum:
            return 3298;
        case kFormulaTrm:
            return 3043;
        case kFormulaUlv:
            return 3047;
        case kFormulaUpr:
            return 3041;
        case kFormulaVar:
            return 3299;
        case kFormulaYer:
            return 3046;
        // Scopes have ids of their own even where the wording matches a function: lvl gives 3288
        // and ulv gives 3047, though both read "Level".
        case kScopeAll:
            return 3287;
        case kScopeAme:
            return 3279;
        case kScopeAmi:
            return 3280;
        case kScopeBre:
            return 3282;
        case kScopeBrn:
            return 3281;
        case kScopeLvl:
            return 3288;
        case kScopeMgr:
            return 3284;
        case kScopeSib:
            return 3283;
        case kScopeSlf:
            return 3036;
        case kScopeSub:
            return 3286;
        case kScopeSui:
            return 3285;
        case kScopeTop:
            return 3289;
        // kFormulaNone and kScopeNone are both 0 and have no case, so they land here along with
        // unknown words.
        default:
            return 0;
    }
}

QString FormulaTagDisplayName(int32_t tag)
{
    const int id = FormulaTagNameId(tag);
    // Id 0 never reaches LoadResString; the caller gets a null QString instead.
    return id != 0 ? LoadResString(id) : QString();
}

}  // namespace ywx

/*
 * Fills the value cache's table of record types: for each type constant, one set of function
 * pointers taken from the record class that implements it. The templates build those sets at
 * compile time, so a record class takes part through its static functions alone and needs no
 * common base for this. A type's default maker is either the plain one here, a special one from a
 * separate class, or absent.
 */
#include "styles/FormatRecordTypes.h"
#include "styles/PictureRefresh.h"

#include "core/CDataCacher.h"
#include "styles/CAmountFmt.h"
#include "styles/CArrowFmt.h"
#include "styles/CBckFmt.h"
#include "styles/CBoxFmt.h"
#include "styles/CLineFmt.h"
#include "styles/CLogFont.h"
#include "styles/CMoneyFmt.h"
#include "styles/CPictureFmt.h"
#include "styles/CPictureUrl.h"
#include "styles/CShadow.h"
#include "styles/CSpacingFmt.h"
#include "styles/CSubChartFmt.h"
#include "styles/CTextFmt.h"

namespace ywx {

namespace {

// R must have static Create, HashProperty and HashRecord that fit the slots' pointer types; a
// mismatch fails to compile at the registration that names R. Without an argument, createDefault
// stays null.
template <class R>
SCachedTypeFunctions FunctionsOf(CDataCached* (*createDefault)(CDataUnknown*, XIFHolder*) = nullptr)
{
    SCachedTypeFunctions functions;
    functions.create = &R::Create;
    functions.hashProperty = &R::HashProperty;
    functions.hashRecord = &R::HashRecord;
    functions.createDefault = createDefault;
    return functions;
}

// The default records that are plain records of their type with id 0.
template <class R>
CDataCached* CreatePlainDefault(CDataUnknown* owner, XIFHolder* /*host*/)
{
    // The host is not used: this default depends on nothing but its owner and the id.
    return R::Create(owner, kDefaultRecordId);
}

}  // namespace

void RegisterFormatRecordTypes()
{
    InstallPictureRefresh();
    CDataCacher::RegisterCachedType(kTypePictureUrl,
                                    FunctionsOf<CPictureUrl>(&CreatePlainDefault<CPictureUrl>));
    CDataCacher::RegisterCachedType(kTypePictureFmt, FunctionsOf<CPictureFmt>());
    // Only the default comes from CAmountFmt0; ordinary records and both hashes still come from
    // CAmountFmt.
    CDataCacher::RegisterCachedType(kTypeAmountFmt,
                                    FunctionsOf<CAmountFmt>(&CAmountFmt0::CreateDefault));
    CDataCacher::RegisterCachedType(kTypeMoneyFmt,
                                    FunctionsOf<CMoneyFmt>(&CMoneyFmt0::CreateDefault));
    CDataCacher::RegisterCachedType(kTypeArrowFmt,
                                    FunctionsOf<CArrowFmt>(&CreatePlainDefault<CArrowFmt>));
    CDataCacher::RegisterCachedType(kTypeLineFmt, FunctionsOf<CLineFmt>());
    CDataCacher::RegisterCachedType(kTypeLogFont, FunctionsOf<CLogFont>());
    CDataCacher::RegisterCachedType(kTypeTextFmt, FunctionsOf<CTextFmt>());
    CDataCacher::RegisterCachedType(kTypeBckFmt, FunctionsOf<CBckFmt>());
    CDataCacher::RegisterCachedType(kTypeBoxFmt, FunctionsOf<CBoxFmt>());
    CDataCacher::RegisterCachedType(kTypeShadow, FunctionsOf<CShadow>());
    CDataCacher::RegisterCachedType(kTypeSubChartFmt,
                                    FunctionsOf<CSubChartFmt>(&CSubChartFmt0::CreateDefault));
    CDataCacher::RegisterCachedType(kTypeSpacingFmt, FunctionsOf<CSpacingFmt>());
}

}  // namespace ywx

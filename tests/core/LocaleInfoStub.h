/*
 * Supplies tests with a locale service whose answers need no regional rules. Formatters of dates,
 * amounts and money clear their output, those that receive text hand it on unchanged, and the
 * parsers and look-ups report failure. The class has no data of its own, so no call affects a
 * later one.
 */
#pragma once

#include <QString>
#include <cstdint>

#include "util/XLocaleInfo.h"

namespace qvtest {

// A locale service that can do nothing: every text stays empty and every parse fails. Fakes
// derive from it and answer only what their tests ask.
class CLocaleInfoStub : public virtual ywx::XLocaleInfo {
public:
    uint32_t GetLinkColor() override { return ywx::kDefaultLinkColor; }
    uint32_t GetVisitedLinkColor() override { return ywx::kDefaultVisitedLinkColor; }
    bool GetLocaleString(QString& out, int) override
    {
        out.clear();
        return false;
    }
    void FormatDate(QString& out, double, const QString&) override { out.clear(); }
    void FormatSpecialNumber(QString& out, const QString& text, uint32_t) override { out = text; }
    void FormatPersonName(QString& out, const QString& name, int32_t) override { out = name; }
    void FormatMoney(QString& out, int64_t, const ywx::CMoneyStyle*) override { out.clear(); }
    void FormatAmount(QString& out, double, const ywx::CAmountStyle*) override { out.clear(); }
    // Compares by character code and minds case: "Z" sorts before "a", and equal names give 0.
    int ComparePersonNames(const QString& a, const QString& b) override { return a.compare(b); }
    void FormatMoneyPlain(QString& out, int64_t, const ywx::CMoneyStyle*) override { out.clear(); }
    int32_t ResolveLinkTarget(const QString&, QString& out) override
    {
        out.clear();
        return ywx::kLinkTargetNone;
    }
    // The parsers return false without touching the output argument, so the caller's variable
    // keeps the value it had.
    bool ParseMoney(const QString&, int64_t&) override { return false; }
    bool ParseAmount(const QString&, double&, const ywx::CAmountStyle*) override { return false; }
    bool ParseMoneyWithStyle(const QString&, int64_t&, const ywx::CMoneyStyle*) override
    {
        return false;
    }
    bool ParseDate(const QString&, double&) override { return false; }
    double GetNow() override { return 0; }
    bool StartServices(bool) override { return false; }
    void EndServices() override {}
};

}  // namespace qvtest

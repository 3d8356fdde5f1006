#pragma once

#include <cstdint>
#include <vector>

#include "core/XIterator.h"
#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywx {
class CProject;
}

namespace QVX {

// Codes of what the oldest generation cannot hold.
enum ESaveErrorCode : int32_t {
    kErrorEmptySubChart = 140,
    kErrorChildSubChart = 141,
    kErrorFieldDefLimit = 142,
    kErrorBoxLevelLimit = 143,
    kErrorRebindDrawing = 144,
};

// A problem of a save that the project can be changed to get rid of.
class XSaveError : public virtual ywx::XObj {
public:
    virtual int32_t GetCode() = 0;
    // Changes the project so that the problem is gone: choice -1 repairs automatically, choice 0
    // keeps what can be kept, with the four placement values of the chart (two margins, width,
    // height). Answers whether the project is acceptable now.
    virtual bool Resolve(int32_t /*choice*/, double /*a*/, double /*b*/, double /*w*/, double /*h*/)
    {
        return false;
    }

protected:
    ~XSaveError() override = default;
};

class CSaveError : public ywx::CObj, public XSaveError {
public:
    CSaveError(ywx::CProject* project, int32_t code);
    ~CSaveError() override;
    int32_t GetCode() override { return m_code; }

protected:
    ywx::CProject* Project() const;

private:
    ywx::XPtr<ywx::XObj> m_project;
    int32_t m_code;
};

class EEmptySubChart final : public CSaveError {
public:
    explicit EEmptySubChart(ywx::CProject* project) : CSaveError(project, kErrorEmptySubChart) {}
};

class EFieldDefLimit final : public CSaveError {
public:
    explicit EFieldDefLimit(ywx::CProject* project) : CSaveError(project, kErrorFieldDefLimit) {}
    bool Resolve(int32_t choice, double a, double b, double w, double h) override;
};

class EBoxLevelLimit : public CSaveError {
public:
    EBoxLevelLimit(ywx::CProject* project, int32_t limit, int32_t code = kErrorBoxLevelLimit)
        : CSaveError(project, code), m_limit(limit)
    {
    }
    bool Resolve(int32_t choice, double a, double b, double w, double h) override;

protected:
    int32_t m_limit;
};

class EChildSubChart final : public EBoxLevelLimit {
public:
    explicit EChildSubChart(ywx::CProject* project)
        : EBoxLevelLimit(project, 0, kErrorChildSubChart)
    {
    }
    bool Resolve(int32_t choice, double a, double b, double w, double h) override;
};

class ERebindDrawing final : public CSaveError {
public:
    explicit ERebindDrawing(ywx::CProject* project) : CSaveError(project, kErrorRebindDrawing) {}
    void AddDrawing(ywx::XObj* drawing) { m_drawings.emplace_back(drawing); }
    size_t DrawingCount() const { return m_drawings.size(); }
    bool Resolve(int32_t choice, double a, double b, double w, double h) override;

private:
    std::vector<ywx::XPtr<ywx::XObj>> m_drawings;
};

// The save errors in the order the check found them.
class CErrorList final : public ywx::CStdListIterator {
public:
    void AddError(XSaveError* error) { Add(error); }
};

// The oldest generation's check of a project: adds one error per kind of problem found.
void RunSaveCheck(ywx::CProject& project, CErrorList& errors);
// The check of a chart document: a missing main chart, and drawings bound to the page.
void RunChartSaveCheck(ywx::CProject& project, CErrorList& errors);

// What the generation can hold.
inline constexpr int32_t kMaxFieldDefs = 29;
inline constexpr int32_t kMaxLevels = 50;

}  // namespace QVX

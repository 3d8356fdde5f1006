#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "core/XObj.h"

namespace expression {
class IFieldMap;
}
namespace ywxls {
class ILSBoxLayout;
}
namespace ywxl6 {
class ILSBoxLayout;
}

namespace ywx {

// One option a host keeps as its own: the option code and its index.
struct SOptionKey {
    int32_t code;
    int32_t index;
};

// The host's capabilities as a project asks them.
class XHostCapability : public virtual XObj {
public:
    // Non-zero starts a new project in mode 1.
    virtual int32_t QueryInitialMode() = 0;
    virtual int32_t GetHostCapability() = 0;
    // Whether changes can be recorded at all.
    virtual bool IsChangeRecordingAvailable() = 0;

protected:
    ~XHostCapability() override = default;
};

// The host's table of option keys.
class XBacking : public virtual XObj {
public:
    // Kind of the table of options that the application keeps as its own.
    static constexpr int32_t kHostOptionKeys = 1;
    // The fixed id table of a kind: its count, and the pairs in *keys; 0 and null for other
    // kinds.
    virtual int32_t GetIdTable(int32_t kind, const SOptionKey** keys) = 0;
    // A text the application keeps by kind (the chart folders of kinds 0 to 3 among them);
    // false when it has none.
    virtual bool GetText(int32_t /*kind*/, QString& /*out*/, bool /*asPath*/) { return false; }
    // Asked between the steps of long runs (loads, design application); true ends them.
    virtual bool StopRequested() { return false; }
    // Shows the user a message of a file read: a remark the reader collected, or why the file
    // was refused. result is the read's result code; line is the line of the file the message
    // is about, 0 when it is about no line.
    virtual void ShowReadMessage(int32_t /*result*/, int32_t /*line*/, const QString& /*text*/) {}
    // Unpacks the packed report definitions a chart document carries into the project; false
    // when they were not unpacked.
    virtual bool UnpackReports(XObj* /*project*/, const QByteArray& /*packed*/) { return false; }
    // Packs the project's reports for a writer that stores fields under the ids the map gives;
    // false, with no bytes, when they were not packed.
    virtual bool PackReports(XObj* /*project*/, QByteArray& packed,
                             expression::IFieldMap* /*fieldMap*/)
    {
        packed.clear();
        return false;
    }
    // Converts a box content layout between the older model and the grid model: toGrid fills
    // the grid layout from the older one, otherwise the older from the grid. A host that cannot
    // convert leaves both as they are and answers false.
    virtual bool ConvertBoxLayout(ywxls::ILSBoxLayout* /*older*/, ywxl6::ILSBoxLayout* /*grid*/,
                                  bool /*toGrid*/)
    {
        return false;
    }

protected:
    ~XBacking() override = default;
};

// Told of a project after a copy into it ended.
class XCopyListener : public virtual XObj {
public:
    virtual void OnProjectCopied(XObj* project) = 0;

protected:
    ~XCopyListener() override = default;
};

// What a project uses of the host interface holder it is made with, beside the holder's own
// services. Every part may be missing.
class XProjectHost : public virtual XObj {
public:
    virtual uint8_t GetVersionFlag() = 0;
    // The start value of a project's values, and the answer for value kinds it does not keep.
    virtual double GetDefaultValue() = 0;
    virtual XHostCapability* GetCapabilityIf() = 0;
    // The listener to tell of copies into a project, or null.
    virtual XCopyListener* GetCopyListener() { return nullptr; }

protected:
    ~XProjectHost() override = default;
};

}  // namespace ywx

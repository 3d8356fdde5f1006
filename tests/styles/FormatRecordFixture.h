/*
 * Fakes and a gtest fixture for testing format records without files or real pictures.
 * FormatRecordTest installs MakeFakePictures as the picture manager maker and then builds a
 * project, whose embedded pictures land in a CFakeStore. A record under test writes its properties
 * into a CPropertyLog, which can be searched by id or replayed into an empty record from Fresh.
 * The maker and the picture log are shared beyond one fixture object, so the constructor resets
 * the log and the destructor puts the old maker back.
 */
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/DataFixture.h"
#include "core/LocaleInfoStub.h"
#include "platform/io/MemoryByteStream.h"
#include "storage/XWriteFailure.h"
#include "styles/FormatRecordTypes.h"
#include "styles/XPropT.h"
#include "undo/XAction.h"
#include "util/IQvImage.h"
#include "util/IQvImgMgr.h"
#include "util/IQvStreamMgr.h"
#include "util/XLocaleInfo.h"

namespace qvtest {

using namespace ywx;

// A store of embedded pictures in memory that can be told to fail.
class CFakeStore final : public IQvStreamMgr {
public:
    // Writes into an entry of the store when it is closed.
    class CEntryStream final : public qvplatform::ByteStream {
    public:
        // Keeps a reference to the store, so the store must outlive the stream.
        CEntryStream(CFakeStore& store, int32_t number) : m_store(store), m_number(number) {}
        // The bytes reach m_entries here and not before: OpenStream can't find a new number while
        // its stream is still open. An entry is made even when nothing was written, and closing
        // after DestroyStream brings the entry back.
        ~CEntryStream() override { m_store.m_entries[m_number] = m_bytes.Bytes(); }
        bool Seek(int64_t offset, qvplatform::SeekOrigin origin, int64_t* pos) override
        {
            return m_bytes.Seek(offset, origin, pos);
        }
        int64_t Read(void* buffer, int64_t size) override { return m_bytes.Read(buffer, size); }
        int64_t Write(const void* data, int64_t size) override
        {
            // The flag is read at each write, so a test can switch it on halfway through a stream;
            // bytes already taken stay and are stored on closing.
            return m_store.m_failWrites ? -1 : m_bytes.Write(data, size);
        }
        bool SetSize(int64_t size) override { return m_bytes.SetSize(size); }

    private:
        CFakeStore& m_store;
        int32_t m_number;
        qvplatform::CMemoryByteStream m_bytes;
    };

    // Numbers count up from m_lastNumber, so a new store hands out 1, 2, 3; destroying a stream
    // doesn't free its number for reuse.
    std::unique_ptr<qvplatform::ByteStream> CreateStream(int32_t* number, bool) override
    {
        *number = ++m_lastNumber;
        return std::make_unique<CEntryStream>(*this, *number);
    }
    std::unique_ptr<qvplatform::ByteStream> OpenStream(int32_t number) override
    {
        auto it = m_entries.find(number);
        // A forced failure looks the same to the caller as an unknown number.
        if (it == m_entries.end() || m_failOpens) {
            return nullptr;
        }
        return std::make_unique<qvplatform::CMemoryByteStream>(it->second);
    }
    int32_t DestroyStream(int32_t number, bool) override
    {
        const bool found = m_entries.erase(number) != 0;
        // Logged even when no entry was found, so a number released twice shows up twice.
        m_released.push_back(number);
        return found ? kStreamOk : kStreamNotFound;
    }
    void DestroyStore() override {}

    std::map<int32_t, std::vector<uint8_t>> m_entries;
    std::vector<int32_t> m_released;
    int32_t m_lastNumber = 0;
    bool m_failWrites = false;
    bool m_failOpens = false;
};

// A picture manager that logs the images asked of it and never opens anything.
class CFakePictures final : public IQvImgMgr {
public:
    IQvStreamMgr* GetStreamManager() override { return &m_store; }
    IDwnldNotify* GetNotifySink() override { return nullptr; }
    void SetNotifySink(IDwnldNotify*) override {}
    // The manager must come from new, as in MakeFakePictures. Its store dies with it, so
    // references obtained from Store() end here.
    void Delete() override { delete this; }
    IQvImage* GetFilePicture(const QString& path, bool create) override
    {
        Log("path " + path.toStdString() + (create ? " create" : ""));
        return nullptr;
    }
    IQvImage* GetUrlPicture(const QString& url, bool create) override
    {
        Log("url " + url.toStdString() + (create ? " create" : ""));
        return nullptr;
    }

    CFakeStore m_store;
    // Static, so it can still be read after the manager is deleted, and it collects lines from
    // every manager in the process.
    static inline EventLog s_log;

private:
    static void Log(const std::string& line) { s_log.push_back(line); }
};

inline IQvImgMgr* MakeFakePictures(IQvStreamMgr*, int32_t, bool)
{
    return new CFakePictures;
}

// One written property.
struct SWritten {
    int32_t id;
    QByteArray bytes;  // the value's bytes
    // The length exactly as passed to OnProperty, which for array ids counts elements, not bytes.
    int32_t count;
};

// Logs what a record writes, for a chosen format version.
class CPropertyLog final : public XAction, public XWriteFailure {
public:
    explicit CPropertyLog(int32_t version = 0) : m_version(version) {}

    // Plain pointers with no reference taken: they are good for comparing, but may be followed
    // only while the objects live.
    void OnReference(CDataUnknown* object) override { m_references.push_back(object); }
    void OnProperty(int32_t id, const void* value, int32_t length) override
    {
        m_written.push_back({id, ValueBytes(id, value, length), length});
    }
    void OnPropertyOnDemand(XOnDmnd& value) override { value.WriteTo(*this); }
    // Version 0 is reported as null, that is, no version at all. Otherwise the pointer is into
    // this log and lives as long as it does.
    const int32_t* GetFormatVersion() override { return m_version ? &m_version : nullptr; }
    void OnWriteFailed(int fileResult) override { m_failure = fileResult; }

    std::vector<int32_t> Ids() const
    {
        std::vector<int32_t> ids;
        for (const SWritten& w : m_written) {
            ids.push_back(w.id);
        }
        return ids;
    }
    // Gives the first match if an id was written more than once. The pointer is into m_written, so
    // a further logged property may invalidate it.
    const SWritten* Find(int32_t id) const
    {
        for (const SWritten& w : m_written) {
            if (w.id == id) {
                return &w;
            }
        }
        return nullptr;
    }
    // A missing id gives a zero-initialised T, the same as a written zero; use Find to tell them
    // apart. Copying stops at the shorter of the two sizes, so a two-byte value read as a
    // four-byte T leaves the last two bytes zero. T must be trivially copyable.
    template <class T>
    T Value(int32_t id) const
    {
        T value{};
        if (const SWritten* w = Find(id)) {
            std::memcpy(&value, w->bytes.constData(),
                        std::min<size_t>(sizeof value, w->bytes.size()));
        }
        return value;
    }
    // Reads every logged property into an object as a file reader would.
    void ReplayInto(CDataUnknown& object) const
    {
        for (const SWritten& w : m_written) {
            // The end marker is logged like a property but carries no value to set. The rest go in
            // the order written, with their original count rather than the byte size.
            if (w.id != kEndOfProperties) {
                object.SetPropertyById(w.id, w.bytes.constData(), w.count);
            }
        }
    }

    std::vector<SWritten> m_written;
    std::vector<CDataUnknown*> m_references;
    int m_failure = 0;

private:
    // The size of a value by the low four bits of its id.
    static QByteArray ValueBytes(int32_t id, const void* value, int32_t count)
    {
        // A null value is logged with no bytes, while its count is still kept.
        if (!value) {
            return {};
        }
        const int form = id & 0xF;
        static const int kElementSize[16] = {1, 1, 2, 2, 4, 4, 8, 8, 8, 8, 4, 0, 0, 0, 0, 0};
        // The odd forms up to 9 are arrays. With a count of 3, form 5 takes 4 * 3 = 12 bytes,
        // while form 4 takes 4 bytes and ignores the count. Forms 11 to 15 have size 0 and log no
        // bytes.
        const bool array = form == 1 || form == 3 || form == 5 || form == 7 || form == 9;
        const int64_t size = int64_t{kElementSize[form]} * (array ? count : 1);
        return QByteArray(static_cast<const char*>(value), static_cast<qsizetype>(size));
    }

    int32_t m_version;
};

// Answers one measuring system and nothing else.
class CFakeLocale final : public CObj, public qvtest::CLocaleInfoStub, public XIFHolder {
public:
    explicit CFakeLocale(std::map<int, QString> items) : m_items(std::move(items)) {}
    bool GetLocaleString(QString& out, int item) override
    {
        auto it = m_items.find(item);
        // An item missing from the map and one mapped to an empty string both return false, and
        // out is emptied either way.
        out = it == m_items.end() ? QString() : it->second;
        return !out.isEmpty();
    }
    XLocaleInfo* GetLocaleInfoIf() override { return this; }
    XUserInfo* GetUserInfoIf() override { return nullptr; }

private:
    std::map<int, QString> m_items;
};

// A new empty property of the kind as its record class, with a field mask.
template <class T>
XPtr<XPropT<T>> MakeStyle(int kind, uint32_t mask)
{
    XPtr<XProperty> property;
    CreateProperty(&property, kind);
    // The cast result may be null; the mask is then skipped and the caller gets the null pointer,
    // so check it before use.
    XPtr<XPropT<T>> typed = XPtr<XPropT<T>>::Cast(property.Get());
    if (typed) {
        typed->SetMask(mask);
    }
    return typed;
}

// A project with the format records installed, a picture manager of its own, and its default
// records made.
class FormatRecordTest : public ::testing::Test {
protected:
    FormatRecordTest()
    {
        RegisterFormatRecordTypes();
        // Must come before the project is made, because Store() relies on its manager being a
        // CFakePictures.
        m_oldMaker = SetImgMgrMaker(&MakeFakePictures);
        CFakePictures::s_log.clear();
        m_project = XPtr<CTestProject>(new CTestProject);
        // Kept for the test to check, since a fatal gtest assertion can't be used in a
        // constructor.
        m_attached = m_project->Attach();
    }
    ~FormatRecordTest() override
    {
        // The project is let go while the fake maker is still installed; only then does the old
        // one return.
        m_project.ResetObjectPtr();
        SetImgMgrMaker(m_oldMaker);
    }

    CFakeStore& Store()
    {
        // An unchecked cast, valid just as long as the project's manager came from
        // MakeFakePictures.
        return static_cast<CFakePictures*>(m_project->GetPictureManager())->m_store;
    }

    template <class R>
    R* Intern(XProperty* property, int32_t type)
    {
        // Null when the interned object is not an R, so a wrong type number shows up as a null
        // result.
        return dynamic_cast<R*>(m_project->InternValue(property, type));
    }

    // A fresh record of the type with the id, as a reader makes it (not yet filled).
    XPtr<CDataUnknown> Fresh(int32_t type, int32_t id)
    {
        XPtr<CDataUnknown> record;
        m_project->CreateObjectOfType(type, id, &record);
        return record;
    }

    ImgMgrMaker m_oldMaker = nullptr;
    XPtr<CTestProject> m_project;
    bool m_attached = false;
};

}  // namespace qvtest

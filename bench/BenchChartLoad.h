#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/CProject.h"
#include "storage/CSerializer.h"
#include "storage/FileResult.h"
#include "storage/ReadFilter.h"
#include "storage/XReadBytes.h"
#include "storage/qvx/CReader.h"
#include "storage/xml/CReader.h"
#include "storage/xml/CSerializerModule.h"
#include "storage/zdx/CLoadStorage.h"

namespace qvbench {

// Feeds bytes held in memory (a string or a byte vector) to a reader, as a file would.
template <class Bytes>
class CMemoryBytes final : public ywx::XReadBytes {
public:
    explicit CMemoryBytes(const Bytes& bytes) : m_bytes(bytes) {}
    int Read(int size, void* buffer) override
    {
        const size_t count =
            std::min(static_cast<size_t>(std::max(size, 0)), m_bytes.size() - m_at);
        std::memcpy(buffer, m_bytes.data() + m_at, count);
        m_at += count;
        return static_cast<int>(count);
    }
    bool Close(int) override { return true; }
    bool Rewind() override
    {
        m_at = 0;
        return true;
    }

private:
    const Bytes& m_bytes;
    size_t m_at = 0;
};
// A chart document held in memory.
using CChartTextBytes = CMemoryBytes<std::string>;

// Reads a .qvml chart document into the project as opening its file would; false when the
// reader refused it.
inline bool LoadChartText(ywx::CProject& project, const std::string& text)
{
    struct SLoad {
        const std::string* text;
        int32_t result = -1;
    } load{&text};
    project.LoadFrom(
        [](ywx::XObj* target, void* context) {
            auto* load = static_cast<SLoad*>(context);
            ywx::CProject* typed = ZD5::LoadTarget(target);
            CChartTextBytes source(*load->text);
            ywx::XPtr<ywx::CReadFilter> filter(
                new ywx::CReadFilter(&source, QVML::CSerializerModule::kHeaderSize));
            ywx::XPtr<ywx::XDataReader> reader;
            ywx::CSerializer registry;
            if (typed == nullptr || !QVML::CreateChartReader(*filter, reader, 4, registry)) {
                return false;
            }
            load->result = reader->Read(*typed);
            return ywx::IsFileSuccess(load->result);
        },
        &load);
    return ywx::IsFileSuccess(load.result);
}

// Reads a project file of the oldest generation held in memory into the project as opening its
// file would: the three passes, the box tree, free objects, lines and level designs. The
// reader's result.
inline int32_t ReadOlderProjectBytes(ywx::CProject& project, const std::vector<uint8_t>& bytes)
{
    struct SLoad {
        const std::vector<uint8_t>* bytes;
        int32_t result = -1;
    } load{&bytes};
    project.LoadFrom(
        [](ywx::XObj* target, void* context) {
            auto* load = static_cast<SLoad*>(context);
            ywx::CProject* typed = ZD5::LoadTarget(target);
            CMemoryBytes<std::vector<uint8_t>> source(*load->bytes);
            ywx::XPtr<ywx::CReadFilter> filter(new ywx::CReadFilter(&source, 10));
            ywx::XPtr<ywx::XDataReader> reader;
            ywx::CSerializer registry;
            if (!typed || !QVX::CreateProjectReader(*filter, reader, -1, registry)) {
                return false;
            }
            load->result = reader->Read(*typed);
            return load->result == ywx::kFileOk;
        },
        &load);
    return load.result;
}

}  // namespace qvbench

/*
 * Builds the table of built-in formats as three blocks of eight rows: templates, projects, object
 * streams. A registry offers a file to the rows in array order, so the block order and the id
 * order inside a block decide which format sees a file first. Template rows name their factories
 * directly, while the other two blocks copy them from the struct passed to
 * CreateBuiltInModuleWith; CreateBuiltInModule passes the program's own set.
 */
#include "storage/BuiltInModule.h"

#include "storage/FormatIds.h"
#include "storage/qvx/CReader.h"
#include "storage/qvx/CWriter.h"
#include "storage/qvx/TemplateFormat.h"
#include "storage/zdx/CReader.h"
#include "storage/zdx/CWriter.h"

namespace ywx {

namespace {

constexpr int kRowsPerContainer = 8;
constexpr int kBuiltInRows = 3 * kRowsPerContainer;

constexpr int32_t kTemplateHeaderSize = 4;
constexpr int32_t kProjectHeaderSize = 10;
constexpr int32_t kObjectStreamHeaderSize = 56;
// The oldest object stream is recognised from its first byte.
constexpr int32_t kOldestObjectStreamHeaderSize = 1;

constexpr char kTemplateExtension[] = ".qvxt";
constexpr char kProjectExtension[] = ".qvx";
constexpr char kObjectStreamExtension[] = ".zdx";

void FillTemplateRows(CSerializerModule& module, int first)
{
    for (int i = 0; i < kRowsPerContainer; ++i) {
        SSerializerEntry& row = module.Row(first + i);
        // With ids running from 30 down to 2 over eight rows, the step is 4: row 0 gets 30, row 1
        // gets 26 and row 7 gets 2, so the newest templates are offered first.
        row.formatId = kNewestTemplateFormat - kFormatContainers * i;
        row.extension = kTemplateExtension;
        row.headerSize = kTemplateHeaderSize;
        row.reader = &QVS::CreateTemplateReader;
        row.writer = &QVS::CreateTemplateWriter;
    }
}

void FillProjectRows(CSerializerModule& module, int first, const SBuiltInFormatFactories& factories)
{
    for (int i = 0; i < kRowsPerContainer; ++i) {
        SSerializerEntry& row = module.Row(first + i);
        // Ids rise here, unlike in the other two blocks: 1, 5, 9 and so on to 29, so the oldest
        // project format is offered first.
        row.formatId = kOldestProjectFormat + kFormatContainers * i;
        row.extension = kProjectExtension;
        row.headerSize = kProjectHeaderSize;
        row.reader = factories.projectReader;
        row.writer = factories.projectWriter;
    }
}

void FillObjectStreamRows(CSerializerModule& module, int first,
                          const SBuiltInFormatFactories& factories)
{
    for (int i = 0; i < kRowsPerContainer; ++i) {
        SSerializerEntry& row = module.Row(first + i);
        row.formatId = kNewestObjectStreamFormat - kFormatContainers * i;
        row.extension = kObjectStreamExtension;
        // Only the last row, i = 7 with id 3, takes the one-byte header; the other seven ask for
        // 56 bytes.
        row.headerSize =
            i + 1 < kRowsPerContainer ? kObjectStreamHeaderSize : kOldestObjectStreamHeaderSize;
        row.reader = factories.objectStreamReader;
        row.writer = factories.objectStreamWriter;
    }
}

}  // namespace

SBuiltInFormatFactories BuiltInFormatFactories()
{
    SBuiltInFormatFactories factories;
    factories.projectReader = &QVX::CreateProjectReader;
    factories.projectWriter = &QVX::CreateProjectWriter;
    factories.objectStreamReader = &ZD5::CreateObjectStreamReader;
    factories.objectStreamWriter = &ZD5::CreateObjectStreamWriter;
    return factories;
}

std::unique_ptr<CSerializerModule> CreateBuiltInModuleWith(const SBuiltInFormatFactories& factories)
{
    auto module = std::make_unique<CSerializerModule>(kBuiltInRows);
    FillTemplateRows(*module, 0);
    FillProjectRows(*module, kRowsPerContainer, factories);
    FillObjectStreamRows(*module, 2 * kRowsPerContainer, factories);
    return module;
}

std::unique_ptr<XSerializerModule> CreateBuiltInModule()
{
    return CreateBuiltInModuleWith(BuiltInFormatFactories());
}

}  // namespace ywx

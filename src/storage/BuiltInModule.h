#pragma once

#include <memory>

#include "storage/XSerializer.h"

namespace ywx {

// The factories of the project and object-stream rows of the built-in module. A row whose
// factory is missing declines every request.
struct SBuiltInFormatFactories {
    ReaderFactory projectReader = nullptr;
    WriterFactory projectWriter = nullptr;
    ReaderFactory objectStreamReader = nullptr;
    WriterFactory objectStreamWriter = nullptr;
};

// The factories the program has for those rows.
SBuiltInFormatFactories BuiltInFormatFactories();

// The 24 rows: eight template rows (ids 30 down to 2), eight project rows (1 up to 29) and eight
// object-stream rows (31 down to 3), in the order files are offered to them.
std::unique_ptr<CSerializerModule> CreateBuiltInModuleWith(
    const SBuiltInFormatFactories& factories);
// The module factory of the program's built-in module.
std::unique_ptr<XSerializerModule> CreateBuiltInModule();

}  // namespace ywx

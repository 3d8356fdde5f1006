#pragma once

namespace ywx {

// Installs in the value cache how each shared format record and shared picture is made, hashed
// and, where a project has one, made as its default record. The program and the tests call it
// once at start-up, before the first project is made.
void RegisterFormatRecordTypes();

}  // namespace ywx

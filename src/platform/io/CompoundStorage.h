#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

namespace qvplatform {

// The first eight bytes of every compound file.
inline constexpr std::array<uint8_t, 8> kCompoundFileSignature = {0xD0, 0xCF, 0x11, 0xE0,
                                                                  0xA1, 0xB1, 0x1A, 0xE1};

bool HasCompoundFileSignature(const uint8_t* data, int64_t size);

// The root storage of an open compound file, for the formats that ask for one.
class XCompoundStorage {
public:
    virtual ~XCompoundStorage() = default;
    // Makes the written content permanent; 0 or an error code.
    virtual int Commit() = 0;
};

// Opens and creates compound files. The compound-file layer registers its provider once at
// start-up; without one, compound files cannot be opened or created.
class XCompoundFileProvider {
public:
    virtual ~XCompoundFileProvider() = default;
    // Opens a file for reading (writing denied to others); empty with *error set on failure.
    virtual std::shared_ptr<XCompoundStorage> Open(const QString& path, int* error) = 0;
    // Creates a compound file for writing. The target is replaced only by a successful Commit.
    virtual std::shared_ptr<XCompoundStorage> Create(const QString& path, int* error) = 0;
};

void SetCompoundFileProvider(XCompoundFileProvider* provider);
XCompoundFileProvider* CompoundFileProvider();

}  // namespace qvplatform

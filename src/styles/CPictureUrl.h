#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "core/CDataCached.h"
#include "styles/IPUPicture.h"

class IQvStreamMgr;

namespace ywx {

class CPictureImage;
class CQvImgFilter;

// A shared picture: a file path, a URL, or picture bytes embedded in the project and kept in
// the picture manager's store. Paths are kept and compared as written. Making or reading one
// never opens a file or fetches anything; that is the picture manager's business.
class CPictureUrl : public ywxpu::IPUPicture, public CDataCached {
public:
    enum EPropertyId : int32_t {
        kIdFormatCode = 0x10,
        kIdBytes = 0x21,
        kIdName = 0x33,
        kIdKind = 0x40,
        kIdPath = 0x53,
    };
    static constexpr uint32_t kPictureBit = 0x1;
    // The bytes that are compared before the whole picture is read back.
    static constexpr int kPrefixSize = 1024;
    // Texts of stored properties are at most this long.
    static constexpr int kMaxTextLength = 65535;
    // Error codes: embedded bytes the store could not take, a picture that is already set.
    static constexpr int32_t kErrBytesNotKept = -1;
    static constexpr int32_t kErrAlreadySet = 200;

    CPictureUrl(CDataUnknown* owner, int32_t id);
    ~CPictureUrl() override = default;

    // XDataUnknown
    int32_t GetTypeCode() override { return kTypePictureUrl; }
    int32_t GetId() override { return CDataCached::GetId(); }
    bool GetName(XVariant& out) override;
    void SetName(const XVariant& value) override;
    bool HasName() override { return !name.isEmpty(); }
    void GetDisplayName(QString& out) override { out = name; }
    bool IsEqualTo(XProperty* property) override;
    void WriteProperties(XAction& action) override;
    void ReadProperty(int32_t propertyId, const void* value, int32_t extra) override;

    // IPUPicture
    int32_t GetKind() override { return kind; }
    IQvImage* GetImage() override;
    IQvImgMgr* GetPictureManager(bool refresh) override;
    bool FindEmbedded(XPtr<CPictureUrl>* out, int32_t number) override;
    bool FindById(XPtr<CPictureUrl>* out, int32_t id) override;
    bool CreateFromPath(XPtr<CPictureUrl>* out, const QString& text, int32_t pathKind) override;
    bool CreateFromStream(XPtr<CPictureUrl>* out, int32_t format, qvplatform::ByteStream* stream,
                          const QString& pictureName) override;
    bool CreateEmbedded(XPtr<CPictureUrl>* out, int32_t format, int32_t byteCount,
                        const void* bytes, const QString& pictureName) override;

    // What CollectUsage collects.
    enum EUsageMode : int32_t {
        kUsageAll = 0,       // textures, pictures of backgrounds and drawings, picture fields
        kUsageField = 1,     // the values of one picture field, or of all of them (id -1)
        kUsageTextures = 2,  // textures of backgrounds
        kUsagePictures = 3,  // pictures of backgrounds and drawings
    };
    static constexpr int32_t kAllFields = -1;
    // The images that the project's backgrounds, drawings and picture fields use.
    XPtr<CQvImgFilter> CollectUsage(int32_t mode, int32_t fieldId);

    // The format codes an embedded picture can take: those its byte holds, 0 excepted (the
    // picture manager makes no image for an embedded picture without a format).
    static constexpr int32_t kFirstFormatCode = 1;
    static constexpr int32_t kLastFormatCode = 255;
    // Used by SetName; false when the picture already has a kind or the format code is outside
    // kFirstFormatCode..kLastFormatCode.
    bool SetEmbedded(int32_t format, int32_t byteCount, const void* bytes,
                     const QString& pictureName);
    bool SetPath(int32_t pathKind, const QString& path);
    // The picture leaves the project's storage: it lets go of its image.
    void DropStorageKey();
    // The whole embedded bytes, read back from the store; false when they cannot be.
    bool ReadBytes(QByteArray& out);

    // The shared picture of a file path or URL in the value cache of the holder's project; none
    // for an empty text or a holder outside a project.
    static bool InternAddress(CDataUnknown* holder, XPtr<CPictureUrl>* out, const QString& text,
                              int32_t pathKind);

    static CDataCached* Create(CDataUnknown* owner, int32_t id);
    static uint64_t HashProperty(XProperty& property);
    static uint64_t HashRecord(CDataCached& record);

    uint8_t kind = kKindNone;
    uint8_t formatCode = 0;
    int32_t pictureNumber = 0;
    int32_t byteLength = 0;
    // The first bytes of an embedded picture, or the path or URL with its terminator.
    QByteArray block;
    QString name;

private:
    IQvImgMgr* Manager() const;
    IQvStreamMgr* Store() const;
    bool InternPicture(XPtr<CPictureUrl>* out, XProperty* property);
    void StoreBytes(const void* bytes, int32_t count);

    // A digest of all embedded bytes, for finding equal pictures.
    uint64_t m_bytesDigest = 0;
};

}  // namespace ywx

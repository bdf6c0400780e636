/*
 * Decides whether a downloaded installer may be installed, by checking an Ed25519 signature over a
 * short text made of the build number and the file's SHA-256. The refusal coroutine looks at the
 * configured key first, then fetches the signature, and only then has a worker thread read and
 * check the file. A step that fails ends it with a message to show; only a passed check gives
 * none. The libcrypto functions are looked up at run time, once per process, and a build without
 * OpenSSL refuses every installer.
 */
#include "platform/installer_verifier.h"

#include "l10n.h"
#include "utils/log_categories.h"
#include "utils/off_thread.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLibrary>
#include <QThread>

#include <memory>
#include <optional>
#include <type_traits>

#ifdef TILLORA_HAVE_OPENSSL
#include <openssl/evp.h>
#include <openssl/opensslv.h>

namespace {

// libcrypto, loaded by the first check: the relocation of its tables costs every start-up more than a
// MiB of memory, for a check that runs only when an update is installed.
struct LazyCrypto {
    // Taking the types from the OpenSSL headers lets the compiler check calls through these
    // pointers; decltype does not evaluate the function, so it adds no link-time reference.
    decltype(&EVP_PKEY_new_raw_public_key) newRawPublicKey = nullptr;
    decltype(&EVP_PKEY_free) freeKey = nullptr;
    decltype(&EVP_MD_CTX_new) newContext = nullptr;
    decltype(&EVP_MD_CTX_free) freeContext = nullptr;
    decltype(&EVP_DigestVerifyInit) verifyInit = nullptr;
    decltype(&EVP_DigestVerify) verify = nullptr;
};

// The lambda runs on the first call only, and threads arriving meanwhile wait for it. A failed
// load is remembered as well, so later checks get null without another try. The pointer given out
// refers to the static value and must not be freed.
const LazyCrypto *lazyCrypto()
{
    static const std::optional<LazyCrypto> loaded = []() -> std::optional<LazyCrypto> {
#ifdef OPENSSL_SHLIB_VERSION
        const QString soVersion = QString::number(OPENSSL_SHLIB_VERSION);
#else
        const QString soVersion = QStringLiteral(SHLIB_VERSION_NUMBER);
#endif
        // The version ties the library to the headers used for the build: on Linux, version 3
        // looks for libcrypto.so.3. Destroying this local QLibrary does not unload the library, so
        // the resolved pointers outlive it.
        QLibrary library(QStringLiteral("crypto"), soVersion);
        if (!library.load()) {
            qCWarning(lcPlatform).noquote() << "no signature check:" << library.errorString();
            return std::nullopt;
        }
        const auto resolve = [&library](auto &entry, const char *name) {
            entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(library.resolve(name));
            return entry != nullptr;
        };
        LazyCrypto c;
        // One missing function discards the whole table, so callers never have to test single
        // pointers.
        if (!resolve(c.newRawPublicKey, "EVP_PKEY_new_raw_public_key") || !resolve(c.freeKey, "EVP_PKEY_free")
            || !resolve(c.newContext, "EVP_MD_CTX_new") || !resolve(c.freeContext, "EVP_MD_CTX_free")
            || !resolve(c.verifyInit, "EVP_DigestVerifyInit") || !resolve(c.verify, "EVP_DigestVerify")) {
            qCWarning(lcPlatform).noquote() << "not the crypto library:" << library.fileName();
            return std::nullopt;
        }
        return c;
    }();
    return loaded ? &*loaded : nullptr;
}

} // namespace
#endif

#ifndef TILLORA_UPDATE_PUBLISHER_KEY
#define TILLORA_UPDATE_PUBLISHER_KEY ""
#endif

std::shared_ptr<InstallerVerifier> InstallerVerifier::createDefault()
{
    return std::make_shared<DetachedSignatureVerifier>(QByteArrayLiteral(TILLORA_UPDATE_PUBLISHER_KEY));
}

// Surrounding white space is dropped. Text that is not strict base64, or does not decode to 32
// bytes, leaves the key empty, and refusal() then stops before any download of a signature.
DetachedSignatureVerifier::DetachedSignatureVerifier(QByteArray publisherKeyBase64)
{
    const auto decoded = QByteArray::fromBase64Encoding(publisherKeyBase64.trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (decoded && decoded.decoded.size() == 32)
        m_publicKey = decoded.decoded;
}

bool DetachedSignatureVerifier::verify(const QByteArray &publicKey, const QByteArray &data, const QByteArray &signature)
{
#ifdef TILLORA_HAVE_OPENSSL
    const LazyCrypto *crypto = lazyCrypto();
    // The lengths are settled before raw pointers go to OpenSSL: an Ed25519 public key has 32
    // bytes and a signature 64.
    if (!crypto || publicKey.size() != 32 || signature.size() != 64)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        crypto->newRawPublicKey(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(publicKey.constData()),
                                size_t(publicKey.size())),
        crypto->freeKey);
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(crypto->newContext(), crypto->freeContext);
    // The digest argument stays null because Ed25519 does its own hashing; OpenSSL refuses a
    // digest named here.
    if (!ctx || crypto->verifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only 1 means a valid signature. OpenSSL gives 0 for a mismatch and may give a negative value
    // for an error, so a plain truth test would accept errors.
    return crypto->verify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                          size_t(signature.size()), reinterpret_cast<const unsigned char *>(data.constData()),
                          size_t(data.size()))
           == 1;
#else
    Q_UNUSED(publicKey);
    Q_UNUSED(data);
    Q_UNUSED(signature);
    return false;
#endif
}

namespace {

// 64 raw bytes, or their base64 (a text file with a line end is fine).
QByteArray signatureBytes(const QByteArray &published)
{
    // The length tells the two forms apart: 64 bytes in base64 take 88 characters, or 89 with a
    // line feed. Text that does not decode gives an empty array, which the caller's length check
    // refuses.
    if (published.size() == 64)
        return published;
    const auto decoded = QByteArray::fromBase64Encoding(published.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? decoded.decoded : QByteArray();
}

} // namespace

// The publisher must sign exactly these bytes, final line feed included; build 42 puts "42" on the
// second line. Changing the layout makes signatures over the old one fail.
QByteArray DetachedSignatureVerifier::signedStatement(int build, const QByteArray &installer)
{
    return QByteArrayLiteral("tillora-update\n") + QByteArray::number(build) + '\n'
           + QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex() + '\n';
}

QCoro::Task<std::optional<QString>> DetachedSignatureVerifier::refusal(QString file, int build,
                                                                       SignatureFetch fetchSignature)
{
#ifndef TILLORA_HAVE_OPENSSL
    co_return t(QStringLiteral("Máy này không kiểm tra được chữ ký của bản cập nhật nên không cài đặt."));
#else
    if (m_publicKey.isEmpty())
        co_return t(QStringLiteral("Bản dựng này chưa cấu hình nhà phát hành nên không cài bản cập nhật."));
    QByteArray published;
    try {
        // Whatever the fetch throws becomes a refusal, so a network failure does not reach the
        // caller as an exception.
        published = co_await fetchSignature();
    } catch (...) {
        co_return t(QStringLiteral("Không tải được chữ ký của bản cập nhật nên không cài đặt."));
    }
    const QByteArray signature = signatureBytes(published);
    if (signature.size() != 64)
        co_return t(QStringLiteral("Chữ ký của bản cập nhật không hợp lệ nên không cài đặt."));

    // Shared by the coroutine and the worker, so the data lives until both let go. The worker uses
    // this copy of the key and static methods only, and does not touch the verifier object.
    struct Job {
        QString file;
        int build = 0;
        QByteArray key;
        QByteArray signature;
        bool readable = false;
        bool valid = false;
    };
    auto job = std::make_shared<Job>();
    job->file = file;
    job->build = build;
    job->key = m_publicKey;
    job->signature = signature;
    auto verifying = runOffThread([job] {
        QFile in(job->file);
        if (!in.open(QIODevice::ReadOnly))
            return;
        // A read cut short needs no test of its own: the hash of the partial data differs and the
        // signature does not match. `readable` only separates a file that could not be opened.
        const QByteArray data = in.readAll();
        job->readable = true;
        job->valid = verify(job->key, signedStatement(job->build, data), job->signature);
    });
    co_await verifying;
    if (!job->readable)
        co_return t(QStringLiteral("Không đọc được bản cập nhật đã tải"));
    if (!job->valid)
        co_return t(QStringLiteral("Chữ ký của bản cập nhật không hợp lệ nên không cài đặt."));
    co_return std::nullopt;
#endif
}

#pragma once
// Whether a downloaded installer may run: it must carry the signature of the publisher this build is
// configured for. Fails closed: no configured publisher, no signature or any doubt refuses.
#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class InstallerVerifier
{
public:
    // Fetches the detached signature published beside the installer on the same server.
    using SignatureFetch = std::function<QCoro::Task<QByteArray>()>;

    virtual ~InstallerVerifier() = default;
    // None when the file may run; otherwise why not, ready to show.
    virtual QCoro::Task<std::optional<QString>> refusal(QString file, SignatureFetch fetchSignature) = 0;

    // The verifier of this build: the detached publisher signature with the build's publisher key.
    static std::shared_ptr<InstallerVerifier> createDefault();
};

// An Ed25519 signature over the installer's bytes, published as "<download path>.sig" (64 raw bytes or
// their base64), checked against the publisher's public key (32 raw bytes, given as base64). Runs on a
// worker thread.
class DetachedSignatureVerifier : public InstallerVerifier
{
public:
    // `publisherKeyBase64` empty: no publisher configured, every installer is refused.
    explicit DetachedSignatureVerifier(QByteArray publisherKeyBase64);
    QCoro::Task<std::optional<QString>> refusal(QString file, SignatureFetch fetchSignature) override;

    // The check itself, for tests.
    static bool verify(const QByteArray &publicKey, const QByteArray &data, const QByteArray &signature);

private:
    QByteArray m_publicKey; // raw, 32 bytes when valid
};

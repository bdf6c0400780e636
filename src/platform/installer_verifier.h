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
    // None when the file may run as build `build`; otherwise why not, ready to show.
    virtual QCoro::Task<std::optional<QString>> refusal(QString file, int build, SignatureFetch fetchSignature) = 0;

    // The verifier of this build: the detached publisher signature with the build's publisher key.
    static std::shared_ptr<InstallerVerifier> createDefault();
};

// An Ed25519 signature over the signed statement (below) of the installer, published as
// "<download path>.sig" (64 raw bytes or their base64), checked against the publisher's public key
// (32 raw bytes, given as base64). The file is read once, on a worker thread.
class DetachedSignatureVerifier : public InstallerVerifier
{
public:
    // `publisherKeyBase64` empty: no publisher configured, every installer is refused.
    explicit DetachedSignatureVerifier(QByteArray publisherKeyBase64);
    QCoro::Task<std::optional<QString>> refusal(QString file, int build, SignatureFetch fetchSignature) override;

    // What the publisher signs: the build number with the installer's SHA-256, so that a genuine
    // installer cannot be offered under another build number:
    // "tillora-update\n<build in decimal>\n<SHA-256 in 64 lower-case hex digits>\n".
    static QByteArray signedStatement(int build, const QByteArray &installer);

    // The check itself, for tests.
    static bool verify(const QByteArray &publicKey, const QByteArray &data, const QByteArray &signature);

private:
    QByteArray m_publicKey; // raw, 32 bytes when valid
};

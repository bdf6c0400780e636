/*
 * Lists, downloads and deletes library documents and uploads imported files to it. getDocuments
 * wraps readDocuments with a callback that stores the reply. An import has two ways in,
 * importUploadDocument with separate fields and importUploadEncoded with a finished body, and both
 * post to the same path. importUploadBody defines the layout for both.
 */
#include "services/api/documents_api.h"

#include "services/api_service.h"

QCoro::Task<Json> ApiServiceDocumentsApi::getDocuments(QString searchText)
{
    // Shared with the callback, which may run on a worker thread; it is read again only after the
    // await, once the reply has been stored.
    auto out = std::make_shared<Json>();
    std::function<void(Json &&)> take = [out](Json &&reply) { *out = std::move(reply); };
    auto reading = readDocuments(std::move(searchText), std::move(take));
    co_await reading;
    Json value = std::move(*out);
    co_return value;
}

QCoro::Task<> ApiServiceDocumentsApi::readDocuments(QString searchText, std::function<void(Json &&)> take)
{
    QString path = QStringLiteral("/api/documents/files");
    // With no search the path stays bare, unlike the partner list, which sends an empty "q".
    if (!searchText.isEmpty())
        path += QStringLiteral("?q=") + encodeComponent(searchText);
    auto reading = m_api.getMapInto(path, QStringLiteral("Không tải được tài liệu"), std::move(take));
    co_await reading;
}

QCoro::Task<QByteArray> ApiServiceDocumentsApi::downloadDocument(QString documentId)
{
    co_return co_await m_api.getBytes(QStringLiteral("/api/documents/files/") + seg(documentId)
                                          + QStringLiteral("/download"),
                                      QStringLiteral("Không tải được file"));
}

QCoro::Task<> ApiServiceDocumentsApi::deleteDocument(QString documentId, QString pin, QString requestKey)
{
    // The same path serves both branches; the HTTP method alone makes it a delete.
    const QString path = QStringLiteral("/api/documents/files/") + seg(documentId);
    const QString failure = QStringLiteral("Không xóa được tài liệu");
    if (!requestKey.isEmpty()) {
        co_await m_api.writeKeyed(QStringLiteral("DELETE"), path, field("pin", sstr(pin)), requestKey, failure);
        // Without this return the document would be deleted a second time, without the key.
        co_return;
    }
    // Here the failure text comes before the body, the reverse of writeKeyed.
    co_await m_api.deleteJson(path, failure, field("pin", sstr(pin)));
}

// Uses only its arguments, so it can run on a worker thread. importUploadEncoded expects the dump
// of this object, so a change of keys here alters both ways of uploading.
Json ApiServiceDocumentsApi::importUploadBody(const QString &base64Data, const QString &mimeType, const QString &fileName,
                                              const QString &sourceScreen)
{
    Json body = Json::object();
    body["data"] = sstr(base64Data);
    body["original_name"] = sstr(fileName);
    body["mime_type"] = sstr(mimeType);
    body["source_screen"] = sstr(sourceScreen);
    return body;
}

QCoro::Task<Json> ApiServiceDocumentsApi::importUploadDocument(QString base64Data, QString mimeType,
                                                               QString fileName, QString sourceScreen,
                                                               QString requestKey)
{
    // The body is built on the calling thread, Base64 text included; importUploadEncoded avoids
    // that for large files.
    Json body = importUploadBody(base64Data, mimeType, fileName, sourceScreen);
    const QString message = QStringLiteral("Không lưu được file import vào Tài liệu");
    if (requestKey.isEmpty())
        co_return ApiService::mapFrom(
            co_await m_api.postJson(QStringLiteral("/api/documents/import-upload"), std::move(body), message));
    co_return ApiService::mapFrom(co_await m_api.writeKeyed(QStringLiteral("POST"),
                                                            QStringLiteral("/api/documents/import-upload"),
                                                            std::move(body), requestKey, message));
}

QCoro::Task<Json> ApiServiceDocumentsApi::importUploadEncoded(QByteArray body, QString requestKey)
{
    const QString message = QStringLiteral("Không lưu được file import vào Tài liệu");
    // There is no separate branch for an empty key: it is passed on as it is, and the bytes are
    // sent without being parsed or checked here.
    co_return ApiService::mapFrom(co_await m_api.writeKeyedEncoded(
        QStringLiteral("POST"), QStringLiteral("/api/documents/import-upload"), std::move(body), requestKey, message));
}

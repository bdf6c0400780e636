#pragma once
// The documents library and the archiving of imported spreadsheet files.
#include "utils/json.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class ApiService;

class ApiServiceDocumentsApi
{
public:
    explicit ApiServiceDocumentsApi(ApiService &api) : m_api(api) {}

    QCoro::Task<Json> getDocuments(QString searchText);
    // The same reply (an empty object for anything but an object) handed to `take` where it was
    // decoded: on a worker for a large one, which also frees what is left of it.
    QCoro::Task<> readDocuments(QString searchText, std::function<void(Json &&)> take);
    QCoro::Task<QByteArray> downloadDocument(QString documentId);
    // With a request key, a repeat after a lost reply gets the first answer rather than "not found".
    QCoro::Task<> deleteDocument(QString documentId, QString pin, QString requestKey = {});
    // With a request key, a repeat after a lost reply is answered with the first upload's document.
    QCoro::Task<Json> importUploadDocument(QString base64Data, QString mimeType, QString fileName,
                                           QString sourceScreen, QString requestKey = {});
    // The same upload with its body built beforehand (importUploadBody(...).dump()): a large file's
    // is built on a worker thread.
    QCoro::Task<Json> importUploadEncoded(QByteArray body, QString requestKey = {});
    static Json importUploadBody(const QString &base64Data, const QString &mimeType, const QString &fileName,
                                 const QString &sourceScreen);

private:
    ApiService &m_api;
};

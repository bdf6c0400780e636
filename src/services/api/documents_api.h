#pragma once
// The documents library and the archiving of imported spreadsheet files.
#include "utils/json.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

class ApiService;

class ApiServiceDocumentsApi
{
public:
    explicit ApiServiceDocumentsApi(ApiService &api) : m_api(api) {}

    QCoro::Task<Json> getDocuments(QString searchText);
    QCoro::Task<QByteArray> downloadDocument(QString documentId);
    QCoro::Task<> deleteDocument(QString documentId, QString pin);
    // With a request key, a repeat after a lost reply is answered with the first upload's document.
    QCoro::Task<Json> importUploadDocument(QString base64Data, QString mimeType, QString fileName,
                                           QString sourceScreen, QString requestKey = {});

private:
    ApiService &m_api;
};

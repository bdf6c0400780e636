#pragma once
// What the purchase form's files share; no other file includes it.
#include "api_client.h"
#include "models/kv_doc_line.h"
#include "services/save_guard.h"
#include "utils/json.h"
#include "utils/json_read.h"
#include "utils/kv_numbers.h"

#include <QHash>
#include <QString>

#include <memory>

inline const Json &pfKey(const Json &object, const char *key) { return at(object, key); }
inline QString pfText(const Json &object, const char *key) { return kvs(pfKey(object, key)); }
inline JsonNumber pfNum(const QString &text) { return kvParseNum(text).value_or(JsonNumber(0)); }
inline QString pfMessage(const ApiException &e)
{
    QString m = e.message;
    if (m.startsWith(QStringLiteral("Exception: ")))
        m = m.mid(11);
    return m;
}

// The prefilled line's number: a number as it is, numeric text parsed, anything else 0.
inline JsonNumber pfLineNumber(const Json &value)
{
    if (value.is_number())
        return kvn(value);
    return kvParseNum(kvs(value)).value_or(JsonNumber(0));
}

// The writes of one purchase document: its draft's save and its completion, each under its request
// key. Kept by document (kind and id) while one is in doubt, so a form opened again on that document
// settles it first; the completion's content, to tell a correction made since.
struct PurchaseDocWrites {
    RequestKey save{QStringLiteral("pf_")};
    RequestKey complete{QStringLiteral("pc_")};
    Json completedFrom;
};

inline QHash<QString, std::shared_ptr<PurchaseDocWrites>> &pfWritesByDoc()
{
    static QHash<QString, std::shared_ptr<PurchaseDocWrites>> writes;
    return writes;
}

inline bool pfUnmatched(const KvDocLine &line)
{
    const Json &flag = at(line.item(), "_unmatched");
    return flag.is_boolean() && flag.get<bool>();
}

#ifndef TILLORA_TEST_WIRE_CASE_H
#define TILLORA_TEST_WIRE_CASE_H
// Wire tests of the endpoint groups: one row per operation, checked against the sandbox's request log
// (verb, path with its encoded segments, raw query, body keys in order).
#include "services/api_service.h"
#include "support/run_task.h"
#include "support/sandbox.h"

#include <QtTest/QTest>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace wire {

using Call = std::function<QCoro::Task<>(ApiService &)>;

struct Case {
    const char *name;
    Call call;
    const char *method;
    const char *path; // as the server sees it, encoded segments included
    const char *query; // raw text after "?"
    std::optional<QStringList> keys; // none: no request body at all
};

inline const std::optional<QStringList> kNoBody = std::nullopt;
// A caller's map arrives as given, keys in this order.
inline const Json kCallerMap = Json::parse(R"({"z":1,"a":{"k":"v"},"m":[1,2]})");
inline const QStringList kCallerKeys{"z", "a", "m"};

inline QStringList keysOf(const Json &obj)
{
    QStringList out;
    for (auto it = obj.begin(); it != obj.end(); ++it)
        out << qstr(it.key());
    return out;
}

// Runs the row's call against a scripted empty-object reply and compares what reached the server.
// QTest macros return from here; the test function ends with the failure recorded.
inline void check(ApiService &api, const Case &c)
{
    // An object answers every shape; the real routes are not what is under test here.
    sandbox::script({{"method", c.method}, {"path", c.path}, {"status", 200}, {"body", Json::object()}});
    QString failure;
    try {
        runTask(c.call(api));
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    const Json log = sandbox::requests();
    QCOMPARE(int(log.size()), 1);
    const Json &r = log[0];
    QCOMPARE(qstr(r["method"].get<std::string>()), QString::fromLatin1(c.method));
    QCOMPARE(qstr(r["path"].get<std::string>()), QString::fromUtf8(c.path));
    QCOMPARE(qstr(r["query"].get<std::string>()), QString::fromUtf8(c.query));
    if (!c.keys) {
        QCOMPARE(qstr(r["body"].get<std::string>()), QString());
    } else {
        QVERIFY2(r["json"].is_object(), r["body"].dump().c_str());
        QCOMPARE(keysOf(r["json"]), *c.keys);
    }
    QCOMPARE(failure, QString());
}

} // namespace wire

#endif // TILLORA_TEST_WIRE_CASE_H

// Outside the guard: a file #undefs these at its end, and the next file of a unity batch that includes
// this header needs them again.
#ifndef CALL
#define CALL(...) [](ApiService &a) -> QCoro::Task<> { co_await a.__VA_ARGS__; }
#endif
#ifndef S
#define S(text) QStringLiteral(text)
#endif

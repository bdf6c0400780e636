#pragma once
// Force-included into every tests/**/tst_*.cpp. The test files of one folder share one executable, so
// QTEST_MAIN / QTEST_GUILESS_MAIN / QTEST_APPLESS_MAIN register the class instead of defining main();
// support/test_runner.cpp runs the one named on its command line (ctest names it after the file).
#include <QtTest/qtest.h>
// QCOMPARE on two JSON values weighs every qCompare overload, qfloat16's among them, and the JSON
// conversion templates need that type complete.
#include <QtCore/qfloat16.h>

namespace tillora::test {

// What the file asked for: the application object made before the test object.
enum class AppKind { Gui, Core, None };

using TestEntry = int (*)(int argc, char **argv);
using InitMain = void (*)();

// Registers the test of one source file; its name is the file's base name (tst_fmt).
bool registerTest(const char *sourceFile, const char *className, AppKind kind, InitMain initMain, TestEntry entry);

} // namespace tillora::test

#undef QTEST_MAIN
#undef QTEST_GUILESS_MAIN
#undef QTEST_APPLESS_MAIN

// Named after the class: in a unity batch several files' registrations share one translation unit.
#define TILLORA_TEST_REGISTER(TestObject, kind)                                                                      \
    [[maybe_unused]] static const bool tilloraTestRegistered_##TestObject = ::tillora::test::registerTest(            \
        __FILE__, #TestObject, kind, [] { QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>(); },      \
        [](int argc, char **argv) -> int {                                                                           \
            TestObject tc;                                                                                           \
            QTEST_SET_MAIN_SOURCE_PATH                                                                               \
            return QTest::qExec(&tc, argc, argv);                                                                    \
        });

#define QTEST_MAIN(TestObject) TILLORA_TEST_REGISTER(TestObject, ::tillora::test::AppKind::Gui)
#define QTEST_GUILESS_MAIN(TestObject) TILLORA_TEST_REGISTER(TestObject, ::tillora::test::AppKind::Core)
#define QTEST_APPLESS_MAIN(TestObject) TILLORA_TEST_REGISTER(TestObject, ::tillora::test::AppKind::None)

// QTRY_* wait on events rather than in 10 ms sleeps.
#include "support/try_wait.h"

// The page-flip book in the component gallery: at rest, and held mid-turn (book/sample:mid-turn).
#include "app_defaults.h"
#include "book_sample_state.h"
#include "ui/screen_registry.h"

namespace {

const ScreenRegistration bookSampleRegistration({
    .key = QStringLiteral("book/sample"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Widgets/Book/BookSample.qml")),
    .kind = ViewKind::Component,
    .makeState = [](const ScreenContext &, const QVariantMap &args) -> QObject * {
        return new BookSampleState(args.value(QStringLiteral("server")).toString(),
                                   args.value(QStringLiteral("held"), 0.0).toDouble());
    },
    .shotVariants = {QStringLiteral("mid-turn")},
    // Shots show the sandbox's product pictures; elsewhere the pages stay placeholders.
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        shot.args.insert(QStringLiteral("server"), TilloraDefaults::baseUrl());
        if (shot.variant == QLatin1String("mid-turn"))
            shot.args.insert(QStringLiteral("held"), 0.42);
        co_return;
    },
    .shotSize = QSize(900, 1000),
});

} // namespace

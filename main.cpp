// The application's entry point: the host calls it with all of its command-line arguments.
#include "bootstrap.h"

namespace tillora {

QCoro::Task<> main(QStringList args)
{
    co_await runTilloraApp(std::move(args));
}

} // namespace tillora

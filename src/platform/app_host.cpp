/*
 * Keeps the current host in a global pointer that is null until set and not owned here.
 */
#include "platform/app_host.h"

namespace {
AppHost *g_host = nullptr;
}

AppHost *AppHost::current() { return g_host; }
void AppHost::setCurrent(AppHost *host) { g_host = host; }

#pragma once
#include <QString>

// The build's default server: the session's default and the origin under which a chosen server is kept.
class TilloraDefaults
{
public:
    // The compiled (or overridden) address, normalised; the production server when it is empty.
    static QString baseUrl();
    // The environment variable TILLORA_DEFAULT_SERVER replaces the build setting at run time
    // (local runs and screenshots against the sandbox).
    static QString compiledBaseUrl();
};

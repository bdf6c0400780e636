#pragma once
#include <QString>

// The build's default server: the session's default and the origin under which a chosen server is kept.
class TilloraDefaults
{
public:
    // The compiled (or, in a development build, overridden) address, normalised; the production
    // server when it is empty.
    static QString baseUrl();
    // The build setting, or in a development build the environment variable TILLORA_DEFAULT_SERVER
    // when it is set (local runs, tests and screenshots against the sandbox).
    static QString compiledBaseUrl();

    // Whether this build lets the environment replace the server. Off in release builds: whoever can
    // set a variable in the till's environment must not be able to send the staff's PINs elsewhere.
    static bool environmentOverrides();
    // The choice itself: the environment's address (trimmed) when overrides are allowed and it is not
    // blank, else the build setting (trimmed).
    static QString chooseBaseUrl(const QString &compiled, const QString &fromEnvironment, bool overrides);
};

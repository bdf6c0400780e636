/*
 * Holds the label and icon it is given, with a bullet in place of an empty icon, and closes by
 * stepping the shell's navigator back.
 */
#include "native_module_placeholder_screen_state.h"

#include "ui/app_shell.h"

NativeModulePlaceholderScreenState::NativeModulePlaceholderScreenState(QString label, QString icon, AppShell &shell,
                                                                       QObject *parent)
    : QObject(parent), m_label(std::move(label)), m_icon(icon.isEmpty() ? QStringLiteral("•") : std::move(icon)),
      m_shell(shell)
{
}

void NativeModulePlaceholderScreenState::close() { m_shell.navigator().back(); }

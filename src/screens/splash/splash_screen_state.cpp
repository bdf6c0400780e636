/*
 * Supplies the splash's translated text and signals a change when the language does, so QML
 * rereads it.
 */
#include "splash_screen_state.h"

#include "ui/language.h"

SplashScreenState::SplashScreenState(QObject *parent) : QObject(parent)
{
    onLanguageChanged(this, [this] { emit messageChanged(); });
}

QString SplashScreenState::message() const { return t(QStringLiteral("Đang khởi động hệ thống...")); }

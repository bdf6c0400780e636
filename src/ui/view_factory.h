#pragma once
// Makes the item of a registered view, handing it its state as the required property `state`.
#include <QString>
#include <QUrl>

class QObject;
class QQmlEngine;
class QQuickItem;

// The item, owned by the caller (C++ ownership), or null with the QML errors in `error` and in the log
// (category tillora.ui). `state` null: the view takes no state.
QQuickItem *createViewItem(QQmlEngine &engine, const QUrl &view, QObject *state, QString *error = nullptr);

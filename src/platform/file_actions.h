#pragma once
// How screens touch the machine: choosing a file, opening a saved export or a link with the system's
// default handler, and playing a notification sound. No command interpreter or script is involved.
#include "platform/machine_interfaces.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

// Files read into memory for upload are capped so a huge pick cannot exhaust memory.
inline constexpr qint64 kReceiptMaxBytes = 20LL * 1024 * 1024;
inline constexpr qint64 kAdMediaMaxBytes = 50LL * 1024 * 1024;

// Never fail: a failure is logged, said in a toast and gives none.
QCoro::Task<std::optional<QString>> pickImagePathCross(QString title);
QCoro::Task<std::optional<QString>> pickReceiptAsDataUrl();
QCoro::Task<std::optional<QString>> pickAdFileAsDataUrl();

enum class DataUrlKind { Receipt, AdMedia };
// The media type of a chosen file by its extension (lower-cased), per picker.
QString mediaTypeFor(const QString &fileName, DataUrlKind kind);

// The name an export is saved under: no folder parts, no characters Windows refuses, no leading dots,
// at most 255 bytes of UTF-8 (a long name cut at a whole character, its extension kept).
QString cleanExportFileName(const QString &name);
// Whether a saved export of this name may be handed to the default handler (documents, zip bundles and
// images only).
bool isOpenableExport(const QString &fileName);

// Saves the bytes in a new "tillora_" folder of the temporary folder and opens the file with the
// system's default handler; gives the full path. Throws MachineError with the message to show when the
// file was saved but not opened; failures to save reach the caller unchanged.
QCoro::Task<QString> openBytes(QByteArray bytes, QString fileName);

// Only web (http, https), mail (mailto:) and phone (tel:) addresses are handed to the system; anything
// else gives false.
QCoro::Task<bool> openExternalUrl(QString url);

// "" when the name is not a plain sound name.
QString notificationSoundAddress(const QString &baseUrl, const QString &name);
// The volume 0..1 as a whole percent.
int soundVolumePercent(double volume);
// Plays through the shared player; without a player the program stays silent (logged once a run).
QCoro::Task<> playNotificationSound(QString baseUrl, QString name, double volume);

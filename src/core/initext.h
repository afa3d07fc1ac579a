#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The text of an INI file with one key in its [General] section, in the form that
// QSettings (IniFormat) writes and reads back: made in memory, so that the file can be
// saved through saveFileBytes() while older files and the shipped ones still read
// through QSettings. The key must be plain (letters, digits, '_', '-', '.').
[[nodiscard]] QByteArray iniText(const QString &key, const QStringList &values);
[[nodiscard]] QByteArray iniText(const QString &key, const QByteArray &value);

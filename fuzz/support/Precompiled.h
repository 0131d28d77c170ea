#pragma once

// The headers nearly every parser and fuzz target includes, compiled once per library and once for
// all targets in the fuzz build: parsing them again for every file was most of that build's time.
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

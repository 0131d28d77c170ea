#pragma once

#include "core/model/Clock.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

namespace kv {

// One AI-written report, Markdown in `body`.
struct SavedReport
{
    QUuid id = QUuid::createUuid();
    QDateTime created = Clock::now();
    QString title;
    QString body;

    bool operator==(const SavedReport&) const = default;
};

size_t qHash(const SavedReport& report, size_t seed = 0);

} // namespace kv

// Records hold only relocatable members, so their lists grow by realloc rather than record by record.
Q_DECLARE_TYPEINFO(kv::SavedReport, Q_RELOCATABLE_TYPE);

#pragma once

#include "core/model/Result.h"

#include <QString>

// The contacts subsystem's failures: a domain, a code (for a Google service's reply, its HTTP status)
// and the text shown in the status line.
namespace kv::contacts {

inline const QString googleAuthDomain = QStringLiteral("GoogleAuth");
inline const QString loopbackDomain = QStringLiteral("Loopback");
inline const QString peopleDomain = QStringLiteral("People");
inline const QString contactsFileDomain = QStringLiteral("ContactsFile");

// An error whose own description is empty reads as the generic text for its domain and code.
Error makeError(const QString& domain, int code, const QString& description = QString());

} // namespace kv::contacts

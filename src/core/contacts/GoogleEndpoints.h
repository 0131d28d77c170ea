#pragma once

#include <QString>
#include <QUrl>

// Google's addresses. Scheme, host and port can be replaced through QUORB_URL_GOOGLE_AUTH,
// QUORB_URL_GOOGLE_TOKEN and QUORB_URL_PEOPLE (fakes on 127.0.0.1 in tests); paths stay Google's.
namespace kv::contacts::endpoints {

inline const QString contactsReadOnlyScope = QStringLiteral("https://www.googleapis.com/auth/contacts.readonly");

QUrl authorization();
QUrl token();
QUrl connections();

} // namespace kv::contacts::endpoints

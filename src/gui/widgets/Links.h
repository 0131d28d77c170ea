#pragma once

#include <QUrl>

#include <functional>

namespace kv::links {

// Only web and mail links leave the application.
bool isOpenable(const QUrl& url);
// Opens an allowed link in the user's default application; returns false for any other link.
bool open(const QUrl& url);
// Test seam: replaces the desktop call; an empty function restores it.
void setOpenerForTesting(std::function<void(const QUrl&)> opener);

} // namespace kv::links

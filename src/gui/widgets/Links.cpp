/*
 * Lets only http, https and mailto links leave the application, opening them with the desktop's
 * handler or, when a test has set one, with a function kept in a function-local static.
 */
#include "gui/widgets/Links.h"

#include <QDesktopServices>

namespace kv::links {
namespace {

std::function<void(const QUrl&)>& opener()
{
    static std::function<void(const QUrl&)> fn;
    return fn;
}

} // namespace

bool isOpenable(const QUrl& url)
{
    // Lowercased so "HTTPS" or "MailTo" pass too.
    const QString scheme = url.scheme().toLower();
    return url.isValid() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"));
}

bool open(const QUrl& url)
{
    if (!isOpenable(url))
        return false;
    if (opener())
        opener()(url);
    else
        QDesktopServices::openUrl(url);
    return true;
}

void setOpenerForTesting(std::function<void(const QUrl&)> fn)
{
    opener() = std::move(fn);
}

} // namespace kv::links

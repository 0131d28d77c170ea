/*
 * Puts off a page's read while LedgerFigures reports a rebuild, by connecting the read once to
 * rebuildEnded.
 */
#include "core/figures/FiguresWait.h"

#include "core/figures/LedgerFigures.h"

#include <utility>

namespace kv {

FiguresWait::FiguresWait(LedgerFigures& figures, QObject* context, std::function<void()> read)
    : m_figures(figures)
    , m_context(context)
    , m_read(std::move(read))
{
}

bool FiguresWait::later()
{
    if (!m_figures.isRebuilding())
        return false;
    // std::exchange sets the flag and gives its old value, so asking again during one rebuild adds
    // no second connection.
    if (!std::exchange(m_waiting, true)) {
        // Queued: the figures are taken in before anything reads them.
        QObject::connect(
            &m_figures, &LedgerFigures::rebuildEnded, m_context,
            [this] {
                // Cleared before the read, so a read that asks again during a newer rebuild
                // connects anew.
                m_waiting = false;
                m_read();
            },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    return true;
}

} // namespace kv

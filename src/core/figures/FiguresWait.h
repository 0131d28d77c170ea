#pragma once

#include <QObject>

#include <functional>

namespace kv {

class LedgerFigures;

// A page's wait for the figures while they are summed anew on a worker (after another device's
// changes spread over the ledger came in, say): read meanwhile, they are worked out from every
// transaction on the GUI thread, for a page that may not even be on screen. The page asks before
// it reads; while a rebuild runs, its read runs once the figures are in, however often it asked.
class FiguresWait
{
public:
    // `context` is the page: what waits goes with it. `read` reads the page's figures again.
    FiguresWait(LedgerFigures& figures, QObject* context, std::function<void()> read);

    // True when the figures are being summed: the read runs from the event loop once they are
    // in, and the caller reads nothing now. False: read now.
    bool later();

private:
    LedgerFigures& m_figures;
    QObject* m_context;
    std::function<void()> m_read;
    bool m_waiting = false;
};

} // namespace kv

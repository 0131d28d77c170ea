#pragma once

#include <QDateTime>

#include <functional>

namespace kv {

class DocumentHost;
struct AppData;
struct RecurringRun;

// Posts the recurring items that have come due into the store's document, as one change that
// names the transactions it added.
class RecurringPoster
{
public:
    explicit RecurringPoster(DocumentHost& document);

    // Returns how many transactions were posted.
    int processRecurring();

    // The postings due by `now` made in a document not yet in the store: a pass over every
    // transaction, so a load makes them on its own thread before the document comes in.
    static RecurringRun postDue(AppData& data, const QDateTime& now);
    // Announces, as the store's change, what postDue made in the document it now holds.
    void takeLoaded(const RecurringRun& run);

    // Called wherever due postings are made, on the thread that makes them.
    static void setPostingProbeForTesting(std::function<void()> probe);

private:
    DocumentHost& m_document;
};

} // namespace kv

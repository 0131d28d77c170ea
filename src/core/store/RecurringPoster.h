#pragma once

namespace kv {

class DocumentHost;

// Posts the recurring items that have come due into the store's document, as one change that
// names the transactions it added.
class RecurringPoster
{
public:
    explicit RecurringPoster(DocumentHost& document);

    // Returns how many transactions were posted.
    int processRecurring();

private:
    DocumentHost& m_document;
};

} // namespace kv

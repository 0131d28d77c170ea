#pragma once

namespace kv {

class AppStore;

// Posts the recurring items that have come due into the store's document, as one change that
// names the transactions it added.
class RecurringPoster
{
public:
    explicit RecurringPoster(AppStore& store);

    // Returns how many transactions were posted.
    int processRecurring();

private:
    AppStore& m_store;
};

} // namespace kv

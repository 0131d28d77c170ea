#pragma once

#include <type_traits>

namespace kv {
class AppStore;
class LedgerFigures;
} // namespace kv

namespace kv::test {

// A section's page (or a part of one) as its folder builds it: a page that reads the figures cache
// is handed the one made beside the store.
template <typename Page>
Page* newPage(AppStore& store, LedgerFigures& figures)
{
    if constexpr (std::is_constructible_v<Page, AppStore&, LedgerFigures&>)
        return new Page(store, figures);
    else
        return new Page(store);
}

} // namespace kv::test

#pragma once

// Whatever a parser hands to the document must be writable to the data file and read back: one value
// it cannot write makes every later save of the whole document fail.

#include "FuzzSupport.h"

#include "core/model/DataFile.h"

namespace kv::fuzz {

inline bool storable(const Transaction& tx)
{
    const auto written = DataFile::encodeRecord(tx);
    return written.ok() && DataFile::decodeRecord<Transaction>(written.value()).ok();
}

inline bool storable(const QDateTime& instant)
{
    Transaction tx;
    tx.date = instant;
    return storable(tx);
}

} // namespace kv::fuzz

// The data file as it lies on disk: whatever the user, a sync service or another version left there.
#include "FuzzSupport.h"

#include "core/model/DataFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kv::fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The decoder takes a view: reading past its end is a fault even where a QByteArray would
    // have a terminator.
    const auto decoded = kv::DataFile::decode(QByteArrayView(data, qsizetype(size)));
    if (!decoded.ok())
        return 0;
    // Whatever was read can be written, and what is written reads back cleanly and writes the same.
    const auto encoded = kv::DataFile::encode(decoded.value().data);
    KV_FUZZ_CHECK(encoded.ok());
    const auto again = kv::DataFile::decode(encoded.value());
    KV_FUZZ_CHECK(again.ok() && again.value().clean());
    const auto reencoded = kv::DataFile::encode(again.value().data);
    KV_FUZZ_CHECK(reencoded.ok() && reencoded.value() == encoded.value());
    return 0;
}

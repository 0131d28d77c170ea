// A contacts file as the user picks it: every contact read has a name without surrounding blanks, the
// stored source word and a key of its own, and reading the same bytes again gives the same contacts.
#include "FuzzSupport.h"

#include "core/contacts/VCardReader.h"

#include <QSet>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kv::fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = kv::fuzz::bytes(data, size);
    const kv::contacts::vcard::ReadResult read = kv::contacts::vcard::parse(bytes);
    KV_FUZZ_CHECK(read.contacts.size() + read.skipped == read.cards);
    QSet<QString> keys;
    for (const kv::Contact& contact : read.contacts) {
        KV_FUZZ_CHECK(!contact.name.isEmpty());
        KV_FUZZ_CHECK(!contact.name.startsWith(QLatin1Char(' ')) && !contact.name.endsWith(QLatin1Char(' ')));
        KV_FUZZ_CHECK(!contact.name.startsWith(QLatin1Char('\t')) && !contact.name.endsWith(QLatin1Char('\t')));
        KV_FUZZ_CHECK(contact.source == QLatin1String("mac"));
        KV_FUZZ_CHECK(contact.googleResourceName.startsWith(QLatin1String("mac:")));
        keys.insert(contact.googleResourceName);
    }
    KV_FUZZ_CHECK(keys.size() == read.contacts.size());
    const kv::contacts::vcard::ReadResult again = kv::contacts::vcard::parse(bytes);
    KV_FUZZ_CHECK(again.contacts.size() == read.contacts.size());
    for (qsizetype i = 0; i < read.contacts.size(); ++i) {
        KV_FUZZ_CHECK(again.contacts.at(i).name == read.contacts.at(i).name);
        KV_FUZZ_CHECK(again.contacts.at(i).googleResourceName == read.contacts.at(i).googleResourceName);
    }
    return 0;
}

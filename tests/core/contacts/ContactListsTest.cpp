/*
 * Checks the contact-list helpers: replaceSource, which merges a freshly fetched or imported list
 * from one source into the stored list; upsert; the search filter; and the texts shown in a row.
 * Contacts are built with person(name, source, resource, email), and names() lists a result's
 * names in order. Results come back sorted by name, with equal names in a defined order.
 */
#include "ContactSamples.h"

#include "core/contacts/ContactLists.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::contacts;
using kv::test::names;
using kv::test::person;

TEST(ReplaceSource, GoogleSyncKeepsIdsMirrorsTheAccountAndSortsStably)
{
    const Contact bea = person("Bea", manualSource);
    const Contact al = person("Al", googleSource, "r1", "old@example.com");
    const Contact cy = person("Cy", fileSource, "mac:1");
    const Contact gone = person("Gone", googleSource, "r9");
    const QList<Contact> stored{al, bea, cy, gone};
    const QList<Contact> fetched{person("Al", googleSource, "r1", "new@example.com"),
                                 person("Dee", googleSource, "r2")};

    // Al matches by resource r1 and keeps its stored id with the fetched email. Gone (r9) is not
    // fetched and is dropped. Bea and Cy come from other sources and pass through unchanged. Dee
    // is new and keeps its fetched id.
    const QList<Contact> result = replaceSource(stored, fetched, googleSource);
    EXPECT_EQ(names(result), (QStringList{"Al", "Bea", "Cy", "Dee"}));
    EXPECT_EQ(result.at(0).id, al.id);
    EXPECT_EQ(result.at(0).email, "new@example.com");
    EXPECT_EQ(result.at(1), bea);
    EXPECT_EQ(result.at(2), cy);
    EXPECT_EQ(result.at(3).id, fetched.at(1).id);
}

TEST(ReplaceSource, GivesEveryIdOutOnce)
{
    // A kept contact that carries a Google resource name (and shares an id with a Google one, as a
    // hand-edited file can) never lends its id to a fetched contact.
    Contact keptManual = person("Manual", manualSource, "r1");
    Contact storedGoogle = person("Old", googleSource, "r1");
    // Gives the stored Google contact the kept manual contact's id, so handing that id to the
    // fetched r1 contact would make a duplicate.
    storedGoogle.id = keptManual.id;
    Contact twinA = person("Twin", googleSource, "r2");
    Contact twinB = person("Twin", googleSource, "r2");
    const Contact storedTwin = person("Twin", googleSource, "r2");
    // Three fetched contacts, two of them sharing resource r2, against one stored r2 contact.
    const QList<Contact> result = replaceSource({keptManual, storedGoogle, storedTwin},
                                                {person("New", googleSource, "r1"), twinA, twinB}, googleSource);
    QSet<QUuid> ids;
    for (const Contact& c : result)
        ids.insert(c.id);
    // Every id in the result is distinct, across four contacts: the kept manual one plus the three
    // fetched ones.
    EXPECT_EQ(ids.size(), result.size());
    EXPECT_EQ(result.size(), 4);
    // The first of two with the same resource name keeps the stored id; the second its own.
    EXPECT_EQ(result.at(2).id, storedTwin.id);
    EXPECT_NE(result.at(3).id, storedTwin.id);
}

TEST(ReplaceSource, FileImportReplacesOnlyFileContactsAndPutsImportedFirstAmongEqualNames)
{
    const Contact manual = person("ann lee", manualSource);
    const Contact google = person("Zed", googleSource, "r1");
    const Contact oldFile = person("Old Name", fileSource, "mac:A");
    const Contact removed = person("Removed", fileSource, "mac:B");
    const QList<Contact> imported{person("Ann Lee", fileSource, "mac:A"), person("New", fileSource, "mac:C")};
    // Ann Lee matches the stored file contact through mac:A and takes its id; Removed (mac:B) is
    // gone; the manual and Google contacts stay.
    const QList<Contact> result = replaceSource({manual, google, oldFile, removed}, imported, fileSource);
    // Ann Lee and ann lee count as equal names, and the imported one is placed first.
    EXPECT_EQ(names(result), (QStringList{"Ann Lee", "ann lee", "New", "Zed"}));
    EXPECT_EQ(result.at(0).id, oldFile.id);
    EXPECT_EQ(result.at(2).id, imported.at(1).id);
    // An empty import removes every file contact and leaves the rest.
    EXPECT_TRUE(replaceSource({manual, oldFile}, {}, fileSource) == QList<Contact>{manual});
}

TEST(Upsert, ReplacesInPlaceOrAppendsAndKeepsTheNameOrder)
{
    QList<Contact> contacts{person("Bea", manualSource), person("Cy", manualSource)};
    Contact same = person("bea", manualSource);
    upsert(contacts, same);
    EXPECT_EQ(names(contacts), (QStringList{"Bea", "bea", "Cy"})); // appended after the equal name

    // After the first upsert, index 2 is Cy. Renamed and upserted, it replaces that entry, so the
    // count stays 3, and it moves to the front.
    Contact renamed = contacts.at(2);
    renamed.name = "  Aaron";
    upsert(contacts, renamed);
    EXPECT_EQ(names(contacts), (QStringList{"  Aaron", "Bea", "bea"}));
    EXPECT_EQ(contacts.size(), 3);
}

struct FilterCase
{
    const char* search;
    QList<int> rows;
};

class Filter : public ::testing::TestWithParam<FilterCase>
{
};

TEST_P(Filter, MatchesNameOrEmailButNeverPhone)
{
    QList<Contact> contacts{person("Ann Lee", manualSource, {}, "ann@work.example"),
                            person("Bob", manualSource, {}, "bob@home.example"), person("Cy", manualSource)};
    contacts[2].phone = "555 0100";
    // filter returns row indices into contacts, not the contacts themselves.
    EXPECT_EQ(filter(contacts, QString::fromUtf8(GetParam().search)), GetParam().rows);
}

// An empty search keeps every row. A single space matches only Ann Lee, whose name contains one.
// 555 is only in Cy's phone, so it finds nothing. "example" is in both emails.
INSTANTIATE_TEST_SUITE_P(Searches, Filter,
                         ::testing::Values(FilterCase{"", {0, 1, 2}}, FilterCase{"ANN", {0}},
                                           FilterCase{"home.ex", {1}}, FilterCase{" ", {0}}, FilterCase{"555", {}},
                                           FilterCase{"example", {0, 1}}, FilterCase{"zz", {}}));

TEST(RowTexts, SubtitleBadgeAndCount)
{
    Contact c = person("X", googleSource);
    EXPECT_EQ(subtitle(c), "");
    c.phone = "555";
    EXPECT_EQ(subtitle(c), "555");
    c.email = "x@example.com";
    // With both set, the email comes first, joined to the phone by a spaced middle dot.
    EXPECT_EQ(subtitle(c), QString::fromUtf8("x@example.com · 555"));
    EXPECT_EQ(sourceBadge(c), "Google");
    EXPECT_TRUE(isImported(c));
    c.source = fileSource;
    EXPECT_EQ(sourceBadge(c), "File");
    c.source = "other";
    EXPECT_EQ(sourceBadge(c), "");
    // Any source other than manual counts as imported, even one with no badge.
    EXPECT_TRUE(isImported(c));
    c.source = manualSource;
    EXPECT_FALSE(isImported(c));
    // There is no singular form: 1 gives "1 contacts".
    EXPECT_EQ(countText(1), "1 contacts");
    EXPECT_EQ(countText(0), "0 contacts");
}

/*
 * Tests the vCard reader. `parse` turns raw bytes into a `ReadResult` that counts cards seen and
 * cards skipped and holds the contacts in file order. `readFile` adds file checks and numbered
 * errors around the same parse. `cardsSurelyNamed` is a quick count that must never exceed what
 * `parse` yields, and `leastContactBytes` is a per-contact floor on data-file size. Inputs come
 * from fixture files, inline cards, large generated texts timed in thread CPU time, and a seeded
 * random mix of lines.
 */
#include "core/contacts/VCardReader.h"

#include "CpuTime.h"
#include "FifoGuard.h"
#include "HugeText.h"

#include "core/model/DataFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

using namespace kv;
using namespace kv::contacts;
using kv::test::hugeText;
using kv::test::isKeptStart;
using kv::test::threadCpuTime;

namespace {

// A failed open is recorded as a test failure, but `readAll` on the unopened file still returns
// empty bytes, so the caller fails on its counts instead of crashing.
QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(KV_FIXTURES_DIR "/contacts/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The contact one card should yield; an empty key means only the "mac:" prefix of the resource
// name is checked.
struct Expected
{
    QString name;
    QString email;
    QString phone;
    QString key;
};

// One fixture file with its card and skip counts and its contacts in order; in every case below,
// cards equals skipped plus contacts.
struct FileCase
{
    const char* file;
    int cards;
    int skipped;
    QList<Expected> contacts;
};

} // namespace

class ExportedFiles : public ::testing::TestWithParam<FileCase>
{
};

// Counts are compared first; the size assertion stops the loop from indexing past the shorter list
// when a card was dropped or added.
TEST_P(ExportedFiles, ReadEveryUsableCardWithItsFirstEmailAndPhone)
{
    const FileCase& c = GetParam();
    const vcard::ReadResult read = vcard::parse(fixture(c.file));
    EXPECT_EQ(read.cards, c.cards);
    EXPECT_EQ(read.skipped, c.skipped);
    ASSERT_EQ(read.contacts.size(), c.contacts.size());
    for (qsizetype i = 0; i < c.contacts.size(); ++i) {
        const Contact& got = read.contacts.at(i);
        const Expected& want = c.contacts.at(i);
        EXPECT_EQ(got.name, want.name) << i;
        EXPECT_EQ(got.email, want.email) << i;
        EXPECT_EQ(got.phone, want.phone) << i;
        // Contacts from every fixture carry the same source, whichever address book exported the
        // file.
        EXPECT_EQ(got.source, "mac");
        if (!want.key.isEmpty()) {
            EXPECT_EQ(got.googleResourceName, want.key) << i;
        }
        // Each key gets the "mac:" prefix, even for cards whose key is not pinned by `want.key`.
        EXPECT_TRUE(got.googleResourceName.startsWith("mac:")) << i;
    }
}

// In the 4.0 file two cards share a UID, so the second key gets "#2"; the card skipped there is
// counted in `cards` but yields no contact.
INSTANTIATE_TEST_SUITE_P(
    AddressBooks, ExportedFiles,
    ::testing::Values(FileCase{"apple-3.0.vcf",
                               3,
                               0,
                               {{"Ann Lee", "ann.lee@example.com", "+1 (555) 010-2000",
                                 "mac:5A3F2C1E-0B4D-4E8A-9C1B-111111111111:ABPerson"},
                                {"Bo", "", "", "mac:5A3F2C1E-0B4D-4E8A-9C1B-222222222222:ABPerson"},
                                {QString::fromUtf8("Françoise Marie Zoë"), "francoise.zoe@example.fr", "", ""}}},
                      FileCase{"google-3.0.vcf",
                               3,
                               1,
                               {{QString::fromUtf8("Carlos Díaz"), "carlos@example.es", "+34 600 111 222", ""},
                                {"Northwind Traders", "", "+1 206 555 0100", ""}}},
                      FileCase{"outlook-2.1.vcf",
                               3,
                               0,
                               {{QString::fromUtf8("Jürgen Müller"), "juergen@example.de", "+49 151 0000000", ""},
                                {QString::fromUtf8("André Renée"), "andre@example.fr", "", ""},
                                {"Pat Smith", "pat@example.com", "", ""}}},
                      FileCase{"rfc-4.0.vcf",
                               4,
                               1,
                               {{"Kim Park", "kim@example.com", "+1-555-555-5555;ext=5555",
                                 "mac:urn:uuid:4fbe8971-0bc3-424c-9c26-36c3e1eff6b1"},
                                {"Kim Park (copy)", "", "", "mac:urn:uuid:4fbe8971-0bc3-424c-9c26-36c3e1eff6b1#2"},
                                {"Lou, the builder", "", "", ""}}}));

struct NameCase
{
    const char* lines;
    const char* name; // empty: the card is skipped
};

class CardNames : public ::testing::TestWithParam<NameCase>
{
};

// Each case's lines are wrapped in a minimal 3.0 card so exactly one card is read; an empty
// expected name means that card must be counted as skipped.
TEST_P(CardNames, FollowTheNameOrder)
{
    const QByteArray card = QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\n") + GetParam().lines + "END:VCARD\r\n";
    const vcard::ReadResult read = vcard::parse(card);
    EXPECT_EQ(read.cards, 1);
    if (QByteArray(GetParam().name).isEmpty()) {
        EXPECT_TRUE(read.contacts.isEmpty());
        EXPECT_EQ(read.skipped, 1);
    } else {
        ASSERT_EQ(read.contacts.size(), 1);
        EXPECT_EQ(read.contacts.first().name, QString::fromUtf8(GetParam().name));
    }
}

// The cases fix the name order. Given and family from N come first ("Lee;Ann" gives "Ann Lee") and
// beat FN. Next come N's other parts, then FN, then the first NICKNAME entry, then ORG's first
// component with "\;" unescaped. Only the first N is used. Blank-only N fields make the card
// skipped even with NICKNAME and ORG present. Group prefixes are dropped, quoted-printable is
// decoded, and a fold drops exactly one leading blank or tab.
INSTANTIATE_TEST_SUITE_P(
    Names, CardNames,
    ::testing::Values(NameCase{"N:Lee;Ann;;;\r\nFN:Someone Else\r\n", "Ann Lee"},
                      NameCase{"N:;;Middle;;\r\n", "Middle"},
                      NameCase{"N:;;;;\r\nFN:\r\nNICKNAME:Bo,Bobby\r\nORG:Acme\r\n", "Bo"},
                      NameCase{"N:;;;;\r\nORG:Acme\\; Sons;Sales\r\n", "Acme; Sons"},
                      NameCase{"N:;  ;;;\r\nNICKNAME:Bo\r\nORG:Acme\r\n", ""},
                      NameCase{"FN:\t Tabbed \t\r\n", "Tabbed"},
                      NameCase{"N:Doe;Jane;;;\r\nN:Other;Name;;;\r\n", "Jane Doe"},
                      NameCase{"EMAIL:only@example.com\r\n", ""}, NameCase{"item2.FN:Grouped Name\r\n", "Grouped Name"},
                      NameCase{"FN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:Jos=E9\r\n", "José"},
                      NameCase{"FN:Split\r\n  Across\r\n\tLines\r\n", "Split AcrossLines"}));

// Neither card has a UID. Their keys must repeat across reads of the same bytes yet differ between
// the two cards, which share FN but not EMAIL.
TEST(VCardReader, KeysStayTheSameFromOneReadToTheNext)
{
    const QByteArray bytes = "BEGIN:VCARD\nFN:No Uid\nEMAIL:a@b.c\nEND:VCARD\nBEGIN:VCARD\nFN:No Uid\nEND:VCARD\n";
    const vcard::ReadResult first = vcard::parse(bytes);
    const vcard::ReadResult second = vcard::parse(bytes);
    ASSERT_EQ(first.contacts.size(), 2);
    EXPECT_EQ(first.contacts.at(0).googleResourceName, second.contacts.at(0).googleResourceName);
    EXPECT_NE(first.contacts.at(0).googleResourceName, first.contacts.at(1).googleResourceName);
}

// Traced: text before BEGIN, a line without a colon, a line with an empty name and a stray END are
// ignored. The bare "N" card is the one skipped. The last card, cut off by the end of input, still
// yields a contact with its email.
TEST(VCardReader, ABadCardCostsOnlyItself)
{
    const QByteArray bytes = "garbage before\r\nBEGIN:VCARD\r\nFN:First\r\nno colon here\r\n:empty name\r\n"
                             "END:VCARD\r\nEND:VCARD\r\nBEGIN:VCARD\r\nN\r\nEND:VCARD\r\n"
                             "BEGIN:VCARD\r\nFN:Unterminated\r\nEMAIL:u@example.com";
    const vcard::ReadResult read = vcard::parse(bytes);
    EXPECT_EQ(read.cards, 3);
    EXPECT_EQ(read.skipped, 1);
    ASSERT_EQ(read.contacts.size(), 2);
    EXPECT_EQ(read.contacts.at(0).name, "First");
    EXPECT_EQ(read.contacts.at(1).name, "Unterminated");
    EXPECT_EQ(read.contacts.at(1).email, "u@example.com");
}

// FF FE marks little-endian UTF-16, which matches the code units `utf16()` gives on a
// little-endian host.
TEST(VCardReader, ReadsUtf16FilesWithAByteOrderMark)
{
    const QString text = QString::fromUtf8("BEGIN:VCARD\r\nFN:Åsa\r\nEND:VCARD\r\n");
    QByteArray bytes("\xFF\xFE", 2);
    bytes += QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    const vcard::ReadResult read = vcard::parse(bytes);
    ASSERT_EQ(read.contacts.size(), 1);
    EXPECT_EQ(read.contacts.first().name, QString::fromUtf8("Åsa"));
}

// The error codes checked here are 1 for a missing file, 2 for a file above `maxFileBytes`, and 3
// for a file that holds no card; the message for code 2 names 64 MB.
TEST(VCardFile, IsRefusedAboveTheSizeCapAndWithoutAnyCard)
{
    QTemporaryDir dir;
    const QString big = dir.filePath("big.vcf");
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(vcard::maxFileBytes + 1)); // sparse: costs no disk
    }
    const Result<vcard::ReadResult> tooBig = vcard::readFile(big);
    ASSERT_FALSE(tooBig);
    EXPECT_EQ(tooBig.error().code, 2);
    EXPECT_EQ(tooBig.error().message, "The contacts file is larger than 64 MB.");

    const QString csv = dir.filePath("contacts.csv");
    {
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Name,Email\nAnn,ann@example.com\n");
    }
    const Result<vcard::ReadResult> notCards = vcard::readFile(csv);
    ASSERT_FALSE(notCards);
    EXPECT_EQ(notCards.error().code, 3);

    const Result<vcard::ReadResult> missing = vcard::readFile(dir.filePath("missing.vcf"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, 1);

    const Result<vcard::ReadResult> good = vcard::readFile(QStringLiteral(KV_FIXTURES_DIR "/contacts/apple-3.0.vcf"));
    ASSERT_TRUE(good);
    EXPECT_EQ(good.value().contacts.size(), 3);
}

// Reading time grows with the file, not with how often a key repeats or a line is folded.
TEST(VCardReader, ManyCardsSharingOneKeyAreReadInLinearTime)
{
    // All 20000 cards share one UID, so every key after the first needs a numbered suffix; the
    // 2000 ms cap on thread CPU time catches a suffix search that grows with the number of
    // repeats.
    constexpr int kCards = 20000;
    QByteArray bytes;
    for (int i = 0; i < kCards; ++i)
        bytes += "BEGIN:VCARD\r\nUID:same\r\nFN:Card " + QByteArray::number(i) + "\r\nEND:VCARD\r\n";
    const std::chrono::milliseconds before = threadCpuTime();
    const vcard::ReadResult read = vcard::parse(bytes);
    EXPECT_LT((threadCpuTime() - before).count(), 2000);
    ASSERT_EQ(read.contacts.size(), kCards);
    QSet<QString> keys;
    for (const Contact& c : read.contacts)
        keys.insert(c.googleResourceName);
    EXPECT_EQ(keys.size(), kCards);
    EXPECT_EQ(read.contacts.at(0).googleResourceName, "mac:same");
    EXPECT_EQ(read.contacts.at(1).googleResourceName, "mac:same#2");
    // Suffixes count occurrences of the UID, so card 20000 gets "#20000" and card 2 gets "#2".
    EXPECT_EQ(read.contacts.at(kCards - 1).googleResourceName, QStringLiteral("mac:same#%1").arg(kCards));
}

// Traced: A takes "k#3" and B takes "k". C gets "k#2". D would get "k#3", which A holds, so it
// moves on to "k#4". E gets "k#5". F's own UID "k#2" is already C's, so F gets "k#2#2".
TEST(VCardReader, SuffixesSkipKeysTheFileAlreadyUses)
{
    const QByteArray bytes = "BEGIN:VCARD\nUID:k#3\nFN:A\nEND:VCARD\nBEGIN:VCARD\nUID:k\nFN:B\nEND:VCARD\n"
                             "BEGIN:VCARD\nUID:k\nFN:C\nEND:VCARD\nBEGIN:VCARD\nUID:k\nFN:D\nEND:VCARD\n"
                             "BEGIN:VCARD\nUID:k\nFN:E\nEND:VCARD\nBEGIN:VCARD\nUID:k#2\nFN:F\nEND:VCARD\n";
    QStringList keys;
    for (const Contact& c : vcard::parse(bytes).contacts)
        keys << c.googleResourceName;
    EXPECT_EQ(keys, (QStringList{"mac:k#3", "mac:k", "mac:k#2", "mac:k#4", "mac:k#5", "mac:k#2#2"}));
}

TEST(VCardReader, ALineFoldedManyTimesIsReadInLinearTime)
{
    constexpr int kFolds = 400000;
    struct Case
    {
        QByteArray head; // the folded line's start
        QByteArray fold; // one continuation
    };
    // The first case is a line that never reaches a colon over 400000 continuations; the second
    // joins 400000 quoted-printable soft breaks into one value.
    const Case cases[] = {
        {"X-LONG", "\r\n x"},                          // no colon anywhere in the line
        {"NOTE;ENCODING=QUOTED-PRINTABLE:", "x=\r\n"}, // soft breaks
    };
    for (const Case& c : cases) {
        QByteArray bytes = "BEGIN:VCARD\r\nFN:Folded\r\n" + c.head;
        bytes.reserve(bytes.size() + qsizetype(c.fold.size()) * kFolds + 64);
        for (int i = 0; i < kFolds; ++i)
            bytes += c.fold;
        // The EMAIL line after the folded one must still be read, which shows the long line ended
        // in the right place.
        bytes += "\r\nEMAIL:f@example.com\r\nEND:VCARD\r\n";
        const std::chrono::milliseconds before = threadCpuTime();
        const vcard::ReadResult read = vcard::parse(bytes);
        EXPECT_LT((threadCpuTime() - before).count(), 2000) << c.head.constData();
        ASSERT_EQ(read.contacts.size(), 1) << c.head.constData();
        EXPECT_EQ(read.contacts.first().name, "Folded");
        EXPECT_EQ(read.contacts.first().email, "f@example.com") << c.head.constData();
    }
}

// With `cancel` already true, `parse` returns at once and flags `cancelled`. `readFile` turns that
// into error code 4, and clearing the flag lets the same file yield all 5000 contacts.
TEST(VCardReader, StopsWhenCancelled)
{
    QByteArray bytes;
    for (int i = 0; i < 5000; ++i)
        bytes += "BEGIN:VCARD\nFN:Card\nEND:VCARD\n";
    std::atomic<bool> cancel{true};
    const vcard::ReadResult read = vcard::parse(bytes, &cancel);
    EXPECT_TRUE(read.cancelled);

    QTemporaryDir dir;
    const QString path = dir.filePath("cards.vcf");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const Result<vcard::ReadResult> stopped = vcard::readFile(path, &cancel);
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().code, 4);
    cancel = false;
    EXPECT_EQ(vcard::readFile(path, &cancel).value().contacts.size(), 5000);
}

// `readFile` must fail with the open message rather than block waiting for a writer; the failure
// text ties `rescued()` being true to the reader having waited.
TEST(VCardFile, AFifoIsRefusedWithoutWaitingForAWriter)
{
    QTemporaryDir dir;
    test::FifoGuard fifo(dir.filePath("contacts.vcf"));
    ASSERT_TRUE(fifo.made());
    const Result<vcard::ReadResult> read = vcard::readFile(dir.filePath("contacts.vcf"));
    EXPECT_FALSE(fifo.rescued()) << "the reader waited on the FIFO";
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message, "The contacts file could not be opened.");
}

// A contacts file may hold megabytes in one value; the contact keeps only its start, so the
// contacts list that shows it stays responsive.
TEST(VCardFile, AHugeValueKeepsOnlyItsStart)
{
    // `member` selects the contact field a property fills, and `before` is what the field holds
    // ahead of the value, such as the "mac:" prefix of a UID key.
    const struct
    {
        QByteArray property;
        QString Contact::*member;
        QString before; // what the contact puts ahead of the value
    } cases[] = {
        {"FN", &Contact::name, {}},
        {"N", &Contact::name, {}},
        {"NICKNAME", &Contact::name, {}},
        {"ORG", &Contact::name, {}},
        {"EMAIL", &Contact::email, {}},
        {"TEL", &Contact::phone, {}},
        {"UID", &Contact::googleResourceName, QStringLiteral("mac:")},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString huge = hugeText(QString::fromLatin1(c.property) + QStringLiteral(" value"));
        QByteArray bytes = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
        // Properties that are not name sources get an FN line, so the card is not skipped for
        // lacking a name.
        if (c.property != "FN" && c.property != "N" && c.property != "NICKNAME" && c.property != "ORG")
            bytes += "FN:Ama Mensah\r\n";
        bytes += c.property + ':' + huge.toUtf8() + "\r\nEND:VCARD\r\n";
        const QString path = dir.filePath(QString::fromLatin1(c.property) + QStringLiteral(".vcf"));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(bytes), bytes.size());
        }
        const Result<vcard::ReadResult> read = vcard::readFile(path);
        ASSERT_TRUE(read) << c.property.constData();
        ASSERT_EQ(read.value().contacts.size(), 1) << c.property.constData();
        // The field must be a kept start of `before` plus the huge text, not the full text.
        EXPECT_TRUE(isKeptStart(read.value().contacts.first().*c.member, c.before + huge)) << c.property.constData();
    }
}

// The quick count an import checks the data file's bound with before the parse: never more cards
// than the parse gives contacts (a refusal on it is one the whole read would give), and every
// plainly written card of an address book's export counted.
TEST(VCardCount, NeverCountsMoreCardsThanTheParseGivesContacts)
{
    const auto card = [](const char* lines) {
        return QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\n") + lines + "END:VCARD\r\n";
    };
    // `fromLatin1` then the native code units; without a byte order mark these bytes are the
    // UTF-16 case that must count zero.
    const auto utf16 = [](const QByteArray& text) {
        const QString s = QString::fromLatin1(text);
        return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2); // little-endian here
    };
    struct Case
    {
        const char* name;
        QByteArray bytes;
        int counted;
    };
    // The count only credits cards whose name is plain in the raw bytes. These inputs all count
    // zero: name-line parameters, quoted-printable anywhere that may swallow the END, UTF-16, a
    // quoted colon, and a fold that lengthens BEGIN. For "first N counts, last FN", card one's
    // first N is empty and card two's last FN is empty.
    const Case cases[] = {
        {"plain names", card("N:Lee;Ann;;;\r\n") + card("FN:Bo\r\n") + card("item1.FN:Grouped\r\n"), 3},
        {"lower case and trailing blanks",
         QByteArray("begin:vcard\nfn:ann\nend:vcard\nBEGIN:VCARD \t\nFN:Bo\nEND:VCARD \n"), 2},
        {"no name", card("EMAIL:only@example.com\r\n") + card("FN:\r\n") + card("FN: \t\r\n"), 0},
        {"N with only a prefix falls to FN, not counted", card("N:;;;Dr.;\r\nFN:Who\r\n"), 0},
        {"N of blanks is no name", card("N:;  ;;;\r\nFN:Someone\r\n"), 0},
        {"the first N counts, the last FN", card("N:;;;;\r\nN:Doe;Jane;;;\r\n") + card("FN:A\r\nFN:\r\n"), 0},
        {"escapes are not taken for letters", card("FN:\\n\\n\r\n") + card("N:\\,;;;;\r\n"), 0},
        {"a letter before the escape still counts", card("FN:A\\,B\r\n"), 1},
        {"parameters may encode the name",
         card("FN;CHARSET=UTF-8:Ann\r\n") + card("FN;ENCODING=QUOTED-PRINTABLE:Jos=E9\r\n"), 0},
        {"a folded name line", card("FN:Split\r\n  Across\r\n"), 1},
        {"a soft break swallows the end", card("FN:Ann\r\nNOTE;ENCODING=QUOTED-PRINTABLE:x=\r\n") + card("FN:Bo\r\n"),
         0},
        {"a folded begin", QByteArray("\r\n BEGIN:VCARD\r\nFN:Ann\r\nEND:VCARD\r\n"), 1},
        {"a begin that a fold lengthens", QByteArray("BEGIN:VCARD\r\n X\r\nFN:Ann\r\nEND:VCARD\r\n"), 0},
        {"a card inside a card", card("FN:Outer\r\nAGENT:\r\nBEGIN:VCARD\r\nFN:Inner\r\nEND:VCARD\r\n"), 1},
        {"a last card without its end", card("FN:Ann\r\n") + "BEGIN:VCARD\r\nFN:Bo\r\n", 1},
        {"a UTF-8 byte order mark", QByteArray("\xEF\xBB\xBF") + card("FN:Ann\r\n"), 1},
        {"UTF-16 is not counted", QByteArray("\xFF\xFE") + utf16(card("FN:Ann\r\n")), 0},
        {"a quoted colon in a parameter", card("FN;X-A=\"a:b\":Ann\r\n"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int counted = vcard::cardsSurelyNamed(c.bytes);
        EXPECT_EQ(counted, c.counted);
        // Whatever the exact count, it must stay at or below the contacts that `parse` gives, so a
        // refusal based on it is one the full read would also give.
        EXPECT_LE(counted, vcard::parse(c.bytes).contacts.size());
    }

    // Cards made of lines that each could mislead a count, in every order a seed gives.
    const QList<QByteArray> lines = {
        "BEGIN:VCARD",
        "END:VCARD",
        "begin:vcard ",
        "FN:Ann",
        "FN:",
        "N:Lee;Ann;;;",
        "N:;;;;",
        "N:;;;x;",
        "NOTE;ENCODING=QUOTED-PRINTABLE:a=",
        "FN;ENCODING=QUOTED-PRINTABLE:B=",
        " BEGIN:VCARD",
        " x",
        "\tEND:VCARD",
        "",
        "FN:\\n",
        "item.FN:C",
        "FN;X=\"q:r\":D",
        "EMAIL:e@x",
        "X-ABUID:1",
    };
    // A fixed seed makes a failing round repeatable, and the failing bytes are printed with the
    // assertion.
    QRandomGenerator random(20260615);
    for (int round = 0; round < 4000; ++round) {
        QByteArray bytes;
        const int count = int(random.bounded(1, 24));
        for (int i = 0; i < count; ++i)
            bytes += lines.at(int(random.bounded(int(lines.size())))) + (random.bounded(2) ? "\r\n" : "\n");
        ASSERT_LE(vcard::cardsSurelyNamed(bytes), vcard::parse(bytes).contacts.size()) << bytes.toStdString();
    }
}

// A contact's least size in the data file is a floor for every contact a card gives.
TEST(VCardCount, TheLeastContactIsAFloorForEveryContact)
{
    // The three cards differ in content: a UID, a two-byte UTF-8 name, and N with email and phone.
    const vcard::ReadResult read =
        vcard::parse("BEGIN:VCARD\r\nFN:A\r\nUID:u\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:\xC3\xA9\r\nEND:VCARD\r\n"
                     "BEGIN:VCARD\r\nN:Lee;Ann;;;\r\nEMAIL:a@b\r\nTEL:1\r\nEND:VCARD\r\n");
    ASSERT_EQ(read.contacts.size(), 3);
    for (const Contact& c : read.contacts) {
        SCOPED_TRACE(c.name.toStdString());
        // Listing two copies minus listing one gives the bytes one more contact adds to the data
        // file, and that must reach the floor.
        EXPECT_GE(DataFile::listedBytes(QList<Contact>{c, c}) - DataFile::listedBytes(QList<Contact>{c}),
                  vcard::leastContactBytes());
    }
    EXPECT_GT(vcard::leastContactBytes(), 100);
}

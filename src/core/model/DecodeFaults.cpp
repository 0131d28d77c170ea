/*
 * Collects the problems met while decoding a data file and words them as one message for the user.
 * Each add method records or merges a Fault of one kind at a place, which is a path such as
 * "settings.baseCurrency" or "debts[].payments", with an optional key and a count. The query
 * methods read the same list back. describe walks the faults in the order they were added. It
 * builds one sentence per fault with sentence, or one per map with entriesSentence, using the noun
 * table to name records the way the user knows them.
 */
#include "core/model/DecodeFaults.h"

namespace kv {
namespace {

// How the user knows the records of each list, singular and plural.
struct Noun
{
    const char* place;
    const char* one;
    const char* many;
};

// nounOf matches each place whole; a place not listed here falls back to its quoted path.
constexpr Noun kNouns[] = {
    {"transactions", "transaction", "transactions"},
    {"budgets", "budget", "budgets"},
    {"wishlist", "wish", "wishes"},
    {"recurring", "recurring item", "recurring items"},
    {"goals", "savings goal", "savings goals"},
    {"contacts", "contact", "contacts"},
    {"accounts", "wallet", "wallets"},
    {"debts", "debt", "debts"},
    {"rules", "category rule", "category rules"},
    {"reports", "saved report", "saved reports"},
    {"holdings", "holding", "holdings"},
    {"settings.customExpenseCategories", "custom expense category", "custom expense categories"},
    {"settings.customIncomeCategories", "custom income category", "custom income categories"},
    {"settings.hiddenDefaultCategories", "hidden category", "hidden categories"},
    {"transactions[].splits", "split of a transaction", "splits of transactions"},
    {"debts[].payments", "debt payment", "debt payments"},
};

const Noun* nounOf(const QString& place)
{
    for (const Noun& noun : kNouns) {
        if (place == QLatin1String(noun.place))
            return &noun;
    }
    return nullptr;
}

QString quoted(const QString& text)
{
    return QStringLiteral("“%1”").arg(text);
}

// For example, 3 and "debts" give "3 debts", while 1 and an unlisted "x" give "1 entry of “x”".
QString counted(int count, const QString& place)
{
    if (const Noun* noun = nounOf(place))
        return QString::number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? noun->one : noun->many);
    return QString::number(count) + (count == 1 ? QStringLiteral(" entry of ") : QStringLiteral(" entries of ")) +
           quoted(place);
}

// The value at `place` as a phrase: "the exchange rates", "the setting “baseCurrency”".
QString valueAt(const QString& place)
{
    if (place == QLatin1String("fxRates"))
        return QStringLiteral("the exchange rates");
    if (place == QLatin1String("settings"))
        return QStringLiteral("the settings");
    if (place.startsWith(QLatin1String("settings.")))
        return QStringLiteral("the setting ") + quoted(place.mid(9));
    if (const Noun* noun = nounOf(place))
        return QStringLiteral("the list of ") + QLatin1String(noun->many);
    return quoted(place);
}

// The longest code a message names whole: a file may hold any text as a key.
constexpr qsizetype kLongestNamedKey = 16;

// Keys longer than 16 characters are cut to 15 plus an ellipsis, so the shown text is 16 long; a
// 20-character key loses its last 5.
QString namedKey(const QString& key)
{
    return quoted(key.size() > kLongestNamedKey ? key.left(kLongestNamedKey - 1) + QChar(0x2026) : key);
}

// The entries of one map left out, in one sentence: "the exchange rates of “ZZZ” and “QQQ” could not
// be used and were left out".
QString entriesSentence(const QString& place, const QList<DecodeFaults::Fault>& faults)
{
    QStringList names;
    int unnamed = 0;
    // Named faults add one name each, since they are created with count 1, while the keyless fault
    // carries how many keys were lumped together.
    for (const DecodeFaults::Fault& f : faults) {
        if (f.kind != DecodeFaults::Kind::EntryLeftOut || f.place != place)
            continue;
        if (f.key.isEmpty())
            unnamed += f.count;
        else
            names.append(namedKey(f.key));
    }
    const int total = int(names.size()) + unnamed;
    if (unnamed > 0)
        names.append(QStringLiteral("%1 more").arg(unnamed));
    // For example, names “ZZZ” and “QQQ” with 3 unnamed give "“ZZZ”, “QQQ” and 3 more" and a total
    // of 5, so the plural wording is used.
    QString list = names.constLast();
    if (names.size() > 1)
        list =
            QStringList(names.cbegin(), names.cend() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + list;
    const bool rates = place == QLatin1String("fxRates");
    QString what;
    // Exchange rates put the list after the phrase; other maps put it between "the entries" and
    // "of" the quoted place.
    if (rates)
        what = total == 1 ? QStringLiteral("the exchange rate of ") : QStringLiteral("the exchange rates of ");
    else
        what = (total == 1 ? QStringLiteral("the entry ") : QStringLiteral("the entries ")) + list +
               QStringLiteral(" of ") + quoted(place);
    if (rates)
        what += list;
    return what + (total == 1 ? QStringLiteral(" could not be used and was left out")
                              : QStringLiteral(" could not be used and were left out"));
}

QString sentence(const DecodeFaults::Fault& f)
{
    switch (f.kind) {
    case DecodeFaults::Kind::Unreadable:
        if (f.place == QLatin1String("settings"))
            return QStringLiteral("the settings could not be read and are back to their defaults");
        if (f.place.startsWith(QLatin1String("settings.")))
            return valueAt(f.place) + QStringLiteral(" could not be read and is back to its default");
        return valueAt(f.place) + QStringLiteral(" could not be read");
    case DecodeFaults::Kind::RecordsLeftOut:
        return counted(f.count, f.place) + (f.count == 1 ? QStringLiteral(" could not be read and was left out")
                                                         : QStringLiteral(" could not be read and were left out"));
    case DecodeFaults::Kind::RepeatedKey: {
        const QString head =
            f.key.isEmpty() ? QStringLiteral("other keys appear more than once")
                            : QStringLiteral("the key ") + quoted(f.key) + QStringLiteral(" appears more than once");
        const QString tail = f.key.isEmpty() ? QStringLiteral(" (the first of each was read)")
                                             : QStringLiteral(" (the first one was read)");
        // An empty place means the key repeated at the top level of the file.
        if (f.place.isEmpty())
            return head + tail;
        // List places that name records say how many records held the repeat; settings lists are
        // named as values instead.
        if (nounOf(f.place) && !f.place.startsWith(QLatin1String("settings.")))
            return head + QStringLiteral(" in ") + counted(f.count, f.place) + tail;
        return head + QStringLiteral(" in ") + valueAt(f.place) + tail;
    }
    case DecodeFaults::Kind::NotDecoded:
        // For this kind, the place carries the whole reason text set by notDecoded; a final full
        // stop is dropped so the joined message can punctuate it.
        return f.place.endsWith(QLatin1Char('.')) ? f.place.chopped(1) : f.place;
    case DecodeFaults::Kind::NewIds:
        return counted(f.count, f.place) +
               (f.count == 1 ? QStringLiteral(" had the same id as another and was given a new one")
                             : QStringLiteral(" had the same id as another and were given new ones"));
    case DecodeFaults::Kind::EntryLeftOut:
        break; // said for all of its map at once (entriesSentence)
    }
    return {};
}

} // namespace

void DecodeFaults::addUnreadable(const QString& place)
{
    const Fault f{Kind::Unreadable, place, QString(), 0};
    // Each unreadable place is kept once, however often it is reported.
    if (!m_faults.contains(f))
        m_faults.append(f);
}

void DecodeFaults::addCount(Kind kind, const QString& place, int count)
{
    // Zero or negative counts add nothing, so no empty fault is created.
    if (count <= 0)
        return;
    // There is one fault per kind and place, and later counts add to it.
    for (Fault& f : m_faults) {
        if (f.kind == kind && f.place == place) {
            f.count += count;
            return;
        }
    }
    m_faults.append(Fault{kind, place, QString(), count});
}

int DecodeFaults::countOf(Kind kind, const QString& place) const
{
    for (const Fault& f : m_faults) {
        if (f.kind == kind && f.place == place)
            return f.count;
    }
    return 0;
}

void DecodeFaults::addRecordsLeftOut(const QString& place, int count)
{
    addCount(Kind::RecordsLeftOut, place, count);
}

void DecodeFaults::addRepeatedKey(const QString& place, const QString& key)
{
    // Past a few dozen different keys the rest are counted together (an empty key), so a file that
    // repeats thousands of different keys neither slows decoding down nor floods the message.
    constexpr int kNamed = 32;
    // named counts repeated-key faults across all places, not only this one, so the limit of 32 is
    // shared by the whole file.
    int named = 0;
    for (Fault& f : m_faults) {
        if (f.kind != Kind::RepeatedKey)
            continue;
        ++named;
        if (f.place == place && f.key == key) {
            ++f.count;
            return;
        }
    }
    // Beyond the limit, the call is redone with an empty key, which joins or creates this place's
    // counted-together fault; that fault may itself push the total past 32.
    if (named >= kNamed && !key.isEmpty())
        return addRepeatedKey(place, QString());
    m_faults.append(Fault{Kind::RepeatedKey, place, key, 1});
}

void DecodeFaults::addNewIds(const QString& place, int count)
{
    addCount(Kind::NewIds, place, count);
}

void DecodeFaults::addEntryLeftOut(const QString& place, const QString& key)
{
    // Past a few dozen different keys the rest are counted together (an empty key), as repeated
    // keys are: a table of thousands of bad entries neither slows decoding down nor floods the message.
    constexpr int kNamed = 32;
    int named = 0;
    for (Fault& f : m_faults) {
        if (f.kind != Kind::EntryLeftOut || f.place != place)
            continue;
        // The place's keyless fault returns before any new name is added, so once it exists every
        // further entry only raises its count.
        if (f.key.isEmpty()) {
            ++f.count;
            return;
        }
        ++named;
    }
    // The limit here is per place: each map may name 32 keys of its own.
    if (named >= kNamed) {
        m_faults.append(Fault{Kind::EntryLeftOut, place, QString(), 1});
        return;
    }
    m_faults.append(Fault{Kind::EntryLeftOut, place, key, 1});
}

QStringList DecodeFaults::entriesLeftOut(const QString& place) const
{
    QStringList out;
    for (const Fault& f : m_faults) {
        // Keys lumped into the keyless fault are not listed, so this can be shorter than the
        // number of entries left out.
        if (f.kind == Kind::EntryLeftOut && f.place == place && !f.key.isEmpty())
            out.append(f.key);
    }
    return out;
}

DecodeFaults DecodeFaults::notDecoded(const QString& reason)
{
    DecodeFaults faults;
    faults.m_faults.append(Fault{Kind::NotDecoded, reason, QString(), 0});
    return faults;
}

QStringList DecodeFaults::places() const
{
    QStringList out;
    for (const Fault& f : m_faults) {
        QString place = f.place;
        if (f.kind == Kind::NotDecoded)
            continue;
        // Repeats at the top level are listed by their key, or as "(root)" for the
        // counted-together fault.
        if (f.kind == Kind::RepeatedKey && f.place.isEmpty())
            place = f.key.isEmpty() ? QStringLiteral("(root)") : f.key;
        if (!out.contains(place))
            out.append(place);
    }
    return out;
}

int DecodeFaults::recordsLeftOut(const QString& place) const
{
    return countOf(Kind::RecordsLeftOut, place);
}

int DecodeFaults::newIds(const QString& place) const
{
    return countOf(Kind::NewIds, place);
}

bool DecodeFaults::isUnreadable(const QString& place) const
{
    return m_faults.contains(Fault{Kind::Unreadable, place, QString(), 0});
}

QString DecodeFaults::describe() const
{
    // A file damaged everywhere would otherwise give a message nobody reads to the end.
    constexpr qsizetype kShown = 6;
    // The entries left out of one map make one fault, said where its first one was found.
    QList<const Fault*> shown;
    QStringList mapsSaid;
    for (const Fault& f : m_faults) {
        // Later faults of a map already said are dropped here; entriesSentence gathers them all
        // when the first one is worded.
        if (f.kind == Kind::EntryLeftOut) {
            if (mapsSaid.contains(f.place))
                continue;
            mapsSaid.append(f.place);
        }
        shown.append(&f);
    }
    QStringList parts;
    for (qsizetype i = 0; i < shown.size() && i < kShown; ++i) {
        const Fault& f = *shown.at(i);
        parts.append(f.kind == Kind::EntryLeftOut ? entriesSentence(f.place, m_faults) : sentence(f));
    }
    // For example, nine shown faults give six sentences and "and 3 more problems".
    if (shown.size() > kShown) {
        const qsizetype more = shown.size() - kShown;
        parts.append(QStringLiteral("and %1 more %2")
                         .arg(more)
                         .arg(more == 1 ? QStringLiteral("problem") : QStringLiteral("problems")));
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace kv

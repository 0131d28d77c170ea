#include "core/model/LongTexts.h"

#include <QHash>
#include <QReadWriteLock>

#include <algorithm>
#include <atomic>

namespace kv::longtexts {
namespace {

constexpr char16_t kEllipsis = u'\u2026';

// An original and the length it was shortened to: a report body and a payee of the same text are
// shortened differently.
struct Cut
{
    QString text;
    qsizetype max = 0;

    bool operator==(const Cut&) const = default;
};

size_t qHash(const Cut& cut, size_t seed = 0)
{
    return qHashMulti(seed, cut.text, cut.max);
}

class Registry
{
public:
    static Registry& instance()
    {
        static Registry registry;
        return registry;
    }

    QString shortened(QString text, qsizetype max)
    {
        const Cut cut{std::move(text), max};
        {
            const QReadLocker read(&m_lock);
            const auto known = m_shortOf.constFind(cut);
            if (known != m_shortOf.constEnd())
                return known.value();
        }
        const QWriteLocker write(&m_lock);
        const auto known = m_shortOf.constFind(cut);
        if (known != m_shortOf.constEnd())
            return known.value();
        // The longest start of the original; when another original with the same start holds it, the
        // start followed by a number, counted on from the last one that start gave out. Each new text
        // costs one or two looks whatever the number of texts alike: trying every shorter start against
        // all the earlier ones made a file of thousands of long texts alike take minutes to read.
        const QString start = startOf(cut.text, max - 1);
        if (start.isEmpty())
            return cut.text; // no whole character fits: kept whole rather than mistaken for another
        const QString longest = start + QChar(kEllipsis);
        if (!m_originalOf.contains(longest))
            return take(cut, longest);
        qsizetype& next = m_nextNumber[longest];
        for (next = std::max<qsizetype>(next, 2);; ++next) {
            const QString number = QStringLiteral(" (%1)").arg(next) + QChar(kEllipsis);
            const QString numbered = startOf(cut.text, max - number.size());
            if (numbered.isEmpty())
                return cut.text; // no room for a start and a number
            QString candidate = numbered + number;
            if (!m_originalOf.contains(candidate)) {
                ++next;
                return take(cut, std::move(candidate));
            }
        }
    }

    QString original(const QString& text) const
    {
        if (!m_any.load(std::memory_order_acquire) || text.isEmpty() || text.back() != QChar(kEllipsis))
            return text;
        const QReadLocker read(&m_lock);
        return m_originalOf.value(text, text);
    }

private:
    // At most `units` UTF-16 units of the start of `text`, never half a surrogate pair.
    static QString startOf(const QString& text, qsizetype units)
    {
        if (units <= 0)
            return {};
        qsizetype at = std::min(units, text.size());
        if (at < text.size() && text.at(at - 1).isHighSurrogate() && text.at(at).isLowSurrogate())
            --at;
        return text.left(at);
    }

    // Under the write lock.
    QString take(const Cut& cut, QString held)
    {
        m_originalOf.insert(held, cut.text);
        m_shortOf.insert(cut, held);
        m_any.store(true, std::memory_order_release);
        return held;
    }

    mutable QReadWriteLock m_lock;
    QHash<QString, QString> m_originalOf;   // shortened text -> original
    QHash<Cut, QString> m_shortOf;          // original and length -> shortened text
    QHash<QString, qsizetype> m_nextNumber; // longest start taken -> the number its next alike gets
    std::atomic<bool> m_any{false};
};

} // namespace

QString shortened(QString text, qsizetype max)
{
    if (text.size() <= max || max < 2)
        return text;
    return Registry::instance().shortened(std::move(text), max);
}

QString original(const QString& text)
{
    return Registry::instance().original(text);
}

} // namespace kv::longtexts

#include "core/model/LongTexts.h"

#include <QHash>
#include <QReadWriteLock>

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
        // The longest free start of the original; another original with the same start already
        // holds the longer ones.
        for (qsizetype keep = max - 1; keep > 0; --keep) {
            qsizetype at = keep;
            if (cut.text.at(at - 1).isHighSurrogate() && cut.text.at(at).isLowSurrogate())
                --at;
            if (at == 0)
                break;
            QString candidate = cut.text.left(at) + QChar(kEllipsis);
            if (m_originalOf.contains(candidate))
                continue;
            m_originalOf.insert(candidate, cut.text);
            m_shortOf.insert(cut, candidate);
            m_any.store(true, std::memory_order_release);
            return candidate;
        }
        return cut.text; // every start is taken: kept whole rather than mistaken for another
    }

    QString original(const QString& text) const
    {
        if (!m_any.load(std::memory_order_acquire) || text.isEmpty() || text.back() != QChar(kEllipsis))
            return text;
        const QReadLocker read(&m_lock);
        return m_originalOf.value(text, text);
    }

private:
    mutable QReadWriteLock m_lock;
    QHash<QString, QString> m_originalOf; // shortened text -> original
    QHash<Cut, QString> m_shortOf;        // original and length -> shortened text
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

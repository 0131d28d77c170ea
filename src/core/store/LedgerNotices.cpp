#include "core/store/LedgerNotices.h"

#include "core/store/DocumentHost.h"
#include "core/store/SetIfChanged.h"

namespace kv {

LedgerNotices::LedgerNotices(DocumentHost& document)
    : m_document(document)
{
}

void LedgerNotices::deleteWithUndo(const QSet<QUuid>& ids, qsizetype near)
{
    if (m_document.isLoading())
        return;
    m_lastDeleted = m_document.deleteTransactions(ids, near);
    const qsizetype n = m_lastDeleted.size();
    const QString text =
        QStringLiteral("Deleted %1 transaction%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"));
    // A second deletion of as many is news all the same: the banner tells it, and Undo now brings
    // back this one.
    if (m_undoBanner == text)
        emit undoBannerChanged();
    else
        setUndoBanner(text);
}

void LedgerNotices::undoDelete()
{
    if (m_lastDeleted.isEmpty() || m_document.isLoading())
        return;
    m_document.addTransactions(std::exchange(m_lastDeleted, {}));
    setUndoBanner(std::nullopt);
}

void LedgerNotices::showNotice(const QString& text)
{
    m_lastDeleted.clear();
    // The banner may already hold this text; its Undo still has to go.
    if (m_undoBanner == text)
        emit undoBannerChanged();
    else
        setUndoBanner(text);
}

void LedgerNotices::setUndoBanner(const std::optional<QString>& value)
{
    setIfChanged(m_undoBanner, value, this, &LedgerNotices::undoBannerChanged);
}

} // namespace kv

#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

namespace kv {

// A request to show the ledger filtered: type (stored TxType string), start, end (exclusive), label.
struct TxDrilldown
{
    QString type;
    QDateTime start;
    QDateTime end;
    QString label;

    bool operator==(const TxDrilldown&) const = default;
};

// Requests from one screen to show another (a figure asking for the ledger's transactions behind
// it). Not part of the document: nothing is saved, and a request stays until it is taken.
class Navigation : public QObject
{
    Q_OBJECT
    Q_PROPERTY(
        std::optional<kv::TxDrilldown> txDrilldown READ txDrilldown WRITE setTxDrilldown NOTIFY txDrilldownChanged)

public:
    using QObject::QObject;

    std::optional<TxDrilldown> txDrilldown() const { return m_txDrilldown; }
    // Announces real changes only.
    void setTxDrilldown(const std::optional<TxDrilldown>& value);

signals:
    void txDrilldownChanged();

private:
    std::optional<TxDrilldown> m_txDrilldown;
};

} // namespace kv

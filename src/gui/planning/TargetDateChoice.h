#pragma once

#include <QDateTime>

#include <optional>

namespace kv {

// A planning record's optional target date while its editor is open: the switch and the date it
// offers. The date stays while the switch is off, so turning it on again brings it back, and it is
// written only while the switch is on.
class TargetDateChoice
{
public:
    // `offered`: the date the switch offers a record that has none.
    TargetDateChoice(const std::optional<QDateTime>& stored, const QDateTime& offered)
        : m_on(stored.has_value())
        , m_date(stored.value_or(offered))
    {
    }

    bool isOn() const { return m_on; }
    QDateTime date() const { return m_date; }
    void setOn(bool on) { m_on = on; }
    void setDate(const QDateTime& date) { m_date = date; }
    // What a save writes.
    std::optional<QDateTime> toSave() const { return m_on ? std::optional<QDateTime>(m_date) : std::nullopt; }

private:
    bool m_on;
    QDateTime m_date;
};

} // namespace kv

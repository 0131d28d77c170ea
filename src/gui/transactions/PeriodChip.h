#pragma once

#include <QAbstractButton>

namespace kv {

// The removable chip of a drill-down period: calendar symbol, label, clear symbol, on an indigo
// capsule. Clicking it is the caller's signal to clear the period.
class PeriodChip : public QAbstractButton
{
    Q_OBJECT

public:
    explicit PeriodChip(QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const { return text(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kv

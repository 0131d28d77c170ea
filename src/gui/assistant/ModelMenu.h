#pragma once

#include <QComboBox>

#include <functional>

class QStandardItemModel;

namespace kv {

// The model picker: one section per provider, headed by its name, each listing the catalogue's
// models of that provider in order. A model without its provider's key is marked " (no key)".
// The tooltip is the chosen model's one-line description.
class ModelMenu : public QComboBox
{
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 250;
    static QString noKeyMark() { return QStringLiteral(" (no key)"); }

    explicit ModelMenu(QWidget* parent = nullptr);

    // Marks the entries whose key is missing.
    void refreshKeys(const std::function<bool(const QString& modelId)>& hasKey);
    // An id outside the catalogue chooses nothing.
    void setModelId(const QString& modelId);
    QString model() const { return m_model; }

signals:
    void modelChosen(const QString& modelId);

private:
    void showTooltip();

    QStandardItemModel* m_items;
    QString m_model;
};

} // namespace kv

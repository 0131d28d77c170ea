#pragma once

#include "core/model/Catalogues.h"
#include "gui/settings/SettingsSection.h"

#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;

namespace kv {

// "AI features": the three providers' keys (kept in the secret store by the store, never in the
// data file) and the preferred model. A changed key picks a usable model when the chosen one has
// no key.
class AIProvidersSection : public SettingsSection
{
    Q_OBJECT

public:
    explicit AIProvidersSection(AppStore& store, QWidget* parent = nullptr);

    static QString anthropicLabel();
    static QString openAILabel();
    static QString geminiLabel();

protected:
    void refresh() override;

private:
    void addKeyField(const QString& label, const QString& name, QString AppSettings::*field, AIProvider provider);
    void refreshModels();

    QList<QLineEdit*> m_keys;
    QList<QString AppSettings::*> m_fields;
    QComboBox* m_model = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace kv

#include "gui/settings/AIProvidersSection.h"

#include "core/finance/SettingsEdits.h"
#include "core/model/Catalogues.h"
#include "core/store/AppStore.h"
#include "core/store/SecretsService.h"
#include "gui/widgets/AISetupHint.h"
#include "gui/widgets/FormRow.h"
#include "gui/widgets/Labels.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace kv {

namespace {

const QString kIntroBefore = QStringLiteral("Quorb's smart features — reading statements, plain-English Quick Add, "
                                            "auto-categories, spreadsheet import, and the assistant — run on an AI "
                                            "service. Add ");
const QString kIntroBold = QStringLiteral("one");
const QString kIntroAfter = QStringLiteral(" key below to turn them on. A key is like a password that lets Quorb "
                                           "talk to the AI; it's stored only on this computer.");

} // namespace

QString AIProvidersSection::anthropicLabel()
{
    return QStringLiteral("Claude (Anthropic) key — starts with sk-ant-");
}

QString AIProvidersSection::openAILabel()
{
    return QStringLiteral("OpenAI / ChatGPT key — starts with sk-");
}

QString AIProvidersSection::geminiLabel()
{
    return QStringLiteral("Google Gemini key");
}

AIProvidersSection::AIProvidersSection(AppStore& store, QWidget* parent)
    : SettingsSection(store, QStringLiteral("AI features"), parent)
{
    setObjectName(QStringLiteral("aiProvidersSection"));

    QLabel* intro = Labels::secondary(QString(), Theme::TextStyle::Callout, this);
    intro->setObjectName(QStringLiteral("aiIntro"));
    intro->setTextFormat(Qt::RichText);
    intro->setText(kIntroBefore.toHtmlEscaped() + QStringLiteral("<b>") + kIntroBold + QStringLiteral("</b>") +
                   kIntroAfter.toHtmlEscaped());
    intro->setAccessibleName(kIntroBefore + kIntroBold + kIntroAfter);
    intro->setWordWrap(true);
    addRow(intro);

    auto* linkRow = new QHBoxLayout;
    linkRow->setSpacing(Theme::spacing(Theme::Spacing::L));
    AISetupHint::addKeyLinks(linkRow, this);
    linkRow->addStretch(1);
    addRow(linkRow);

    addKeyField(anthropicLabel(), QStringLiteral("anthropicKeyField"), &AppSettings::apiKey, AIProvider::Anthropic);
    addKeyField(openAILabel(), QStringLiteral("openAIKeyField"), &AppSettings::openAIKey, AIProvider::OpenAI);
    addKeyField(geminiLabel(), QStringLiteral("geminiKeyField"), &AppSettings::googleKey, AIProvider::Google);

    m_model = new QComboBox(this);
    m_model->setObjectName(QStringLiteral("preferredModelPicker"));
    m_model->setAccessibleDescription(QStringLiteral("Preferred AI"));
    m_model->setToolTip(QStringLiteral("Preferred AI"));
    m_model->setModel(new QStandardItemModel(m_model));
    auto* modelHolder = new QWidget(this);
    captionedRow(modelHolder, QStringLiteral("Preferred AI"), m_model)->addWidget(m_model);
    addRow(modelHolder);
    connect(m_model, &QComboBox::activated, this, [this](int index) {
        const QString id = m_model->itemData(index).toString();
        if (!id.isEmpty())
            editSettings([&id](AppSettings& s) { s.defaultModel = id; });
    });

    m_status = addCaption(QString());
    m_status->setObjectName(QStringLiteral("aiStatusCaption"));
    startRefreshing();
}

void AIProvidersSection::addKeyField(const QString& label, const QString& name, QString AppSettings::*field,
                                     AIProvider provider)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setAccessibleName(label);
    edit->setPlaceholderText(QStringLiteral("Not set"));
    edit->setFixedWidth(280);
    auto* holder = new QWidget(this);
    captionedRow(holder, label, edit)->addWidget(edit);
    addRow(holder);
    m_keys.append(edit);
    m_fields.append(field);
    // Stored as typed; every keystroke is a change, so the first character can already switch the
    // preferred model to one this key serves.
    // textChanged, not textEdited: a screen reader sets the text as a whole.
    connect(edit, &QLineEdit::textChanged, this,
            [this, provider](const QString& text) { m_store.secrets().setAIKey(provider, text); });
}

void AIProvidersSection::refresh()
{
    const AppSettings& s = m_store.data().settings;
    for (qsizetype i = 0; i < m_keys.size(); ++i) {
        const QString& stored = s.*m_fields.at(i);
        showStored(m_keys.at(i), stored);
        m_keys.at(i)->setAccessibleDescription(stored.isEmpty() ? QStringLiteral("Not set")
                                                                : QStringLiteral("Key set"));
    }
    refreshModels();
    m_status->setText(m_store.secrets().anyAIKey()
                          ? QStringLiteral("You're set up. The assistant lets you switch between Claude, ChatGPT, and "
                                           "Gemini per chat. Note: receipt scanning currently needs a Claude key.")
                          : QStringLiteral("Tip: most providers give free starter credit, so you can try this at no "
                                           "cost. Setup takes about two minutes."));
}

void AIProvidersSection::refreshModels()
{
    const QSignalBlocker block(m_model);
    auto* model = static_cast<QStandardItemModel*>(m_model->model());
    model->clear();
    for (AIProvider provider : allAIProviders()) {
        // The provider's name heads its models and cannot be chosen itself.
        auto* header = new QStandardItem(toString(provider));
        header->setFlags(Qt::NoItemFlags);
        QFont bold = m_model->font();
        bold.setBold(true);
        header->setFont(bold);
        model->appendRow(header);
        for (const AIModel& entry : AIModel::all()) {
            if (entry.provider != provider)
                continue;
            auto* item = new QStandardItem(SettingsEdits::modelOptionText(entry, m_store.secrets().hasKey(entry.id)));
            item->setData(entry.id, Qt::UserRole);
            model->appendRow(item);
        }
    }
    m_model->setCurrentIndex(m_model->findData(m_store.data().settings.defaultModel));
}

} // namespace kv

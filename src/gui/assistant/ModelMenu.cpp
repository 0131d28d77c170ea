/*
 * Fills a combo box from its own item model: for each provider a bold header row that can't be
 * chosen, then one row for each catalogue model of that provider, carrying the model's id under
 * kIdRole and its blurb as the row's tooltip. The id is what ties a row to a model: header rows
 * have none, so activation and refreshKeys skip them. m_model holds the chosen id, set by the
 * user's activation or by setModelId, and the box's tooltip follows it.
 */
#include "gui/assistant/ModelMenu.h"

#include "core/model/Catalogues.h"

#include <QStandardItemModel>

namespace kv {
namespace {

constexpr int kIdRole = Qt::UserRole + 1;

} // namespace

ModelMenu::ModelMenu(QWidget* parent)
    : QComboBox(parent)
    , m_items(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("assistantModelMenu"));
    setMaximumWidth(kMaxWidth);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Read by its current entry, by its name where it has none; the description says what it picks.
    setAccessibleName(QStringLiteral("Model"));
    setAccessibleDescription(QStringLiteral("Model"));
    for (AIProvider provider : allAIProviders()) {
        auto* header = new QStandardItem(toString(provider));
        // Without flags the header is disabled and not selectable, so it can't become the current
        // entry.
        header->setFlags(Qt::NoItemFlags);
        QFont font = header->font();
        font.setBold(true);
        header->setFont(font);
        m_items->appendRow(header);
        for (const AIModel& model : AIModel::all()) {
            if (model.provider != provider)
                continue;
            auto* entry = new QStandardItem(model.name);
            entry->setData(model.id, kIdRole);
            entry->setToolTip(model.blurb);
            m_items->appendRow(entry);
        }
    }
    QComboBox::setModel(m_items);
    // Nothing is shown as chosen until setModelId or the user picks an entry.
    setCurrentIndex(-1);
    connect(this, &QComboBox::activated, this, [this](int index) {
        const QString id = itemData(index, kIdRole).toString();
        // A header row has no id and chooses nothing.
        if (id.isEmpty())
            return;
        m_model = id;
        showTooltip();
        emit modelChosen(id);
    });
}

void ModelMenu::refreshKeys(const std::function<bool(const QString& modelId)>& hasKey)
{
    for (int row = 0; row < m_items->rowCount(); ++row) {
        QStandardItem* item = m_items->item(row);
        const QString id = item->data(kIdRole).toString();
        if (id.isEmpty())
            continue;
        const std::optional<AIModel> model = AIModel::find(id);
        // The text is rebuilt from the catalogue name, not from the row's current text, so the
        // mark is never added twice: a keyless model reads "name (no key)" and goes back to "name"
        // once its key exists.
        const QString text = model->name + (hasKey(id) ? QString() : noKeyMark());
        // Setting only changed text avoids needless model change signals and repaints.
        if (item->text() != text)
            item->setText(text);
    }
}

void ModelMenu::setModelId(const QString& modelId)
{
    m_model = modelId;
    // findData gives -1 for an id outside the catalogue, which clears the shown entry while
    // m_model keeps the id.
    setCurrentIndex(findData(modelId, kIdRole));
    showTooltip();
}

void ModelMenu::showTooltip()
{
    const std::optional<AIModel> model = AIModel::find(m_model);
    // An unknown or empty id leaves the box without a tooltip.
    setToolTip(model ? model->blurb : QString());
}

} // namespace kv

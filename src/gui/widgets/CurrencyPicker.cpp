#include "gui/widgets/CurrencyPicker.h"
#include "gui/widgets/FormRow.h"

#include "core/model/Catalogues.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace kv {

QString CurrencyPicker::rowText(const QString& code)
{
    const auto info = Currencies::find(code);
    if (!info)
        return code;
    return info->code + QStringLiteral(" — ") + info->symbol + QLatin1Char(' ') + info->name;
}

CurrencyPicker::CurrencyPicker(const QString& label, const QString& code, QWidget* parent)
    : QWidget(parent)
    , m_code(code)
    , m_combo(new QComboBox(this))
{
    auto* row = captionedRow(this, label, m_combo);
    m_combo->setObjectName(QStringLiteral("currencyPicker"));
    m_combo->setAccessibleName(label);
    for (const CurrencyInfo& info : Currencies::all())
        m_combo->addItem(rowText(info.code), info.code);
    // Wide enough for its longest entry: a cut name reads as another currency.
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_combo->setMinimumWidth(m_combo->sizeHint().width());
    row->addWidget(m_combo);
    setCode(code);

    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        const QString picked = m_combo->itemData(index).toString();
        if (picked == m_code)
            return;
        m_code = picked;
        emit codeChanged(m_code);
    });
}

void CurrencyPicker::setCode(const QString& code)
{
    m_code = code;
    m_combo->setCurrentIndex(m_combo->findData(code));
}

} // namespace kv

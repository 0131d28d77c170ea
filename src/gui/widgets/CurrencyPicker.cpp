#include "gui/widgets/CurrencyPicker.h"
#include "gui/widgets/ElidingComboBox.h"
#include "gui/widgets/FormRow.h"
#include "gui/widgets/Theme.h"

#include "core/model/Catalogues.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kv {
namespace {

// A currency picker narrower than its longest row drops the currency's name first and keeps its
// code and symbol ("USD — $"), then ends what is left in "…", so it never shows a cut name that
// reads as another currency, and it fits wherever a form puts it.
class CurrencyCombo : public ElidingComboBox
{
public:
    using ElidingComboBox::ElidingComboBox;

    QString shownText(int width) const override
    {
        QString full = currentText();
        const QFontMetrics metrics = fontMetrics();
        if (metrics.horizontalAdvance(full) <= width)
            return full;
        const auto info = Currencies::find(currentData().toString());
        if (!info)
            return metrics.elidedText(full, Qt::ElideRight, width);
        QString compact = info->code + QStringLiteral(" — ") + info->symbol;
        if (metrics.horizontalAdvance(compact) <= width)
            return compact;
        return metrics.elidedText(info->code, Qt::ElideRight, width);
    }
};

} // namespace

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
    , m_combo(new CurrencyCombo(this))
{
    // A screen reader names a picker by the caption that is its buddy: an empty caption would name
    // it by nothing, so a picker without a label has none.
    if (label.isEmpty()) {
        // Captioned by its form or its neighbour: it fills its place, so it lines up with the
        // fields above and below it.
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(m_combo);
    } else {
        // As wide as its longest entry where there is room; narrower, it shortens its text itself.
        captionedRow(this, label, m_combo)->addWidget(m_combo);
    }
    // A screen reader reads the chosen entry, and this name where none is chosen: a picker without
    // a caption of its own (one beside an amount, or captioned by its form, which is no sibling of
    // the picker's and so names nothing) still says it picks the currency.
    m_combo->setAccessibleName(label.isEmpty() ? QStringLiteral("Currency") : label);
    if (label.isEmpty()) {
        m_combo->setAccessibleDescription(QStringLiteral("Currency"));
        m_combo->setToolTip(QStringLiteral("Currency"));
    }
    fill();
}

CurrencyPicker::CurrencyPicker(QLabel* captionAbove, const QString& code, QWidget* parent)
    : QWidget(parent)
    , m_code(code)
    , m_combo(new CurrencyCombo(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Theme::spacing(Theme::Spacing::XS));
    // The caption is the picker's sibling, which is where a screen reader looks for its label.
    captionAbove->setParent(this);
    captionAbove->setBuddy(m_combo);
    column->addWidget(captionAbove);
    column->addWidget(m_combo);
    m_combo->setAccessibleName(captionAbove->text());
    fill();
}

void CurrencyPicker::fill()
{
    m_combo->setObjectName(QStringLiteral("currencyPicker"));
    for (const CurrencyInfo& info : Currencies::all())
        m_combo->addItem(rowText(info.code), info.code);
    setCode(m_code);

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

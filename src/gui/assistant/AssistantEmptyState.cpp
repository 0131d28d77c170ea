/*
 * Builds the widget shown before a conversation has any message: a centred mode symbol, a wrapped
 * line under it, and rows of suggestion chips from AssistantPrompt::suggestions(). Chips are
 * grouped by each suggestion's row number, and a new row starts whenever that number changes. A
 * chip's click emits suggestionChosen with its own suggestion. setMode swaps only the symbol, its
 * accessible name and the line, so the chips stay the same in every mode.
 */
#include "gui/assistant/AssistantEmptyState.h"

#include "gui/assistant/SuggestionChip.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kv {
namespace {

constexpr int kSymbolSize = 40;
constexpr int kLineWidth = 480;
constexpr int kGap = 16;
constexpr int kChipGap = 10;
constexpr qreal kLineSize = 15;

// Each row opens with a stretch, and callers add a matching stretch after their widgets, so
// whatever sits between them is centred.
QHBoxLayout* centredRow()
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    return row;
}

} // namespace

AssistantEmptyState::AssistantEmptyState(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("assistantEmptyState"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(kGap);
    column->addStretch(1);

    m_symbol = new IconLabel;
    m_symbol->setObjectName(QStringLiteral("assistantModeSymbol"));
    m_symbol->setAlignment(Qt::AlignCenter);
    column->addWidget(m_symbol, 0, Qt::AlignHCenter);

    m_line = Labels::make(QString(), Theme::TextStyle::Body, QColor());
    m_line->setObjectName(QStringLiteral("assistantEmptyLine"));
    m_line->setFont(Theme::font(kLineSize));
    m_line->setWordWrap(true);
    m_line->setAlignment(Qt::AlignCenter);
    m_line->setMaximumWidth(kLineWidth);
    QHBoxLayout* lineRow = centredRow();
    // Stretch 100 against the side stretches of 1 gives the line nearly all the free room; once
    // kLineWidth caps it, the two side stretches share what is left and keep it centred.
    lineRow->addWidget(m_line, 100);
    lineRow->addStretch(1);
    column->addLayout(lineRow);

    // The suggestions of one row must be next to each other in the list, or that row is split into
    // several.
    int currentRow = 0;
    int chips = 0;
    QHBoxLayout* row = nullptr;
    for (const AssistantPrompt::Suggestion& suggestion : AssistantPrompt::suggestions()) {
        if (suggestion.row != currentRow) {
            // This closes the previous row with the stretch that matches its leading one.
            if (row)
                row->addStretch(1);
            row = centredRow();
            row->setSpacing(kChipGap);
            column->addLayout(row);
            currentRow = suggestion.row;
        }
        auto* chip = new SuggestionChip(suggestion.label);
        // Chips are numbered from 1 in list order, so the third is named "suggestionChip3".
        chip->setObjectName(QStringLiteral("suggestionChip%1").arg(++chips));
        connect(chip, &QPushButton::clicked, this, [this, suggestion] { emit suggestionChosen(suggestion); });
        row->addWidget(chip);
    }
    if (row)
        row->addStretch(1);
    column->addStretch(1);
    // Applying Chat here means the symbol and line are filled before any caller sets a mode.
    setMode(AIMode::Chat);
}

void AssistantEmptyState::setMode(AIMode mode)
{
    const AssistantPrompt::ModeTexts& texts = AssistantPrompt::texts(mode);
    m_symbol->setIcon(texts.symbol, kSymbolSize, Theme::violet());
    m_symbol->setAccessibleName(texts.label);
    m_line->setText(texts.emptyLine);
}

} // namespace kv

#pragma once

#include "core/ai/AIMode.h"
#include "core/ai/AssistantPrompt.h"

#include <QWidget>

class QLabel;

namespace kv {

class IconLabel;

// What an empty conversation shows: the mode's symbol and line, and the seven suggested
// questions, the same in every mode.
class AssistantEmptyState : public QWidget
{
    Q_OBJECT

public:
    explicit AssistantEmptyState(QWidget* parent = nullptr);

    void setMode(AIMode mode);

signals:
    void suggestionChosen(const kv::AssistantPrompt::Suggestion& suggestion);

private:
    IconLabel* m_symbol;
    QLabel* m_line;
};

} // namespace kv

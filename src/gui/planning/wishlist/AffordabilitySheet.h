#pragma once

#include "gui/widgets/SheetDialog.h"

class QLabel;

namespace kv {

// The AI's answer about one wish (or the error line), under "Can I afford …?", rendered as inline
// Markdown that can be selected and copied; "Done" closes it.
class AffordabilitySheet : public SheetDialog
{
    Q_OBJECT

public:
    AffordabilitySheet(const QString& title, const QString& answer, QWidget* parent = nullptr);

    QString answer() const { return m_answer; }

private:
    QString m_answer;
    QLabel* m_label;
};

} // namespace kv

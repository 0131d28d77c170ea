#include "gui/widgets/TextFields.h"

#include "core/model/Plausible.h"

#include <QLineEdit>
#include <QValidator>

namespace kv {

namespace {

// The bound of TextFields on one field. As its validator it sees every change of the text before the
// field takes it, with what the field held before kept here.
class LineRules : public QValidator
{
public:
    explicit LineRules(QLineEdit* field)
        : QValidator(field)
        , m_held(field->text())
    {
    }

    State validate(QString& input, int& pos) const override
    {
        if (input.size() > plausible::maxTextChars) {
            const plausible::CappedEdit kept = plausible::cappedEdit(m_held, input);
            input = kept.text;
            pos = int(kept.cursor);
        }
        m_held = input;
        return Acceptable;
    }

private:
    mutable QString m_held; // the text the field holds, for telling what a change put in
};

} // namespace

QLineEdit* TextFields::line(const QString& text, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    bound(field);
    field->setText(text);
    return field;
}

void TextFields::bound(QLineEdit* field)
{
    if (field->text().size() > plausible::maxTextChars)
        field->setText(plausible::cappedText(field->text()));
    field->setValidator(new LineRules(field));
}

} // namespace kv

#include "gui/widgets/TextFields.h"

#include "core/model/Plausible.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QValidator>

namespace kv {

namespace {

// The rules of TextFields on one field. As its validator it sees every change of the text before the
// field takes it, with what the field held before kept here; as a filter on the field it sees the
// keyboard come and go.
class LineRules : public QValidator
{
public:
    explicit LineRules(QLineEdit* field)
        : QValidator(field)
        , m_field(field)
        , m_held(field->text())
        , m_entered(field->hasFocus())
    {
        field->installEventFilter(this);
        // A text the program sets while the field is not entered shows from its start; an edit
        // (textEdited comes first) keeps its cursor, wherever the keys came from.
        connect(field, &QLineEdit::textEdited, this, [this] { m_edited = true; });
        connect(field, &QLineEdit::textChanged, this, [this] {
            if (!m_entered && !m_edited)
                m_field->setCursorPosition(0);
            m_edited = false;
        });
    }

    State validate(QString& input, int& pos) const override
    {
        if (input.size() > plausible::maxTextChars) {
            // The field's cursor stands after what the edit put in (a paste, a drop, a key, a set text).
            const plausible::CappedEdit kept = plausible::cappedEdit(m_held, input, plausible::maxTextChars, pos);
            input = kept.text;
            pos = int(kept.cursor);
        }
        m_held = input;
        return Acceptable;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_field)
            return false;
        if (event->type() == QEvent::FocusIn) {
            // Entered from the keyboard or by the program (a click puts the cursor where it lands),
            // the field takes keys after its text, where they went before. Tab (and a shortcut)
            // chooses it all, which puts the cursor there too. Otherwise the cursor goes there once
            // the arrival is told: a cursor moved first is taken by a screen reader for the
            // arrival, which it then reads as nothing.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (!m_entered && reason != Qt::MouseFocusReason && reason != Qt::TabFocusReason &&
                reason != Qt::BacktabFocusReason && reason != Qt::ShortcutFocusReason)
                QMetaObject::invokeMethod(
                    this,
                    [this, at = m_field->cursorPosition()] {
                        // Unless a key or a click moved it meanwhile.
                        if (m_field->hasFocus() && !m_field->hasSelectedText() && m_field->cursorPosition() == at)
                            m_field->end(false);
                    },
                    Qt::QueuedConnection);
            m_entered = true;
        } else if (event->type() == QEvent::FocusOut) {
            // A menu or another window that takes the keyboard for a while leaves the field as it was.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
                m_entered = false;
                m_field->setCursorPosition(0);
            }
        }
        return false;
    }

private:
    QLineEdit* m_field;
    mutable QString m_held; // the text the field holds, for telling what a change put in
    bool m_entered;
    bool m_edited = false;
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
    if (!field->hasFocus())
        field->setCursorPosition(0);
}

} // namespace kv

/*
 * Counts a displayed figure from its old value to its new one. A SpringAnimation runs from 0 to 1,
 * and the number at that fraction of the way is formatted as transient text, either on a FitLabel
 * or as text that a self-painted widget gets through drawnText(). The final text is set at once.
 * When the spring settles or reaches 1, the transient is cleared so the final text shows.
 */
#include "gui/widgets/NumericTransition.h"

#include "gui/widgets/FitLabel.h"

#include <cmath>

namespace kv {

NumericTransition::NumericTransition(FitLabel* label, motion::Spring spring)
    : QObject(label)
    , m_label(label)
    , m_progress(new motion::SpringAnimation(spring, this))
{
    m_progress->setObjectName(QStringLiteral("countSpring"));
    connect(m_progress, &motion::SpringAnimation::valueChanged, this, &NumericTransition::draw);
    // Every settle ends on the final text.
    connect(m_progress, &motion::SpringAnimation::settledAt, this, [this] { setTransient(QString()); });
}

NumericTransition::NumericTransition(QWidget* painted, motion::Spring spring)
    : QObject(painted)
    , m_painted(painted)
    , m_progress(new motion::SpringAnimation(spring, this))
{
    m_progress->setObjectName(QStringLiteral("countSpring"));
    connect(m_progress, &motion::SpringAnimation::valueChanged, this, &NumericTransition::draw);
    connect(m_progress, &motion::SpringAnimation::settledAt, this, [this] { setTransient(QString()); });
}

QString NumericTransition::drawnText(const QString& finalText) const
{
    return m_transient.isNull() ? finalText : m_transient;
}

void NumericTransition::setTransient(const QString& text)
{
    // Null and empty strings differ here: an empty transient still replaces the final text, while
    // a null one does not.
    if (text == m_transient && text.isNull() == m_transient.isNull())
        return;
    m_transient = text;
    if (m_label)
        m_label->setTransientText(text);
    else
        m_painted->update();
}

void NumericTransition::setValue(double value, const QString& text, Format format)
{
    if (m_label)
        m_label->setText(text);
    // Read before m_value changes: in mid-flight this is the number drawn now, so a new value
    // counts on from there.
    const std::optional<double> from = shownValue();
    m_value = std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    // Shown at once, at progress 1: the first value (nothing shown before), a value that is not
    // finite or unchanged, a missing format, or reduced motion.
    if (!from || !m_value || *from == value || !format || motion::reduced()) {
        m_progress->jumpTo(1);
        setTransient(QString());
        return;
    }
    m_from = *from;
    m_to = value;
    m_format = std::move(format);
    m_progress->jumpTo(0);
    m_progress->setTarget(1);
    // Drawn from the old number at once, not from the final text until the first frame.
    if (isRunning())
        setTransient(m_format(m_from));
}

void NumericTransition::setText(const QString& text)
{
    m_value.reset();
    m_progress->jumpTo(1);
    setTransient(QString());
    if (m_label)
        m_label->setText(text);
}

bool NumericTransition::isRunning() const
{
    return m_progress->state() == QAbstractAnimation::Running;
}

std::optional<double> NumericTransition::shownValue() const
{
    if (!isRunning())
        return m_value;
    // From 10 to 20 at progress 0.3 this gives 13.
    return m_from + (m_to - m_from) * m_progress->value();
}

void NumericTransition::draw(double progress)
{
    // Once progress reaches 1 the final text is drawn, even if the spring would swing past it.
    if (!isRunning() || progress >= 1.0) {
        setTransient(QString());
        return;
    }
    setTransient(m_format(m_from + (m_to - m_from) * progress));
}

} // namespace kv

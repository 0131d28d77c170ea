#include "gui/widgets/Labels.h"

#include "gui/widgets/OneLineLabel.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>

namespace kv {
namespace {

const char* const kElidesProperty = "kvElides";
const char* const kKeptTailProperty = "kvElideKeepsTail";

// `text` cut to `width` with "…", the last `keptTail` characters left whole after the cut.
QString elided(const QFontMetrics& metrics, const QString& text, int width, qsizetype keptTail)
{
    if (keptTail <= 0 || keptTail >= text.size())
        return metrics.elidedText(text, Qt::ElideRight, width);
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString tail = text.right(keptTail);
    return metrics.elidedText(text.left(text.size() - keptTail), Qt::ElideRight,
                              width - metrics.horizontalAdvance(tail)) +
           tail;
}

qsizetype keptTail(const QLabel* label)
{
    return label->property(kKeptTailProperty).toLongLong();
}

// Draws an eliding label's text in place of QLabel's own painting, and only while the text does
// not fit: a label with room looks exactly as before.
class ElideFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* label = qobject_cast<QLabel*>(watched);
        if (!label)
            return false;
        if (event->type() != QEvent::Paint)
            return false;
        // Painting follows every change of text and size, so the tool tip never shows an old text.
        updateToolTip(label);
        const QRect room = textRect(label);
        const QString text = label->text();
        const QString shown = Labels::shownText(label);
        if (shown == text)
            return false;
        QPainter painter(label);
        const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
        label->style()->drawItemText(&painter, room, int(align) | Qt::TextSingleLine, label->palette(),
                                     label->isEnabled(), shown, label->foregroundRole());
        return true;
    }

public:
    static QRect textRect(const QLabel* label)
    {
        QRect room = label->contentsRect();
        const int margin = label->margin();
        room.adjust(margin, margin, -margin, -margin);
        if (label->indent() > 0)
            room.adjust(label->indent(), 0, 0, 0);
        return room;
    }

    static void updateToolTip(QLabel* label)
    {
        const bool cut = label->fontMetrics().horizontalAdvance(label->text()) > textRect(label).width();
        const bool ours = label->property("kvElidedToolTip").toBool();
        if (cut && (label->toolTip().isEmpty() || ours)) {
            label->setToolTip(label->text());
            label->setProperty("kvElidedToolTip", true);
        } else if (!cut && ours) {
            label->setToolTip(QString());
            label->setProperty("kvElidedToolTip", false);
        }
    }
};

} // namespace

namespace {

QLabel* dress(QLabel* label, const QString& text, Theme::TextStyle style, const QColor& color)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(Theme::font(style));
    if (color.isValid())
        Theme::setTextColor(label, color);
    return label;
}

} // namespace

QLabel* Labels::make(const QString& text, Theme::TextStyle style, const QColor& color, QWidget* parent)
{
    return dress(new QLabel(parent), text, style, color);
}

QLabel* Labels::oneLine(const QString& text, Theme::TextStyle style, const QColor& color, QWidget* parent)
{
    return dress(new OneLineLabel(parent), text, style, color);
}

QLabel* Labels::title(const QString& text, QWidget* parent)
{
    return make(text, Theme::TextStyle::Title, QColor(), parent);
}

QLabel* Labels::heading(const QString& text, QWidget* parent)
{
    return make(text, Theme::TextStyle::Headline, QColor(), parent);
}

QLabel* Labels::body(const QString& text, QWidget* parent)
{
    return make(text, Theme::TextStyle::Body, QColor(), parent);
}

QLabel* Labels::caption(const QString& text, QWidget* parent)
{
    return secondary(text, Theme::TextStyle::Caption, parent);
}

QLabel* Labels::secondary(const QString& text, Theme::TextStyle style, QWidget* parent)
{
    return make(text, style, Theme::secondaryLabel(), parent);
}

QLabel* Labels::elideToFit(QLabel* label)
{
    if (elides(label))
        return label;
    label->setWordWrap(false);
    label->setProperty(kElidesProperty, true);
    // Room for a letter and the ellipsis: below that the layout may hide the label's end.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("W…")));
    QSizePolicy policy = label->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Preferred);
    label->setSizePolicy(policy);
    label->installEventFilter(new ElideFilter(label));
    return label;
}

QLabel* Labels::elideToFit(QLabel* label, qsizetype keptTail)
{
    label->setProperty(kKeptTailProperty, qlonglong(keptTail));
    elideToFit(label);
    // Room for a letter, the ellipsis and the kept end.
    const QString tail = label->text().right(keptTail);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("W\u2026") + tail));
    label->update();
    return label;
}

bool Labels::elides(const QLabel* label)
{
    return label->property(kElidesProperty).toBool();
}

QString Labels::shownText(const QLabel* label)
{
    if (!elides(label))
        return label->text();
    return elided(label->fontMetrics(), label->text(), ElideFilter::textRect(label).width(), keptTail(label));
}

} // namespace kv

#include "gui/widgets/Labels.h"

#include "gui/widgets/OneLineLabel.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>

namespace kv {
namespace {

const char* const kElidesProperty = "kvElides";
const char* const kKeptTailProperty = "kvElideKeepsTail";
const char* const kLinesProperty = "kvElideLines";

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

int maxLines(const QLabel* label)
{
    return label->property(kLinesProperty).toInt();
}

// `text` wrapped at word boundaries into `width`, as a word-wrapped label wraps it, onto at most
// `lines` lines: the rest of the text goes on the last line, cut with "…" where it does not fit.
struct Wrapped
{
    QStringList lines;
    bool cut = false;
};

Wrapped wrapped(const QFont& font, const QString& text, int width, int lines)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    Wrapped out;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (out.lines.size() == lines - 1) {
            const QString rest = text.mid(line.textStart()).trimmed();
            const QFontMetrics metrics(font);
            QString last = metrics.elidedText(rest, Qt::ElideRight, width);
            // The cut is made in fractions of a pixel; the line drawn takes whole ones.
            for (int room = width - 1; last != rest && metrics.horizontalAdvance(last) > width && room > 0; --room)
                last = metrics.elidedText(rest, Qt::ElideRight, room);
            out.lines << last;
            out.cut = last != rest;
            break;
        }
        out.lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return out;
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
        if (event->type() == QEvent::FontChange && maxLines(label) > 0)
            fitHeight(label);
        if (event->type() != QEvent::Paint)
            return false;
        // Painting follows every change of text and size, so the tool tip never shows an old text.
        updateToolTip(label);
        const QRect room = textRect(label);
        if (!cut(label))
            return false;
        const QString shown = Labels::shownText(label);
        QPainter painter(label);
        const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
        const QStringList lines = shown.split(QLatin1Char('\n'));
        const int spacing = label->fontMetrics().lineSpacing();
        QRect line(room.left(), room.top(), room.width(), spacing);
        if (align & Qt::AlignBottom)
            line.moveTop(room.bottom() + 1 - spacing * int(lines.size()));
        else if (!(align & Qt::AlignTop))
            line.moveTop(room.top() + (room.height() - spacing * int(lines.size())) / 2);
        const int horizontal = int(align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine;
        for (const QString& part : lines) {
            label->style()->drawItemText(&painter, line, horizontal, label->palette(), label->isEnabled(), part,
                                         label->foregroundRole());
            line.translate(0, spacing);
        }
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

    // True while the label shows less than its text.
    static bool cut(const QLabel* label)
    {
        if (const int lines = maxLines(label); lines > 0)
            return wrapped(label->font(), label->text(), textRect(label).width(), lines).cut;
        return label->fontMetrics().horizontalAdvance(label->text()) > textRect(label).width();
    }

    // No taller than its lines: a layout asking for a wrapped label's height is given at most that.
    static void fitHeight(QLabel* label)
    {
        const QMargins margins = label->contentsMargins();
        label->setMaximumHeight(label->fontMetrics().lineSpacing() * maxLines(label) + 2 * label->margin() +
                                margins.top() + margins.bottom() + 1);
    }

    static void updateToolTip(QLabel* label)
    {
        const bool cut = ElideFilter::cut(label);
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

QLabel* Labels::elideToLines(QLabel* label, int lines)
{
    if (elides(label))
        return label;
    label->setWordWrap(true);
    label->setProperty(kElidesProperty, true);
    label->setProperty(kLinesProperty, std::max(1, lines));
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("W\u2026")));
    ElideFilter::fitHeight(label);
    label->installEventFilter(new ElideFilter(label));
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
    const int width = ElideFilter::textRect(label).width();
    if (const int lines = maxLines(label); lines > 0)
        return wrapped(label->font(), label->text(), width, lines).lines.join(QLatin1Char('\n'));
    return elided(label->fontMetrics(), label->text(), width, keptTail(label));
}

} // namespace kv

/*
 * Builds a label whose one link is a single Tab stop: the three texts are escaped and joined into
 * rich text with one anchor, the pointer clicks that anchor, and Return, Enter or Space on the
 * focused label call activate, which emits linkActivated with the stored address. The first
 * constructor installs an accessibility factory that gives each LinkLabel a LinkInterface, read as
 * one pressable link named by its plain text. While focused the label draws a rounded ring over
 * its usual painting, and the focus handlers repaint so the ring appears and goes.
 */
#include "gui/widgets/LinkLabel.h"

#include "gui/widgets/Painting.h"
#include "gui/widgets/Theme.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>

namespace kv {
namespace {

// The link as a screen reader meets it: one element, named by its text, whose press opens it.
class LinkInterface : public QAccessibleWidget
{
public:
    explicit LinkInterface(LinkLabel* label)
        : QAccessibleWidget(label, QAccessible::Link)
    {
    }

    LinkLabel* link() const { return static_cast<LinkLabel*>(widget()); }

    QString text(QAccessible::Text type) const override
    {
        QString text = QAccessibleWidget::text(type);
        // With no accessible name set, the name falls back to before + link + after, so an unnamed
        // label reads its whole text.
        if (type == QAccessible::Name && text.isEmpty())
            text = link()->plainText();
        return text;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.linked = true;
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        // Press is listed only while the label is enabled; doAction checks again because a reader
        // may call it after the state changed.
        if (link()->isEnabled())
            names << pressAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name == pressAction()) {
            // A press on a disabled label is swallowed here rather than passed to the base class.
            if (link()->isEnabled())
                link()->activate();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface* linkFactory(const QString& className, QObject* object)
{
    // Any other class name, or an object that is not a LinkLabel, gets nullptr so the other
    // factories answer.
    if (className == QLatin1String(LinkLabel::staticMetaObject.className()))
        if (auto* label = qobject_cast<LinkLabel*>(object))
            return new LinkInterface(label);
    return nullptr;
}

} // namespace

LinkLabel::LinkLabel(const QString& before, const QString& link, const QString& url, const QString& after,
                     QWidget* parent)
    : QLabel(parent)
    , m_url(url)
    , m_plain(before + link + after)
{
    // The static's initializer runs once, so the factory is installed a single time however many
    // labels are built.
    static const bool installed = [] {
        QAccessible::installFactory(linkFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setTextFormat(Qt::RichText);
    // Each part is escaped before the markup is added, so a text such as "a<b" shows as written
    // and cannot open a tag.
    setText(before.toHtmlEscaped() +
            QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), link.toHtmlEscaped()) +
            after.toHtmlEscaped());
    // Off so the address goes out through linkActivated for the owner to handle instead of being
    // opened by Qt.
    setOpenExternalLinks(false);
    // The pointer clicks the link itself; the keyboard reaches the whole once and opens its link.
    setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

LinkLabel::LinkLabel(const QString& link, const QString& url, QWidget* parent)
    : LinkLabel(QString(), link, url, QString(), parent)
{
}

void LinkLabel::activate()
{
    emit linkActivated(m_url);
}

void LinkLabel::keyPressEvent(QKeyEvent* event)
{
    // The keypad modifier is ignored so keypad Enter counts as a plain key; Shift+Space and the
    // like fall through to QLabel.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        activate();
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

void LinkLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // Reached with Tab, it shows it holds the focus in the kit's focus colour.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::withAlpha(Theme::brand(), 0.8), 1.5));
    p.setBrush(Qt::NoBrush);
    // The rectangle is inset by half the 1.5 pen width so the whole stroke stays inside the
    // widget.
    p.drawPath(paint::roundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 4));
}

void LinkLabel::focusInEvent(QFocusEvent* event)
{
    QLabel::focusInEvent(event);
    // Repaints so paintEvent draws the ring now that the label has focus.
    update();
}

void LinkLabel::focusOutEvent(QFocusEvent* event)
{
    QLabel::focusOutEvent(event);
    // Repaints so the ring drawn while focused is cleared.
    update();
}

} // namespace kv

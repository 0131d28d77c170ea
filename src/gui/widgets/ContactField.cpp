#include "gui/widgets/ContactField.h"

#include "core/finance/Search.h"
#include "core/store/AppStore.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/Divider.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/Painting.h"
#include "gui/widgets/TextFields.h"
#include "gui/widgets/Theme.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace kv {
namespace {

// The rounded box behind the suggestion rows.
class SuggestionBox : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setBrush(Theme::controlBackground());
        p.setPen(QPen(Theme::quaternaryFill(), 1));
        p.drawPath(paint::roundedRect(box, 6));
    }
};

// The text field, which tells the contact field when it gains the focus (after every filter of
// that event has run).
class SuggestionEdit : public QLineEdit
{
public:
    SuggestionEdit(std::function<void()> onFocusIn, QWidget* parent)
        : QLineEdit(parent)
        , m_onFocusIn(std::move(onFocusIn))
    {
    }

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QLineEdit::focusInEvent(event);
        m_onFocusIn();
    }

private:
    std::function<void()> m_onFocusIn;
};

} // namespace

// A flat row: the whole row is the click target and it never takes the focus, so the field keeps it.
// Its labels draw the contact; the row itself draws its hover and the arrow keys' highlight.
class ContactField::SuggestionRow : public QPushButton
{
public:
    SuggestionRow(const Contact& contact, QWidget* parent)
        : QPushButton(parent)
    {
        setObjectName(QStringLiteral("contactSuggestion"));
        setFocusPolicy(Qt::NoFocus);
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        // The row has no text of its own: screen readers read it by the contact it offers.
        setAccessibleName(contact.email.isEmpty() ? contact.name : contact.name + QStringLiteral(", ") + contact.email);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(6, 4, 6, 4);
        const bool google = contact.source == QLatin1String("google");
        const QString symbol =
            google ? QStringLiteral("person.crop.circle.badge.checkmark") : QStringLiteral("person.crop.circle");
        auto* icon = new IconLabel(this);
        icon->setObjectName(QStringLiteral("contactSymbol"));
        icon->setProperty("symbol", symbol);
        icon->setAccessibleName(google ? QStringLiteral("Google contact") : QStringLiteral("Contact"));
        icon->setIcon(symbol, 16, Theme::secondaryLabel());
        row->addWidget(icon);
        QLabel* name = Labels::body(contact.name, this);
        name->setObjectName(QStringLiteral("contactName"));
        row->addWidget(name);
        row->addStretch(1);
        if (!contact.email.isEmpty()) {
            auto* email = Labels::make(contact.email, Theme::TextStyle::Caption2, Theme::tertiaryLabel(), this);
            email->setObjectName(QStringLiteral("contactEmail"));
            row->addWidget(email);
        }
        for (auto* child : findChildren<QLabel*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

    bool isCurrent() const { return m_current; }
    void setCurrent(bool current)
    {
        m_current = current;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!underMouse() && !isDown() && !m_current)
            return;
        QPainter p(this);
        p.fillRect(rect(), Theme::label(isDown() || m_current ? 0.10 : 0.05));
    }

private:
    bool m_current = false;
};

ContactField::ContactField(AppStore& store, const QString& label, const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_label(new QLabel(this))
    , m_edit(new SuggestionEdit([this] { keepKeysFirst(); }, this))
    , m_list(new SuggestionBox(this))
    , m_listLayout(new QVBoxLayout(m_list))
{
    // As tall as label, field and suggestions; never stretched apart by a roomy form.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Theme::spacing(Theme::Spacing::XXS));

    TextFields::bound(m_edit);
    m_label->setObjectName(QStringLiteral("contactFieldLabel"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setBuddy(m_edit);
    column->addWidget(m_label);
    setLabel(label);

    m_edit->setObjectName(QStringLiteral("contactField"));
    m_edit->setText(text);
    m_edit->installEventFilter(this);
    column->addWidget(m_edit);

    m_list->setObjectName(QStringLiteral("contactSuggestions"));
    // A click on a row (which takes no focus) would otherwise hand the focus to the nearest
    // ancestor that takes it (a scroll area), and the field's focus-out would take the rows away
    // before the release lands. Through the proxy the field already has it, so it stays; a screen
    // reader hears the field focused, not the list as well.
    a11y::lendFocus(m_list, m_edit);
    m_listLayout->setContentsMargins(1, 1, 1, 1);
    m_listLayout->setSpacing(0);
    m_list->hide();
    column->addWidget(m_list);

    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& value) {
        // A change of the text follows the focus, whether or not anything matches.
        setShowSuggestions(m_focused);
        emit textChanged(value);
    });
    connect(&m_store, &AppStore::documentChanged, this, &ContactField::rebuildList);
}

QString ContactField::label() const
{
    return m_label->text();
}

void ContactField::setLabel(const QString& label)
{
    m_label->setText(label);
    m_label->setVisible(!label.isEmpty());
    m_edit->setAccessibleName(label);
}

int ContactField::fieldTop() const
{
    return m_label->isHidden() ? 0 : m_label->sizeHint().height() + layout()->spacing();
}

QString ContactField::text() const
{
    return m_edit->text();
}

void ContactField::setText(const QString& text)
{
    if (text != m_edit->text())
        m_edit->setText(text);
}

QList<Contact> ContactField::suggestions() const
{
    return Search::contactSuggestions(m_store.data(), m_edit->text(), kSuggestionLimit);
}

bool ContactField::suggestionListVisible() const
{
    return !m_list->isHidden();
}

void ContactField::choose(const Contact& contact)
{
    // The list hides first; the text change that follows shows it again, filtered by the chosen
    // name, while the field keeps the focus.
    setShowSuggestions(false);
    setText(contact.name);
}

int ContactField::currentSuggestion() const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i)->isCurrent())
            return i;
    }
    return -1;
}

void ContactField::setCurrentSuggestion(int index)
{
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows.at(i)->setCurrent(i == index);
    if (index < 0 || index >= m_rows.size())
        return;
    // Screen readers follow the highlight as they would the focus, which stays in the text field.
    QAccessibleEvent moved(m_rows.at(index), QAccessible::Focus);
    QAccessible::updateAccessibility(&moved);
    // Wherever the field is placed, the highlighted row is scrolled into view.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            area->ensureWidgetVisible(m_rows.at(index));
            break;
        }
    }
}

void ContactField::keepKeysFirst()
{
    // A sheet may claim Return in this field after the field was made (to add what was typed);
    // moving this filter to the front lets a highlighted suggestion take the key before any claim.
    m_edit->removeEventFilter(this);
    m_edit->installEventFilter(this);
}

bool ContactField::handleKey(const QKeyEvent* key)
{
    if (!suggestionListVisible() || m_rows.isEmpty())
        return false;
    const int current = currentSuggestion();
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Down:
        setCurrentSuggestion(std::min(current + 1, int(m_rows.size()) - 1));
        return true;
    case Qt::Key_Up:
        // Up from the first row goes back to the text.
        setCurrentSuggestion(current - 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (current < 0 || current >= m_shown.size())
            return false;
        {
            // A copy: choosing rebuilds the list the reference would point into.
            const Contact chosen = m_shown.at(current);
            choose(chosen);
        }
        return true;
    default:
        return false;
    }
}

bool ContactField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn && !m_focused) {
            m_focused = true;
            setShowSuggestions(!suggestions().isEmpty());
        } else if (event->type() == QEvent::FocusOut && m_focused) {
            m_focused = false;
            setShowSuggestions(false);
        } else if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event))) {
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ContactField::setShowSuggestions(bool show)
{
    m_showSuggestions = show;
    rebuildList();
}

void ContactField::rebuildList()
{
    // Rows may be rebuilt from inside a row's own click, so they go away later.
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_rows.clear();
    m_shown = m_showSuggestions ? suggestions() : QList<Contact>();
    for (const Contact& contact : std::as_const(m_shown)) {
        auto* row = new SuggestionRow(contact, m_list);
        m_rows.append(row);
        connect(row, &QPushButton::clicked, this, [this, contact] { choose(contact); });
        m_listLayout->addWidget(row);
        auto* divider = new Divider(Qt::Horizontal, m_list);
        m_listLayout->addWidget(divider);
        row->show();
        divider->show();
    }
    m_list->setVisible(!m_shown.isEmpty());
}

} // namespace kv

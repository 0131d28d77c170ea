/*
 * Builds the hint shown in place of an AI feature while no provider key is set. It stacks an icon,
 * a title, a sentence naming the feature and where keys go, a row of key-page links and a caption
 * in one column. Two equal stretches at the top and bottom hold that column centred. The static
 * title, sentence, caption and keyLinks return the same texts as plain values. The constructor's
 * rich-text sentence is built from the same three constants as sentence.
 */
#include "gui/widgets/AISetupHint.h"

#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/LinkLabel.h"
#include "gui/widgets/Links.h"
#include "gui/widgets/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kv {
namespace {

// Both forms of the sentence are "To " + feature + kBefore + kBold + kAfter, so sharing these
// keeps the plain and bold versions word for word alike.
const QString kBold = QStringLiteral("Settings → AI providers");
const QString kBefore = QStringLiteral(", Quorb uses an AI service. Add a key from any one of these in ");
const QString kAfter = QStringLiteral(" — most offer free credit to start, and it takes about two minutes.");

// Wraps and centres a label at most 420 wide.
QLabel* centred(QLabel* label)
{
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setMaximumWidth(420);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return label;
}

// Centres a wrapping label that may be at most 420 wide and still gets the height its lines need.
void addCentred(QVBoxLayout* column, QWidget* widget)
{
    // Stretches of 1 on each side of a widget with stretch 100 give the widget nearly all the
    // spare width, up to its 420 maximum; the rest is split evenly, so the widget stays centred.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(widget, 100);
    row->addStretch(1);
    column->addLayout(row);
}

} // namespace

QString AISetupHint::title()
{
    return QStringLiteral("Smart features need a quick one-time setup");
}

QString AISetupHint::sentence(const QString& feature)
{
    // For the feature "read receipts" this gives "To read receipts, … in Settings → AI providers —
    // …" with no bold markers.
    return QStringLiteral("To ") + feature + kBefore + kBold + kAfter;
}

QString AISetupHint::caption()
{
    return QStringLiteral("A key is like a password that lets Quorb talk to the AI. It's stored only on this "
                          "computer. You can still add and import transactions manually without one.");
}

const QList<AISetupHint::KeyLink>& AISetupHint::keyLinks()
{
    // Built on the first call and returned by reference, so every caller sees this one list; its
    // order is the order the links take in the row.
    static const QList<KeyLink> links{
        {QStringLiteral("Get a Claude key"), QStringLiteral("https://console.anthropic.com/settings/keys")},
        {QStringLiteral("OpenAI key"), QStringLiteral("https://platform.openai.com/api-keys")},
        {QStringLiteral("Gemini key"), QStringLiteral("https://aistudio.google.com/app/apikey")},
    };
    return links;
}

void AISetupHint::addKeyLinks(QHBoxLayout* row, QWidget* owner)
{
    for (const KeyLink& link : keyLinks()) {
        auto* label = new LinkLabel(link.label, link.url, owner);
        label->setObjectName(QStringLiteral("aiKeyLink"));
        label->setFont(Theme::font(Theme::TextStyle::Callout));
        // The connection uses owner as its context, so it is removed when owner is destroyed; the
        // URL passed on is the one the label was built with.
        connect(label, &QLabel::linkActivated, owner, [](const QString& url) { links::open(QUrl(url)); });
        row->addWidget(label);
    }
}

AISetupHint::AISetupHint(const QString& feature, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("aiSetupHint"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Theme::margins(Theme::Spacing::L));
    column->setSpacing(Theme::spacing(Theme::Spacing::M));
    // A tall host centres the column as one compact block; its parts never spread apart.
    column->addStretch(1);

    auto* icon = new IconLabel(QStringLiteral("sparkles"), 30, Theme::indigo(), this);
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon, 0, Qt::AlignHCenter);

    QLabel* heading = centred(Labels::heading(title(), this));
    heading->setObjectName(QStringLiteral("aiSetupTitle"));
    // Only the sentence and the caption are held to 420; the title takes the width it is offered.
    heading->setMaximumWidth(QWIDGETSIZE_MAX);
    addCentred(column, heading);

    // The caller's phrase is escaped; only the fixed span is bold.
    const QString html = (QStringLiteral("To ") + feature + kBefore).toHtmlEscaped() + QStringLiteral("<b>") +
                         kBold.toHtmlEscaped() + QStringLiteral("</b>") + kAfter.toHtmlEscaped();
    m_sentence = centred(Labels::secondary(QString(), Theme::TextStyle::Callout, this));
    m_sentence->setTextFormat(Qt::RichText);
    m_sentence->setText(html);
    m_sentence->setObjectName(QStringLiteral("aiSetupSentence"));
    // The label takes no clicks or selection; the links live in their own row below it.
    m_sentence->setTextInteractionFlags(Qt::NoTextInteraction);
    addCentred(column, m_sentence);

    auto* linkRow = new QHBoxLayout;
    // The stretches on both ends centre the row whatever number of links keyLinks holds.
    linkRow->setSpacing(14);
    linkRow->addStretch(1);
    addKeyLinks(linkRow, this);
    linkRow->addStretch(1);
    column->addLayout(linkRow);

    QLabel* note = centred(Labels::make(caption(), Theme::TextStyle::Caption2, Theme::tertiaryLabel(), this));
    note->setObjectName(QStringLiteral("aiSetupCaption"));
    addCentred(column, note);
    // Matches the stretch above the icon, so spare height is split evenly above and below the
    // block.
    column->addStretch(1);
}

} // namespace kv

#include "gui/planning/wishlist/AffordabilitySheet.h"

#include "gui/widgets/InlineMarkdown.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/Links.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace kv {

AffordabilitySheet::AffordabilitySheet(const QString& title, const QString& answer, QWidget* parent)
    : SheetDialog(title, QStringLiteral("Done"), parent)
    , m_answer(answer)
    , m_label(new QLabel)
{
    setObjectName(QStringLiteral("affordabilitySheet"));
    setFixedSize(520, 420);
    setHeadingSymbol(QStringLiteral("sparkles"));
    setHeadingAlignment(Qt::AlignLeft);
    // The question names the wish, whose name may be as long as a user types it: all the row's room,
    // two lines at most, the second ending in "…" where it needs more (whole in its tool tip and for
    // a screen reader).
    Labels::elideToLines(headingLabel(), 2);
    QSizePolicy titlePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    titlePolicy.setHorizontalStretch(1);
    titlePolicy.setHeightForWidth(true);
    headingLabel()->setSizePolicy(titlePolicy);
    cancelButton()->hide();
    primaryButton()->setObjectName(QStringLiteral("doneButton"));

    // Rich text made only by the inline renderer, which escapes everything it does not itself add.
    m_label->setObjectName(QStringLiteral("affordabilityAnswer"));
    m_label->setTextFormat(Qt::RichText);
    m_label->setText(InlineMarkdown::toHtml(answer));
    m_label->setAccessibleName(answer);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                                     Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_label->setOpenExternalLinks(false);
    connect(m_label, &QLabel::linkActivated, this, [](const QString& link) { links::open(QUrl(link)); });

    addScrollingBody(m_label, QStringLiteral("affordabilityScroll"));
    connect(primaryButton(), &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace kv

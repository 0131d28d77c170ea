// A label that measures its one line once is sized exactly as QLabel sizes the same label, also
// after its text, font or setup change.
#include "gui/widgets/OneLineLabel.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/Theme.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <functional>

using namespace kv;

namespace {

// Each setup is a name for traces plus steps applied identically to the reference QLabel and to
// the label under test.
struct LabelSetup
{
    const char* name;
    std::function<void(QLabel&)> apply;
};

QFont demiBold()
{
    return Theme::font(14, QFont::DemiBold);
}

// The setups cover what changes size hints: font, alignment, minimum width, margin, indent, frame,
// word wrap and selectability.
const LabelSetup kSetups[] = {
    {"body", [](QLabel& l) { l.setFont(Theme::font(Theme::TextStyle::Body)); }},
    {"caption2", [](QLabel& l) { l.setFont(Theme::font(Theme::TextStyle::Caption2)); }},
    {"demi bold, right",
     [](QLabel& l) {
         l.setFont(demiBold());
         l.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
     }},
    {"centred", [](QLabel& l) { l.setAlignment(Qt::AlignCenter); }},
    {"minimum width",
     [](QLabel& l) {
         l.setMinimumWidth(160);
         l.setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
         l.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
     }},
    {"margin", [](QLabel& l) { l.setMargin(3); }},
    {"contents margins", [](QLabel& l) { l.setContentsMargins(4, 1, 6, 2); }},
    {"indent", [](QLabel& l) { l.setIndent(5); }},
    {"framed", [](QLabel& l) { l.setFrameShape(QFrame::Box); }},
    {"word wrap", [](QLabel& l) { l.setWordWrap(true); }},
    {"selectable", [](QLabel& l) { l.setTextInteractionFlags(Qt::TextSelectableByMouse); }},
};

// The texts include an empty one, a long one, escaped non-ASCII ones, an ampersand and surrounding
// spaces.
const char* const kTexts[] = {
    "",
    "Rent",
    "$1,500.00 / $1,000.00",
    "\u2212$1,200.00",
    "Monthly \u00B7 next Jul 1, 2026 \u00B7 Bills",
    "Weekly groceries for the whole family including the big monthly shop",
    "Caf\u00E9 \u00FCber na\u00EFve",
    "\u05E9\u05DB\u05D9\u05E8\u05D5\u05EA",
    "Fish & Chips",
    "  spaced  ",
};

void expectSameSize(const QLabel& reference, const QLabel& label, const char* when)
{
    // Both the size hint and the minimum size hint must equal QLabel's.
    EXPECT_EQ(label.sizeHint(), reference.sizeHint()) << when;
    EXPECT_EQ(label.minimumSizeHint(), reference.minimumSizeHint()) << when;
}

} // namespace

TEST(OneLineLabel, MeasuresAsQLabelWhateverTheTextAndSetup)
{
    for (const LabelSetup& setup : kSetups) {
        for (const char* text : kTexts) {
            SCOPED_TRACE(std::string(setup.name) + ": " + text);
            QLabel reference;
            OneLineLabel label;
            // Both labels get plain text format, then the setup, then the text, in the same order,
            // so that order cannot cause a difference.
            for (QLabel* each : {&reference, static_cast<QLabel*>(&label)}) {
                each->setTextFormat(Qt::PlainText);
                setup.apply(*each);
                each->setText(QString::fromUtf8(text));
            }
            expectSameSize(reference, label, "as set up");

            // Measured once, then the text, the font and the margins change under it.
            for (QLabel* each : {&reference, static_cast<QLabel*>(&label)})
                each->setText(QString::fromUtf8(text) + QStringLiteral(" and more"));
            expectSameSize(reference, label, "after a longer text");
            for (QLabel* each : {&reference, static_cast<QLabel*>(&label)})
                each->setFont(demiBold());
            expectSameSize(reference, label, "after a font change");
            for (QLabel* each : {&reference, static_cast<QLabel*>(&label)})
                each->setContentsMargins(2, 2, 2, 2);
            expectSameSize(reference, label, "after new margins");
        }
    }
}

TEST(OneLineLabel, LabelsMakesItStyledAsAnyOtherLabel)
{
    // A label from make is the styling reference for the one from oneLine.
    QLabel* made = Labels::make(QStringLiteral("Rent"), Theme::TextStyle::Caption, Theme::secondaryLabel());
    QLabel* oneLine = Labels::oneLine(QStringLiteral("Rent"), Theme::TextStyle::Caption, Theme::secondaryLabel());
    // The cast succeeds only if oneLine really returned a OneLineLabel.
    EXPECT_NE(qobject_cast<OneLineLabel*>(oneLine), nullptr);
    EXPECT_EQ(oneLine->textFormat(), Qt::PlainText);
    EXPECT_EQ(oneLine->font(), made->font());
    // The text colour must match, as well as the font and the size hint.
    EXPECT_EQ(oneLine->palette().color(QPalette::WindowText), made->palette().color(QPalette::WindowText));
    EXPECT_EQ(oneLine->sizeHint(), made->sizeHint());
    delete made;
    delete oneLine;
}

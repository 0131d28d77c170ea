// A card's painted lines and bars: cut as eliding cuts, laid out where the widgets they stand for
// stood, and read by a screen reader between the card's controls.
#include "gui/widgets/PaintedParts.h"
#include "gui/widgets/PaintedLine.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/widgets/Theme.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace kv;

namespace {

const QString kTwinFigure = QStringLiteral("KSh 987,654,321.00");
const QString kTwinCaption = QStringLiteral("Due in 3 days");
const QString kTwinDate = QStringLiteral("by Jun 13, 2027");

// A card as a kit user builds one, once with a widget per line and bar and once painting them: a
// figure, a bar, a caption with a date at its row's end, and a button under them.
class TwinCard : public QWidget
{
public:
    explicit TwinCard(bool painted)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(14, 14, 14, 14);
        column->setSpacing(10);
        const QFont big = Theme::font(20, QFont::Bold);
        const QFont caption = Theme::font(Theme::TextStyle::Caption);
        auto* row = new QHBoxLayout;
        row->setSpacing(column->spacing());
        if (painted) {
            parts = new PaintedParts(this);
            const int figure = parts->addLine(column, -1, QStringLiteral("figure"), big, PaintedParts::Tone::Primary);
            const int bar = parts->addBar(column, QStringLiteral("bar"), Theme::violet(), 7);
            const int note = parts->addLine(row, -1, QStringLiteral("caption"), caption, PaintedParts::Tone::Secondary);
            row->addStretch(1);
            const int date = parts->addLine(row, -1, QStringLiteral("date"), caption, PaintedParts::Tone::Secondary);
            column->addLayout(row);
            parts->setText(figure, kTwinFigure);
            parts->setBar(bar, QStringLiteral("Savings"), 0.25);
            parts->setText(note, kTwinCaption);
            parts->setText(date, kTwinDate);
        } else {
            column->addWidget(label(kTwinFigure, big));
            auto* bar = new ProgressBar(0.25, Theme::violet(), 7, this);
            bar->setAccessibleName(QStringLiteral("Savings"));
            column->addWidget(bar);
            row->addWidget(label(kTwinCaption, caption));
            row->addStretch(1);
            row->addWidget(label(kTwinDate, caption));
            column->addLayout(row);
        }
        button = new QPushButton(QStringLiteral("Add"), this);
        column->addWidget(button);
    }

    QLabel* label(const QString& text, const QFont& font)
    {
        auto* line = new QLabel(text, this);
        line->setTextFormat(Qt::PlainText);
        line->setFont(font);
        labels.append(line);
        return line;
    }

    PaintedParts* parts = nullptr;
    QList<QLabel*> labels;
    QPushButton* button = nullptr;
};

} // namespace

// A line cuts its name exactly as eliding it to the room after the mark would, at every width a
// grid may offer, and shows a name that fits as it is.
TEST(PaintedLine, CutsTheNameAsElidingItWould)
{
    const QFont font = Theme::font(Theme::TextStyle::Headline);
    const QFontMetrics metrics(font);
    const QString mark = QStringLiteral("\U0001F48E ");
    const QStringList names = {"Bike", "A name long enough that a narrow card cuts it short with an ellipsis",
                               QStringLiteral("\u65C5\u884C Tokyo"), QStringLiteral("Beach \U0001F3DD\uFE0F"), ""};
    for (const QString& name : names) {
        PaintedLine line;
        line.setFont(font);
        line.setText(mark, name);
        EXPECT_EQ(line.shown(), mark + name);
        for (int room = 0; room <= 420; room += 7) {
            line.setRoom(room);
            const int left = std::max(room - metrics.horizontalAdvance(mark), 0);
            EXPECT_EQ(line.shown(), mark + metrics.elidedText(name, Qt::ElideRight, left))
                << qPrintable(name) << " " << room;
            EXPECT_EQ(line.full(), mark + name);
        }
    }
}

// Painted, the card is laid out as it was with its widgets, each part where its widget stood, at
// its narrowest and wider; a screen reader reads the parts in that order, between the controls.
TEST(PaintedParts, StandWhereTheirWidgetsStoodAndReadInTheirPlace)
{
    Theme::applyToApplication(*qApp);
    TwinCard widgets(false);
    TwinCard painted(true);
    ASSERT_EQ(painted.sizeHint(), widgets.sizeHint());
    ASSERT_EQ(painted.minimumSizeHint(), widgets.minimumSizeHint());
    for (const int width : {widgets.minimumSizeHint().width(), 400}) {
        widgets.resize(width, widgets.sizeHint().height());
        painted.resize(width, widgets.sizeHint().height());
        widgets.show();
        painted.show();
        QCoreApplication::processEvents();
        const QList<QWidget*> stood = {widgets.labels.at(0), widgets.findChild<ProgressBar*>(), widgets.labels.at(1),
                                       widgets.labels.at(2)};
        for (int part = 0; part < painted.parts->count(); ++part)
            EXPECT_EQ(painted.parts->rect(part), stood.at(part)->geometry()) << part << " at " << width;
        EXPECT_EQ(painted.button->geometry(), widgets.button->geometry()) << width;
    }

    QAccessibleInterface* card = QAccessible::queryAccessibleInterface(&painted);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->role(), QAccessible::Grouping);
    const struct
    {
        QAccessible::Role role;
        QString name;
    } expected[] = {
        {QAccessible::StaticText, kTwinFigure},
        {QAccessible::ProgressBar, QStringLiteral("Savings")},
        {QAccessible::StaticText, kTwinCaption},
        {QAccessible::StaticText, kTwinDate},
        {QAccessible::Button, "Add"},
    };
    ASSERT_EQ(card->childCount(), int(std::size(expected)));
    for (int i = 0; i < card->childCount(); ++i) {
        QAccessibleInterface* part = card->child(i);
        ASSERT_NE(part, nullptr) << i;
        EXPECT_EQ(part->role(), expected[i].role) << i;
        EXPECT_EQ(part->text(QAccessible::Name), expected[i].name) << i;
        EXPECT_EQ(card->indexOfChild(part), i);
        EXPECT_EQ(card->childAt(part->rect().center().x(), part->rect().center().y()), part) << i;
    }
    EXPECT_EQ(card->child(1)->text(QAccessible::Value), QStringLiteral("25%"));
    ASSERT_NE(card->child(1)->valueInterface(), nullptr);
    EXPECT_EQ(card->child(1)->valueInterface()->currentValue().toDouble(), 25.0);

    // A line without text takes no room and is not read.
    painted.parts->setText(3, QString());
    QCoreApplication::processEvents();
    EXPECT_TRUE(card->child(3)->state().invisible);
    EXPECT_TRUE(card->child(3)->rect().isEmpty());
}

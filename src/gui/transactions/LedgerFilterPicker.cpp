#include "gui/transactions/LedgerFilterPicker.h"

#include "gui/widgets/Labels.h"
#include "gui/widgets/Theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

namespace kv {
namespace {

// The least a narrow window shrinks a picker to: its arrow and the start of its entry, elided.
constexpr int kPickerMinimumWidth = 44;

// A picker that a narrow window squeezes below its longest entry shows its entry elided, never cut
// through a letter. It is as wide as its longest entry, measured when the entries change: QComboBox's
// own AdjustToContents would also resize it to that width on a timer after every change, outside the
// row's layout, so a squeezed picker overlapped its neighbour until the next relayout.
class FilterPicker : public QComboBox
{
public:
    explicit FilterPicker(QWidget* parent)
        : QComboBox(parent)
    {
        setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        setProperty("kvElides", true);
        measureEntries();
    }

    void measureEntries()
    {
        // As QComboBox measures for AdjustToContents: the widest entry, in the style's frame.
        const QFontMetrics metrics = fontMetrics();
        int widest = count() == 0 ? 7 * metrics.horizontalAdvance(QLatin1Char('x')) : 0;
        for (int i = 0; i < count(); ++i)
            widest = std::max(widest, metrics.boundingRect(itemText(i)).width());
        QStyleOptionComboBox option;
        initStyleOption(&option);
        m_entriesWidth =
            style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(widest, metrics.height()), this).width();
        updateGeometry();
    }

    QSize sizeHint() const override { return QSize(m_entriesWidth, QComboBox::sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width());
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }

private:
    int m_entriesWidth = 0;
};

} // namespace

TitledFilterPicker::TitledFilterPicker(const QString& title, const QString& pickerName, int maxWidth, QWidget* parent)
    : QWidget(parent)
    , m_title(Labels::body(title, this))
    , m_picker(new FilterPicker(this))
    , m_maxWidth(maxWidth)
{
    setObjectName(pickerName + QStringLiteral("Group"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Theme::spacing(Theme::Spacing::S));
    m_title->setObjectName(pickerName + QStringLiteral("Title"));
    m_title->setBuddy(m_picker);
    m_picker->setObjectName(pickerName);
    m_picker->setAccessibleName(title);
    m_picker->setAccessibleDescription(title + QStringLiteral(" filter"));
    m_picker->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(m_title);
    row->addWidget(m_picker);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    fit();
}

void TitledFilterPicker::fit()
{
    // The width follows the entries, never the entry shown.
    static_cast<FilterPicker*>(m_picker)->measureEntries();
    const int longest = std::min(m_maxWidth, m_picker->sizeHint().width());
    m_picker->setMaximumWidth(longest);
    m_picker->setMinimumWidth(std::min(longest, kPickerMinimumWidth));
}

} // namespace kv

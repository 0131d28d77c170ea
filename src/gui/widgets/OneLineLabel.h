#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QSize>
#include <QString>

namespace kv {

// A label of one unwrapped line of plain text that measures its text once per text and font.
// QLabel shapes its text three times for each new size hint (its preferred, one-line and narrowest
// sizes, which for one unwrapped line are the same), and a list that makes a few hundred labels at
// once spends much of its opening there. The sizes are exactly QLabel's; a label set up otherwise
// (word wrap, rich or selectable text, a picture, an indent or buddy) measures as QLabel does.
class OneLineLabel : public QLabel
{
    Q_OBJECT

public:
    explicit OneLineLabel(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    bool measuresItself() const;
    QSize measured() const;

    // What the last measurement was taken for, and its result.
    mutable QString m_text;
    mutable QFont m_font;
    mutable int m_alignment = 0;
    mutable int m_margin = 0;
    mutable QMargins m_contents;
    mutable QSize m_minimum;
    mutable QSize m_size;
    mutable bool m_valid = false;
};

} // namespace kv

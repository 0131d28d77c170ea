#pragma once

#include <QLabel>

namespace kv {

// A text holding one link (or a link alone), reached with one Tab: Return or Space opens the link as
// a click on it does, and a screen reader reads the whole as a link it can press. A plain label
// that lets the keyboard into its links is two stops, the label and then its link, and a screen
// reader says nothing at the second. The link goes out through QLabel::linkActivated, for the
// owner to open; the texts are plain, shown as written.
class LinkLabel : public QLabel
{
    Q_OBJECT

public:
    LinkLabel(const QString& before, const QString& link, const QString& url, const QString& after,
              QWidget* parent = nullptr);
    LinkLabel(const QString& link, const QString& url, QWidget* parent = nullptr);

    QString url() const { return m_url; }
    // Everything it shows, as plain text: what a screen reader reads unless it is given a name.
    QString plainText() const { return m_plain; }
    // What Return, Space and a screen reader's press do: hands the address on as a click does.
    void activate();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString m_url;
    QString m_plain;
};

} // namespace kv

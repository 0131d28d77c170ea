#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace kv {

// Shown in place of an AI feature while no provider key is set: what the feature needs,
// where to add a key, and links to the three providers' key pages.
class AISetupHint : public QWidget
{
    Q_OBJECT

public:
    explicit AISetupHint(const QString& feature, QWidget* parent = nullptr);

    static QString title();
    // The sentence as plain text (the bold span without its markers).
    static QString sentence(const QString& feature);
    static QString caption();
    struct KeyLink
    {
        QString label;
        QString url;
    };
    static const QList<KeyLink>& keyLinks();
    // One label per key page, each opening its page, added to `row` as children of `owner`.
    static void addKeyLinks(QHBoxLayout* row, QWidget* owner);

private:
    QLabel* m_sentence;
};

} // namespace kv

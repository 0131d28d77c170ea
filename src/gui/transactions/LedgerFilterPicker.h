#pragma once

#include <QWidget>

class QComboBox;
class QLabel;

namespace kv {

// A picker of the ledger's filter bar with its title beside it ("Category", "Wallet", "Tag",
// "Type"). The picker is as wide as its longest entry, at most `maxWidth`; a narrow window
// squeezes it, and it then elides the entry it shows, never the title. Its width follows its
// entries, never the entry shown, so nothing moves when a value is picked. The title names the
// picker for screen readers too.
class TitledFilterPicker : public QWidget
{
    Q_OBJECT

public:
    TitledFilterPicker(const QString& title, const QString& pickerName, int maxWidth, QWidget* parent = nullptr);

    QComboBox* picker() const { return m_picker; }
    // Measures the entries again; called after they change.
    void fit();

private:
    QLabel* m_title;
    QComboBox* m_picker;
    int m_maxWidth;
};

} // namespace kv

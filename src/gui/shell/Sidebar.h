#pragma once

#include "core/model/Section.h"

#include <QListWidget>

#include <optional>

namespace kv {

struct SidebarGroup
{
    QString header; // empty: no header
    QList<Section> sections;
};

// The fourteen sections in their four groups; headers cannot be selected.
class Sidebar : public QListWidget
{
    Q_OBJECT

public:
    static const QList<SidebarGroup>& groups();

    explicit Sidebar(QWidget* parent = nullptr);

    std::optional<Section> currentSection() const;
    void setCurrentSection(std::optional<Section> section);
    QListWidgetItem* itemFor(Section section) const;

    QSize sizeHint() const override { return QSize(210, 400); }

signals:
    // The selection changed; none when the user cleared it.
    void selectionChosen(std::optional<kv::Section> section);
};

} // namespace kv

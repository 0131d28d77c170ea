#pragma once

#include "core/model/Section.h"

#include <QWidget>

#include <functional>

namespace kv {

class AppStore;

// Builds the page of one section, fresh each time the section is chosen. Screens of the later
// folders register their factories at start; a section without one shows its title only.
using PageFactory = std::function<QWidget*(AppStore& store, QWidget* parent)>;

class PageRegistry
{
public:
    PageRegistry() = delete;

    static void registerPage(Section section, PageFactory factory);
    static bool has(Section section);
    static QWidget* create(Section section, AppStore& store, QWidget* parent);
    static void clearForTesting();
};

// The page of a section whose screen is not built yet: its title and nothing else.
class PlaceholderPage : public QWidget
{
    Q_OBJECT

public:
    PlaceholderPage(Section section, QWidget* parent = nullptr);
    Section section() const { return m_section; }

private:
    Section m_section;
};

} // namespace kv

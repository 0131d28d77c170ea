#pragma once

class QWidget;

namespace kv::a11y {

// A screen reader reads a widget's children in the order they were made, whatever order its layout
// shows them in. A page that keeps its rows or cards and moves them (a list re-sorted after an
// edit, a card that follows its record) calls this on their parent after each move: the children
// its layout holds (through nested layouts too) are then listed in the layout's reading order,
// and a listening screen reader hears that the order changed. Children outside the layout keep
// their places; nothing is done while the order already holds.
void followLayoutOrder(QWidget* host);

} // namespace kv::a11y

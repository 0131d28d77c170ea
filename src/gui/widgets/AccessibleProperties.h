#pragma once

// The marks the kit's a11y:: calls leave on a widget (Accessibility.h) for the reading that answers
// for it (AccessibleReaders.h): a call marks, a reading reads the mark, so neither names the other.
namespace kv::a11y::marks {

inline constexpr char kRows[] = "kvAccessibleRows";
inline constexpr char kRole[] = "kvAccessibleRole";
inline constexpr char kValue[] = "kvAccessibleValue";
inline constexpr char kClick[] = "kvAccessibleClick";
inline constexpr char kDecorative[] = "kvAccessibleDecorative";
inline constexpr char kPainted[] = "kvAccessiblePainted";
inline constexpr char kLentFocus[] = "kvAccessibleLentFocus";
inline constexpr char kWhole[] = "kvAccessibleWhole";
inline constexpr char kByName[] = "kvAccessibleByName";

} // namespace kv::a11y::marks

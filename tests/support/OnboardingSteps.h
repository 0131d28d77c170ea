#pragma once

#include "ChildByName.h"

#include "gui/shell/OnboardingView.h"

#include <QWidget>

#include <optional>
#include <utility>

namespace kv::test {

// The step of the first-run flow whose page shows; none while no page or more than one shows.
inline std::optional<OnboardingView::Step> shownOnboardingStep(const OnboardingView& view)
{
    using Step = OnboardingView::Step;
    std::optional<Step> shown;
    for (const auto& [step, name] :
         {std::pair(Step::Welcome, "onboardingWelcome"), std::pair(Step::Basics, "onboardingBasics"),
          std::pair(Step::AI, "onboardingAI")}) {
        if (!child<QWidget>(view, name)->isVisibleTo(&view))
            continue;
        if (shown)
            return std::nullopt;
        shown = step;
    }
    return shown;
}

inline std::optional<OnboardingView::Step> shownOnboardingStep(const OnboardingView* view)
{
    return shownOnboardingStep(*view);
}

} // namespace kv::test

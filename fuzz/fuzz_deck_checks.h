#pragma once

// What both deck fuzz targets hold a slide's builds to: whatever the file,
// the player gets steps that only go forward, one per click, times from 0
// to a day, finite amounts, sane paragraph ranges, and no more effects
// than the bound.

#include <cmath>

#include "exporter/deck/deck.h"
#include "fuzz_support.h"

namespace fuzz_support {

inline void CheckBuilds(const DeckSlide& slide) {
    Check(slide.Builds.size() + slide.BuildsLeftOut.size() <=
          static_cast<std::size_t>(package_bounds::kMaxBuildsPerSlide));
    int step = 0;
    for (const DeckBuild& build : slide.Builds) {
        Check(build.Step == (build.Trigger == BuildTrigger::OnClick ? step + 1 : step));
        step = build.Step;
        for (int ms : {build.StartMs, build.DelayMs, build.DurationMs})
            Check(ms >= 0 && ms <= kLongestSlideMs);
        Check(build.StartMs >= build.DelayMs);
        Check(!build.Kind.empty());
        Check(std::isfinite(build.Amount));
        const DeckBuildTarget& target = build.Target;
        Check((target.FirstParagraph < 0) == (target.LastParagraph < 0));
        Check(target.FirstParagraph <= target.LastParagraph);
    }
}

}  // namespace fuzz_support

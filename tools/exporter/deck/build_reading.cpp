/*
 * Turns one slide's effects, as either reader finds them, into timed steps held to the bounds. A
 * reader calls Add or LeaveOut once per effect and may stop when one returns false; MoveInto then
 * runs PlaceBuildSteps over the kept builds and hands both lists to the slide. HeldMs clamps every
 * start computed here, and SimplifiedReason ranks a reader's notes.
 */
#include "exporter/deck/build_reading.h"

#include <algorithm>
#include <utility>

#include "exporter/messages/export_messages.h"

// Clamped before narrowing, so a negative time becomes 0 and a huge sum cannot overflow int.
int HeldMs(long long ms) {
    return static_cast<int>(std::clamp<long long>(ms, 0, kLongestSlideMs));
}

std::string SimplifiedReason(const BuildNotes& notes) {
    // What keeps an effect from playing at all before what changes its look.
    const std::pair<bool, const char*> reasons[] = {
        {notes.TargetMissing, kBuildTargetMissing},
        {notes.Footer, kBuildFooter},
        {notes.Command, kBuildMediaCommand},
        {notes.MotionPath, kBuildMotionPath},
        {notes.OwnKind, kBuildOwnKind},
        {notes.PartOfShape, kBuildPartOfShape},
        {notes.ByWordOrLetter, kBuildByWordOrLetter},
        {notes.Variant, kBuildVariant},
        {notes.RepeatsEndlessly, kBuildRepeatsEndlessly},
        {notes.Sound, kBuildSound},
    };
    // The first noted entry in array order wins: Variant and Sound together give the Variant
    // reason.
    for (const auto& [noted, reason] : reasons) {
        if (noted) return reason;
    }
    return {};
}

void PlaceBuildSteps(std::vector<DeckBuild>& builds) {
    int step = 0;
    long long linkStart = 0, stepEnd = 0;
    for (DeckBuild& build : builds) {
        if (build.Trigger == BuildTrigger::OnClick) {
            ++step;
            linkStart = stepEnd = 0;
        } else if (build.Trigger == BuildTrigger::AfterPrevious) {
            // For a click effect A (0 delay, 500 ms) and then B after-previous (200 ms delay, 300
            // ms), B starts at 700 and stepEnd becomes 1000; a with-previous effect after B keeps
            // the start 700.
            linkStart = stepEnd;
        }
        build.Step = step;
        build.StartMs = HeldMs(linkStart + build.DelayMs);
        stepEnd = std::max(stepEnd, static_cast<long long>(build.StartMs) + build.DurationMs);
    }
}

bool SlideBuilds::Add(DeckBuild build) {
    // count_ also counts dropped effects so that Full turns true at the bound plus one; once it is
    // full, the short circuit stops the count from growing.
    if (!Full() && ++count_ <= package_bounds::kMaxBuildsPerSlide)
        builds_.push_back(std::move(build));
    return !Full();
}

bool SlideBuilds::LeaveOut(std::string reason) {
    if (!Full() && ++count_ <= package_bounds::kMaxBuildsPerSlide)
        leftOut_.push_back(std::move(reason));
    return !Full();
}

void SlideBuilds::MoveInto(DeckSlide& slide) {
    if (Full()) {
        slide.Builds.clear();
        slide.BuildsLeftOut = {kBuildsBeyondBounds};
        return;
    }
    PlaceBuildSteps(builds_);
    slide.Builds = std::move(builds_);
    slide.BuildsLeftOut = std::move(leftOut_);
}

#pragma once

#include <string>
#include <vector>

#include "exporter/deck/deck.h"

// What the readers of builds (ooxml_builds.h, odf_builds.h) share: the
// slide's effects as each reader finds them are placed into steps and held
// to the bounds here, and the reasons an effect plays otherwise than set are
// weighed here, so that both formats say the same of the same deck.

// A time of the deck in milliseconds, held to a day like every other.
int HeldMs(long long ms);

// What a reader found of one effect that the player will not play as the
// deck sets it.
struct BuildNotes {
    bool TargetMissing = false;  // no shape of the slide, or paragraphs it lacks
    bool Footer = false;         // a footer, date or slide number placeholder
    bool Command = false;        // a video's, sound's or object's command
    bool MotionPath = false;
    bool OwnKind = false;      // a kind the player does not know
    bool PartOfShape = false;  // background or text alone, characters, chart parts
    bool ByWordOrLetter = false;
    bool Variant = false;  // a variant of a known kind the player plays plainly
    bool RepeatsEndlessly = false;
    bool Sound = false;
};

// The weightiest of the reasons noted, as DeckBuild::Simplified says it; ""
// for none.
std::string SimplifiedReason(const BuildNotes& notes);

// Gives each build its Step and StartMs from the triggers, own delays and
// durations in their order, as PowerPoint and LibreOffice play them: an
// on-click effect opens the next step, an after-previous one starts when
// everything before it in its step has ended, a with-previous one with the
// effect it follows. The offsets a file stores for the same are not read:
// a damaged one would put effects anywhere.
void PlaceBuildSteps(std::vector<DeckBuild>& builds);

// The effects of one slide as a reader finds them, held to
// package_bounds::kMaxBuildsPerSlide: beyond it the slide keeps none.
class SlideBuilds {
  public:
    // False once the slide holds more effects than the bound: the reader
    // may stop looking.
    bool Add(DeckBuild build);
    bool LeaveOut(std::string reason);
    bool Full() const { return count_ > package_bounds::kMaxBuildsPerSlide; }
    // Places the steps and hands the effects to the slide.
    void MoveInto(DeckSlide& slide);

  private:
    std::vector<DeckBuild> builds_;
    std::vector<std::string> leftOut_;
    int count_ = 0;
};

// Where the walk through a sequence stands: its click groups and their
// links are counted as they are entered, so that an effect that names no
// trigger (both formats nest them alike) takes the one its place gives it.
struct SequenceWalk {
    int Group = 0, Link = 0;
    int EffectGroup = 0, EffectLink = 0;  // of the last effect
    bool GroupWithSlide = false;

    BuildTrigger PlaceTrigger() {
        BuildTrigger trigger = BuildTrigger::WithPrevious;
        if (Group != EffectGroup) {
            trigger = GroupWithSlide ? BuildTrigger::AfterPrevious : BuildTrigger::OnClick;
        } else if (Link != EffectLink) {
            trigger = BuildTrigger::AfterPrevious;
        }
        EffectGroup = Group;
        EffectLink = Link;
        return trigger;
    }
};

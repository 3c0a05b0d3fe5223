#include "exporter/render/layer_plan.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

namespace {

// The shape with that id and the shapes around it, outermost first; the
// first in stacking order where a damaged deck gives two the same id.
bool FindPath(const std::vector<PlanShape>& shapes, const std::string& id,
              std::vector<const PlanShape*>& path) {
    for (const PlanShape& shape : shapes) {
        path.push_back(&shape);
        const bool named =
            shape.Id == id || std::find(shape.OtherNames.begin(), shape.OtherNames.end(), id) !=
                                  shape.OtherNames.end();
        if (named || FindPath(shape.Members, id, path)) return true;
        path.pop_back();
    }
    return false;
}

std::optional<SlideBox> Union(const std::optional<SlideBox>& one,
                              const std::optional<SlideBox>& other) {
    if (!one || !other) return std::nullopt;
    const double left = std::min(one->Left, other->Left);
    const double top = std::min(one->Top, other->Top);
    const double right = std::max(one->Left + one->Width, other->Left + other->Width);
    const double bottom = std::max(one->Top + one->Height, other->Top + other->Height);
    return SlideBox{left, top, right - left, bottom - top};
}

bool Overlap(const std::optional<SlideBox>& one, const std::optional<SlideBox>& other) {
    if (!one || !other) return true;
    return one->Left - kLayerMargin < other->Left + other->Width &&
           other->Left - kLayerMargin < one->Left + one->Width &&
           one->Top - kLayerMargin < other->Top + other->Height &&
           other->Top - kLayerMargin < one->Top + one->Height;
}

// The paragraph ranges the builds animate in one shape, each paragraph
// owned by the first range that names it: a code page paints a paragraph
// in one colour only. A range left without a paragraph of its own plays on
// the range that owns its first.
struct ShapeRanges {
    std::vector<std::pair<int, int>> Ranges;  // as the builds name them, clamped
    std::vector<int> Owner;                   // per paragraph: its range, or -1
    std::vector<int> Alias;                   // per range: the range it plays on

    // The range index for a target's range, or -1 when it names no
    // paragraph of the shape.
    int Add(int first, int last, int paragraphs) {
        if (first < 0 || first >= paragraphs) return -1;
        last = std::clamp(last, first, paragraphs - 1);
        for (std::size_t k = 0; k < Ranges.size(); ++k)
            if (Ranges[k] == std::pair(first, last)) return Alias[k];
        if (Owner.empty()) Owner.assign(static_cast<std::size_t>(paragraphs), -1);
        const int index = static_cast<int>(Ranges.size());
        Ranges.emplace_back(first, last);
        bool owns = false;
        for (int p = first; p <= last; ++p) {
            if (Owner[static_cast<std::size_t>(p)] < 0) {
                Owner[static_cast<std::size_t>(p)] = index;
                owns = true;
            }
        }
        Alias.push_back(owns ? index : Owner[static_cast<std::size_t>(first)]);
        return Alias.back();
    }
};

}  // namespace

std::vector<std::size_t> SlidePlan::LiftedNodes() const {
    std::vector<std::size_t> nodes;
    for (const PlannedLayer& layer : Layers)
        if (layer.Pages.Kind != LayerKind::Text)
            nodes.insert(nodes.end(), layer.Nodes.begin(), layer.Nodes.end());
    return nodes;
}

std::vector<std::pair<std::size_t, std::vector<bool>>> SlidePlan::HiddenParagraphs() const {
    std::vector<std::pair<std::size_t, std::vector<bool>>> hidden;
    for (const PlannedLayer& layer : Layers) {
        if (layer.Pages.Kind != LayerKind::Text) continue;
        if (hidden.empty() || hidden.back().first != layer.Nodes.front())
            hidden.emplace_back(layer.Nodes.front(),
                                std::vector<bool>(layer.ParagraphColours.size(), false));
        for (std::size_t p = 0; p < layer.ParagraphColours.size(); ++p)
            if (layer.ParagraphColours[p] >= 0) hidden.back().second[p] = true;
    }
    return hidden;
}

std::vector<std::size_t> SlidePlan::AnimatedNodes() const {
    std::vector<std::size_t> nodes;
    for (const PlannedLayer& layer : Layers) {
        if (layer.Pages.Kind == LayerKind::Static) continue;
        if (nodes.empty() || nodes.back() != layer.Nodes.front())
            nodes.push_back(layer.Nodes.front());
    }
    return nodes;
}

int SlidePlan::PageCount() const {
    int pages = 0;
    for (const PlannedLayer& layer : Layers) pages += layer.Pages.Kind == LayerKind::Text ? 3 : 2;
    return pages;
}

SlidePlan PlanSlideLayers(const std::vector<PlanShape>& shapes,
                          const std::vector<DeckBuild>& builds) {
    SlidePlan plan;
    // Each build's target: the shape that is its leaf (itself, or a group
    // animated as a whole around it), and its paragraph range there.
    struct Target {
        const PlanShape* Leaf = nullptr;
        const PlanShape* Shape = nullptr;
        int First = -1, Last = -1;
    };
    std::vector<Target> targets(builds.size());
    std::set<const PlanShape*> whole;
    for (std::size_t i = 0; i < builds.size(); ++i) {
        std::vector<const PlanShape*> path;
        const DeckBuildTarget& target = builds[i].Target;
        if (builds[i].Class == BuildClass::Other || target.Shape.empty() ||
            !FindPath(shapes, target.Shape, path))
            continue;
        if (std::any_of(path.begin(), path.end(), [](const PlanShape* s) { return s->Footer; }))
            continue;
        targets[i].Shape = path.back();
        targets[i].First = target.FirstParagraph;
        targets[i].Last = target.LastParagraph;
        if (target.WholeShape()) whole.insert(path.back());
    }
    // A build inside a group animated as a whole plays on the group; a
    // shape's paragraphs animated besides the shape itself play on the
    // shape.
    for (std::size_t i = 0; i < builds.size(); ++i) {
        if (targets[i].Shape == nullptr) continue;
        std::vector<const PlanShape*> path;
        FindPath(shapes, builds[i].Target.Shape, path);
        for (const PlanShape* around : path) {
            if (whole.count(around) != 0) {
                targets[i].Leaf = around;
                break;
            }
        }
        if (targets[i].Leaf == nullptr) targets[i].Leaf = targets[i].Shape;
        if (targets[i].Leaf != targets[i].Shape) targets[i].First = targets[i].Last = -1;
        if (whole.count(targets[i].Leaf) != 0) targets[i].First = targets[i].Last = -1;
    }
    // Paragraph ranges per shape, in the order the builds first name them.
    std::map<const PlanShape*, ShapeRanges> ranges;
    std::vector<int> buildRange(builds.size(), -1);
    for (std::size_t i = 0; i < builds.size(); ++i) {
        const Target& target = targets[i];
        if (target.Leaf == nullptr || target.First < 0) continue;
        buildRange[i] = ranges[target.Leaf].Add(target.First, target.Last, target.Leaf->Paragraphs);
        if (buildRange[i] < 0) targets[i].Leaf = nullptr;
    }
    for (auto entry = ranges.begin(); entry != ranges.end();)
        entry = entry->second.Ranges.empty() ? ranges.erase(entry) : std::next(entry);

    // The leaves in stacking order.
    std::vector<const PlanShape*> leaves;
    auto walk = [&](const std::vector<PlanShape>& level, auto&& self) -> void {
        for (const PlanShape& shape : level) {
            if (shape.Group && whole.count(&shape) == 0) {
                self(shape.Members, self);
            } else {
                leaves.push_back(&shape);
            }
        }
    };
    walk(shapes, walk);

    // The picture of each leaf's range (or of the leaf, key -1).
    std::map<std::pair<const PlanShape*, int>, int> pictureOf;
    std::vector<std::optional<SlideBox>> below;
    std::size_t run = 0;  // the Static layer being filled, plus one; 0 for none
    auto addLayer = [&](LayerKind kind, const PlanShape& shape) -> PlannedLayer& {
        PlannedLayer& layer = plan.Layers.emplace_back();
        layer.Pages.Kind = kind;
        layer.Pages.Z = static_cast<int>(plan.Layers.size()) - 1;
        layer.Pages.Shapes.push_back(shape.Id);
        layer.Pages.Frame = shape.Frame;
        layer.Nodes.push_back(shape.Node);
        return layer;
    };
    for (const PlanShape* leaf : leaves) {
        const auto shapeRanges = ranges.find(leaf);
        if (whole.count(leaf) != 0) {
            PlannedLayer& layer = addLayer(LayerKind::Build, *leaf);
            layer.Pages.Pictures.push_back({leaf->Id, -1, -1, true});
            pictureOf[{leaf, -1}] = plan.Pictures++;
        } else if (shapeRanges != ranges.end()) {
            const ShapeRanges& own = shapeRanges->second;
            // The ranges that own a paragraph, a code page's worth per layer.
            std::vector<int> owning;
            for (std::size_t k = 0; k < own.Ranges.size(); ++k)
                if (own.Alias[k] == static_cast<int>(k)) owning.push_back(static_cast<int>(k));
            for (std::size_t start = 0; start < owning.size(); start += kCodeColourCount) {
                PlannedLayer& layer = addLayer(LayerKind::Text, *leaf);
                layer.ParagraphColours.assign(static_cast<std::size_t>(leaf->Paragraphs), -1);
                const std::size_t end =
                    std::min(owning.size(), start + static_cast<std::size_t>(kCodeColourCount));
                for (std::size_t k = start; k < end; ++k) {
                    const int range = owning[k];
                    const int colour = static_cast<int>(k - start);
                    for (std::size_t p = 0; p < own.Owner.size(); ++p)
                        if (own.Owner[p] == range) layer.ParagraphColours[p] = colour;
                    const auto [first, last] = own.Ranges[static_cast<std::size_t>(range)];
                    layer.Pages.Pictures.push_back({leaf->Id, first, last, true});
                    pictureOf[{leaf, range}] = plan.Pictures++;
                }
            }
        } else {
            if (leaf->Footer || !std::any_of(below.begin(), below.end(), [&](const auto& box) {
                    return Overlap(leaf->Bounds, box);
                }))
                continue;
            if (run == 0) {
                addLayer(LayerKind::Static, *leaf)
                    .Pages.Pictures.push_back({leaf->Id, -1, -1, true});
                pictureOf[{leaf, -1}] = plan.Pictures++;
                run = plan.Layers.size();
            } else {
                PlannedLayer& lifted = plan.Layers[run - 1];
                lifted.Pages.Shapes.push_back(leaf->Id);
                lifted.Nodes.push_back(leaf->Node);
                lifted.Pages.Frame = Union(lifted.Pages.Frame, leaf->Frame);
            }
            below.push_back(leaf->Bounds);
            continue;
        }
        below.push_back(leaf->Bounds);
        run = 0;
    }

    // Each build's picture, and whether a picture is on before its first.
    plan.BuildPictures.assign(builds.size(), -1);
    std::vector<bool> seen(static_cast<std::size_t>(plan.Pictures), false);
    std::vector<bool> visible(static_cast<std::size_t>(plan.Pictures), true);
    for (std::size_t i = 0; i < builds.size(); ++i) {
        if (targets[i].Leaf == nullptr) continue;
        const auto found = pictureOf.find({targets[i].Leaf, buildRange[i]});
        if (found == pictureOf.end()) continue;
        const auto picture = static_cast<std::size_t>(found->second);
        plan.BuildPictures[i] = found->second;
        if (!seen[picture]) visible[picture] = builds[i].Class != BuildClass::Entrance;
        seen[picture] = true;
    }
    std::size_t picture = 0;
    for (PlannedLayer& layer : plan.Layers)
        for (LayerContent& content : layer.Pages.Pictures)
            content.VisibleAtStart = visible[picture++];

    if (plan.Pictures > kMaxLayerPicturesPerSlide) {
        SlidePlan dropped;
        dropped.TooManyLayers = true;
        dropped.BuildPictures.assign(builds.size(), -1);
        return dropped;
    }
    return plan;
}

#include "tests/differential/plan_reducer.h"

#include <algorithm>
#include <string>

namespace differential {

std::vector<size_t> minimiseUnits(size_t count,
                                  const std::function<bool(const std::vector<size_t>&)>& holds) {
    std::vector<size_t> units(count);
    for (size_t i = 0; i < count; ++i) units[i] = i;
    auto without = [&](size_t begin, size_t end) {
        std::vector<size_t> rest(units.begin(), units.begin() + long(begin));
        rest.insert(rest.end(), units.begin() + long(end), units.end());
        return rest;
    };
    // Remove chunks of halves, then quarters, ...: each chunk whose removal keeps the failure
    // goes for good, and the chunk size stays until no chunk of it can go.
    size_t chunks = 2;
    while (units.size() >= 2) {
        const size_t size = (units.size() + chunks - 1) / chunks;
        bool removed = false;
        for (size_t begin = 0; begin < units.size();) {
            const size_t end = std::min(units.size(), begin + size);
            std::vector<size_t> rest = without(begin, end);
            if (!rest.empty() && holds(rest)) {
                units = rest;
                removed = true;
            } else {
                begin = end;
            }
        }
        if (removed)
            chunks = std::max<size_t>(2, chunks - 1);
        else if (size > 1)
            chunks = std::min(units.size(), chunks * 2);
        else
            break;
    }
    // A unit alone may still go once the others it needed are gone (or it is the last one).
    if (units.size() == 1 && holds({}))
        units.clear();
    return units;
}

namespace {

struct ActionUnit {
    int list;      // a frame's position, or frames + a material's position
    size_t index;  // the action's position in it
};

std::vector<ActionUnit> actionUnits(const Plan& plan) {
    std::vector<ActionUnit> units;
    for (size_t f = 0; f < plan.frames.size(); ++f)
        for (size_t a = 0; a < plan.frames[f].actions.size(); ++a) units.push_back({int(f), a});
    for (size_t m = 0; m < plan.materials.size(); ++m)
        for (size_t a = 0; a < plan.materials[m].body.size(); ++a)
            units.push_back({int(plan.frames.size() + m), a});
    return units;
}

Plan keepActions(const Plan& plan, const std::vector<ActionUnit>& units,
                 const std::vector<size_t>& kept) {
    Plan result = plan;
    for (Frame& frame : result.frames) frame.actions.clear();
    for (MaterialDef& material : result.materials) material.body.clear();
    for (size_t i : kept) {
        const ActionUnit& unit = units[i];
        if (unit.list < int(plan.frames.size()))
            result.frames[size_t(unit.list)].actions.push_back(
                plan.frames[size_t(unit.list)].actions[unit.index]);
        else {
            const size_t m = size_t(unit.list) - plan.frames.size();
            result.materials[m].body.push_back(plan.materials[m].body[unit.index]);
        }
    }
    return result;
}

// A simpler form of the action, which the draws after it may need less for (lighting off needs
// no lights, the fixed pipeline no program), or false when it has none.
bool simpler(const Action& action, Action& simple) {
    simple = action;
    auto is = [&](size_t index, double value) {
        return index < action.numbers.size() && action.numbers[index] == value;
    };
    switch (action.op) {
        case Op::Lighting:
            simple.numbers = {0};
            return !is(0, 0);
        case Op::PixelMode:
            simple.numbers = {2};
            return !is(0, 2);
        case Op::Culling:
            simple.numbers = {0};
            return !is(0, 0);
        case Op::ZMode:
            simple.numbers = {0, action.numbers.size() > 1 ? action.numbers[1] : 1};
            return !is(0, 0);
        case Op::AlphaTest:
            simple.numbers = {0, 0};
            return !is(0, 0);
        case Op::Blend:
            simple.numbers = {1, 0};
            return !(is(0, 1) && is(1, 0));
        case Op::BindTexture:
            simple.op = Op::UnbindTexture;
            simple.name.clear();
            return true;
        case Op::RenderObjectMaterial:
        case Op::RenderSortedObject:
            simple.op = Op::RenderObject;
            simple.second.clear();
            return true;
        case Op::DrawBuffer:
            simple.name.clear();
            return action.name == "nosuch";
        default:
            return false;
    }
}

bool startsWith(const std::string& line, const char* prefix) {
    return line.rfind(prefix, 0) == 0;
}

// Ways to make an object's block smaller: without its material switches, its specular colours,
// its normals, one set of texture coordinates, or one of its groups (with the material switch
// before it).
std::vector<std::vector<std::string>> smallerBodies(const ObjectDef& object) {
    std::vector<std::vector<std::string>> bodies;
    auto without = [&](const std::function<bool(const std::string&)>& drop) {
        std::vector<std::string> body;
        for (const std::string& line : object.body)
            if (!drop(line))
                body.push_back(line);
        if (body.size() != object.body.size())
            bodies.push_back(body);
    };
    without([](const std::string& line) { return startsWith(line, "USEMATERIAL("); });
    without([](const std::string& line) { return startsWith(line, "SPECULAR3F("); });
    without([](const std::string& line) { return startsWith(line, "NORMAL3F("); });
    for (int set = 0; set < 8; ++set)
        without([set](const std::string& line) {
            return startsWith(line, "TEXCOORD") && line.size() > 11 &&
                   line.compare(11, std::to_string(set).size() + 1, std::to_string(set) + ",") == 0;
        });
    for (size_t begin = 0; begin < object.body.size(); ++begin) {
        if (!startsWith(object.body[begin], "BEGIN("))
            continue;
        size_t end = begin;
        while (end < object.body.size() && !startsWith(object.body[end], "END(")) ++end;
        const size_t from =
            begin > 0 && startsWith(object.body[begin - 1], "USEMATERIAL(") ? begin - 1 : begin;
        std::vector<std::string> body(object.body.begin(), object.body.begin() + long(from));
        body.insert(body.end(), object.body.begin() + long(std::min(end + 1, object.body.size())),
                    object.body.end());
        bool drawsStill = false;
        for (const std::string& line : body) drawsStill |= startsWith(line, "VERTEX3F(");
        if (drawsStill)
            bodies.push_back(body);
    }
    return bodies;
}

// A plan made meaningful again by taking out actions before the place where it stops being so
// (a simpler action can leave an earlier one pointless or harmful: a texture bound on a unit
// the fixed pipeline then reads). Only the model is asked; false when no such cut helps.
bool repaired(Plan& plan, const Rules& rules) {
    for (int cuts = 0; cuts < 20; ++cuts) {
        const Replay replayed = replay(plan, rules);
        if (replayed.valid)
            return true;
        // The failing action itself first (unless it draws), then the ones before it, nearest
        // first, back through the frames before it too.
        std::vector<std::pair<size_t, size_t>> places;
        for (size_t f = replayed.frame + 1; f-- > 0 && places.size() < 60;) {
            size_t a = f == replayed.frame
                           ? std::min(replayed.action + 1, plan.frames[f].actions.size())
                           : plan.frames[f].actions.size();
            while (a-- > 0 && places.size() < 60) places.push_back({f, a});
        }
        bool progressed = false;
        for (const auto& place : places) {
            const std::vector<Action>& actions = plan.frames[place.first].actions;
            // Draws stay: they are what shows the failure.
            if (runsBlocks(actions[place.second]))
                continue;
            Plan candidate = plan;
            std::vector<Action>& cut = candidate.frames[place.first].actions;
            cut.erase(cut.begin() + long(place.second));
            // Where the failing action now stands, and whether the replay gets past it.
            const size_t at =
                replayed.action - (place.first == replayed.frame && place.second < replayed.action);
            const Replay after = replay(candidate, rules);
            // Past it, or a draw there that needs less.
            if (after.valid || after.frame > replayed.frame ||
                (after.frame == replayed.frame && after.action > at) ||
                (after.frame == replayed.frame && after.action == at && replayed.missing > 0 &&
                 after.missing < replayed.missing)) {
                plan = candidate;
                progressed = true;
                break;
            }
        }
        if (!progressed)
            return false;
    }
    return replay(plan, rules).valid;
}

}  // namespace

Reduction reducePlan(const Plan& failing, int frame, const Rules& rules, const Oracle& oracle,
                     int maxRuns) {
    Reduction reduction;
    reduction.plan = failing;
    auto attempt = [&](const Plan& candidate) {
        if (!replay(candidate, rules).valid)
            return false;
        if (reduction.runs >= maxRuns) {
            reduction.complete = false;
            return false;
        }
        ++reduction.runs;
        return oracle(candidate);
    };

    // The frames after the disagreeing one cannot matter.
    Plan cut = failing;
    cut.frames.clear();
    for (const Frame& f : failing.frames) {
        cut.frames.push_back(f);
        if (f.index == frame)
            break;
    }
    if (cut.frames.size() != failing.frames.size() && attempt(cut))
        reduction.plan = cut;

    // Whole frames before it, then single actions of the frames and of the MATERIAL blocks, then
    // actions in simpler forms; again while a round cuts something (a frame emptied by the
    // actions can go whole, and a simpler action needs less before it).
    for (int round = 0; round < 4; ++round) {
        const std::string textBefore = scriptText(reduction.plan);
        // Whole frames before it.
        {
            const Plan base = reduction.plan;
            std::vector<size_t> others;
            for (size_t i = 0; i < base.frames.size(); ++i)
                if (base.frames[i].index != frame)
                    others.push_back(i);
            auto build = [&](const std::vector<size_t>& kept) {
                Plan candidate = base;
                candidate.frames.clear();
                size_t next = 0;
                for (size_t i = 0; i < base.frames.size(); ++i) {
                    const bool isTarget = base.frames[i].index == frame;
                    if (isTarget || (next < kept.size() && others[kept[next]] == i)) {
                        candidate.frames.push_back(base.frames[i]);
                        if (!isTarget)
                            ++next;
                    }
                }
                return candidate;
            };
            if (!others.empty()) {
                const std::vector<size_t> kept = minimiseUnits(
                    others.size(),
                    [&](const std::vector<size_t>& subset) { return attempt(build(subset)); });
                reduction.plan = build(kept);
            }
        }

        // Single actions of the frames and of the MATERIAL blocks.
        {
            const Plan base = reduction.plan;
            const std::vector<ActionUnit> units = actionUnits(base);
            const std::vector<size_t> kept =
                minimiseUnits(units.size(), [&](const std::vector<size_t>& subset) {
                    return attempt(keepActions(base, units, subset));
                });
            reduction.plan = keepActions(base, units, kept);
        }

        // Each action in a simpler form, where the failure stays (taking out what the simpler
        // form leaves pointless).
        bool simplified = false;
        for (size_t f = 0; f < reduction.plan.frames.size(); ++f)
            for (size_t a = 0; a < reduction.plan.frames[f].actions.size(); ++a) {
                Action simple;
                if (!simpler(reduction.plan.frames[f].actions[a], simple))
                    continue;
                Plan candidate = reduction.plan;
                candidate.frames[f].actions[a] = simple;
                if (repaired(candidate, rules) && attempt(candidate)) {
                    reduction.plan = candidate;
                    simplified = true;
                }
            }
        // Definitions nothing names any more.
        const Plan lean = withoutUnusedDefinitions(reduction.plan);
        if (scriptText(lean) != scriptText(reduction.plan) && attempt(lean))
            reduction.plan = lean;

        // Smaller objects: attributes and groups that the failure does not need.
        for (size_t o = 0; o < reduction.plan.objects.size(); ++o) {
            for (bool smaller = true; smaller;) {
                smaller = false;
                for (const std::vector<std::string>& body :
                     smallerBodies(reduction.plan.objects[o])) {
                    Plan candidate = reduction.plan;
                    candidate.objects[o] = objectFromBody(candidate.objects[o], body);
                    if (attempt(candidate)) {
                        reduction.plan = candidate;
                        smaller = true;
                        break;
                    }
                }
            }
        }
        if (!simplified && scriptText(reduction.plan) == textBefore)
            break;
    }

    return reduction;
}

}  // namespace differential

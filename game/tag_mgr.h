// TagMgr: the tag names of the ball game the run's code grew from. Nothing in this game reads
// them; they are kept so that templates naming them stay meaningful.
#pragma once

#include <string_view>

struct TagMgr {
    static constexpr std::string_view BallTag = "Ball";
    static constexpr std::string_view PlaneTag = "Plane";
    static constexpr std::string_view ObjectBallTag = "ObjectBall";
};

#pragma once

// How much of the athlete's body moves with the bar in an exercise. In a squat, a jump squat or
// a lunge the athlete lifts the body with the bar, so its power is worked out for the load and
// the body together; in a bench press or a deadlift the body stays where it is. By convention
// the whole body counts where it moves (the feet and shanks that stay put are not taken off).

#include <string_view>

namespace tavrix {

// The share (%) an exercise starts with until the coach sets its own: 100 for the lifts that
// move the body (squat, back, front and full squat, jump squat, lunge), 0 for any other name.
// Names are compared without regard to case or to the blanks around and between words.
float DefaultBodySharePct(std::string_view exerciseId);

}  // namespace tavrix

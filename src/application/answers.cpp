/*
 * Holds the single answers record, value-initialised before anyone types into it.
 */
#include "application/answers.h"

namespace korvane {

ApplicationAnswersRecord ApplicationAnswers{};

}  // namespace korvane

/*
 * Writes the time scale through the stored clock pointer when set.
 */
#include "platform/Time.h"

void Time::SetTimeScale(float scale) {
    if (current_) current_->SetTimeScale(scale);
}

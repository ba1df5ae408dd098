/*
 * Enters the probe components and assets in the engine's type registry.
 */
#include "platform/content/ContentProbes.h"

#include "platform/TypeRegistry.h"

SUNDOWN_REGISTER_COMPONENT(ProbeMotor);
SUNDOWN_REGISTER_COMPONENT(ProbeTarget);
SUNDOWN_REGISTER_COMPONENT(ProbeJournal);
SUNDOWN_REGISTER_ASSET(ProbeData);
SUNDOWN_REGISTER_ASSET(OtherData);

/*
 * Exposes the colour and the pointer-catching flag that derived graphics share.
 */
#include "platform/ui/Graphic.h"

#include "platform/Fields.h"

void Graphic::Describe(Fields& f) { f("color", color)("raycastTarget", raycastTarget); }

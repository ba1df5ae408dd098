/*
 * Describes a label's own fields after the ones it inherits from Graphic.
 */
#include "platform/ui/Text.h"

#include "platform/TypeRegistry.h"

SUNDOWN_REGISTER_COMPONENT(Text);

void Text::Describe(Fields& f) {
    Graphic::Describe(f);
    f("text", text)("fontSize", fontSize)("alignment", alignment)("bold", bold);
}
